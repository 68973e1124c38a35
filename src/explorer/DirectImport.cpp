/*
 * Collects the readings a gauge sends while its data output is on, and saves them as a one-series
 * batch file. Start opens a busy section, notes the active batch, and chains TelegramReceived
 * behind the connection's handler. It then switches the output on through a TDataOutputGuard.
 * Finish undoes these steps, and the destructor calls it. Each request telegram's text goes to the
 * TDirectImportList, whose additions reach OnReading.
 */
#include "DirectImport.h"

#include "BatchDownload.h"
#include "GaugeExplorer.h"

#include "base/UserDialog.h"
#include "comm/TelegramCodec.h"
#include "store/batch/BatchObject.h"
#include "store/batch/ThicknessUnits.h"
#include "store/tagged/QelTextForms.h"

#include <QDateTime>
#include <QFileInfo>

const QString TDirectImport::EnableOutputNote = QStringLiteral("Make sure data output to interface has been enabled. ");
const QString TDirectImport::LinkLostText =
    QStringLiteral("The connection to the gauge was lost. The readings received are kept.");
const QString TDirectImport::ParametersLeftOutText =
    QStringLiteral("The parameters of the active batch could not be read completely. The readings are saved without them.");
const QString TDirectImport::OutputNotRestoredText =
    QStringLiteral("The gauge's data output could not be set back; check it on the gauge.");

TDirectImport::TDirectImport(TGaugeExplorer &explorer, int baseUnit) : FExplorer(explorer), FBaseUnit(baseUnit)
{
    const TGaugeTreeNode *root = explorer.Root();
    FList = std::make_unique<TDirectImportList>(root ? root->Data.UnitText : QString(), explorer.Dialog());
    // Additions are forwarded only while OnReading is set, so the caller may attach it after
    // construction.
    FList->OnAdded = [this](const TDirectReading &reading) {
        if (OnReading)
            OnReading(reading);
    };
}

TDirectImport::~TDirectImport()
{
    Finish();
}

bool TDirectImport::Start()
{
    // A second Start, a missing gauge tree or a closed link refuses before the busy section is
    // opened.
    if (FStarted || !FExplorer.Root() || FExplorer.Connection().State() != isOpen)
        return false;
    FStarted = true;
    FExplorer.BeginBusy(false);
    TGauge2 &gauge = FExplorer.Gauge();
    // The active batch's index and handle come from the 'I' query. Its name is read only when
    // there is an active batch and the tree entry reports status 0.
    if (gauge.FileBatch.Execute('I')) {
        FActiveIndex = gauge.FileBatch.OpenHandle;
        FActiveHandle = gauge.FileBatch.BatchInfo2;
        if (HasActiveBatch() && gauge.FileTreeGet.Execute(QStringLiteral("A"), FActiveIndex)
            && gauge.FileTreeGet.EntryStatus == 0)
            FBatchName = gauge.FileTreeGet.Name.trimmed();
    }
    // The facade's handler stays in the chain: it is called first.
    TZYKComm2Item &item = FExplorer.Connection();
    FPreviousTelegram = item.OnTelegram;
    item.OnTelegram = [this](QObject *sender, const TTelegramData &telegram, TBuffer &response) {
        if (FPreviousTelegram)
            FPreviousTelegram(sender, telegram, response);
        TelegramReceived(telegram);
    };
    // The guard is created last, so the output is switched on only once the handler is in place.
    FOutput = std::make_unique<TDataOutputGuard>(FExplorer);
    return true;
}

bool TDirectImport::Finish()
{
    // Returns true without work when never started or already finished, so the destructor's call
    // after an explicit Finish does nothing.
    if (!FStarted || FFinished)
        return true;
    FFinished = true;
    FExplorer.Connection().OnTelegram = FPreviousTelegram;
    // Work stopped by the person still sets the output back.
    FExplorer.ClearCancel();
    const bool restored = FOutput->Restore();
    FExplorer.EndBusy();
    return restored;
}

void TDirectImport::TelegramReceived(const TTelegramData &telegram)
{
    // Only request telegrams count, and none once Finish has run.
    if (FFinished || telegram.Kind != fkRequest)
        return;
    FList->Receive(BufferToString(telegram.Data));
}

QString TDirectImport::GaugeText() const
{
    const TGaugeTreeNode *root = FExplorer.Root();
    return root ? root->Data.Name + QStringLiteral(" (") + root->Data.GaugeSerial + u')' : QString();
}

QString TDirectImport::SensorText() const
{
    const TGaugeTreeNode *root = FExplorer.Root();
    return root ? root->Data.SensorType + QStringLiteral(" (") + root->Data.SensorSerial + u')' : QString();
}

bool TDirectImport::HasActiveBatch() const
{
    // The index and the handle must each be neither NoActiveBatch nor 0.
    return FActiveIndex != NoActiveBatch && FActiveHandle != NoActiveBatch && FActiveIndex != 0 && FActiveHandle != 0;
}

bool TDirectImport::LinkLost() const
{
    return FExplorer.Connection().State() != isOpen;
}

QString TDirectImport::BatchNameOfFile(const QString &fileName)
{
    // For example "/data/run.1.qel" gives "run.1": everything before the last dot.
    return QFileInfo(fileName).completeBaseName();
}

void TDirectImport::FillBatch(TBatchObject &batch, const QString &fileName)
{
    const TTreeData &root = FExplorer.Root()->Data;
    const double now = DaysFromDateTime(QDateTime::currentDateTime());
    batch.SetText(TBatchObject::tfBatchName, BatchNameOfFile(fileName));
    batch.SetDate(TBatchObject::dfCreateDate, now);
    batch.SetDate(TBatchObject::dfChangeDate, now);
    batch.SetText(TBatchObject::tfGaugeType, root.Name);
    batch.SetText(TBatchObject::tfGaugeSerial, root.GaugeSerial);
    batch.SetText(TBatchObject::tfProbeType, root.SensorType);
    batch.SetText(TBatchObject::tfProbeSerial, root.SensorSerial);
    batch.SetInteger(TBatchObject::ifSeriesCount, 1);
}

bool TDirectImport::Save(const QString &fileName)
{
    FLastError.clear();
    // Without a gauge tree there is no gauge data to fill in, and this is reported as a lost link.
    if (!FExplorer.Root()) {
        FLastError = LinkLostText;
        return false;
    }
    TBatchObject batch(QString(), &FExplorer.Dialog());
    batch.Reset();
    FillBatch(batch, fileName);
    // Without an active batch there are no parameters to take: the readings
    // are saved alone, and that is no reading error.
    if (HasActiveBatch() && !LinkLost()) {
        TBatchDownload download(FExplorer);
        // A partial parameter set would pass for the batch's own: the
        // readings are saved alone instead.
        if (!download.ReadImportParameters(FActiveHandle, batch)) {
            // Reset and refill drop whatever part of the parameters was already read.
            batch.Reset();
            FillBatch(batch, fileName);
            // A cancel by the person is not reported as a read failure.
            if (!FExplorer.Cancelled())
                FExplorer.Dialog().ShowMessage(ParametersLeftOutText);
        }
    }
    TStatData &series = batch.Series(0);
    for (const TDirectReading &reading : FList->Readings())
        series.AddReading(ParseThickness(reading.Value + u' ' + reading.Unit, FBaseUnit), true, 0);
    batch.CalcStatistics();
    const bool saved = batch.SaveAs(fileName);
    if (!saved)
        FLastError = batch.LastError();
    // Saved or not, nothing is written again when the object goes.
    batch.DiscardChanges();
    return saved;
}
