#pragma once

// Gauge paths on the command line: names joined by "\" as `tree` prints
// them ("Bridge A\Deck"); an empty path is the top level.

#include "explorer/GaugeExplorer.h"

#include <QString>

// The element at path; "/" is taken for "\" only when the path as given
// names nothing (a gauge name may hold "/").
inline TGaugeTreeNode *FindGaugePath(TGaugeExplorer &explorer, QString path)
{
    while (path.endsWith(u'\\'))
        path.chop(1);
    if (path.isEmpty())
        return explorer.Root();
    if (TGaugeTreeNode *node = explorer.FindNode(path))
        return node;
    return explorer.FindNode(path.replace(u'/', u'\\'));
}

// A new element's place: the directory's path and the new name (which is
// checked as it stands, "/" included).
struct TGaugePathSplit
{
    QString Parent;
    QString Name;
};
inline TGaugePathSplit SplitLastComponent(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'\\');
    return {cut < 0 ? QString() : path.left(cut), path.mid(cut + 1)};
}
