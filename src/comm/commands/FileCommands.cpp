/*
 * Each command builds its request from a "*FF..." line or from raw bytes, appends its binary
 * arguments least significant byte first, and runs one transaction. The answer is then decoded
 * from Reply into the class's fields. Those fields are reset beforehand, so a failed call leaves
 * them zero or empty.
 */
#include "FileCommands.h"

bool TGauge2FileHandle::Execute()
{
    FileHandleValue = 0;
    SetLine(QStringLiteral("*FFH"));
    if (!Transact())
        return false;
    // An answer of any other length leaves the handle at 0, yet the call still reports success.
    if (ReplyCount() == 2)
        FileHandleValue = ReplyWord(1);
    return true;
}

bool TGauge2FileNew::Execute(uint8_t a, uint16_t w, uint8_t c)
{
    SetRaw({198, 70, 78, a});
    AppendWord(w);
    AppendByte(c);
    return Transact();
}

bool TGauge2FileOpen::Execute(uint8_t a, uint16_t w, uint8_t c)
{
    FileSize = 0;
    SetRaw({198, 70, 79, a});
    AppendWord(w);
    AppendByte(c);
    if (!Transact())
        return false;
    // Only a four-byte answer carries the size; otherwise FileSize stays 0 and the call still
    // succeeds.
    if (ReplyCount() == 4)
        FileSize = ReplyDword(1);
    return true;
}

bool TGauge2FileClose::Execute()
{
    SetLine(QStringLiteral("*FFC"));
    return Transact();
}

bool TGauge2FileErase::Execute()
{
    SetLine(QStringLiteral("*FFE"));
    // A refusal must not pass for an emptied list: only an answer counts.
    return TransactAnswer();
}

bool TGauge2FilePosition::Execute(uint32_t position)
{
    SetLine(QStringLiteral("*FFP"));
    AppendDword(position);
    return Transact();
}

bool TGauge2FileWrite::Execute(const uint8_t *bytes, int count)
{
    SetLine(QStringLiteral("*FFW"));
    // When the line plus the bytes would not fit the request, Transact refuses it without sending
    // anything.
    AppendBytes(bytes, count);
    return Transact();
}

bool TGauge2FileRead::Execute(uint8_t count)
{
    ReadData = TBuffer{};
    SetLine(QStringLiteral("*FFR ") + HexByte(count));
    if (!Transact())
        return false;
    ReadData = Reply;
    return true;
}

bool TGauge2FileDelete::Execute(uint16_t w, uint8_t b, uint8_t c)
{
    SetRaw({198, 70, 68});
    AppendWord(w);
    AppendByte(b);
    AppendByte(c);
    return Transact();
}
