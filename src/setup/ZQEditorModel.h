#pragma once

#include "base/UserDialog.h"
#include "setup/ValueData.h"
#include "setup/ZQParameterSensor.h"
#include "store/ultrasonic/MaterialDatabase.h"

#include <QObject>
#include <QTimer>

#include <functional>

// The ultrasonic parameter editor without its window: the working set and
// the set last synchronised with the sensor, the bound fields with their
// editing rules and normalising, the debounced automatic transfer of the
// changed fields, the status poll and the parameter-error log.
//
// Only one sensor operation runs at a time: the busy counter keeps the
// status poll, the automatic transfer and the user commands out while one
// runs. Work that talks to other addresses (material synchronisation, the
// signal load) holds a TBusySection for its duration, which pauses the poll.
class TZQEditorModel : public QObject
{
    Q_OBJECT

public:
    // Results besides 0 and the sensor's command codes.
    static constexpr int kNoSensor = -1; // not connected
    static constexpr int kBusy = -2;     // another sensor operation runs

    static constexpr int kTransferDelayMs = 500;
    static constexpr int kPollMs = 500;
    static constexpr int kSlowPollMs = 1000;
    static constexpr int kSettleMs = 50; // between a transfer and its measurement

    TZQEditorModel(IZQParameterSensor &sensor, IUserDialog &dialog, QString dataFolder, QObject *parent = nullptr);

    const TZQDiagramData &Working() const { return FWorking; }
    const TZQDiagramData &Synchronised() const { return FSynchronised; }

    // --- the sensor
    void SetSensorConnected(bool connected, const QString &version = {});
    bool SensorConnected() const { return FConnected; }
    QString SensorVersion() const { return FSensorVersion; }

    // --- bound fields
    QVariant Value(int binding) const;
    QVariant SynchronisedValue(int binding) const;
    bool IsModified(int binding) const;
    bool AnyModified() const;
    // A changed field: runs the editing rules, normalises the set and arms
    // the automatic transfer. False when the change was refused or the name
    // is unknown ("Bad value index !").
    bool SetValue(int binding, const QVariant &value);
    bool SetValue(const QString &name, const QVariant &value);
    // Several fields changed at once (a drag or pop-up edit on the graph):
    // every bound field of edited is taken, then the set is normalised once,
    // so no half-applied intermediate set gets reordered. False when nothing
    // differed.
    bool TakeEdited(const TZQDiagramData &edited);
    // Double click: the field takes its synchronised value again.
    void RestoreSynchronised(int binding);

    // The material database the layer fields offer new pairs to.
    void SetMaterialDatabase(TMaterialDatabase *database) { FMaterials = database; }
    // A speed or material field was left: a pair of speed (not 0) and
    // material that the database lacks is offered to it. True when added.
    bool OfferMaterial(int layer);

    enum TDomainKind { dkClip, dkRest, dkExp };
    // A domain's delete button: position, level and flags cleared.
    void DeleteDomain(TDomainKind kind, int index);

    // The true layer thicknesses of the sound-velocity calibration; they are
    // kept with the set (saved in its file) but never sent to the sensor.
    void SetThicknesses(const std::array<double, kZQLayerCount> &thickness) { FWorking.Thickness = thickness; }
    // After a new reference: curves, echoes and readings emptied, view reset.
    void ClearMeasurement();

    // A set loaded from a file or newly made: every field counts as modified
    // until the whole set has been written. Writes it when a sensor is there.
    int ReplaceSet(const TZQDiagramData &set);

    // --- sensor operations; 0, kNoSensor, kBusy or the failing command's code
    int ReadAll();
    // "Transfer parameters to sensor": the modified fields, then a
    // measurement on the last signal.
    int Transfer();
    int WriteAll();
    // "Measure": writes the modified fields, measures with a new signal and
    // loads the curve (unless SetCurveRefresh(false)).
    int Measure();
    void SetCurveRefresh(bool on) { FCurveRefresh = on; }
    // Loads the curve of the last measurement ("Load Curve", after reading
    // all parameters).
    int LoadCurve();
    // Ctrl+R: loads the sensor's reference curve (the view goes back to the
    // full range), or hides it when it is shown.
    int ToggleReferenceCurve();

    // --- automatic transfer and status poll
    void SetAutoTransfer(bool on);
    bool AutoTransfer() const { return FAutoTransfer; }
    bool TransferPending() const { return FTransferTimer.isActive(); }
    // The window shows (the poll may run again, also after an Abort) or hides.
    void Shown();
    void Hidden();
    void SetLoading(bool loading) { FLoading = loading; }
    bool PollRunning() const { return FPollTimer.isActive(); }
    int PollInterval() const;
    // One status poll, as the timer runs it.
    void PollStatus();
    // After a failed poll and for the hidden "Disconnect" button.
    void Disconnect();

    bool Busy() const { return FBusy > 0; }

    class TBusySection
    {
    public:
        explicit TBusySection(TZQEditorModel &model);
        ~TBusySection();
        TBusySection(const TBusySection &) = delete;
        TBusySection &operator=(const TBusySection &) = delete;

    private:
        TZQEditorModel &FModel;
    };

    // Writes the parameter-error log into the first free
    // "ParErrorLog_<n>.txt" of the data folder; the path, empty on failure.
    QString WriteParameterErrorLog(const QStringList &sensorLines);

    // --- hooks the window and the sensor class fill in
    // Blocks (true) and releases (false) the user's input around an
    // automatic transfer; always released, also when the transfer fails.
    std::function<void(bool blocked)> OnInputBlock;
    // Takes a reference; false when the person chose Abort.
    std::function<bool()> OnReferenceNeeded;
    // The lines the sensor gives about a parameter error.
    std::function<QStringList()> OnParameterErrorLines;
    // Closes the link to the sensor (lower baud rate, close).
    std::function<void()> OnDisconnect;
    // Waits ms milliseconds with the link running; default: the event loop.
    std::function<void(int ms)> OnPause;

signals:
    void Changed();                 // values or flags changed: refresh and redraw
    void ViewResetRequested();      // the range changed, or a set was loaded
    void MeasurementDone();         // readings and echoes are new (message 1030)
    void AutoTransferDone(int code);
    void Disconnected();

private:
    bool RangeChangeAllowed();
    void ApplyRules(const TValueData &binding, const QVariant &oldValue);
    void FieldChanged();
    void MarkSynchronised();
    int WriteModified();
    int MeasureOnLastSignal();
    void RunAutoTransfer();
    void SchedulePoll();
    bool PollWanted() const;
    void Wait(int ms);

    IZQParameterSensor &FSensor;
    IUserDialog &FDialog;
    QString FDataFolder;
    TMaterialDatabase *FMaterials = nullptr;

    TZQDiagramData FWorking;
    TZQDiagramData FSynchronised;
    bool FAllModified = false;
    // Domain-clipping positions kept while variable clipping computes its own.
    std::array<double, kZQDomainCount> FDomainClipStarts{};

    bool FConnected = false;
    QString FSensorVersion;
    int FBusy = 0;
    bool FLoading = false;
    bool FCurveRefresh = true;
    bool FAutoTransfer = true;
    bool FShown = false;
    bool FPollStopped = false; // by an Abort of the reference, until shown again
    bool FTriggerPending = false;

    QTimer FTransferTimer;
    QTimer FPollTimer;
};
