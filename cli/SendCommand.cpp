/*
 * Sends one raw line command over the port and prints the gauge's answer, without a gauge explorer
 * session. The arguments are joined with spaces and encoded. The port opens through the context,
 * with an optional receive timeout, and one exchange is made before the port is closed. A NAK
 * answer is reported with its code. Otherwise the payload is printed either as hex and dotted
 * text, or as one compact JSON line.
 */
#include "CliCommand.h"
#include "sim/PortAddress.h"

#include "comm/TelegramCodec.h"
#include "comm/ZYKComm2Item.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The payload as text, with bytes outside printable ASCII shown as ".".
QString PrintableText(const QByteArray &bytes)
{
    QString text;
    // Bytes from 32 to 126 are kept, and anything else becomes "."; bytes 41 0D give "A.". Where
    // char is signed, bytes of 128 or more are negative and fail the first test.
    for (char c : bytes)
        text += (c >= 32 && c < 127) ? QChar::fromLatin1(c) : QChar(u'.');
    return text;
}

int RunSend(TCliContext &context)
{
    const QString timeout = context.TakeOption(QStringLiteral("--timeout"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    // A port is required here, since this command cannot run without one.
    if (context.args.isEmpty() || context.port.isEmpty()) {
        context.err << "Usage: --port PORT send 'LINE' [--timeout MS]" << Qt::endl;
        return cliUsage;
    }
    TErrMsg result = emNone;
    // The arguments are joined with single spaces, so "send A B" sends the same line as "send 'A
    // B'".
    const TBuffer request = EncodeLineCommand(context.args.join(u' '), &result);
    if (result != emNone) {
        context.err << ErrMsgText(result) << Qt::endl;
        return cliFailed;
    }
    QString error;
    std::unique_ptr<TZYKComm2Item> item = context.OpenPort(error);
    if (!item) {
        context.err << error << Qt::endl;
        return cliFailed;
    }
    if (!timeout.isEmpty())
        item->SetReceiveTimeout(timeout.toUInt());
    TTelegramData answer;
    result = item->Exchange(request, answer);
    item->Close();
    // emNAK is let through here so the answer kind decides, and the NAK code is printed below.
    if (result != emNone && result != emNAK) {
        context.err << ErrMsgText(result) << Qt::endl;
        return cliFailed;
    }
    if (answer.Kind == fkNak) {
        context.err << "NAK " << answer.NakCode << Qt::endl;
        return cliFailed;
    }
    const QByteArray payload = answer.Data.Content();
    const QString hex = QString::fromLatin1(payload.toHex(' ').toUpper());
    if (context.json) {
        // The JSON "text" holds the payload decoded as Latin-1 without the dot replacement, and
        // "kind" holds the answer kind as an integer.
        const QJsonObject object{{QStringLiteral("kind"), static_cast<int>(answer.Kind)},
                                 {QStringLiteral("hex"), hex},
                                 {QStringLiteral("text"), QString::fromLatin1(payload)}};
        context.out << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
    } else {
        context.out << "hex:  " << hex << '\n' << "text: " << PrintableText(payload) << '\n';
    }
    return cliOk;
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("send"), QStringLiteral("--port PORT send 'LINE' [--timeout MS]"),
                                      QStringLiteral("Send one line command and print the answer"), RunSend);
