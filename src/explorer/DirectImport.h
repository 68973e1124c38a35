#pragma once

#include "DataOutputGuard.h"
#include "DirectImportList.h"

#include "comm/ZYKComm2Item.h"

#include <QString>

#include <functional>
#include <memory>

class TBatchObject;
class TGaugeExplorer;

// Live readings from the connected gauge: while an import runs, the gauge's
// data output is on, every data-output text it sends is listed, and the list
// can be saved as a new batch file with the parameters and calibrations of
// the batch that is active on the gauge. The windows and the command line
// show the list; this class owns the rules.
class TDirectImport
{
public:
    static const QString EnableOutputNote;  // "Make sure data output to interface has been enabled. "
    static const QString LinkLostText;
    static const QString OutputNotRestoredText;
    static const QString ParametersLeftOutText;
    static constexpr quint16 NoActiveBatch = 0xFFFF;

    // baseUnit: the unit of values that come without one (ParseThickness).
    TDirectImport(TGaugeExplorer &explorer, int baseUnit);
    ~TDirectImport();
    TDirectImport(const TDirectImport &) = delete;
    TDirectImport &operator=(const TDirectImport &) = delete;

    // Enters the busy section, asks for the active batch, switches the data
    // output on and starts listening. False when no gauge is connected.
    bool Start();
    // Stops listening, sets the data output back and leaves the busy
    // section; runs once, from the destructor at the latest. False when the
    // output could not be set back (the link was lost).
    bool Finish();

    TDirectImportList &List() { return *FList; }
    const TDirectImportList &List() const { return *FList; }
    // Called for every reading added, before the sync check.
    std::function<void(const TDirectReading &)> OnReading;
    // A kind-2 telegram is a data-output text. (Connected to the link by Start.)
    void TelegramReceived(const TTelegramData &telegram);

    // "Name (serial)" of gauge and sensor; the active batch's name or "---".
    QString GaugeText() const;
    QString SensorText() const;
    const QString &BatchName() const { return FBatchName; }
    bool HasActiveBatch() const;
    // The person must enable the output on the gauge (this gauge has no switch
    // the program can set, or it could not be read).
    bool NoteNeeded() const { return !FOutput || !FOutput->Handled(); }
    bool LinkLost() const;

    // The batch name a file gets: its name without folder and extension
    // ("Deck 2.5mm.dv7" gives "Deck 2.5mm").
    static QString BatchNameOfFile(const QString &fileName);
    // Saves the readings as a batch file; false (LastError says why, the
    // readings stay) when it could not be written. Parameters that cannot be
    // read leave the batch without them; the readings are still saved.
    bool Save(const QString &fileName);
    const QString &LastError() const { return FLastError; }

private:
    void FillBatch(TBatchObject &batch, const QString &fileName);

    TGaugeExplorer &FExplorer;
    int FBaseUnit;
    std::unique_ptr<TDirectImportList> FList;
    std::unique_ptr<TDataOutputGuard> FOutput;
    TZYKComm2Item::TTelegramHandler FPreviousTelegram;
    bool FStarted = false;
    bool FFinished = false;
    quint16 FActiveIndex = NoActiveBatch;
    quint16 FActiveHandle = NoActiveBatch;
    QString FBatchName = QStringLiteral("---");
    QString FLastError;
};
