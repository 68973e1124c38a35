#include "BatchSaveAs.h"

#include "store/batch/BatchObject.h"

#include <QDir>
#include <QFileInfo>

QString TBatchSaveAs::TargetPath(const QString &chosen, const QString &extension)
{
    if (chosen.isEmpty() || QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

QString TBatchSaveAs::Run(TBatchObject &batch, const QString &path)
{
    if (batch.SaveAs(path))
        return {};
    return QStringLiteral("The batch could not be saved as \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), batch.LastError());
}
