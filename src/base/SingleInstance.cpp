/*
 * Keeps one instance per lock path. Claim takes a lock file next to a local socket that shares the
 * same path, Listen opens that socket, and a later process calls HandOver to send its text and
 * wait for an acknowledgement. The receiving side gathers each connection's bytes in a dynamic
 * property on the socket until a whole length-prefixed message has arrived. It then emits
 * HandOverReceived, answers with one byte and disconnects. Listen needs a successful Claim, and
 * HandOver keeps retrying the connection until its deadline, which covers a first instance that is
 * not yet listening.
 */
#include "base/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace {

// A hand-over is a 32-bit big-endian length and that many bytes of UTF-8;
// the running instance answers one byte once it has handled it.
constexpr qsizetype kLengthSize = 4;
// Upper limit on a hand-over's length, 1 << 20 = 1048576 bytes; a larger stated length aborts the
// connection before any payload is awaited.
constexpr quint32 kMaxHandOver = 1 << 20;
constexpr char kHandled = '\x06';
// Property under which Receive keeps a socket's partial message between readyRead signals.
const char *const kBufferProperty = "handOverBuffer";

QString RuntimeFolder()
{
    // Computed once per process; an empty runtime location falls back to the temp folder, so the
    // claiming and handing-over sides agree on one path.
    static const QString folder = [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }();
    return folder;
}

} // namespace

TSingleInstance::TSingleInstance(const QString &productName, QObject *parent)
    : QObject(parent)
    , m_path(QDir(RuntimeFolder()).filePath(MutexName(productName)))
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::MutexName(const QString &productName)
{
    return QStringLiteral("ZYK") + productName + QStringLiteral("NQ2013");
}

QString TSingleInstance::HandOverText(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments)
        text += u' ' + argument;
    return text;
}

bool TSingleInstance::Claim()
{
    // A second call after a success keeps the lock already held and reports true.
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // held for the life of the process; only a dead owner frees it
    // A timeout of 0 means the call fails at once, without waiting, when another live process
    // holds the lock.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool TSingleInstance::Listen()
{
    if (!m_lock)
        return false;
    // A repeated call creates no second server and reports whether the first one is listening.
    if (m_server)
        return m_server->isListening();
    // A socket left behind by a crashed instance is ours now.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    // Limits the socket to the current user, in line with one instance per user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    if (m_server->listen(m_path))
        return true;
    qWarning("Single instance: cannot listen on %s: %s", qPrintable(m_path), qPrintable(m_server->errorString()));
    return false;
}

void TSingleInstance::Accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Later data on this socket re-enters Receive; the direct call below handles bytes that
        // arrived before the connection was accepted.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
        Receive(socket);
    }
}

void TSingleInstance::Receive(QLocalSocket *socket)
{
    // Example: a message for "hello" needs 4 + 5 = 9 bytes; with only 6 received, the bytes are
    // kept and the method returns until readyRead brings the rest.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    if (buffer.size() < kLengthSize)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxHandOver) {
        socket->abort();
        return;
    }
    if (buffer.size() < kLengthSize + qsizetype(length))
        return;
    // The stored buffer is cleared before the signal, so a re-entrant Receive starts empty; any
    // bytes beyond this message are dropped.
    socket->setProperty(kBufferProperty, QByteArray());
    const QString text = QString::fromUtf8(buffer.mid(kLengthSize, length));
    // A receiver may run a modal loop in which the socket goes away.
    const QPointer<QLocalSocket> alive(socket);
    // Trimming removes the leading blank that HandOverText puts before the first argument.
    emit HandOverReceived(text.trimmed());
    if (!alive)
        return;
    socket->write(&kHandled, 1);
    socket->flush();
    socket->disconnectFromServer();
}

bool TSingleInstance::HandOver(const QString &text, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may still be starting up and not listen yet.
    for (;;) {
        socket.connectToServer(m_path);
        // Each attempt waits at most 200 ms and at least 1 ms, and never past the deadline.
        if (socket.waitForConnected(qMax(1, int(qMin<qint64>(deadline.remainingTime(), 200)))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        // Pauses between attempts, so a missing server is not polled in a tight loop.
        QThread::msleep(50);
    }

    const QByteArray payload = text.toUtf8();
    QByteArray message(kLengthSize, '\0');
    // The length prefix is big-endian, as Receive decodes it, and counts UTF-8 bytes rather than
    // characters.
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    message += payload;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    // Waits for the acknowledgement, which Receive sends only after HandOverReceived has returned.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    // Any byte other than kHandled counts as not handled.
    return socket.read(1) == QByteArray(1, kHandled);
}
