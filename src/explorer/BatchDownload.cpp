/*
 * Downloads gauge elements chosen in the explorer tree into files: batches into zq7 or dv7 batch
 * files and parameter sets into zqp files. DownloadChecked collects the elements, and
 * DownloadElement picks a file name in the target folder and dispatches. A batch reads its
 * parameters from gauge file type 3 through ReadParam and its readings from file type 2, one per
 * series, through ReadSequential; a parameter set reads one raw block from file type 6.
 * Per-element state (FRoot, FSensorFlags, FTargetNumber, FCalTypeNumber, FTimeStamp, FParamFailed)
 * is set before reading and steers the parameter reads, and ReadImportParameters reuses it with
 * FImport set.
 */
#include "BatchDownload.h"

#include "AnswerWatch.h"
#include "DownloadTarget.h"
#include "ExplorerModel.h"
#include "GaugeClassification.h"
#include "GaugeExplorer.h"
#include "TreeLevelWalk.h"

#include "base/UserDialog.h"
#include "comm/TransactionSettingsGuard.h"
#include "present/NotesFile.h"
#include "store/batch/BatchObject.h"
#include "store/tagged/QelTextForms.h"
#include "store/ultrasonic/ZQParamBlock.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <cstring>

const QString TBatchDownload::NoDataText = QStringLiteral("No data available for transmission !");
const QString TBatchDownload::ReadingErrorText = QStringLiteral("Data reading error!");

namespace {
const QString IncompleteText = QStringLiteral("Batch \"%1\" is incomplete: the gauge's data could not be read completely. "
                                              "The file %2 holds what was read.");
const QString LinkLostText = QStringLiteral("The gauge does not answer any more; the download was stopped.");
constexpr int ParamSetBlockChunk = 40;

// An element can be downloaded when it is a batch or a parameter set and its node carries no
// overlay.
bool IsDownloadable(const TGaugeTreeNode *node)
{
    return (node->Data.ElementType == etBatch || node->Data.ElementType == etParameterSet) && node->Overlay == ovNone;
}

// Reads four bytes starting at index from, least significant first, and takes their bits as an
// IEEE single: bytes 00 00 80 3F give 1.0.
float SingleOf(const TBuffer &value, int from = 1)
{
    quint32 bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= quint32(value[from + k]) << (8 * k);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
} // namespace

TBatchDownload::TBatchDownload(TGaugeExplorer &explorer)
    : BatchExtension(explorer.UltrasonicEdition() ? QStringLiteral("zq7") : QStringLiteral("dv7")), FExplorer(explorer)
{
}

// ---- file names

QString TBatchDownload::DirectoryPart(const TGaugeTreeNode *node)
{
    QString part;
    // Walks up from the parent and stops before the root, which has no parent; only directories
    // add to the path, so under root/A/B the result is A\B\.
    for (const TGaugeTreeNode *n = node->Parent(); n && n->Parent(); n = n->Parent()) {
        if (n->Data.ElementType == etDirectory)
            part.prepend(n->Data.Name + u'\\');
    }
    return part;
}

QStringList TBatchDownload::DirectoryNames(const TGaugeTreeNode *node)
{
    QStringList names;
    // Same walk as DirectoryPart, giving the list A, B for an element under root/A/B.
    for (const TGaugeTreeNode *n = node->Parent(); n && n->Parent(); n = n->Parent()) {
        if (n->Data.ElementType == etDirectory)
            names.prepend(n->Data.Name);
    }
    return names;
}

// ---- the action

bool TBatchDownload::DownloadChecked(const QString &folder, bool mirror, const std::vector<TGaugeTreeNode *> &named)
{
    IUserDialog &dialog = FExplorer.Dialog();
    TGaugeTreeNode *root = FExplorer.Root();
    if (FExplorer.Busy() || !root)
        return false;
    QString base = folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    bool mirrored = false;
    std::vector<TGaugeTreeNode *> collected;
    const TDownloadTarget target(base);
    for (TGaugeTreeNode *node : root->Flatten()) {
        // A node counts when it is checked or when the caller names it.
        if (!node->Checked && std::find(named.begin(), named.end(), node) == named.end())
            continue;
        if (node->Data.ElementType == etDirectory && mirror) {
            // A folder that cannot be made is reported by the elements in it.
            QString path, error;
            // The folder for a checked directory includes the directory's own name. mirrored then
            // sends every element into its directory path; it stays false when no directory was
            // checked.
            target.MakeFolder(DirectoryNames(node) << node->Data.Name, path, error);
            mirrored = true;
        } else if (IsDownloadable(node)) {
            collected.push_back(node);
        }
    }
    TGaugeTreeNode *selected = FExplorer.SelectedNode();
    // With nothing checked or named, the selected element is downloaded if it can be.
    if (collected.empty() && selected && IsDownloadable(selected))
        collected.push_back(selected);
    if (collected.empty()) {
        dialog.ShowStatus(NoDataText);
        dialog.Beep();
        return false;
    }
    bool complete = true;
    bool linkLost = false;
    FExplorer.BeginBusy(true);
    for (TGaugeTreeNode *node : collected) {
        // Once the link is lost or the person cancels, the remaining elements are skipped without
        // asking the gauge.
        const bool stopped = linkLost || FExplorer.Cancelled();
        const TResult result = stopped ? drSkipped : DownloadElement(node, base, mirrored);
        if (result == drDone)
            continue;
        complete = false;
        // A gauge that no longer answers, or the person cancelling, ends
        // the download; what is left is named as not downloaded.
        if (!stopped && result != drRefused && !FExplorer.Cancelled() && !FExplorer.Resync()) {
            linkLost = true;
            dialog.ShowMessage(LinkLostText);
        }
        const QString &name = node->Data.Name;
        // An element is named only once, and not when it is already listed as incomplete.
        if ((linkLost || FExplorer.Cancelled()) && !IncompleteElements.contains(name) && !NotDownloaded.contains(name))
            NotDownloaded << name;
    }
    FExplorer.EndBusy();
    // The status lists only the incomplete elements; those not downloaded at all are kept in
    // NotDownloaded.
    dialog.ShowStatus(complete ? QStringLiteral("Completed")
                               : QStringLiteral("Incomplete: ") + IncompleteElements.join(QStringLiteral(", ")));
    dialog.Beep();
    return complete;
}

TBatchDownload::TResult TBatchDownload::DownloadElement(TGaugeTreeNode *node, const QString &folder, bool mirror)
{
    if (!node || node->Overlay != ovNone || !IsDownloadable(node))
        return drSkipped;
    const bool batch = node->Data.ElementType == etBatch;
    const QString fileName = TargetFile(node, folder, mirror);
    // An element without a usable file name returns drRefused, which DownloadChecked does not take
    // as a sign of a lost link.
    if (fileName.isEmpty())
        return drRefused;
    FExplorer.Dialog().ShowStatus(QStringLiteral("Transmitting ") + node->Data.Name);
    FExplorer.Log().SetCurrentFile(node->Data.Name);
    // Parameters are looked up in FRoot: the data of the element's root node, or the element's own
    // data when it has no root node.
    FRoot = node->Data.RootNode ? &node->Data.RootNode->Data : &node->Data;
    const TResult result = batch ? DownloadBatch(node, fileName) : DownloadParameterSet(node, fileName);
    if (result == drDone) {
        WrittenFiles << fileName;
        if (OnFileWritten)
            OnFileWritten(fileName);
    }
    return result;
}

QString TBatchDownload::TargetFile(TGaugeTreeNode *node, const QString &folder, bool mirror)
{
    const TDownloadTarget target(folder);
    // Batches take the extension chosen in the constructor, and parameter sets take "zqp".
    const QString extension = node->Data.ElementType == etBatch ? BatchExtension : QStringLiteral("zqp");
    QString path, error;
    if (target.MakeFolder(mirror ? DirectoryNames(node) : QStringList(), path, error)) {
        const QString fileName = TDownloadTarget::FreeFileName(path, node->Data.Name, extension);
        // FreeFileName picks a name in the created folder; a name that would lie outside the
        // target folder is refused with a message.
        if (target.Contains(fileName))
            return fileName;
        error = QStringLiteral("The file %1 would lie outside the target folder %2; it was not written.")
                    .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(target.Folder()));
    }
    FExplorer.Dialog().ShowMessage(error);
    // Every refusal is named in NotDownloaded and returns an empty name.
    NotDownloaded << node->Data.Name;
    return {};
}

void TBatchDownload::ReadingError()
{
    // A cancelled read is no reading error.
    if (FExplorer.Cancelled())
        return;
    FExplorer.Dialog().Beep();
    FExplorer.Dialog().ShowMessage(ReadingErrorText);
}

void TBatchDownload::ReportIncomplete(const QString &name, const QString &fileName)
{
    IncompleteElements << name;
    FExplorer.Dialog().ShowStatus(QStringLiteral("Incomplete: ") + name);
    FExplorer.Dialog().ShowMessage(IncompleteText.arg(name, QDir::toNativeSeparators(fileName)));
}

// ---- parameters

TBatchDownload::TParamRead TBatchDownload::ReadParam(const QString &name, quint8 index)
{
    // FValue is cleared first, so no earlier answer survives a failed read.
    FValue = TBuffer{};
    TGauge2 &gauge = FExplorer.Gauge();
    const int entry = TGauge2::FindParam(FRoot->ParamList, name);
    // A parameter missing from the root's list is absent and does not set FParamFailed. Only a
    // read without an answer sets it, and that later fails ReadBatchParameters.
    if (entry < 0)
        return prAbsent;
    TGauge2FileParamRead &read = gauge.FileParamRead;
    const quint8 id = FRoot->ParamList[size_t(entry)].ID;
    if (!FExplorer.Reliably([&] { return read.ReadParamValue(id, index); })) {
        FParamFailed = true;
        return prFailed;
    }
    FValue = read.ParamValue;
    return FValue.Count() == 0 ? prEmpty : prValue;
}

bool TBatchDownload::ReadByte(const QString &name, quint8 index, int &value)
{
    if (ReadParam(name, index) != prValue)
        return false;
    // FValue is indexed from 1; the first byte is the value.
    value = FValue[1];
    return true;
}

bool TBatchDownload::ReadWord(const QString &name, quint8 index, int &value)
{
    if (ReadParam(name, index) != prValue)
        return false;
    // Two bytes are read least significant first, so 34 12 gives 0x1234; a one-byte answer is
    // taken as it stands.
    value = FValue.Count() >= 2 ? FValue[1] | FValue[2] << 8 : FValue[1];
    return true;
}

bool TBatchDownload::ReadSingle(const QString &name, quint8 index, double &value)
{
    if (ReadParam(name, index) != prValue || FValue.Count() < 4)
        return false;
    value = SingleOf(FValue);
    return true;
}

bool TBatchDownload::ReadOptionalSingle(const QString &name, quint8 index, double &value)
{
    switch (ReadParam(name, index)) {
    case prAbsent:
    case prFailed: return false;
    // An empty answer succeeds and leaves value as the caller set it (NoValue in
    // ReadSeriesLimits); so does an answer shorter than four bytes.
    case prEmpty: return true;
    case prValue:
        if (FValue.Count() >= 4)
            value = SingleOf(FValue);
        return true;
    }
    return false;
}

// ---- batches

const QByteArray &TBatchDownload::DefaultNotes()
{
    // Loaded once per downloader. The slot is filled before loading, so a notes file that fails to
    // load shows its error once and leaves empty notes for every later batch.
    if (!FDefaultNotes) {
        FDefaultNotes.emplace();
        if (!DefaultNotesFile.isEmpty() && QFileInfo::exists(DefaultNotesFile)) {
            const TNotesFileContent content = TNotesFile::Load(DefaultNotesFile);
            if (content.Ok())
                *FDefaultNotes = content.Rtf;
            else
                FExplorer.Dialog().ShowMessage(content.Error);
        }
    }
    return *FDefaultNotes;
}

TBatchDownload::TResult TBatchDownload::DownloadBatch(TGaugeTreeNode *node, const QString &fileName)
{
    IUserDialog &dialog = FExplorer.Dialog();
    TBatchObject batch(fileName, &dialog);
    batch.Reset();
    FParamFailed = false;
    // Quick info is read only when the node lacks it; a failed read still lets the batch be built
    // but keeps it from counting as complete.
    const bool infoRead = node->Data.HasQuickInfo() || FExplorer.ReadQuickInfo(node);
    const TTreeData &d = node->Data;
    batch.SetText(TBatchObject::tfBatchName, d.Name);
    batch.SetText(TBatchObject::tfUser, d.User);
    if (d.CreateDateTime.isValid())
        batch.SetDate(TBatchObject::dfCreateDate, DaysFromDateTime(d.CreateDateTime));
    if (d.ChangeDateTime.isValid())
        batch.SetDate(TBatchObject::dfChangeDate, DaysFromDateTime(d.ChangeDateTime));
    batch.SetText(TBatchObject::tfGaugeModelId, d.GaugeType);
    batch.SetText(TBatchObject::tfGaugeType, FRoot->Name);
    batch.SetText(TBatchObject::tfGaugeSerial, FRoot->GaugeSerial);
    batch.SetText(TBatchObject::tfProbeType, d.SensorType);
    batch.SetText(TBatchObject::tfProbeSerial, d.SensorSerial);
    batch.SetNotes(DefaultNotes());
    // Per-batch state is reset here; ReadBatchParameters then sets FTargetNumber and FTimeStamp
    // from the parameters it reads.
    FSensorFlags = FRoot->SensorFlags;
    FTargetNumber = batch.TargetNumber();
    FCalTypeNumber = 0;
    FTimeStamp = false;

    TGaugeFileSteps &steps = FExplorer.Steps();
    const quint16 handle = quint16(d.Handle);
    bool complete = false;
    // File type 3 holds the batch parameters; the file is closed even after a failed open.
    if (!FExplorer.OpenFileChecked(3, handle, 0)) {
        steps.CloseFile();
        ReadingError();
    } else {
        int seriesCount = 1;
        const bool parameters = ReadBatchParameters(node, batch, seriesCount);
        // The parameter file is closed before the readings are opened. Readings are read only when
        // the quick info and every parameter were read.
        steps.CloseFile();
        complete = infoRead && parameters && ReadReadings(node, batch, seriesCount);
    }
    // Work cut short on purpose leaves no file that could pass for the batch.
    if (!complete && FExplorer.Cancelled()) {
        batch.DiscardChanges();
        IncompleteElements << d.Name;
        return drFailed;
    }
    // An incomplete batch that was not cancelled still goes through SetModified(false) before
    // ReportIncomplete says the file holds what was read; a failure there shows the batch's last
    // error instead.
    if (!batch.SetModified(false)) {
        dialog.ShowMessage(batch.LastError());
        IncompleteElements << d.Name;
        return drFailed;
    }
    if (!complete) {
        ReportIncomplete(d.Name, fileName);
        return drFailed;
    }
    return drDone;
}

bool TBatchDownload::ReadBatchParameters(TGaugeTreeNode *node, TBatchObject &batch, int &seriesCount)
{
    Q_UNUSED(node)
    const bool group12 = FRoot->GaugeGroup == 1 || FRoot->GaugeGroup == 2;
    int value = 0;
    // Target number and measuring mode are taken only from one-byte answers.
    if (ReadParam(QStringLiteral("ParTarget"), 0) == prValue && FValue.Count() == 1)
        batch.SetInteger(TBatchObject::ifTargetNumber, FValue[1]);
    if (ReadParam(QStringLiteral("ParMeasMode"), 0) == prValue && FValue.Count() == 1)
        batch.SetInteger(TBatchObject::ifMeasMode, FValue[1]);
    // The time-stamp flag is taken only outside import and only for the values 0 and 1.
    if (!FImport && ReadParam(QStringLiteral("ParGetTime"), 0) == prValue && FValue.Count() == 1 && FValue[1] < 2)
        batch.SetTimeStamp(FValue[1] == 1);
    // Read back from the batch, so both hold the batch's own value when a parameter was not taken.
    FTargetNumber = batch.TargetNumber();
    FTimeStamp = batch.TimeStamp();

    seriesCount = 1;
    // ParLayer is read only when ParMaxBatch is at least 2, and value then holds ParLayer. An
    // ultrasonic gauge with layer 1 gets 6 series and another gauge with layer 3 gets 4; a
    // non-ultrasonic layer of 1, or a failed read, keeps 1.
    if (!FImport && ReadByte(QStringLiteral("ParMaxBatch"), 0, value) && value >= 2
        && ReadByte(QStringLiteral("ParLayer"), 0, value)) {
        if (FSensorFlags & sfUltrasonic)
            seriesCount = value > 1 ? value : 6;
        else
            seriesCount = value > 1 ? value + 1 : 1;
    }
    batch.SetInteger(TBatchObject::ifSeriesCount, seriesCount);

    // Ferrous, non-ferrous and Hall sensors need a calibration type, series limits and
    // calibrations.
    const bool coating = FSensorFlags & (sfFerrous | sfNonFerrous | sfHall);
    const bool hall = FSensorFlags & sfHall;
    if (coating) {
        if (!ReadByte(QStringLiteral("CalTyp"), 0, value))
            return false;
        if (value == 0 || value == 255)
            value = 1;
        FCalTypeNumber = value;
        batch.SetInteger(TBatchObject::ifCalTypeNumber, value);
        batch.SetText(TBatchObject::tfCalTypeText, CalibrationMethodText(value, hall));
    }
    // An ultrasonic batch names its parameter set when a two-byte, nonzero handle is read; that
    // name replaces the calibration text.
    if (!FImport && (FSensorFlags & sfUltrasonic) && ReadWord(QStringLiteral("ZQParSetHdl"), 0, value) && FValue.Count() == 2 && value != 0)
        batch.SetText(TBatchObject::tfCalTypeText, ParameterSetName(quint16(value)));
    if (ReadByte(QStringLiteral("ParBlkSize"), 0, value))
        batch.SetInteger(TBatchObject::ifBlockSize, value);
    else if (group12)
        return false;
    if (coating && !(ReadSeriesLimits(batch, seriesCount) && ReadCalibrations(batch)))
        return false;
    // A parameter the gauge did not give is missing from the file, even
    // one the batch can do without.
    return !FParamFailed;
}

bool TBatchDownload::ReadSeriesLimits(TBatchObject &batch, int seriesCount)
{
    const bool group12 = FRoot->GaugeGroup == 1 || FRoot->GaugeGroup == 2;
    int index = 1;
    // With both the ferrous and non-ferrous flags, series indices start at the target number when
    // it is 1 or 2, and at 1 otherwise; target 2 makes series 0 read index 2 and series 1 read
    // index 3.
    if ((FSensorFlags & (sfFerrous | sfNonFerrous)) == (sfFerrous | sfNonFerrous))
        index = FTargetNumber > 2 ? 1 : FTargetNumber;
    for (int s = 0; s < seriesCount; ++s, ++index) {
        TStatData &series = batch.Series(s);
        double v = 0;
        if (ReadSingle(QStringLiteral("ParRough"), quint8(index), v))
            series.SetInput(siRough, v);
        else if (group12)
            return false;
        // A limit the gauge keeps no value for stays empty; only a read
        // without answer is missing.
        double hi = NoValue, lo = NoValue;
        if (!ReadOptionalSingle(QStringLiteral("ParHiLim"), quint8(index), hi)
            || !ReadOptionalSingle(QStringLiteral("ParLoLim"), quint8(index), lo))
            return false;
        // The first series of a multi-series batch keeps no limits, whatever the gauge holds.
        if (s == 0 && seriesCount > 1)
            hi = lo = NoValue;
        series.SetInput(siUpperLimit, hi);
        series.SetInput(siLowerLimit, lo);
        v = NoValue;
        if (!ReadOptionalSingle(QStringLiteral("ParOffset"), quint8(index), v))
            return false;
        series.SetInput(siOffset, v);
        // Calibration type 8 adds ParNDFT, which only gauge group 3 requires.
        if (FCalTypeNumber == 8) {
            if (ReadSingle(QStringLiteral("ParNDFT"), quint8(index), v))
                series.SetInput(siNDFT, v);
            else if (FRoot->GaugeGroup == 3)
                return false;
        }
    }
    return true;
}

bool TBatchDownload::ReadCalibrations(TBatchObject &batch)
{
    const bool hall = FSensorFlags & sfHall;
    // Import reads every calibration point; a download reads five for group 3 and three otherwise.
    const int points = FImport ? TCalibrationData::PointCount : FRoot->GaugeGroup == 3 ? 5 : 3;
    // A Hall sensor has one calibration, number target+1; other sensors read numbers 1 and 2,
    // stored as records 0 and 1.
    std::vector<int> numbers = hall ? std::vector<int>{FTargetNumber + 1} : std::vector<int>{1, 2};
    TCalibrationData &cal = batch.CalibrationData();
    for (const int number : numbers) {
        const int record = number - 1;
        // An empty answer is an empty name, not a missing parameter.
        if (const TParamRead read = ReadParam(QStringLiteral("CalName"), quint8(number)); read == prFailed || read == prAbsent)
            return false;
        QByteArray bytes;
        // The name ends at the first zero byte or at the end of the answer.
        for (int k = 1; k <= FValue.Count() && FValue[k] != 0; ++k)
            bytes.append(char(FValue[k]));
        QString name = AnsiToString(bytes).left(TCalibrationData::MaxNameLength);
        if (name.isEmpty()) {
            if (number == 1 && (FSensorFlags & sfFerrous))
                name = QStringLiteral("(Ferrous)");
            else if (number == 2 && (FSensorFlags & sfNonFerrous))
                name = QStringLiteral("(Non-Fe)");
            else if (hall)
                name = QStringLiteral("(Hall)");
            else
                FExplorer.Dialog().Beep();
        }
        if (hall)
            name = QStringLiteral("Target ball ") + name;
        cal.SetName(record, name);
        // A calibration the sensor does not have answers without values;
        // only a read that gets no answer at all is missing.
        const TParamRead type = ReadParam(QStringLiteral("CalTyp"), quint8(number));
        if (type == prFailed || type == prAbsent)
            return false;
        if (type == prEmpty)
            continue;
        cal.SetType(record, FValue.Count() >= 2 ? FValue[1] | FValue[2] << 8 : FValue[1]);
        int value = 0;
        if (!ReadByte(QStringLiteral("CalAvail"), quint8(number), value))
            return false;
        cal.SetAvailable(record, value == 1 ? 1 : 0);
        for (int p = 0; p < points; ++p) {
            const TParamRead point = ReadParam(QStringLiteral("CalPnt") + QString::number(p), quint8(number));
            if (point == prFailed || point == prAbsent)
                return false;
            if (point == prEmpty || FValue.Count() < 9)
                continue;  // a point the gauge keeps no value for stays unused
            // A point answer is nine bytes: a signed 32-bit raw value (least significant first), a
            // single for the thickness, then a state byte. Any point whose raw value is not -1 and
            // whose thickness is a number makes the calibration available.
            const qint32 raw = qint32(quint32(FValue[1]) | quint32(FValue[2]) << 8 | quint32(FValue[3]) << 16 | quint32(FValue[4]) << 24);
            const float thickness = SingleOf(FValue, 5);
            cal.SetPointRaw(record, p, raw);
            cal.SetPointThickness(record, p, thickness);
            cal.SetPointState(record, p, FValue[9]);
            if (raw != -1 && !std::isnan(thickness))
                cal.SetAvailable(record, 1);
        }
    }
    return true;
}

bool TBatchDownload::ReadImportParameters(quint16 handle, TBatchObject &batch)
{
    TGaugeTreeNode *root = FExplorer.Root();
    if (!root)
        return false;
    // Import reads from the tree root's own data and resets the per-batch state as DownloadBatch
    // does. FImport is set only for this call and restored by the rollback.
    FRoot = &root->Data;
    FSensorFlags = FRoot->SensorFlags;
    FTargetNumber = batch.TargetNumber();
    FCalTypeNumber = 0;
    FTimeStamp = false;
    FParamFailed = false;
    const QScopedValueRollback importing(FImport, true);
    if (!FExplorer.OpenFileChecked(3, handle, 0)) {
        FExplorer.Steps().CloseFile();
        ReadingError();
        return false;
    }
    int seriesCount = 1;
    // ReadBatchParameters ignores its node argument.
    const bool complete = ReadBatchParameters(root, batch, seriesCount);
    FExplorer.Steps().CloseFile();
    return complete;
}

// ---- readings

bool TBatchDownload::ReadSequential(quint32 length, quint8 chunk, QByteArray &bytes, qsizetype limit)
{
    TGauge2 &gauge = FExplorer.Gauge();
    TZYKComm2Item &item = FExplorer.Connection();
    // A repeated read would deliver the next bytes: the read is repeated
    // here, after setting the position back, never by the item.
    TTransactionSettingsGuard settings(item);
    item.SetRetryMax(0);
    TAnswerWatch watch(item);
    IUserDialog &dialog = FExplorer.Dialog();
    bytes.clear();
    // Reads chunk by chunk from the current file position; length 100 with chunk 30 expects 30,
    // 30, 30 and then 10 bytes.
    while (quint32(bytes.size()) < length) {
        if (FExplorer.Cancelled())
            return false;
        const qsizetype expected = std::min<qsizetype>(chunk, qsizetype(length) - bytes.size());
        bool answered = false;
        int delivered = -1;
        for (int attempt = 0; attempt < 3 && !answered && !FExplorer.Cancelled(); ++attempt) {
            // A repeat resynchronises and sets the file position back to the number of bytes
            // already kept.
            if (attempt > 0) {
                if (!FExplorer.Resync())
                    return false;
                const int bad = watch.BadAnswers();
                // A bad checksum during positioning leaves the position in doubt, so that attempt
                // is spent.
                if (!gauge.FilePosition.Execute(quint32(bytes.size())) || watch.BadAnswers() != bad)
                    continue;
            }
            const int bad = watch.BadAnswers();
            // Comparing the counts shows whether this read's answer came with a bad checksum.
            if (!gauge.FileRead.Execute(chunk) || watch.BadAnswers() != bad)
                continue;
            const int count = gauge.FileRead.ReadData.Count();
            // A short answer is taken when the gauge repeats it.
            answered = count == expected || (count < expected && count == delivered);
            // delivered keeps the previous count: when 30 bytes are expected, answers of 20 and
            // then 20 are taken, but 20 and then 25 are not.
            delivered = count;
        }
        if (!answered)
            return false;
        bytes.append(reinterpret_cast<const char *>(gauge.FileRead.ReadData.ContentData()), delivered);
        // With a limit, reading stops and returns true as soon as more than limit bytes are kept;
        // the caller checks the size.
        if (limit >= 0 && bytes.size() > limit)
            return true;
        dialog.ShowProgress(bytes.size(), length);
        // A short or empty chunk ends reading, and the size check below decides the result.
        if (delivered < expected || delivered == 0)
            break;
    }
    // The file is read when every byte of its size is: a gauge that stops
    // delivering early leaves an incomplete file.
    return quint32(bytes.size()) >= length;
}

bool TBatchDownload::ReadReadings(TGaugeTreeNode *node, TBatchObject &batch, int seriesCount)
{
    TGaugeFileSteps &steps = FExplorer.Steps();
    const quint16 handle = quint16(node->Data.Handle);
    // Records are 7 bytes with time stamps and 3 without; chunks of 28 and 30 bytes hold whole
    // records (4 and 10).
    const int recordSize = FTimeStamp ? 7 : 3;
    const quint8 chunk = FTimeStamp ? 28 : 30;
    for (int s = 0; s < seriesCount; ++s) {
        // Readings are file type 2, with the series number as the mode argument.
        if (!FExplorer.OpenFileChecked(2, handle, quint8(s))) {
            steps.CloseFile();
            ReadingError();
            return false;
        }
        QByteArray bytes;
        const bool complete = ReadSequential(FExplorer.Gauge().FileOpen.FileSize, chunk, bytes);
        // Whole records are added even from an incomplete read, leftover bytes are dropped, and
        // the series is calculated before a failure is returned.
        for (qsizetype at = 0; at + recordSize <= bytes.size(); at += recordSize) {
            TPackedGaugeReading packed{};
            std::memcpy(packed.data(), bytes.constData() + at, size_t(recordSize));
            batch.AddGaugeReading(s, FTimeStamp, packed);
        }
        batch.Series(s).Calculate();
        steps.CloseFile();
        if (!complete)
            return false;
    }
    return true;
}

// ---- parameter sets

TBatchDownload::TResult TBatchDownload::DownloadParameterSet(TGaugeTreeNode *node, const QString &fileName)
{
    IUserDialog &dialog = FExplorer.Dialog();
    TGaugeFileSteps &steps = FExplorer.Steps();
    if (!FExplorer.OpenFileChecked(6, quint16(node->Data.Handle), 0)) {
        steps.CloseFile();
        IncompleteElements << node->Data.Name;
        ReadingError();
        return drFailed;
    }
    QByteArray block;
    // At least TZQParamBlock::Size bytes are asked for, and the limit stops reading once more than
    // that arrive, which is reported as a copy error.
    const quint32 length = std::max<quint32>(FExplorer.Gauge().FileOpen.FileSize, TZQParamBlock::Size);
    const bool complete = FExplorer.Gauge().FilePosition.Execute(0)
        && ReadSequential(length, ParamSetBlockChunk, block, TZQParamBlock::Size);
    // A failed close only beeps; the block that was read still counts.
    const bool closed = steps.CloseFile();
    if (!closed)
        dialog.Beep();
    if (block.size() > TZQParamBlock::Size) {
        dialog.Beep();
        dialog.ShowMessage(TZQParamBlock::CopyErrorText);
        IncompleteElements << node->Data.Name;
        return drFailed;
    }
    if (!complete) {
        IncompleteElements << node->Data.Name;
        // A cancelled read is marked incomplete without a message.
        if (!FExplorer.Cancelled())
            dialog.ShowMessage(ReadingErrorText);
        return drFailed;
    }
    TZQDiagramData data;
    // The diagram data starts from the defaults for the root's sensor version before the block is
    // converted into it.
    data.Reset(FRoot->SensorVersion);
    TZQParamBlock::ToRecord(block, data);
    TZQParamFile file(&dialog);
    if (!file.Write(data, fileName)) {
        dialog.ShowMessage(file.ErrorString());
        IncompleteElements << node->Data.Name;
        return drFailed;
    }
    return drDone;
}

QString TBatchDownload::ParameterSetName(quint16 handle)
{
    // The loaded tree is searched first; only a handle not found there costs gauge traffic.
    if (TGaugeTreeNode *root = FExplorer.Root()) {
        for (const TGaugeTreeNode *n : root->Flatten()) {
            if (n->Data.ElementType == etParameterSet && n->Data.Handle == handle)
                return n->Data.Name;
        }
    }
    return SearchGaugeForHandle(handle);
}

QString TBatchDownload::SearchGaugeForHandle(quint16 handle)
{
    TGauge2FileTreeGet &get = FExplorer.Gauge().FileTreeGet;
    // One visited set for the whole search: a directory whose "D" leads
    // back to a level already walked ends there instead of recursing.
    QSet<quint16> visited;
    std::function<QString(quint16, bool &)> walkLevel = [&](quint16 start, bool &found) -> QString {
        TTreeLevelWalk walk(start, visited);
        // Cancelling ends the level, and with it the search, with an empty name.
        while (!FExplorer.Cancelled()) {
            // Each step asks the gauge for the next entry of the level; any result from
            // TTreeLevelWalk other than an entry ends the level without a name.
            const bool answered = get.Execute(QStringLiteral("N"), walk.Index());
            if (walk.Next(answered, get) != TTreeLevelWalk::twEntry)
                return {};
            // A matching handle counts only with nonzero flags; its trimmed name is the result,
            // and found stops every outer level.
            if (get.Handle == handle && get.Flags != 0) {
                found = true;
                return get.Name.trimmed();
            }
            // A directory entry is opened with "D", and its level is walked in turn.
            if (get.Flags == etDirectory) {
                const bool opened = get.Execute(QStringLiteral("D"), walk.Index());
                if (TTreeLevelWalk::Start(opened, get) == TTreeLevelWalk::twEntry && !visited.contains(get.Index)) {
                    const QString name = walkLevel(get.Index, found);
                    if (found)
                        return name;
                }
            }
        }
        return {};
    };
    bool found = false;
    return walkLevel(2, found);
}
