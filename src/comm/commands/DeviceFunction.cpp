/*
 * Builds a length-prefixed request, with byte 0 holding the count. It checks that the request's
 * frame fits, runs it as a transaction and keeps the reply for reading by position. SetLine or
 * SetRaw comes first, then the Append methods, then one Transact method, which resets Result and
 * Reply.
 */
#include "DeviceFunction.h"

QString HexByte(int value)
{
    // Only the low 8 bits show, padded to two upper-case digits: 10 gives "0A", 300 gives "2C".
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

bool TZYKDeviceFunction2::SetLine(const QString &line)
{
    FOverflow = false;
    Request = EncodeLineCommand(&Connection, line);  // reports a bad line itself
    // An empty request marks a line the encoder refused.
    return Request.Count() != 0;
}

void TZYKDeviceFunction2::SetRaw(std::initializer_list<uint8_t> bytes)
{
    FOverflow = false;
    Request = TBuffer{};
    for (uint8_t b : bytes)
        AppendByte(b);
}

void TZYKDeviceFunction2::AppendByte(uint8_t value)
{
    // At 255 the count cannot grow, so the byte is dropped and RequestFits later reports
    // emBadCmdLine.
    if (Request[0] == 255) {
        FOverflow = true;
        return;
    }
    Request[0] = uint8_t(Request[0] + 1);
    Request[Request[0]] = value;
}

void TZYKDeviceFunction2::AppendWord(uint16_t value)
{
    // Low byte first: 0x1234 goes out as 0x34 then 0x12, so AppendDword sends 0x12345678 as 78 56
    // 34 12.
    AppendByte(uint8_t(value));
    AppendByte(uint8_t(value >> 8));
}

void TZYKDeviceFunction2::AppendDword(uint32_t value)
{
    AppendWord(uint16_t(value));
    AppendWord(uint16_t(value >> 16));
}

void TZYKDeviceFunction2::AppendBytes(const uint8_t *bytes, int count)
{
    for (int i = 0; i < count; ++i)
        AppendByte(bytes[i]);
}

void TZYKDeviceFunction2::AppendText(const QByteArray &text)
{
    AppendBytes(reinterpret_cast<const uint8_t *>(text.constData()), int(text.size()));
}

bool TZYKDeviceFunction2::RequestFits()
{
    if (Request.Count() == 0)
        return false;
    if (FOverflow) {
        Connection.ReportError(emBadCmdLine);
        return false;
    }
    // The frame grows by the 7-bit expansion of starred commands; one that
    // would not fit is refused here, before anything is sent.
    TCodecState state = Connection.CodecState();
    TBuffer frame{};
    const TErrMsg result = BuildFrame(state, fkRequest, 0, Request, frame);
    if (result != emNone)
        Connection.ReportError(result);
    return result == emNone;
}

bool TZYKDeviceFunction2::Transact()
{
    Reply = TBuffer{};
    // Set before the check, so a refused request leaves emBadCmdLine in Result and an empty Reply.
    Result = emBadCmdLine;
    if (!RequestFits())
        return false;
    TBuffer answer{};
    Result = Connection.Transact(Request, answer);
    if (Result != emNone)
        return false;
    Reply = answer;
    return true;
}

bool TZYKDeviceFunction2::TransactAnswer()
{
    Reply = TBuffer{};
    Result = emBadCmdLine;
    if (!RequestFits())
        return false;
    TTelegramData answer;
    Result = Connection.Exchange(Request, answer);
    // A telegram of another kind fails while Result stays emNone.
    if (Result != emNone || answer.Kind != fkAnswer)
        return false;
    Reply = answer.Data;
    return true;
}

bool TZYKDeviceFunction2::TransactNoReply()
{
    Reply = TBuffer{};
    Result = emBadCmdLine;
    if (!RequestFits())
        return false;
    Result = Connection.TransactNoReply(Request);
    return Result == emNone;
}

QString TZYKDeviceFunction2::ReplyText(int from) const
{
    QString text;
    for (int k = from; k <= ReplyCount(); ++k)
        text += QLatin1Char(char(Reply[k]));
    return text;
}

QString TZYKDeviceFunction2::ReplyZeroText(int from, int *next) const
{
    QString text;
    int k = from;
    // Stops at a zero byte or past the last byte; for "AB\0CD" read from 1 the text is "AB" and
    // next is 4.
    while (k <= ReplyCount() && Reply[k] != 0)
        text += QLatin1Char(char(Reply[k++]));
    if (next)
        *next = k + 1;
    return text;
}
