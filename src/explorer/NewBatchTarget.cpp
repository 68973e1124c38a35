/*
 * Collects what the new-batch set-up needs from the connected gauge's explored tree.
 * NewBatchGaugeOf copies identity and sensor fields from the root's data and gathers the parameter
 * sets found in the flattened tree. TargetBallQueryOf wraps a per-index name query in the
 * explorer's Reliably call. NewBatchPlaceOf turns a gauge path into a target node, a name and
 * sibling names, or fills Error when the path fits no place. The query lambda holds the explorer
 * by reference, so it must not outlive it.
 */
#include "NewBatchTarget.h"

#include "GaugeExplorer.h"
#include "GaugeTreeNode.h"

#include "comm/commands/IdentityCommands.h"

TNewBatchGauge NewBatchGaugeOf(TGaugeTreeNode &root)
{
    const TTreeData &d = root.Data;
    TNewBatchGauge gauge;
    gauge.GaugeName = d.Name;
    gauge.GaugeSerial = d.GaugeSerial;
    gauge.SensorName = d.SensorType;
    gauge.SensorSerial = d.SensorSerial;
    gauge.FirmwareVersion = d.FirmwareVersion;
    gauge.GaugeGroup = d.GaugeGroup;
    gauge.SensorFlags = d.SensorFlags;
    for (const TGaugeTreeNode *node : root.Flatten()) {
        // Only parameter sets are kept, each with its handle, in the order Flatten yields them.
        if (node->Data.ElementType == etParameterSet)
            gauge.ParameterSets.push_back({node->Data.Name, node->Data.Handle});
    }
    return gauge;
}

QStringList ChildNames(const TGaugeTreeNode &parent)
{
    QStringList names;
    for (const auto &child : parent.Children())
        names << child->Data.Name;
    return names;
}

TNewBatchSetup::TTargetBallQuery TargetBallQueryOf(TGaugeExplorer &explorer)
{
    return [&explorer](int index, QString &name) {
        TGauge2TargetBallName query(explorer.Connection());
        // On failure name is left untouched and the caller gets false.
        if (!explorer.Reliably([&] { return query.Execute(index); }))
            return false;
        name = query.Name;
        return true;
    };
}

TNewBatchPlace NewBatchPlaceOf(TGaugeExplorer &explorer, QString path)
{
    TNewBatchPlace place;
    TGaugeTreeNode *root = explorer.Root();
    // "Dir/Sub/" becomes "Dir\Sub", so FindNode and the cut below only ever see backslash paths
    // without a trailing separator.
    path.replace(u'/', u'\\');
    while (path.endsWith(u'\\'))
        path.chop(1);
    if (!root) {
        place.Error = QStringLiteral("No gauge is connected.");
        return place;
    }
    // On gauge groups 1 and 2 the path must name an existing batch entry with overlay
    // ovNoDataFile; no new name or siblings are produced there.
    const bool compact = root->Data.GaugeGroup == 1 || root->Data.GaugeGroup == 2;
    if (compact) {
        TGaugeTreeNode *entry = explorer.FindNode(path);
        if (!entry || entry->Data.ElementType != etBatch)
            place.Error = QStringLiteral("No batch entry %1 on the gauge.").arg(path);
        else if (entry->Overlay != ovNoDataFile)
            place.Error = QStringLiteral("The batch entry %1 holds a batch already.").arg(entry->Data.Name);
        else {
            place.Target = entry;
            place.Name = entry->Data.Name;
        }
        return place;
    }
    // "Dir\Sub\New" gives cut 7, Name "New" and parent "Dir\Sub"; "New" alone gives cut -1, so
    // Name is the whole path and the parent is the root.
    const qsizetype cut = path.lastIndexOf(u'\\');
    place.Name = path.mid(cut + 1);
    TGaugeTreeNode *parent = cut < 0 ? root : explorer.FindNode(path.left(cut));
    // A path whose parent part names a batch or parameter set fails just like a missing one.
    if (!parent || (parent != root && parent->Data.ElementType != etDirectory)) {
        place.Error = QStringLiteral("No directory %1 on the gauge.").arg(path.left(cut));
        return place;
    }
    place.Target = parent;
    place.Siblings = ChildNames(*parent);
    return place;
}
