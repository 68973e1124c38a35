/*
 * Writes the communication log as timestamped ASCII lines. Open truncates the file, starts the
 * clock and writes two header lines. The event methods turn requests, frames and notes into text,
 * and WriteLine stamps it with the milliseconds since Open and a direction mark. One mutex guards
 * the file, so lines from the receive thread and the item's thread never interleave. While no log
 * is open, lines are dropped.
 */
#include "CommTrace.h"

#include "TelegramCodec.h"

namespace {

QString Hex(const QByteArray &bytes)
{
    // Upper-case hex with spaces between bytes, for example "1E 05".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString KindText(const TTelegramData &telegram)
{
    switch (telegram.Kind) {
    case fkRequest:
    case fkRequestForm3:
        return QStringLiteral("gauge request");
    case fkAnswer:
    case fkAnswerForm16:
        // The counter the gauge sent, offset by 32 as in the answer pairing, so the answer to a
        // ping reads #32.
        return QStringLiteral("answer #%1").arg(telegram.AnswerByte + 32);
    case fkNak:
        // Destination 255 is shown as a NAK to all; any other destination as a NAK to the PC.
        return QStringLiteral("NAK %1 to %2").arg(telegram.NakCode).arg(telegram.DestAdr == 255 ? "all" : "PC");
    default:
        return QStringLiteral("kind %1").arg(telegram.Kind);
    }
}

} // namespace

TCommTrace::~TCommTrace()
{
    Close();
}

bool TCommTrace::Open(const QString &path, const QString &header, QString *error)
{
    std::lock_guard guard(FLock);
    // Opening again closes the current log first, so one object can start a new log at any time.
    if (FFile.isOpen())
        FFile.close();
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("The communication log %1 cannot be written: %2").arg(path, FFile.errorString());
        return false;
    }
    FClock.start();
    FFile.write(QByteArray("# ") + header.toLatin1() + '\n');
    FFile.write("# milliseconds, > sent, < received, ! what the exchange did\n");
    FFile.flush();
    return true;
}

void TCommTrace::Close()
{
    std::lock_guard guard(FLock);
    if (FFile.isOpen())
        FFile.close();
}

bool TCommTrace::IsOpen() const
{
    std::lock_guard guard(FLock);
    return FFile.isOpen();
}

QString TCommTrace::DescribeRequest(const TBuffer &request)
{
    if (request.Count() == 1 && request[1] == PingCommandByte)
        return QStringLiteral("ping");
    QString text;
    int k = 1;
    // Trace: bytes 0x80|'F', 'F', 'R', 0x1E give "*F", then "FR" from the upper-case loop, which
    // stops at 0x1E, then " [1E]", making "*FFR [1E]".
    if (request.Count() >= 1 && (request[1] & 0x80)) {
        text += QLatin1Char('*');
        text += QLatin1Char(char(request[1] & 0x7F));
        k = 2;
    }
    for (; k <= request.Count() && request[k] >= 'A' && request[k] <= 'Z'; ++k)
        text += QLatin1Char(char(request[k]));
    // Content() counts from 0 while k counts from 1, hence k - 1.
    if (k <= request.Count())
        text += QStringLiteral(" [%1]").arg(Hex(request.Content().mid(k - 1)));
    return text;
}

void TCommTrace::Request(const TBuffer &request, const TBuffer &frame)
{
    WriteLine('>', DescribeRequest(request) + QStringLiteral("  frame ") + Hex(frame.Content()));
}

void TCommTrace::Written(const TBuffer &frame)
{
    WriteLine('>', QStringLiteral("frame ") + Hex(frame.Content()));
}

void TCommTrace::Received(const TTelegramData &telegram, TErrMsg decode, const TBuffer &frame)
{
    QString text = KindText(telegram);
    if (telegram.Kind != fkNak)
        text += QStringLiteral(", %1 bytes").arg(telegram.Data.Count());
    // NAK is left out because the kind text already says NAK.
    if (decode != emNone && decode != emNAK)
        text += QStringLiteral(", ") + ErrMsgText(decode);
    WriteLine('<', text + QStringLiteral("  frame ") + Hex(frame.Content()));
}

void TCommTrace::Note(const QString &text)
{
    WriteLine('!', text);
}

void TCommTrace::WriteLine(char direction, const QString &text)
{
    std::lock_guard guard(FLock);
    if (!FFile.isOpen())
        return;
    const double ms = double(FClock.nsecsElapsed()) / 1e6;
    QByteArray line = QString::asprintf("%12.3f %c ", ms, direction).toLatin1();
    for (const QChar c : text)
        line += c.unicode() >= 32 && c.unicode() < 127 ? char(c.unicode()) : '?';
    line += '\n';
    FFile.write(line);
    FFile.flush();
}
