/*
 * Connects to a gauge over TCP from an address of the form tcp:HOST:PORT. Open parses the address
 * and starts a connect that runs in the background; the connected signal, errorOccurred or a
 * five-second single-shot timer ends it and reports through ReportState(true, code), where code 0
 * means connected and a failure is the socket error plus one. FConnecting marks a pending connect,
 * so only the first of these three reports the outcome. Incoming bytes go from readyRead to
 * Deliver, and a later disconnect reports ReportState(false, 0).
 */
#include "TcpGaugePort.h"

namespace {
constexpr int ConnectTimeoutMs = 5000;
}

TTcpGaugePort::TTcpGaugePort(const QString &address) : FAddress(address)
{
    FConnectTimer.setSingleShot(true);
    QObject::connect(&FSocket, &QTcpSocket::readyRead, &FSocket, [this] { ReadAvailable(); });
    QObject::connect(&FSocket, &QTcpSocket::connected, &FSocket, [this] {
        FConnecting = false;
        FConnectTimer.stop();
        FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ReportState(true, 0);
    });
    QObject::connect(&FSocket, &QTcpSocket::errorOccurred, &FSocket, [this](QAbstractSocket::SocketError error) {
        SetErrorText(FAddress + QStringLiteral(": ") + FSocket.errorString());
        if (FConnecting) {
            FConnecting = false;
            FConnectTimer.stop();
            FSocket.abort();
            // Adding one keeps a failure apart from success even for connection refused, the
            // socket error numbered 0.
            ReportState(true, static_cast<int>(error) + 1);
        }
    });
    QObject::connect(&FSocket, &QTcpSocket::disconnected, &FSocket, [this] { ReportState(false, 0); });
    QObject::connect(&FConnectTimer, &QTimer::timeout, &FSocket, [this] {
        if (!FConnecting)
            return;
        FConnecting = false;
        SetErrorText(FAddress + QStringLiteral(": connect timed out"));
        FSocket.abort();
        ReportState(true, static_cast<int>(QAbstractSocket::SocketTimeoutError) + 1);
    });
}

bool TTcpGaugePort::ParseAddress(const QString &address, QString &host, quint16 &port)
{
    if (!address.startsWith(QLatin1String("tcp:")))
        return false;
    const QString rest = address.mid(4);
    // The last colon splits off the port, so a bracketed IPv6 host keeps its colons:
    // "tcp:[::1]:5000" gives host "::1" and port 5000. A colon at position 0 means an empty host.
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    host = rest.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint value = rest.mid(colon + 1).toUInt(&ok);
    if (!ok || value == 0 || value > 65535 || host.isEmpty())
        return false;
    port = static_cast<quint16>(value);
    return true;
}

TErrMsg TTcpGaugePort::Open(const TPortSettings &)
{
    QString host;
    quint16 port = 0;
    if (!ParseAddress(FAddress, host, port)) {
        SetErrorText(FAddress + QStringLiteral(": not of the form tcp:HOST:PORT"));
        return emConnect;
    }
    FConnecting = true;
    FSocket.connectToHost(host, port);
    FConnectTimer.start(ConnectTimeoutMs);
    return emNone;
}

void TTcpGaugePort::Close()
{
    FConnecting = false;
    FConnectTimer.stop();
    // The hang-up report is detached while aborting and attached again afterwards, so closing on
    // purpose does not look like the peer going away.
    QObject::disconnect(&FSocket, &QTcpSocket::disconnected, nullptr, nullptr);
    FSocket.abort();
    QObject::connect(&FSocket, &QTcpSocket::disconnected, &FSocket, [this] { ReportState(false, 0); });
}

bool TTcpGaugePort::IsOpen() const
{
    return FSocket.state() == QAbstractSocket::ConnectedState;
}

bool TTcpGaugePort::IsDisconnected() const
{
    return FSocket.state() == QAbstractSocket::UnconnectedState;
}

TErrMsg TTcpGaugePort::Write(const QByteArray &bytes)
{
    if (!IsOpen() || FSocket.write(bytes) != bytes.size())
        return emSendData;
    FSocket.flush();
    return emNone;
}

void TTcpGaugePort::PurgeReceive()
{
    FSocket.readAll();
}

void TTcpGaugePort::ReadAvailable()
{
    const QByteArray bytes = FSocket.readAll();
    Deliver(reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int>(bytes.size()));
}

bool TTcpGaugePort::WaitForData(int ms)
{
    if (!IsOpen())
        return false;
    // Returns true whenever the socket is connected, whether or not data came within ms.
    FSocket.waitForReadyRead(ms);
    return true;
}
