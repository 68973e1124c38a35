/*
 * Runs three batch commands: each Execute first clears the fields its item fills, then builds a
 * starred line with the item letter in double quotes, appends its arguments and runs one
 * transaction through the base class. The reply is then read by byte position, and a false return
 * leaves the cleared fields empty.
 */
#include "BatchCommands.h"

#include "GaugeDateTime.h"

bool TGauge2FileBatchQuickInfo::Execute(char item)
{
    // A failed read must not leave the previous batch's values behind.
    ClearItem(item);
    if (!SetLine(QStringLiteral("*FBQ \"%1\"").arg(QLatin1Char(item))))
        return false;
    if (!Transact())
        return false;
    // An empty reply counts as success and leaves the fields cleared above.
    if (ReplyCount() == 0)
        return true;
    switch (item) {
    case 'D':
        // The creation date is the dword at bytes 1 to 4, the change date the one at bytes 5 to 8.
        CreateDate = DecodeGaugeDateTime(ReplyDword(1));
        ChangeDate = DecodeGaugeDateTime(ReplyDword(5));
        CreateDateText = GaugeDateTimeText(CreateDate);
        ChangeDateText = GaugeDateTimeText(ChangeDate);
        break;
    case 'S': {
        // next receives the index just past the type's zero byte, where the serial starts; for the
        // bytes "T1\0S9" it is 4.
        int next = 0;
        SensorTyp = ReplyZeroText(1, &next);
        SensorSerial = ReplyZeroText(next);
        break;
    }
    case 'U':
        User = ReplyText();
        break;
    case 'V':
        Readings = ReplyDword(1);
        ReadingsText = QString::number(Readings);
        break;
    default:
        break;
    }
    return true;
}

void TGauge2FileBatchQuickInfo::ClearItem(char item)
{
    switch (item) {
    case 'D':
        CreateDate = ChangeDate = QDateTime();
        CreateDateText.clear();
        ChangeDateText.clear();
        break;
    case 'S':
        SensorTyp.clear();
        SensorSerial.clear();
        break;
    case 'U':
        User.clear();
        break;
    case 'V':
        Readings = 0;
        ReadingsText.clear();
        break;
    default:
        break;
    }
}

bool TGauge2FileAccessTable::Execute(char item, uint8_t a, uint16_t w, uint8_t b)
{
    if (item == 'G')
        AccessHandle = NoHandle;
    if (!SetLine(QStringLiteral("*FA \"%1\"").arg(QLatin1Char(item))))
        return false;
    AppendByte(a);
    // w is sent only when it is not 0 and b only when a is not 0, so the request's length follows
    // the arguments.
    if (w != 0)
        AppendWord(w);
    if (a != 0)
        AppendByte(b);
    if (!Transact())
        return false;
    if (item != 'G')
        return true;
    // A handle reply must be exactly three bytes, a nonzero byte 1 and then the handle word at
    // bytes 2 and 3; anything else keeps AccessHandle at NoHandle.
    if (ReplyCount() != 3 || ReplyByte(1) == 0)
        return false;
    AccessHandle = ReplyWord(2);
    return true;
}

bool TGauge2FileBatch::Execute(char item, uint16_t w)
{
    if (item == 'I')
        OpenHandle = BatchInfo2 = BatchInfo3 = BatchInfo4 = 0;
    else if (item == 'O')
        OpenResult = 0;
    if (!SetLine(QStringLiteral("*FB \"%1\"").arg(QLatin1Char(item))))
        return false;
    // The word is sent for every item, 0 for "C" when none is given.
    AppendWord(w);
    if (!Transact())
        return false;
    switch (item) {
    case 'I':
        if (ReplyCount() != 8)
            return false;
        OpenHandle = ReplyWord(1);
        BatchInfo2 = ReplyWord(3);
        BatchInfo3 = ReplyWord(5);
        BatchInfo4 = ReplyWord(7);
        return true;
    case 'O':
        if (ReplyCount() != 2)
            return false;
        OpenResult = ReplyWord(1);
        return true;
    default:
        return true;
    }
}
