/*
 * Turns gauge data-output texts into numbered readings and keeps the list checked against the
 * gauge's own series. Receive runs Parse, numbers and appends the reading, calls OnAdded, then
 * CheckSync; Delete and DeleteAll also end in CheckSync. FOutOfSync, shared by all three, lets the
 * warning come once per loss of step.
 */
#include "DirectImportList.h"

#include "base/UserDialog.h"

#include <algorithm>

const QString TDirectImportList::OutOfSyncText = QStringLiteral(
    "The recorded measurement series differs from the series of measurements on the device!\r\n\r\n"
    "Please disable the automatic storage of readings on the device, or begin the\r\n"
    "measure by means of a blank sample series.");

namespace {

bool IsNumberPartCharacter(QChar c)
{
    return c == u' ' || c == u',' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

} // namespace

TDataOutputText TDataOutputText::Parse(const QString &text)
{
    // Digits, blank, comma, minus and dot form the number part wherever they stand, and every
    // other character forms the unit: "12 25.4 um" splits at the blank into number 12 and value
    // "25.4"; "25.4 um" has no blank in its number part, so "25.4" is all value.
    QString numberPart, unitPart;
    for (QChar c : text.trimmed())
        (IsNumberPartCharacter(c) ? numberPart : unitPart).append(c);
    TDataOutputText parsed;
    parsed.Unit = unitPart.trimmed();
    numberPart = numberPart.trimmed();
    const qsizetype blank = numberPart.indexOf(u' ');
    bool isNumber = false;
    const int number = blank > 0 ? numberPart.left(blank).toInt(&isNumber) : 0;
    // Only a whole number in front counts as the reading number.
    if (isNumber && number >= 0) {
        parsed.Number = number;
        parsed.Value = numberPart.mid(blank + 1).trimmed();
    } else {
        parsed.Value = numberPart;
    }
    return parsed;
}

const TDirectReading &TDirectImportList::Receive(const QString &text)
{
    const TDataOutputText parsed = TDataOutputText::Parse(text);
    TDirectReading reading;
    reading.FromGauge = parsed.Number.has_value();
    // Without a number of its own the reading follows the last one: after 7 it gets 8, and in an
    // empty list it gets 1.
    reading.Number = parsed.Number.value_or(FReadings.empty() ? 1 : FReadings.back().Number + 1);
    reading.Value = parsed.Value;
    reading.Unit = parsed.Unit.isEmpty() ? FDefaultUnit : parsed.Unit;
    FReadings.push_back(reading);
    if (OnAdded)
        OnAdded(FReadings.back());
    CheckSync();
    return FReadings.back();
}

int TDirectImportList::Delete(int index)
{
    if (index < 0 || index >= int(FReadings.size()))
        return FReadings.empty() ? -1 : std::min(index, int(FReadings.size()) - 1);
    FReadings.erase(FReadings.begin() + index);
    // Gauge numbers are kept as they are: deleting the first of 1, 2, 3 leaves 2, 3, whose last
    // number is not the count 2, so CheckSync warns.
    const bool anyFromList = std::any_of(FReadings.begin(), FReadings.end(), [](const TDirectReading &r) { return !r.FromGauge; });
    if (anyFromList)
        for (size_t i = 0; i < FReadings.size(); ++i)
            FReadings[i].Number = int(i) + 1;
    // CheckSync stops at once on an empty list, so the flag has to be cleared here.
    if (FReadings.empty())
        FOutOfSync = false;
    CheckSync();
    return FReadings.empty() ? -1 : std::min(index, int(FReadings.size()) - 1);
}

void TDirectImportList::DeleteAll()
{
    FReadings.clear();
    FOutOfSync = false;
    CheckSync();
}

void TDirectImportList::CheckSync()
{
    if (FReadings.empty())
        return;
    const bool inSync = FReadings.back().Number == int(FReadings.size());
    if (inSync) {
        FOutOfSync = false;
    } else if (!FOutOfSync) {
        FDialog.Beep();
        FDialog.ShowMessage(OutOfSyncText);
        FOutOfSync = true;
    }
}
