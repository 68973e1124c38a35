#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class IUserDialog;

// A data-output text of the gauge taken apart: "12 25.4 um" is reading 12
// with the value "25.4" and the unit "um".
struct TDataOutputText
{
    std::optional<int> Number;
    QString Value;
    QString Unit;

    static TDataOutputText Parse(const QString &text);
};

// One reading in the Direct Import list. FromGauge: the number came with
// the reading (the list shows it checked), else the list gave it.
struct TDirectReading
{
    int Number = 0;
    QString Value;
    QString Unit;
    bool FromGauge = true;

    QString Text() const { return Value + u' ' + Unit; }
};

// The readings received live, numbered as the gauge numbered them, with
// the check that the list and the gauge's series are in step: the last
// number must equal the number of readings. The first time they are not,
// the person is warned once; being back in step clears the warning.
class TDirectImportList
{
public:
    static const QString OutOfSyncText;

    TDirectImportList(QString defaultUnit, IUserDialog &dialog) : FDefaultUnit(std::move(defaultUnit)), FDialog(dialog) {}

    // A data-output text: the reading is added, OnAdded shows it, then the
    // sync check runs (its warning comes after the reading is on screen).
    const TDirectReading &Receive(const QString &text);
    std::function<void(const TDirectReading &)> OnAdded;
    // Removes reading index; the readings are numbered 1, 2, 3 ... again
    // when any number came from the list. Returns the index to select
    // next (-1 for an empty list).
    int Delete(int index);
    void DeleteAll();

    const std::vector<TDirectReading> &Readings() const { return FReadings; }
    bool Empty() const { return FReadings.empty(); }
    // The warning was shown and the list is still out of step.
    bool OutOfSync() const { return FOutOfSync; }

private:
    void CheckSync();

    QString FDefaultUnit;
    IUserDialog &FDialog;
    std::vector<TDirectReading> FReadings;
    bool FOutOfSync = false;
};
