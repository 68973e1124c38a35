#pragma once

// Writing a batch to the connected gauge.
//
//   TBatchUpload upload(explorer);
//   if (!upload.WriteBatch(batch, target, name))
//       report(upload.ErrorText());
//
// batch is the batch to write, as loaded from a batch file or as the
// new-batch dialog builds it (only read). target is the gauge-tree node it
// goes to: on a gauge with directories the directory to put it in (the
// root for the top level), on a compact gauge the empty batch entry to fill
// (name is not used there: the entry keeps its own). name is the element's
// name on the gauge (1 to 15 of the letters A-Z, a-z, digits, blanks and
// + - * : , . ( ) _, not a sibling's name: NameProblem); it is checked
// before anything is written.
//
// The caller puts the gauge into PC mode around the write, closing its
// active batch (explorer.Steps().EnterPCMode(true) ... LeavePCMode()), as
// the command line and the explorer pane do. Runs inside a busy section of
// the explorer (opened here when none is open); progress and the step lines go to explorer.Log() (TTransferLog),
// messages ("Full memory capacity !", "Failed to create file: NAME !") to
// explorer.Dialog(). A failure after something was written on the gauge
// removes what this write created, so the gauge is left as it was.

#include "GaugeTreeNode.h"
#include "TreeElementInsert.h"

#include "comm/Buffer.h"
#include "setup/GaugeElementName.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TBatchObject;
class TGaugeExplorer;
class TZQDiagramData;

class TBatchUpload
{
public:
    static const QString FullMemoryText;      // "Full memory capacity !"
    static const QString FailedToCreateText;  // "Failed to create file: %1 !"
    static const QString WriteParameterText;  // "Error write parameter !"
    static const QString LeftOnGaugeText;     // "Left on the gauge: %1"
    static const QString FileRemnantText;     // a created file no tree element refers to
    static constexpr int MaxNameLength = GaugeNameMax;
    // Usage counters of the tree information above which the gauge is full.
    static constexpr int TreeLimit = 502, DataSectorLimit = 12278, PhysicalSectorLimit = 1355;
    // Bytes of one file write: the request stays within the frame limit even
    // when every byte needs the 8-bit encoding.
    static constexpr int WriteChunk = 160;

    explicit TBatchUpload(TGaugeExplorer &explorer);

    // Writes batch under target as name. True when the gauge holds the whole
    // batch; false with ErrorText() otherwise (nothing of it left on the gauge).
    bool WriteBatch(const TBatchObject &batch, TGaugeTreeNode *target, const QString &name);

    // Ultrasonic edition: writes the parameter set of a .zqp file as the
    // gauge's 401-byte block under a new parameter-set element named name.
    bool WriteParameterSet(const QString &zqpFile, TGaugeTreeNode *target, const QString &name);

    // Writes the readings of the batch as well (the RestoreReadings setting).
    bool RestoreReadings = false;

    // Why the last write failed (the message shown); empty after success.
    const QString &ErrorText() const { return FErrorText; }
    // What a failed write left on the gauge because taking it back failed
    // too (tree paths, or files no element refers to); empty when the
    // gauge is as it was.
    const QStringList &Left() const { return FLeft; }
    // The new element's file handle and tree index after a successful write.
    int NewHandle() const { return FHandle; }

    // Why name cannot be a new element under parent on the gauge (parent
    // null: the name alone); empty when it can.
    static QString NameProblem(const QString &name, const TGaugeTreeNode *parent);
    // The name a file's element gets when none is given: ownName (the
    // batch's or parameter set's), else the file's name, cut to 15.
    static QString DefaultName(const QString &ownName, const QString &file);
    // The "Name" of a parameter-set file; empty when it has none.
    static QString ParameterSetFileName(const QString &zqpFile);
    // A parameter-set file: section "HarmodeltaParameter" with a "Version" above 0.
    static bool IsParameterSetFile(const QString &zqpFile);

    // The gauge's full-memory check; a query without answer does not refuse.
    bool MemoryFull();

private:
    struct TSensorPlan
    {
        int Steps = 32;
        int Systems = 1;
        int FirstSeriesIndex = 0;
        int FirstCalibration = 1;
    };
    static TSensorPlan PlanFor(quint8 sensorFlags, int targetNumber);

    void Clear();
    // The frame of every write: busy section, memory check, the log started
    // with steps and label, progress to 100 % at the end.
    bool RunWrite(int steps, const QString &label, const std::function<bool()> &write);
    bool Refuse(const QString &message);
    bool Fail(const QString &message);
    void Step();

    // ---- gauges with directories
    bool WriteDirectoryBatch(TGaugeTreeNode *target);
    bool AllocateHandle();
    bool CreateFiles();
    bool WriteReadings(int series);
    bool InsertElement(TGaugeTreeNode *target, uint8_t type, const QString &user);
    bool WriteParameters();
    bool WriteCalibrationsAndLimits();
    // Points 0-4 of calibration c, each after its "CalTyp".
    bool WriteCalibration(int c);
    // Limits, offset, roughness and NDFT of one measuring system.
    bool WriteLimits(int system);
    void RollBack();
    // The handle of the parameter-set node the batch names; 0 when none,
    // -1 when the batch cannot be written (message in FErrorText).
    int ParameterSetHandle();

    // ---- compact gauges
    bool WriteCompactBatch(TGaugeTreeNode *entry);
    bool WriteCompactParameters();
    void RollBackCompact(int previousActive, const QString &entryPath);
    // failure, followed by what was left on the gauge when anything was.
    QString WithRemnants(const QString &failure) const;

    // ---- parameter sets
    bool WriteParameterBlock(const TZQDiagramData &data, TGaugeTreeNode *target);
    bool WriteBlock(const QByteArray &block);
    // False (and failure "Error write parameter !" when the gauge held other
    // bytes) unless the gauge holds exactly block.
    bool BlockReadsBack(const QByteArray &block, QString &failure);

    // ---- parameters and files
    // One parameter write; logText empty: no line of its own. With
    // hallTolerant a failure ends the line with the Hall note and counts
    // as done.
    bool WriteParam(const QString &logText, const QString &name, quint8 index, const TBuffer &value, bool hallTolerant = false);
    bool HasParam(const QString &name) const;
    // Writes bytes at offset of the open file; a lost answer is repeated
    // only after the position was set again, never by the item.
    bool WriteAt(quint32 offset, const QByteArray &bytes);
    bool ReadBack(quint32 length, QByteArray &bytes);

    TGaugeExplorer &FExplorer;
    const TBatchObject *FBatch = nullptr;
    const TTreeData *FRoot = nullptr;
    QString FName;
    TSensorPlan FPlan;
    quint8 FSensorFlags = 0;
    TTreeElementInsert FInsert;
    std::vector<std::pair<uint8_t, uint8_t>> FCreatedFiles; // type, number
    bool FInsertTried = false;
    QString FInsertedPath;  // where the new element went, without the gauge
    QStringList FLeft;
    bool FReadingsWritten = false;
    int FParameterSetHandle = 0;
    QString FErrorText;
    int FHandle = -1;
    int FNewTreeIndex = -1;
};
