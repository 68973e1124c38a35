#pragma once

// What the new-batch set-up (src/setup) needs from the connected gauge:
// its identity and sensor, the parameter sets of its tree, the names beside
// the new batch and the target-ball query.

#include "setup/NewBatchSetup.h"

#include <QStringList>

class TGaugeExplorer;
class TGaugeTreeNode;

TNewBatchGauge NewBatchGaugeOf(TGaugeTreeNode &root);

// The names of parent's children, which a new element must not take.
QStringList ChildNames(const TGaugeTreeNode &parent);

// "*GST" on the explorer's gauge, each query repeated when garbled.
TNewBatchSetup::TTargetBallQuery TargetBallQueryOf(TGaugeExplorer &explorer);

// Where a new batch named by a gauge path goes. On a gauge with directories
// the path is the directory (or nothing, for the top level) followed by the
// new name; on a compact gauge it names the empty batch entry to fill.
struct TNewBatchPlace
{
    TGaugeTreeNode *Target = nullptr;   // directory or root; the entry on compact gauges
    QString Name;
    QStringList Siblings;
    QString Error;                      // why the path cannot take a new batch
};
TNewBatchPlace NewBatchPlaceOf(TGaugeExplorer &explorer, QString path);
