/*
 * Adds the batch extension to a chosen save name unless it is present; an empty name stays empty.
 */
#include "BatchSaveAs.h"

#include <QFileInfo>

QString TBatchSaveAs::TargetPath(const QString &chosen, const QString &extension)
{
    if (chosen.isEmpty() || QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}
