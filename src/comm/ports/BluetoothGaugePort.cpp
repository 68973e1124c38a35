/*
 * Connects to a gauge through an RFCOMM socket to the Serial Port Profile and turns the socket's
 * signals into this transport's data and state reports. Open starts the connect and a single-shot
 * timer. Whichever comes first ends the attempt and reports once: the connected signal, an error
 * while connecting, or the time-out. FConnecting tells a failed connect, reported as connected
 * with a nonzero error, from a later drop, reported as not connected. Close swaps out the
 * disconnected handler around its abort so that closing on purpose reports nothing.
 */
#include "BluetoothGaugePort.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>

namespace {
constexpr int ConnectTimeoutMs = 5000;
}

TBluetoothGaugePort::TBluetoothGaugePort(const QString &address) : FAddress(address)
{
    FConnectTimer.setSingleShot(true);
    // The socket is the context of every connection, so these lambdas are dropped together with
    // the socket.
    QObject::connect(&FSocket, &QBluetoothSocket::readyRead, &FSocket, [this] { ReadAvailable(); });
    QObject::connect(&FSocket, &QBluetoothSocket::connected, &FSocket, [this] {
        FConnecting = false;
        FConnectTimer.stop();
        ReportState(true, 0);
    });
    // Every socket error updates ErrorText, but only one raised during a connect ends the attempt,
    // with the socket's error code shifted by two.
    QObject::connect(&FSocket, &QBluetoothSocket::errorOccurred, &FSocket,
                     [this](QBluetoothSocket::SocketError error) {
                         SetErrorText(FAddress + QStringLiteral(": ") + FSocket.errorString());
                         if (FConnecting)
                             ConnectFailed(static_cast<int>(error) + 2);
                     });
    // A disconnect during a connect is skipped here, because the failure path has already reported
    // it.
    QObject::connect(&FSocket, &QBluetoothSocket::disconnected, &FSocket, [this] {
        if (!FConnecting)
            ReportState(false, 0);
    });
    // The timer firing after a success or failure has already cleared FConnecting does nothing; a
    // real time-out reports error 1.
    QObject::connect(&FConnectTimer, &QTimer::timeout, &FSocket, [this] {
        if (!FConnecting)
            return;
        SetErrorText(FAddress + QStringLiteral(": connect timed out"));
        ConnectFailed(1);
    });
}

void TBluetoothGaugePort::ConnectFailed(int error)
{
    // FConnecting is cleared before abort, so a disconnected signal from the abort is not also
    // reported as a drop.
    FConnecting = false;
    FConnectTimer.stop();
    FSocket.abort();
    ReportState(true, error);
}

TErrMsg TBluetoothGaugePort::Open(const TPortSettings &)
{
    const QBluetoothAddress address(FAddress);
    if (address.isNull()) {
        SetErrorText(FAddress + QStringLiteral(": not a Bluetooth address"));
        return emConnect;
    }
    // This is set before connecting, because a failure may be reported through errorOccurred
    // before connectToService returns.
    FConnecting = true;
    FSocket.setPreferredSecurityFlags(QBluetooth::Security::NoSecurity);
    FSocket.connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // If the socket is still unconnected but no error handler has cleared FConnecting, the failure
    // is returned here instead of being reported later.
    if (FSocket.state() == QBluetoothSocket::SocketState::UnconnectedState && FConnecting) {
        FConnecting = false;
        SetErrorText(FAddress + QStringLiteral(": ") + FSocket.errorString());
        return emConnect;
    }
    FConnectTimer.start(ConnectTimeoutMs);
    return emNone;
}

void TBluetoothGaugePort::Close()
{
    FConnecting = false;
    FConnectTimer.stop();
    // The disconnected handler is removed for the abort and then attached again, so a deliberate
    // close produces no state report.
    QObject::disconnect(&FSocket, &QBluetoothSocket::disconnected, nullptr, nullptr);
    FSocket.abort();
    QObject::connect(&FSocket, &QBluetoothSocket::disconnected, &FSocket, [this] {
        if (!FConnecting)
            ReportState(false, 0);
    });
}

bool TBluetoothGaugePort::IsOpen() const
{
    return FSocket.state() == QBluetoothSocket::SocketState::ConnectedState;
}

// While connecting, the socket is neither connected nor unconnected, so both IsOpen and
// IsDisconnected are false.
bool TBluetoothGaugePort::IsDisconnected() const
{
    return FSocket.state() == QBluetoothSocket::SocketState::UnconnectedState;
}

TErrMsg TBluetoothGaugePort::Write(const QByteArray &bytes)
{
    // A partial write counts as a failure.
    if (!IsOpen() || FSocket.write(bytes) != bytes.size())
        return emSendData;
    return emNone;
}

void TBluetoothGaugePort::PurgeReceive()
{
    FSocket.readAll();
}

void TBluetoothGaugePort::ReadAvailable()
{
    const QByteArray bytes = FSocket.readAll();
    Deliver(reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int>(bytes.size()));
}
