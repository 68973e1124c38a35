/*
 * Runs the parameter editor without a window. It keeps a working set edited through bindings and a
 * synchronised copy of what the sensor last held. A field edit goes SetValue, ApplyRules, then
 * FieldChanged, which normalises the set, emits Changed and restarts the single-shot transfer
 * timer; when that fires, RunAutoTransfer calls Transfer. Each sensor operation checks the
 * connection and the busy counter, then holds a TBusySection, so a call from a timer or a nested
 * call returns kBusy instead of overlapping. The poll timer reschedules itself after every status
 * read and calls Measure once per trigger.
 */
#include "ZQEditorModel.h"

#include "setup/ZQSetRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <utility>

namespace {

const QString kBadValueIndex = QStringLiteral("Bad value index !");
const QString kRangeQuestion = QStringLiteral("Do you really want to change the measuring range?");
// Sensors after this version report details of a parameter error.
const QString kErrorLogVersion = QStringLiteral("0.96B186");

// Releases the input block however the work ends.
class TInputBlockGuard
{
public:
    // The hook runs at construction and destruction, so the block is released on every return
    // path, including early returns.
    explicit TInputBlockGuard(const std::function<void(bool)> &hook) : FHook(hook)
    {
        if (FHook)
            FHook(true);
    }
    ~TInputBlockGuard()
    {
        if (FHook)
            FHook(false);
    }
    TInputBlockGuard(const TInputBlockGuard &) = delete;
    TInputBlockGuard &operator=(const TInputBlockGuard &) = delete;

private:
    // This is held by reference, so the std::function must outlive the guard, as the member
    // OnInputBlock does in RunAutoTransfer.
    const std::function<void(bool)> &FHook;
};

// Only these three counters are zeroed; ReferenceCounter stays, and ClearMeasurement zeroes it
// separately.
void EmptyMeasurement(TZQDiagramData &set)
{
    set.DiagramCounter = 0;
    set.EchoCounter = 0;
    set.ReadingCounter = 0;
}

} // namespace

TZQEditorModel::TBusySection::TBusySection(TZQEditorModel &model) : FModel(model)
{
    // This is a counter, not a flag, so sections may nest: Busy() stays true until the outermost
    // section ends.
    ++FModel.FBusy;
}

TZQEditorModel::TBusySection::~TBusySection()
{
    --FModel.FBusy;
}

TZQEditorModel::TZQEditorModel(IZQParameterSensor &sensor, IUserDialog &dialog, QString dataFolder, QObject *parent)
    : QObject(parent), FSensor(sensor), FDialog(dialog), FDataFolder(std::move(dataFolder))
{
    // Both sets start equal, so nothing counts as modified until the first edit.
    FWorking.Reset();
    FSynchronised = FWorking;
    FTransferTimer.setSingleShot(true);
    FTransferTimer.setTimerType(Qt::PreciseTimer);
    // Each edit restarts this single-shot timer, so a burst of edits gives one transfer 500 ms
    // after the last of them.
    FTransferTimer.setInterval(kTransferDelayMs);
    connect(&FTransferTimer, &QTimer::timeout, this, &TZQEditorModel::RunAutoTransfer);
    FPollTimer.setSingleShot(true);
    connect(&FPollTimer, &QTimer::timeout, this, &TZQEditorModel::PollStatus);
}

void TZQEditorModel::SetSensorConnected(bool connected, const QString &version)
{
    FConnected = connected;
    FSensorVersion = connected ? version : QString();
    // The version decides the length of the ranges, and so the curve's time base.
    if (connected && !version.isEmpty()) {
        FWorking.SensorSWVersion = version;
        FSynchronised.SensorSWVersion = version;
    }
}

QVariant TZQEditorModel::Value(int binding) const
{
    return ZQValueBindings().at(std::size_t(binding)).ValueIn(FWorking);
}

QVariant TZQEditorModel::SynchronisedValue(int binding) const
{
    return ZQValueBindings().at(std::size_t(binding)).ValueIn(FSynchronised);
}

bool TZQEditorModel::IsModified(int binding) const
{
    // FAllModified marks every field after ReplaceSet until a full write succeeds.
    return FAllModified || !ZQValueBindings().at(std::size_t(binding)).SameIn(FWorking, FSynchronised);
}

bool TZQEditorModel::AnyModified() const
{
    return FAllModified || !DifferingZQFields(FWorking, FSynchronised).isEmpty();
}

bool TZQEditorModel::SetValue(const QString &name, const QVariant &value)
{
    const int binding = FindZQValueBinding(name);
    if (binding < 0) {
        FDialog.ShowMessage(kBadValueIndex);
        return false;
    }
    return SetValue(binding, value);
}

bool TZQEditorModel::SetValue(int binding, const QVariant &value)
{
    if (binding < 0 || binding >= int(ZQValueBindings().size())) {
        FDialog.ShowMessage(kBadValueIndex);
        return false;
    }
    const TValueData &data = ZQValueBindings()[std::size_t(binding)];
    const QVariant oldValue = data.ValueIn(FWorking);
    // The value is first tried on a copy. A value that the setter turns into the current one
    // counts as no change, so it neither asks about the range nor arms the transfer.
    TZQDiagramData probe = FWorking;
    data.SetValueIn(probe, value);
    if (data.ValueIn(probe) == oldValue)
        return true;
    if (data.Field == bfRange && !RangeChangeAllowed())
        return false;
    data.SetValueIn(FWorking, value);
    ApplyRules(data, oldValue);
    FieldChanged();
    return true;
}

bool TZQEditorModel::RangeChangeAllowed()
{
    const int range = FindZQValueBinding(bfRange);
    // The question comes only while the range already differs from the sensor's (or everything
    // counts as modified); a No leaves the set unchanged. Either way the view is reset before the
    // value is stored.
    if (IsModified(range)) {
        if (FDialog.AskQuestion(kRangeQuestion) != IUserDialog::TAnswer::Yes)
            return false;
        EmptyMeasurement(FWorking);
    }
    emit ViewResetRequested();
    return true;
}

void TZQEditorModel::ApplyRules(const TValueData &binding, const QVariant &oldValue)
{
    switch (binding.Field) {
    case bfCouplingMode:
        if (FWorking.CouplingMode != cmUserDefined)
            FWorking.CouplingTimeMax = CouplingTimeOfMode(FWorking.CouplingMode);
        break;
    case bfClipMode:
        // Domain and variable clipping each keep their own start positions.
        if (oldValue.toInt() == cpDomain) {
            for (int i = 0; i < kZQDomainCount; ++i)
                FDomainClipStarts[std::size_t(i)] = FWorking.Clip[std::size_t(i)].ClipStart;
        }
        if (FWorking.ClipMode == cpDomain) {
            for (int i = 0; i < kZQDomainCount; ++i)
                FWorking.Clip[std::size_t(i)].ClipStart = FDomainClipStarts[std::size_t(i)];
        }
        break;
    case bfAnalyse:
        if (FWorking.Analyse == anAllEchoes)
            FWorking.LayerMax = kZQDefaultLayerCount;
        break;
    default:
        break;
    }
}

void TZQEditorModel::FieldChanged()
{
    // Normalising runs after every edit; TakeEdited relies on it running only once, after all its
    // fields are copied.
    NormaliseZQSet(FWorking);
    emit Changed();
    if (FAutoTransfer)
        FTransferTimer.start();
}

void TZQEditorModel::ClearMeasurement()
{
    EmptyMeasurement(FWorking);
    FWorking.ReferenceCounter = 0;
    emit ViewResetRequested();
    emit Changed();
}

bool TZQEditorModel::TakeEdited(const TZQDiagramData &edited)
{
    const QStringList names = DifferingZQFields(FWorking, edited);
    if (names.isEmpty())
        return false;
    for (const QString &name : names) {
        const TValueData &data = ZQValueBindings()[std::size_t(FindZQValueBinding(name))];
        data.SetValueIn(FWorking, data.ValueIn(edited));
    }
    FieldChanged();
    return true;
}

void TZQEditorModel::RestoreSynchronised(int binding)
{
    if (binding < 0 || binding >= int(ZQValueBindings().size())) {
        FDialog.ShowMessage(kBadValueIndex);
        return;
    }
    const TValueData &data = ZQValueBindings()[std::size_t(binding)];
    data.SetValueIn(FWorking, data.ValueIn(FSynchronised));
    FieldChanged();
}

void TZQEditorModel::DeleteDomain(TDomainKind kind, int index)
{
    // An index outside 0..kZQDomainCount-1 is clamped, so -1 clears domain 0.
    const auto i = std::size_t(qBound(0, index, kZQDomainCount - 1));
    switch (kind) {
    case dkClip: FWorking.Clip[i] = TZQClipDomain(); break;
    case dkRest: FWorking.Rest[i] = TZQRestDomain(); break;
    case dkExp: FWorking.Exp[i] = TZQExpDomain(); break;
    }
    FieldChanged();
}

bool TZQEditorModel::OfferMaterial(int layer)
{
    if (!FMaterials || layer < 0 || layer >= kZQLayerCount)
        return false;
    const auto n = std::size_t(layer);
    const int speed = qRound(FWorking.Speed[n]);
    const QString name = TMaterialDatabase::CleanName(FWorking.Material[n]);
    // There is no offer when the rounded speed is 0 (e.g. 0.4), when the cleaned name is empty, or
    // when the database already has the pair.
    if (speed == 0 || name.isEmpty() || FMaterials->Find(name, speed) >= 0)
        return false;
    if (FDialog.AskQuestion(QStringLiteral("Add entry to the material database?")) != IUserDialog::TAnswer::Yes)
        return false;
    switch (FMaterials->Add(name, speed, TMaterialSource::PC)) {
    case TMaterialDatabase::TResult::Done:
        return true;
    // NotSaved still counts as added; the save error is only shown.
    case TMaterialDatabase::TResult::NotSaved:
        FDialog.ShowMessage(QStringLiteral("The material database could not be saved: %1").arg(FMaterials->ErrorString()));
        return true;
    default:
        return false;
    }
}

int TZQEditorModel::ReplaceSet(const TZQDiagramData &set)
{
    // A pending transfer is stopped so that changes to the old set are not sent after the new set
    // is in place.
    FTransferTimer.stop();
    FWorking = set;
    NormaliseZQSet(FWorking);
    // Clip starts come from the new set, so a later switch to domain clipping uses its positions.
    FDomainClipStarts = {};
    for (int i = 0; i < kZQDomainCount; ++i)
        FDomainClipStarts[std::size_t(i)] = FWorking.Clip[std::size_t(i)].ClipStart;
    FAllModified = true;
    emit Changed();
    emit ViewResetRequested();
    // Without a sensor this returns 0, and the set stays all-modified until a later write.
    return FConnected ? WriteAll() : 0;
}

void TZQEditorModel::MarkSynchronised()
{
    FSynchronised = FWorking;
    FAllModified = false;
}

int TZQEditorModel::ReadAll()
{
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    // The range before the read decides whether the view must be reset.
    const quint8 range = FWorking.Range;
    int code = FSensor.ReadParameters(FWorking);
    if (FWorking.Range != range)
        emit ViewResetRequested();
    // On a failed read no measurement runs and the set is not marked synchronised.
    if (code == 0) {
        for (int i = 0; i < kZQDomainCount; ++i)
            FDomainClipStarts[std::size_t(i)] = FWorking.Clip[std::size_t(i)].ClipStart;
        code = MeasureOnLastSignal();
        // The set is marked synchronised whatever the measurement returns, because the parameters
        // were read.
        MarkSynchronised();
    }
    emit Changed();
    return code;
}

int TZQEditorModel::LoadCurve()
{
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    const int code = FSensor.LoadCurve(FWorking);
    emit Changed();
    return code;
}

int TZQEditorModel::ToggleReferenceCurve()
{
    // Hiding the curve needs no sensor, so it works while disconnected or busy.
    if (FWorking.ReferenceCounter > 0) {
        FWorking.ReferenceCounter = 0;
        emit Changed();
        return 0;
    }
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    const int code = FSensor.LoadReferenceCurve(FWorking);
    if (code == 0)
        emit ViewResetRequested();
    emit Changed();
    return code;
}

int TZQEditorModel::WriteModified()
{
    if (!AnyModified())
        return 0;
    // Passes nullptr when everything counts as modified; otherwise the synchronised set is given
    // for comparison.
    const int code = FSensor.WriteParameters(FWorking, FAllModified ? nullptr : &FSynchronised);
    if (code == 0)
        MarkSynchronised();
    return code;
}

int TZQEditorModel::MeasureOnLastSignal()
{
    const int code = FSensor.Measure(FWorking, false);
    if (code == 0)
        emit MeasurementDone();
    return code;
}

int TZQEditorModel::Transfer()
{
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    // This is checked inside the busy section, so a transfer with nothing to send returns 0
    // without emitting Changed.
    if (!AnyModified())
        return 0;
    int code = WriteModified();
    if (code == 0) {
        // The busy section still holds during Wait, so timers that fire while it runs the event
        // loop see Busy().
        Wait(kSettleMs);
        code = MeasureOnLastSignal();
    }
    emit Changed();
    return code;
}

int TZQEditorModel::WriteAll()
{
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    const int code = FSensor.WriteParameters(FWorking, nullptr);
    if (code == 0)
        MarkSynchronised();
    emit Changed();
    return code;
}

int TZQEditorModel::Measure()
{
    if (!FConnected)
        return kNoSensor;
    if (Busy())
        return kBusy;
    TBusySection busy(*this);
    // Pending fields are written first, so the measurement uses the values the editor shows.
    int code = WriteModified();
    if (code == 0)
        code = FSensor.Measure(FWorking, true);
    if (code == 0) {
        emit MeasurementDone();
        FDialog.Beep();
        if (FCurveRefresh) {
            code = FSensor.LoadCurve(FWorking);
        } else {
            FWorking.DiagramCounter = 0;
            FWorking.EchoCounter = 0;
        }
    }
    emit Changed();
    return code;
}

void TZQEditorModel::SetAutoTransfer(bool on)
{
    FAutoTransfer = on;
    if (!on)
        FTransferTimer.stop();
    SchedulePoll();
}

void TZQEditorModel::RunAutoTransfer()
{
    if (Busy()) {
        // The change is not lost: it goes once the running operation ends.
        FTransferTimer.start();
        return;
    }
    int code = 0;
    {
        // The scope ends before AutoTransferDone is emitted, so the input is released by the time
        // listeners run.
        TInputBlockGuard block(OnInputBlock);
        code = Transfer();
    }
    emit AutoTransferDone(code);
}

void TZQEditorModel::Shown()
{
    FShown = true;
    // Showing the window again lifts a stop caused by an aborted reference.
    FPollStopped = false;
    SchedulePoll();
}

void TZQEditorModel::Hidden()
{
    FShown = false;
    FTransferTimer.stop();
    FPollTimer.stop();
}

bool TZQEditorModel::PollWanted() const
{
    return FShown && FAutoTransfer && !FPollStopped;
}

int TZQEditorModel::PollInterval() const
{
    // The poll is slower while busy, disconnected or loading: 1000 ms instead of 500.
    return Busy() || !FConnected || FLoading ? kSlowPollMs : kPollMs;
}

void TZQEditorModel::SchedulePoll()
{
    if (PollWanted())
        FPollTimer.start(PollInterval());
    else
        FPollTimer.stop();
}

void TZQEditorModel::PollStatus()
{
    // The read is skipped but the poll keeps rescheduling, so it resumes by itself.
    if (Busy() || !FConnected || FLoading) {
        SchedulePoll();
        return;
    }
    TZQSensorStatus status;
    bool read = false;
    {
        // Only the status read is held busy; Measure below opens its own section.
        TBusySection busy(*this);
        read = FSensor.ReadStatus(status);
    }
    if (!read) {
        // There is no reschedule here, because Disconnect stops both timers.
        Disconnect();
        return;
    }
    if (status.ParameterError && !TZQDiagramData::VersionAtLeast(kErrorLogVersion, FSensorVersion)) {
        // With no hook set, an empty list of sensor lines is logged. An empty path selects the
        // message naming the data folder.
        const QString path = WriteParameterErrorLog(OnParameterErrorLines ? OnParameterErrorLines() : QStringList());
        FDialog.Beep();
        FDialog.ShowMessage(
            path.isEmpty()
                ? QStringLiteral("Parameter error !\n\n(The error log could not be written in \"%1\")")
                      .arg(QDir::toNativeSeparators(FDataFolder))
                : QStringLiteral("Parameter error !\n\n(See \"%1\" for more information)").arg(QDir::toNativeSeparators(path)));
    }
    if (!status.ReferenceValid && OnReferenceNeeded) {
        TBusySection busy(*this);
        // A false answer stops the poll until the window is shown again; SchedulePoll below then
        // stops the timer.
        if (!OnReferenceNeeded())
            FPollStopped = true;
    }
    // Measures once per trigger. FTriggerPending stays set until a poll sees the trigger off, so a
    // held trigger does not measure again.
    if (!status.Trigger) {
        FTriggerPending = false;
    } else if (!FTriggerPending) {
        FTriggerPending = true;
        Measure();
    }
    SchedulePoll();
}

void TZQEditorModel::Disconnect()
{
    // Nothing happens while a section is open; the caller has to try again later.
    if (Busy())
        return;
    FPollTimer.stop();
    FTransferTimer.stop();
    if (OnDisconnect)
        OnDisconnect();
    SetSensorConnected(false);
    EmptyMeasurement(FWorking);
    emit Disconnected();
    emit Changed();
}

QString TZQEditorModel::WriteParameterErrorLog(const QStringList &sensorLines)
{
    QDir folder(FDataFolder);
    if (!folder.exists() && !folder.mkpath(QStringLiteral(".")))
        return {};
    QString path;
    // Takes the lowest unused number: _3 when _1 and _2 exist, or _2 when only _1 and _3 exist.
    for (int n = 1;; ++n) {
        path = folder.filePath(QStringLiteral("ParErrorLog_%1.txt").arg(n));
        if (!QFileInfo::exists(path))
            break;
    }
    const QStringList lines = ZQParameterErrorLogHeader(QDateTime::currentDateTime()) + sensorLines;
    // QSaveFile writes to a temporary file that commit renames, so a failed write leaves no
    // partial log.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Lines are joined with CRLF, and the last line also ends with one.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return file.commit() ? path : QString();
}

void TZQEditorModel::Wait(int ms)
{
    if (OnPause) {
        OnPause(ms);
        return;
    }
    // Without OnPause, the wait spins the event loop with user input excluded, so timers and
    // sensor replies are handled while clicks and keys stay queued.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}
