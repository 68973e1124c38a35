/*
 * Writes onto the connected gauge either a batch held on the PC or a parameter set read from a
 * parameter-set file. WriteBatch and WriteParameterSet check the target and the name, then hand a
 * write step to RunWrite. RunWrite owns the busy state, the progress log and the full-memory
 * check. On gauges with directories a batch takes a new handle, gets its files, a tree entry and
 * then its parameters. On gauges of group 1 or 2, an existing empty batch entry is filled. A
 * parameter set is written as one block, read back and compared before its tree entry is made.
 * Every step records what it created in shared members (FHandle, FCreatedFiles, FInsertTried,
 * FNewTreeIndex), which Clear resets at the start of each write. On failure, RollBack or
 * RollBackCompact uses these to remove what was made and lists what is left in FLeft.
 */
#include "BatchUpload.h"

#include "setup/GaugeElementName.h"
#include "BatchDownload.h"
#include "GaugeExplorer.h"

#include "base/IniFile.h"
#include "base/UserDialog.h"
#include "comm/TransactionSettingsGuard.h"
#include "setup/GaugeElementName.h"
#include "store/batch/BatchObject.h"
#include "store/batch/GaugeReading.h"
#include "store/ultrasonic/ZQParamBlock.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>

const QString TBatchUpload::FullMemoryText = QStringLiteral("Full memory capacity !");
const QString TBatchUpload::FailedToCreateText = QStringLiteral("Failed to create file: %1 !");
const QString TBatchUpload::WriteParameterText = QStringLiteral("Error write parameter !");
// WithRemnants fills this with the remnants joined by ", ", the tree path first.
const QString TBatchUpload::LeftOnGaugeText = QStringLiteral("Left on the gauge: %1");
// RollBack fills this for each file it could not remove; such a file has no tree entry pointing to
// it.
const QString TBatchUpload::FileRemnantText = QStringLiteral("file type %1, handle %2, number %3 (in no directory)");

namespace {
const QString ErrorLine = QStringLiteral("### ERROR ###################################");
const QString HallNote = QStringLiteral("Error: FH-Sensor -> no exit !!!");
const QString EntryFilledText = QStringLiteral("The batch entry \"%1\" is not empty; only an empty entry can be filled.");
const QString NoParameterSetText = QStringLiteral("The gauge holds no parameter set. A batch for an ultrasonic sensor needs one on the gauge.");
const QString StaleParameterSetText = QStringLiteral("The parameter set \"%1\" of the batch is not on the gauge; \"%2\" only matches its first %3 characters.");
// The progress total RunWrite is given for a parameter set; Step never passes one less than it.
constexpr int ParamSetSteps = 11;
// ReadBack asks for at most this many bytes per request: 100 bytes are read as 40, 40 and 20.
constexpr quint8 ReadBackChunk = 40;

// Only the low 8 bits are kept: 300 goes as 44.
TBuffer ByteValue(int value)
{
    return TBuffer::FromContent({quint8(value)});
}

TBuffer WordValue(int value)
{
    // Little-endian, low byte first: 0x1234 goes as 0x34, 0x12.
    return TBuffer::FromContent({quint8(value & 0xFF), quint8((value >> 8) & 0xFF)});
}

void AppendSingle(TBuffer &buffer, double value)
{
    // The batch's no-value marker goes to the gauge as a single of all ones.
    quint32 bits = 0xFFFFFFFFu;
    // Checked before narrowing to float, so the marker is never sent as a converted value.
    if (!IsNoValue(value)) {
        // Narrowed to a 4-byte float, so digits beyond float precision are lost.
        const float f = float(value);
        std::memcpy(&bits, &f, sizeof bits);
    }
    // Low byte first, like WordValue.
    for (int k = 0; k < 4; ++k)
        buffer.Append(quint8(bits >> (8 * k)));
}

TBuffer SingleValue(double value)
{
    TBuffer buffer;
    AppendSingle(buffer, value);
    return buffer;
}

TBuffer TextValue(const QString &text)
{
    TBuffer buffer;
    // Latin-1 bytes, capped at 255.
    buffer.Append(text.toLatin1().left(255));
    // An empty text still needs a value byte: its end.
    if (buffer.Count() == 0)
        buffer.Append(quint8(0));
    return buffer;
}

// Point m of calibration record: raw value, thickness, state; with
// activeOnly a point not in use goes with the raw value -1.
TBuffer PointValue(const TCalibrationData &cal, int record, int point, bool activeOnly)
{
    // State 2 is the only state treated as in use, both here and by WriteCompactParameters' inUse
    // check.
    const quint8 state = cal.PointState(record, point);
    // -1 goes out as the four bytes FF FF FF FF.
    const qint32 raw = activeOnly && state != 2 ? -1 : cal.PointRaw(record, point);
    TBuffer buffer;
    for (int k = 0; k < 4; ++k)
        buffer.Append(quint8(quint32(raw) >> (8 * k)));
    // The thickness travels as the raw bits of a float, low byte first, after the four raw-value
    // bytes.
    const float thickness = cal.PointThickness(record, point);
    quint32 bits = 0;
    std::memcpy(&bits, &thickness, sizeof bits);
    for (int k = 0; k < 4; ++k)
        buffer.Append(quint8(bits >> (8 * k)));
    // The state byte closes the 9-byte value: 4 bytes raw, 4 bytes thickness, 1 byte state.
    buffer.Append(state);
    return buffer;
}
} // namespace

// FInsert works through the same file steps as the rest of the upload, so insert and rollback
// share one connection.
TBatchUpload::TBatchUpload(TGaugeExplorer &explorer) : FExplorer(explorer), FInsert(explorer.Steps()) {}

// ---- checks

QString TBatchUpload::NameProblem(const QString &name, const TGaugeTreeNode *parent)
{
    // Only the direct children of parent count as siblings; with no parent, the name is checked
    // against an empty list.
    QStringList siblings;
    if (parent) {
        for (const auto &child : parent->Children())
            siblings << child->Data.Name;
    }
    return GaugeElementNameError(name, siblings);
}

QString TBatchUpload::DefaultName(const QString &ownName, const QString &file)
{
    const QString name = ownName.trimmed();
    // A blank own name falls back to the file's complete base name, so "a.b.dv7" gives "a.b".
    // Either result is cut to MaxNameLength.
    return (name.isEmpty() ? QFileInfo(file).completeBaseName() : name).left(MaxNameLength);
}

QString TBatchUpload::ParameterSetFileName(const QString &zqpFile)
{
    // Reads the "Name" key of the "HarmodeltaParameter" section; a missing key gives what TIniFile
    // returns as the default.
    return TIniFile(zqpFile).ReadString(QStringLiteral("HarmodeltaParameter"), QStringLiteral("Name"));
}

bool TBatchUpload::IsParameterSetFile(const QString &zqpFile)
{
    // A missing Version key reads as 0, so only an existing file with a positive Version counts.
    return QFileInfo(zqpFile).isFile()
        && TIniFile(zqpFile).ReadInteger(QStringLiteral("HarmodeltaParameter"), QStringLiteral("Version"), 0) > 0;
}

bool TBatchUpload::MemoryFull()
{
    TGauge2FileTreeGetInfo &info = FExplorer.Gauge().FileTreeGetInfo;
    // When the file-tree info cannot be read, the memory is not treated as full and RunWrite goes
    // on.
    if (!FExplorer.Reliably([&] { return info.Execute(true) && info.Reply.Count() > 0; }))
        return false;
    // Full as soon as any one of the three reported counts is above its limit.
    return info.FreeSector > TreeLimit || info.FreeDataSectors > DataSectorLimit || info.FreePhysicalSectors > PhysicalSectorLimit;
}

TBatchUpload::TSensorPlan TBatchUpload::PlanFor(quint8 flags, int targetNumber)
{
    // The order of checks decides mixed flags: Hall wins over everything, then ultrasonic, then
    // the ferrous and non-ferrous pair, then non-ferrous alone. Anything else gets the last plan.
    // A Hall sensor with target number 2 gets 3 in both of the last two fields.
    if (flags & sfHall)
        return {30, 1, targetNumber + 1, targetNumber + 1};
    if (flags & sfUltrasonic)
        return {17, 6, 1, 1};
    if ((flags & (sfFerrous | sfNonFerrous)) == (sfFerrous | sfNonFerrous))
        return {60, 2, 1, 1};
    if (flags & sfNonFerrous)
        return {32, 1, 0, 2};
    return {32, 1, 0, 1};
}

bool TBatchUpload::Refuse(const QString &message)
{
    // Stored first, so ParameterSetHandle's caller can pass FErrorText straight back through
    // Refuse.
    FErrorText = message;
    FExplorer.Dialog().Beep();
    FExplorer.Dialog().ShowMessage(message);
    // Always false, so a check can end with "return Refuse(...)".
    return false;
}

bool TBatchUpload::Fail(const QString &message)
{
    // Unlike Refuse, also marks the transfer log, since a gauge write had started.
    FExplorer.Log().BeginLine(ErrorLine);
    FExplorer.Log().EndLine(QString());
    return Refuse(message);
}

void TBatchUpload::Step()
{
    TTransferLog &log = FExplorer.Log();
    // The counts of the sensor table are estimates: 100 % is for the end.
    if (log.Count() + 1 < log.Total())
        log.Step();
    FExplorer.Dialog().ShowProgress(log.Count(), log.Total());
}

bool TBatchUpload::HasParam(const QString &name) const
{
    // Needs FRoot, which WriteBatch and WriteParameterSet set before any write.
    return TGauge2::FindParam(FRoot->ParamList, name) >= 0;
}

// ---- the write

void TBatchUpload::Clear()
{
    // Without this, a failure of the next write would roll back the files and the entry of an
    // earlier, successful one.
    FErrorText.clear();
    FHandle = FNewTreeIndex = -1;
    FCreatedFiles.clear();
    FInsertTried = FReadingsWritten = false;
    FParameterSetHandle = 0;
}

bool TBatchUpload::WriteBatch(const TBatchObject &batch, TGaugeTreeNode *target, const QString &name)
{
    // Cleared before the early refusals, so FErrorText holds only this attempt's message.
    Clear();
    TGaugeTreeNode *root = FExplorer.Root();
    if (!root || !target)
        return Refuse(QStringLiteral("No gauge is connected."));
    FBatch = &batch;
    FRoot = &root->Data;
    FName = name;
    FSensorFlags = FRoot->SensorFlags;
    // Gauges of group 1 or 2 have fixed batch entries that are filled; the others get a new
    // element in a directory.
    const bool compact = FRoot->GaugeGroup == 1 || FRoot->GaugeGroup == 2;
    if (compact && (target->Data.ElementType != etBatch))
        return Refuse(QStringLiteral("Choose the empty batch entry to fill."));
    if (!compact) {
        if (target->Data.ElementType != etGauge && target->Data.ElementType != etDirectory)
            return Refuse(QStringLiteral("A batch goes into a directory of the gauge."));
        // Only the directory path checks the name; a filled entry keeps its own.
        if (const QString problem = NameProblem(name, target); !problem.isEmpty())
            return Refuse(problem);
        // -1 means refused with FErrorText set. 0 means no handle is written.
        FParameterSetHandle = ParameterSetHandle();
        if (FParameterSetHandle < 0)
            return Refuse(FErrorText);
    }
    FPlan = PlanFor(FSensorFlags, batch.TargetNumber());
    // The log label is the entry's own name for a compact gauge, the new name otherwise.
    return RunWrite(FPlan.Steps, compact ? target->Data.Name : name,
                    [&] { return compact ? WriteCompactBatch(target) : WriteDirectoryBatch(target); });
}

bool TBatchUpload::RunWrite(int steps, const QString &label, const std::function<bool()> &write)
{
    // A caller that is already busy keeps the busy state; only a state begun here is ended here.
    const bool busy = FExplorer.Busy();
    if (!busy)
        FExplorer.BeginBusy(true);
    TTransactionSettingsGuard settings(FExplorer.Connection());
    bool done = false;
    // A full gauge is refused before the log is started, so nothing is written.
    if (MemoryFull()) {
        Refuse(FullMemoryText);
    } else {
        TTransferLog &log = FExplorer.Log();
        log.Start();
        log.SetTotal(steps);
        log.SetCurrentFile(label);
        done = write();
        // Total 1 and one step mark the log complete whatever count the steps reached.
        log.SetTotal(1);
        log.Step();
        // 0 of 0 clears the progress display.
        FExplorer.Dialog().ShowProgress(0, 0);
    }
    if (!busy)
        FExplorer.EndBusy();
    // After a failure no handle or tree index from this attempt stays visible.
    if (!done)
        FHandle = FNewTreeIndex = -1;
    return done;
}

int TBatchUpload::ParameterSetHandle()
{
    // Only ultrasonic sensors link a batch to a parameter set.
    if (!(FSensorFlags & sfUltrasonic))
        return 0;
    const QString wanted = FBatch->CalTypeText();
    std::vector<TGaugeTreeNode *> sets;
    for (TGaugeTreeNode *node : FExplorer.Root()->Flatten())
        if (node->Data.ElementType == etParameterSet)
            sets.push_back(node);
    if (sets.empty()) {
        FErrorText = NoParameterSetText;
        return -1;
    }
    for (TGaugeTreeNode *node : sets)
        if (node->Data.Name == wanted)
            return node->Data.Handle > 0 ? node->Data.Handle : 0;
    // The gauge keeps 15 characters of a name: a longer one that matches
    // only in its start is another set.
    for (TGaugeTreeNode *node : sets) {
        // Example: a 20-character wanted name and a gauge set named with its first 15 characters
        // is refused rather than linked to the wrong set.
        if (wanted.size() > MaxNameLength && node->Data.Name == wanted.left(MaxNameLength)) {
            FErrorText = StaleParameterSetText.arg(wanted, node->Data.Name).arg(MaxNameLength);
            return -1;
        }
    }
    // No set matches: the batch is written with no parameter-set link.
    return 0;
}

// ---- gauges with directories

bool TBatchUpload::WriteDirectoryBatch(TGaugeTreeNode *target)
{
    // The order is needed: the files are made under the new handle, the tree entry points to that
    // handle, and the parameters go into the type-3 file just created.
    const bool written = AllocateHandle() && CreateFiles() && InsertElement(target, etBatch, FBatch->User())
        && WriteParameters();
    if (written)
        return true;
    // Rolls back only when something may exist on the gauge: a handle was given or an insert was
    // tried.
    if (FHandle > 0 || FInsertTried)
        RollBack();
    return Fail(WithRemnants(FailedToCreateText.arg(FName)));
}

bool TBatchUpload::AllocateHandle()
{
    TTransferLog &log = FExplorer.Log();
    TGauge2FileHandle &command = FExplorer.Gauge().FileHandle;
    log.BeginLine(QStringLiteral("Get free handle number >"));
    // Only a 2-byte reply counts as an answer.
    if (!FExplorer.Reliably([&] { return command.Execute() && command.Reply.Count() == 2; })) {
        log.EndLine(QStringLiteral("Error (Can`t get handle number)"));
        return false;
    }
    const int handle = command.FileHandleValue;
    // 0 and 0xFFFF are refused as handles, and FHandle stays unset, so RollBack removes nothing.
    if (handle == 0 || handle == 0xFFFF) {
        log.EndLine(QStringLiteral("Error (Bad Handle)"));
        return false;
    }
    FHandle = handle;
    log.EndLine(QStringLiteral("OK [New Handle = %1]").arg(handle));
    Step();
    return true;
}

bool TBatchUpload::CreateFiles()
{
    TGaugeFileSteps &steps = FExplorer.Steps();
    const quint16 handle = quint16(FHandle);
    for (int i = 0; i < FPlan.Systems; ++i) {
        // Recorded before the create is attempted, so RollBack also tries to remove a file that
        // was left half made.
        FCreatedFiles.emplace_back(2, quint8(i));
        if (!steps.CreateOrOpenFile(2, handle, quint8(i), true))
            return false;
        // Readings go only into files that have a matching non-empty series: with 6 systems and 2
        // series, only files 0 and 1 get readings.
        if (RestoreReadings && i < FBatch->SeriesCount() && !FBatch->Series(i).Readings.empty() && !WriteReadings(i))
            return false;
        Step();
    }
    // The type-3 file number 0 is the parameter file WriteParameters opens.
    FCreatedFiles.emplace_back(3, 0);
    if (!steps.CreateOrOpenFile(3, handle, 0, true))
        return false;
    Step();
    return true;
}

bool TBatchUpload::WriteReadings(int series)
{
    TTransferLog &log = FExplorer.Log();
    TGauge2 &gauge = FExplorer.Gauge();
    log.BeginLine(QStringLiteral("Open Batch [%1] >").arg(FHandle));
    // Opens the type-2 file whose number is the series index, as CreateFiles made it.
    const bool opened = FExplorer.Reliably([&] { return gauge.FileOpen.Execute(2, quint16(FHandle), quint8(series)); });
    log.EndLine(opened ? QStringLiteral("OK") : QStringLiteral("Error"));
    if (!opened)
        return false;
    log.BeginLine(QStringLiteral("Write Readings >"));
    bool written = true;
    quint32 offset = 0;
    for (const TReadingRecord &reading : FBatch->Series(series).Readings) {
        if (FExplorer.Cancelled()) {
            written = false;
            break;
        }
        // A reading without value is the gauge's own marker, not a packed NaN.
        const TPackedReading packed = IsNoValue(reading.Value) ? NoValuePackedReading
                                                               : PackGaugeReading(reading.Value, reading.Flags, reading.CalNumber);
        const QByteArray bytes(reinterpret_cast<const char *>(packed.data()), qsizetype(packed.size()));
        // Each record goes at the running offset; WriteAt can set the position there again when it
        // retries.
        if (!WriteAt(offset, bytes)) {
            written = false;
            break;
        }
        offset += quint32(bytes.size());
    }
    log.EndLine(written ? QStringLiteral("OK") : QStringLiteral("Error"));
    // Set once any series is written completely; WriteParameters then turns time stamps off.
    FReadingsWritten = FReadingsWritten || written;
    log.BeginLine(QStringLiteral("Close Batch >"));
    // The close is attempted even after a failed or cancelled write, so the file is not left open.
    const bool closed = FExplorer.Reliably([&] { return gauge.FileClose.Execute(); });
    log.EndLine(closed ? QStringLiteral("OK") : QStringLiteral("Error"));
    return written && closed;
}

bool TBatchUpload::InsertElement(TGaugeTreeNode *target, uint8_t type, const QString &user)
{
    TTreeElementInsert::TPending pending;
    pending.AsChild = true;
    pending.ElementType = type;
    // The new element is a child of target, one level below it.
    pending.Level = quint8(target->Level() + 1);
    pending.Reference = quint16(target->Data.TreeIndex);
    // It is placed before target's current first child; 0 when target has no children.
    pending.Following = target->ChildCount() > 0 ? quint16(target->Child(0)->Data.TreeIndex) : 0;
    pending.Handle = quint16(FHandle);
    pending.Name = FName.left(MaxNameLength);
    pending.User = user.left(MaxNameLength);
    // Set before the insert, so a failed insert still makes RollBack try to delete what it may
    // have left.
    FInsertTried = true;
    // The path names the element in the remnant message: "Dir\Name", or just the name at the top
    // level.
    FInsertedPath = target->PathWithoutRoot().isEmpty() ? pending.Name
                                                       : target->PathWithoutRoot() + QLatin1Char('\\') + pending.Name;
    if (!FInsert.Insert(pending))
        return false;
    // The new tree index is kept so RollBack can delete the entry.
    FNewTreeIndex = FInsert.NewIndex();
    Step();
    return true;
}

bool TBatchUpload::WriteParameters()
{
    TTransferLog &log = FExplorer.Log();
    log.BeginLine(QStringLiteral("Open parameter file >"));
    TGauge2 &gauge = FExplorer.Gauge();
    const bool opened = FExplorer.Reliably([&] { return gauge.FileOpen.Execute(3, quint16(FHandle), 0); });
    log.EndLine(opened ? QStringLiteral("OK") : QStringLiteral("Error"));
    if (!opened)
        return false;
    const TBatchObject &b = *FBatch;
    auto write = [this](const QString &name, const TBuffer &value) {
        return WriteParam(QStringLiteral("Write \"%1\" >").arg(name), name, 0, value);
    };
    // The chain stops at the first parameter that is unknown or not written.
    bool done = write(QStringLiteral("ParSensName"), TextValue(b.ProbeType()))
        && write(QStringLiteral("ParSerNo"), TextValue(b.ProbeSerial()))
        && write(QStringLiteral("ParTarget"), ByteValue(b.TargetNumber()))
        && write(QStringLiteral("ParMeasMode"), ByteValue(b.MeasMode()))
        && write(QStringLiteral("ParStatMode"), ByteValue(b.DataLoggingMode()))
        && write(QStringLiteral("ParMeasTime"), ByteValue(b.MeasuringRate()))
        && write(QStringLiteral("ParMeasScr"), ByteValue(b.Graphic()));
    // Readings written here are 3-byte records; time stamps would make the
    // gauge read them as 7-byte ones.
    if (done && HasParam(QStringLiteral("ParGetTime")))
        done = write(QStringLiteral("ParGetTime"), ByteValue(b.TimeStamp() && !FReadingsWritten ? 1 : 0));
    Step();
    // Only an ultrasonic batch linked by ParameterSetHandle gets ZQParSetHdl.
    if (done && FParameterSetHandle > 0)
        done = write(QStringLiteral("ZQParSetHdl"), WordValue(FParameterSetHandle));
    // Ultrasonic sensors with no other sensor flag write no calibrations or limits.
    if (done && (FSensorFlags & (sfFerrous | sfNonFerrous | sfHall)))
        done = WriteCalibrationsAndLimits();
    if (done)
        done = WriteParam(QStringLiteral("Write \"ParBlkSize\" >"), QStringLiteral("ParBlkSize"), 0, ByteValue(b.BlockSize()),
                          FSensorFlags & sfHall);
    log.BeginLine(QStringLiteral("Close parameter file >"));
    // Closed even when a parameter failed, before the result is returned.
    const bool closed = FExplorer.Reliably([&] { return gauge.FileClose.Execute(); });
    log.EndLine(closed ? QStringLiteral("OK") : QStringLiteral("Error"));
    Step();
    return done && closed;
}

bool TBatchUpload::WriteCalibrationsAndLimits()
{
    // Every calibration written is marked present: a download asks each
    // one's "CalAvail" and gives up on a calibration without it.
    for (int system = 0; system < FPlan.Systems; ++system) {
        // Calibration numbers start at the plan's first one and rise by system.
        const int c = FPlan.FirstCalibration + system;
        if (!WriteParam(QStringLiteral("Write \"CalAvail\" >"), QStringLiteral("CalAvail"), quint8(c), ByteValue(1)))
            return false;
    }
    // CalTyp at index 0 comes before the per-calibration writes.
    if (!WriteParam(QStringLiteral("Write \"CalTyp\" >"), QStringLiteral("CalTyp"), 0, WordValue(FBatch->CalTypeNumber())))
        return false;
    for (int system = 0; system < FPlan.Systems; ++system) {
        if (!WriteCalibration(FPlan.FirstCalibration + system) || !WriteLimits(system))
            return false;
        Step();
    }
    return true;
}

bool TBatchUpload::WriteCalibration(int c)
{
    // A number outside 1 to RecordCount writes nothing and counts as success.
    if (c < 1 || c > TCalibrationData::RecordCount)
        return true;
    const TBuffer calType = WordValue(FBatch->CalTypeNumber());
    const TCalibrationData &cal = FBatch->CalibrationData();
    // Five points 0 to 4, each preceded by CalTyp for the same calibration; the log prefix "c.m"
    // names calibration and point.
    for (int m = 0; m < 5; ++m) {
        const QString prefix = QStringLiteral("%1.%2 ").arg(c).arg(m);
        const QString point = QStringLiteral("CalPnt%1").arg(m);
        if (!WriteParam(prefix + QStringLiteral("Write \"CalTyp\" >"), QStringLiteral("CalTyp"), quint8(c), calType)
            || !WriteParam(prefix + QStringLiteral("Write \"%1\" >").arg(point), point, quint8(c), PointValue(cal, c - 1, m, true)))
            return false;
    }
    return true;
}

bool TBatchUpload::WriteLimits(int system)
{
    const int c = FPlan.FirstCalibration + system;
    // The limits go under the parameter index p, while the log names calibration c.
    const int p = FPlan.FirstSeriesIndex + system;
    // Systems beyond the batch's series take its last series.
    const int s = std::min(system, std::max(0, FBatch->SeriesCount() - 1));
    const TStatData *series = s < FBatch->SeriesCount() ? &FBatch->Series(s) : nullptr;
    const bool hall = FSensorFlags & sfHall;
    const struct
    {
        const char *Name;
        TStatInput Input;
        bool HallTolerant;
    } limits[] = {{"ParHiLim", siUpperLimit, false}, {"ParLoLim", siLowerLimit, false}, {"ParOffset", siOffset, false},
                  {"ParRough", siRough, true},       {"ParNDFT", siNDFT, true}};
    for (const auto &limit : limits) {
        const QString name = QString::fromLatin1(limit.Name);
        const double value = series ? series->Input(limit.Input) : NoValue;
        if (!WriteParam(QStringLiteral("%1.5 Write \"%2\" >").arg(c).arg(name), name, quint8(p), SingleValue(value),
                        hall && limit.HallTolerant))
            return false;
    }
    return true;
}

void TBatchUpload::RollBack()
{
    TGaugeFileSteps &steps = FExplorer.Steps();
    const quint16 handle = quint16(FHandle);
    // Work cut short by the person still takes back what it created.
    const bool cancelled = FExplorer.Cancelled();
    FExplorer.ClearCancel();
    FLeft.clear();
    steps.CloseFile();
    QStringList files;
    if (FHandle > 0) {
        // Removed in reverse order of creation.
        for (auto it = FCreatedFiles.rbegin(); it != FCreatedFiles.rend(); ++it) {
            if (!steps.RemoveFile(it->first, handle, it->second))
                files << FileRemnantText.arg(it->first).arg(handle).arg(it->second);
        }
    }
    if (FInsertTried) {
        // Without a known tree index there is no entry to delete, so only FInsert's own cleanup
        // decides.
        const bool entryGone = FNewTreeIndex <= 0 || steps.DeleteTreeEntry(quint16(FNewTreeIndex));
        // The path is listed when either the insert's undo or the entry deletion fails.
        if (!(FInsert.DeleteInserted() && entryGone))
            FLeft << FInsertedPath;  // named first: the element is what a person deletes
    }
    FLeft << files;
    if (cancelled)
        FExplorer.Cancel();
}

QString TBatchUpload::WithRemnants(const QString &failure) const
{
    // Example: "Failed to create file: X !", then a new line with "Left on the gauge: " and the
    // remnants.
    return FLeft.isEmpty() ? failure : failure + QLatin1Char('\n') + LeftOnGaugeText.arg(FLeft.join(QStringLiteral(", ")));
}

// ---- compact gauges

bool TBatchUpload::WriteCompactBatch(TGaugeTreeNode *entry)
{
    TGauge2 &gauge = FExplorer.Gauge();
    // The entry's own handle is used; no new one is allocated.
    const quint16 handle = quint16(entry->Data.Handle);
    FHandle = handle;
    // The tree read may be old: the gauge itself says whether the entry is empty.
    TGauge2FileAccessTable &table = gauge.FileAccessTable;
    bool filled = false;
    if (!FExplorer.Reliably([&] {
            // Success means the parameter file exists, so the entry is filled. A failed query with
            // a 3-byte reply means it is absent. Any other outcome is not an answer.
            filled = table.Execute('G', 3, handle, 0);
            return filled || table.Reply.Count() == 3;
        }))
        return Fail(FailedToCreateText.arg(entry->Data.Name));
    if (filled || handle == 0 || handle == 0xFFFF)
        return Refuse(EntryFilledText.arg(entry->Data.Name));
    // Stays -1 when the active batch cannot be asked; RollBackCompact then opens no batch again.
    int previousActive = -1;
    if (FExplorer.Reliably([&] { return gauge.FileBatch.Execute('I'); }))
        previousActive = gauge.FileBatch.OpenHandle;

    auto newFile = [&](quint8 type) {
        // Recorded before the attempt, as in CreateFiles, so rollback also covers a half-made
        // file.
        FCreatedFiles.emplace_back(type, 0);
        return FExplorer.Reliably([&] { return gauge.FileNew.Execute(type, handle, 0); })
            && FExplorer.Reliably([&] { return gauge.FileClose.Execute(); });
    };
    const quint16 number = quint16(entry->Data.TreeIndex);
    // 'O' with the entry's tree index must report this entry's handle as opened before 'C' is
    // sent.
    bool done = newFile(2) && newFile(3)
        && FExplorer.Reliably([&] { return gauge.FileBatch.Execute('O', number) && gauge.FileBatch.OpenResult == handle; })
        && FExplorer.Reliably([&] { return gauge.FileBatch.Execute('C'); });
    Step();
    if (done) {
        done = FExplorer.Reliably([&] { return gauge.FileOpen.Execute(3, handle, 0); }) && WriteCompactParameters();
        // The close is attempted even after a failed parameter write; done needs both.
        done = FExplorer.Reliably([&] { return gauge.FileClose.Execute(); }) && done;
    }
    if (done)
        return true;
    // The tree read is not needed: the path only names the entry in the remnant message.
    RollBackCompact(previousActive, entry->PathWithoutRoot());
    return Fail(WithRemnants(FailedToCreateText.arg(entry->Data.Name)));
}

bool TBatchUpload::WriteCompactParameters()
{
    const TBatchObject &b = *FBatch;
    // With no log text, WriteParam neither logs nor steps; progress moves once per calibration.
    bool done = WriteParam({}, QStringLiteral("ParTarget"), 0, ByteValue(b.TargetNumber()))
        && WriteParam({}, QStringLiteral("ParMeasMode"), 0, ByteValue(b.MeasMode()));
    std::vector<int> numbers;
    // The same calibration choice as PlanFor: Hall gives target + 1, the ferrous and non-ferrous
    // pair gives 1 and 2, otherwise non-ferrous gives 2 and ferrous 1.
    if (FSensorFlags & sfHall)
        numbers = {b.TargetNumber() + 1};
    else if ((FSensorFlags & (sfFerrous | sfNonFerrous)) == (sfFerrous | sfNonFerrous))
        numbers = {1, 2};
    else
        numbers = {FSensorFlags & sfNonFerrous ? 2 : 1};
    const TCalibrationData &cal = b.CalibrationData();
    bool inUse = false;
    for (const int c : numbers) {
        // After a failure the loop only runs out; out-of-range numbers are skipped.
        if (!done || c < 1 || c > TCalibrationData::RecordCount)
            continue;
        done = WriteParam({}, QStringLiteral("CalTyp"), quint8(c), WordValue(b.CalTypeNumber()));
        for (int m = 0; m < 3 && done; ++m) {
            // Three points 0 to 2, each with its real raw value, whatever its state.
            done = WriteParam({}, QStringLiteral("CalPnt%1").arg(m), quint8(c), PointValue(cal, c - 1, m, false));
            inUse = inUse || cal.PointState(c - 1, m) == 2;
        }
        Step();
    }
    // A compact entry has one set of limits, taken from the first series.
    const TStatData *series = b.SeriesCount() > 0 ? &b.Series(0) : nullptr;
    auto input = [series](TStatInput which) { return series ? series->Input(which) : NoValue; };
    // CalAvail is 1 when any written point is in use, 255 otherwise.
    return done && WriteParam({}, QStringLiteral("CalAvail"), 0, ByteValue(inUse ? 1 : 255))
        && WriteParam({}, QStringLiteral("ParHiLim"), 0, SingleValue(input(siUpperLimit)))
        && WriteParam({}, QStringLiteral("ParLoLim"), 0, SingleValue(input(siLowerLimit)))
        && WriteParam({}, QStringLiteral("ParOffset"), 0, SingleValue(input(siOffset)))
        && WriteParam({}, QStringLiteral("ParRough"), 0, SingleValue(input(siRough)))
        && WriteParam({}, QStringLiteral("ParBlkSize"), 0, ByteValue(b.BlockSize()));
}

void TBatchUpload::RollBackCompact(int previousActive, const QString &entryPath)
{
    TGauge2 &gauge = FExplorer.Gauge();
    const quint16 handle = quint16(FHandle);
    const bool cancelled = FExplorer.Cancelled();
    FExplorer.ClearCancel();
    FLeft.clear();
    const bool closed = FExplorer.Reliably([&] { return gauge.FileClose.Execute(); });
    // The earlier active batch is opened again only after a successful close and when one was
    // known.
    if (closed && previousActive > 0 && previousActive != TGauge2FileBatch::NoBatch)
        FExplorer.Reliably([&] { return gauge.FileBatch.Execute('O', quint16(previousActive)); });
    // Only the files this write made: the entry was empty before it.
    bool removed = true;
    for (auto it = FCreatedFiles.rbegin(); it != FCreatedFiles.rend(); ++it) {
        const quint8 type = it->first;
        removed = FExplorer.Reliably([&] {
            // A file counts as removed when it is deleted, or when the gauge reports it absent
            // with a 3-byte reply.
            return gauge.FileDelete.Execute(handle, type, 0) || (!gauge.FileAccessTable.Execute('G', type, handle, 0)
                                                                  && gauge.FileAccessTable.Reply.Count() == 3);
        }) && removed;
    }
    // The 'R' table command must also succeed before the entry is counted clean.
    removed = FExplorer.Reliably([&] { return gauge.FileAccessTable.Execute('R'); }) && removed;
    if (!removed)
        FLeft << entryPath;
    if (cancelled)
        FExplorer.Cancel();
}

// ---- parameters and files

bool TBatchUpload::WriteParam(const QString &logText, const QString &name, quint8 index, const TBuffer &value, bool hallTolerant)
{
    TTransferLog &log = FExplorer.Log();
    TGauge2 &gauge = FExplorer.Gauge();
    if (!logText.isEmpty())
        log.BeginLine(logText);
    // A name not in the gauge's table fails without a request being sent.
    const bool known = HasParam(name);
    const bool done = known && FExplorer.Reliably([&] { return gauge.WriteParamByName(FRoot->ParamList, name, value, index); });
    if (!logText.isEmpty()) {
        // The log line, and its step, only exist when a log text is given.
        log.EndLine(done ? QStringLiteral("OK") : (hallTolerant ? HallNote : QStringLiteral("Error")));
        Step();
    }
    // A Hall-tolerant parameter always reports success, even when unknown or unanswered.
    return done || hallTolerant;
}

bool TBatchUpload::WriteAt(quint32 offset, const QByteArray &bytes)
{
    TGauge2 &gauge = FExplorer.Gauge();
    TZYKComm2Item &item = FExplorer.Connection();
    TTransactionSettingsGuard settings(item);
    // No retries inside a transaction: each attempt here is one request, and this loop does the
    // retrying.
    item.SetRetryMax(0);
    TAnswerWatch watch(item);
    for (int attempt = 0; attempt < TGaugeFileSteps::Attempts; ++attempt) {
        if (FExplorer.Cancelled())
            return false;
        if (attempt > 0) {
            // A retry first resyncs and sets the position back to offset. If that fails or brings
            // bad answers, the write is not sent and the next attempt begins.
            const int bad = watch.BadAnswers();
            if (!FExplorer.Resync() || !gauge.FilePosition.Execute(offset) || watch.BadAnswers() != bad)
                continue;
        }
        const int bad = watch.BadAnswers();
        // A write that reports success but brought a bad answer counts as failed.
        if (gauge.FileWrite.Execute(bytes) && watch.BadAnswers() == bad)
            return true;
    }
    return false;
}

bool TBatchUpload::ReadBack(quint32 length, QByteArray &bytes)
{
    TGauge2 &gauge = FExplorer.Gauge();
    bytes.clear();
    while (quint32(bytes.size()) < length) {
        const quint32 at = quint32(bytes.size());
        // The last chunk is what is left: length 100 reads 40, 40 and 20.
        const quint8 chunk = quint8(std::min<quint32>(ReadBackChunk, length - at));
        // A read moves the position: every attempt sets it first.
        bool read = false;
        {
            TTransactionSettingsGuard settings(FExplorer.Connection());
            FExplorer.Connection().SetRetryMax(0);
            read = FExplorer.Reliably([&] {
                // The answer must hold exactly chunk bytes, or the attempt is repeated from the
                // same position.
                return gauge.FilePosition.Execute(at) && gauge.FileRead.Execute(chunk) && gauge.FileRead.ReadData.Count() == chunk;
            });
        }
        if (!read)
            return false;
        bytes.append(reinterpret_cast<const char *>(gauge.FileRead.ReadData.ContentData()), chunk);
    }
    return true;
}

// ---- parameter sets

bool TBatchUpload::WriteParameterSet(const QString &zqpFile, TGaugeTreeNode *target, const QString &name)
{
    // FBatch is not set here: a parameter-set write reads nothing from a batch.
    Clear();
    TGaugeTreeNode *root = FExplorer.Root();
    if (!root || !target)
        return Refuse(QStringLiteral("No gauge is connected."));
    FRoot = &root->Data;
    FName = name;
    if (target->Data.ElementType != etGauge && target->Data.ElementType != etDirectory)
        return Refuse(QStringLiteral("A parameter set goes into a directory of the gauge."));
    if (const QString problem = NameProblem(name, target); !problem.isEmpty())
        return Refuse(problem);
    TZQDiagramData data;
    // Reset to the gauge's sensor version before reading, so the file fills data of that version.
    data.Reset(FRoot->SensorVersion);
    TZQParamFile file(&FExplorer.Dialog());
    if (!QFileInfo(zqpFile).isFile() || !file.Read(data, zqpFile, false))
        return Refuse(QStringLiteral("The parameter-set file %1 cannot be read.").arg(zqpFile));
    return RunWrite(ParamSetSteps, name, [&] { return WriteParameterBlock(data, target); });
}

bool TBatchUpload::WriteParameterBlock(const TZQDiagramData &data, TGaugeTreeNode *target)
{
    QByteArray block;
    bool done = AllocateHandle();
    if (done) {
        // The block carries its own handle, which exists only now.
        block = TZQParamBlock::FromRecord(data, quint16(FHandle));
        // Type 6, number 0, recorded before creation for RollBack.
        FCreatedFiles.emplace_back(6, 0);
        done = FExplorer.Steps().CreateOrOpenFile(6, quint16(FHandle), 0);
        Step();
    }
    // Nothing on the gauge yet: the gauge could not be read or written at all.
    QString failure = done ? FailedToCreateText.arg(FName) : TBatchDownload::ReadingErrorText;
    done = done && WriteBlock(block) && BlockReadsBack(block, failure);
    // Closed whatever happened, and before the tree entry is made.
    const bool closed = FExplorer.Steps().CloseFile();
    // The element, with user "PC", is inserted only after the block reads back identical.
    done = done && closed && InsertElement(target, etParameterSet, QStringLiteral("PC"));
    if (done)
        return true;
    // Called on every failure; RollBack itself skips files when no handle was given.
    RollBack();
    return Fail(WithRemnants(failure));
}

bool TBatchUpload::WriteBlock(const QByteArray &block)
{
    TTransferLog &log = FExplorer.Log();
    log.BeginLine(QStringLiteral("Write parameter block >"));
    bool done = true;
    // Written in pieces of WriteChunk bytes at their offsets, the last one shorter, with one
    // progress step each.
    for (qsizetype at = 0; done && at < block.size(); at += WriteChunk) {
        done = WriteAt(quint32(at), block.mid(at, WriteChunk));
        Step();
    }
    log.EndLine(done ? QStringLiteral("OK") : QStringLiteral("Error"));
    return done;
}

bool TBatchUpload::BlockReadsBack(const QByteArray &block, QString &failure)
{
    TTransferLog &log = FExplorer.Log();
    TGauge2 &gauge = FExplorer.Gauge();
    log.BeginLine(QStringLiteral("Read parameter block >"));
    // Opened again, the gauge reports the size it holds.
    const bool reopened = FExplorer.Reliably([&] { return gauge.FileClose.Execute(); })
        && FExplorer.Reliably([&] { return gauge.FileOpen.Execute(6, quint16(FHandle), 0) && gauge.FileOpen.Reply.Count() == 4; });
    const quint32 size = gauge.FileOpen.FileSize;
    QByteArray back;
    // The sizes are compared first, so a short or long file is never read back.
    const bool same = reopened && size == quint32(block.size()) && ReadBack(size, back) && back == block;
    log.EndLine(same ? QStringLiteral("OK") : QStringLiteral("Error"));
    // A failed reopen keeps the earlier message; a mismatch or failed read reports a parameter
    // write error.
    if (reopened && !same)
        failure = WriteParameterText;
    return same;
}
