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
// root for the top level), on a compact gauge the empty batch entry to fill.
// name is the element's name on the gauge (at most 15 characters of
// Latin-1, no "/" or "\", not a sibling's name).
//
// Runs inside a busy section of the explorer it opens itself when none is
// open; progress and step lines go to explorer.Log() (TTransferLog), and
// messages ("Full memory capacity !", "Failed to create file: NAME !") to
// explorer.Dialog(). A failure after something was written on the gauge
// removes what this write created, so the gauge is left as it was.

#include "GaugeTreeNode.h"

#include "comm/Buffer.h"

#include <QString>

#include <cstdint>
#include <vector>

class TBatchObject;
class TGaugeExplorer;
class TGauge2;
class TGaugeFileSteps;
class TTransferLog;

class TBatchUpload
{
public:
    static const QString FullMemoryText;     // "Full memory capacity !"
    static const QString FailedToCreateText; // "Failed to create file: %1 !"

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
    // The new element's file handle and tree index after a successful write.
    int NewHandle() const { return FHandle; }
    int NewTreeIndex() const { return FNewTreeIndex; }

    // Why name cannot be an element under parent on the gauge; empty when it can.
    static QString NameProblem(const QString &name, const TGaugeTreeNode *parent);

private:
    TGaugeExplorer &FExplorer;
    QString FErrorText;
    int FHandle = -1;
    int FNewTreeIndex = -1;
};
