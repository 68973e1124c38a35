/*
 * Builds frames byte by byte: a kind byte opens a frame, the following bytes are appended, and 4
 * or 5 closes it and marks it complete.
 */
#include "FrameAssembler.h"

#include "TelegramCodec.h"

bool TFrameAssembler::Feed(quint8 byte)
{
    if (FCompleted) {
        // The completed frame stays readable until the next byte arrives, which empties it first.
        FFrame.SetCount(0);
        FCompleted = false;
    }
    if (FKind == 0) {
        if (!IsFrameKind(byte))
            return false;
        FFrame.Clear();
        FKind = byte;
    }
    if (!FFrame.IsFull())
        FFrame.SetCount(FFrame.Count() + 1);
    FFrame[FFrame.Count()] = byte;
    if (byte == 4 || byte == 5) {
        FKind = 0;
        FCompleted = true;
        return true;
    }
    return false;
}

void TFrameAssembler::Clear()
{
    FKind = 0;
    FCompleted = false;
    FFrame.Clear();
}

TBuffer TFrameAssembler::EmptiedFrame() const
{
    TBuffer copy = FFrame;
    copy.SetCount(0);
    return copy;
}
