/*
 * Searches one folder for batch files whose stored sensor type and serial both equal the given
 * ones, returning bare file names rather than paths.
 */
#include "CompatibleBatches.h"

#include "store/batch/BatchObject.h"

#include <QDir>

QStringList FindCompatibleBatches(const QString &folder, const QString &extension, const QString &sensorName,
                                  const QString &sensorSerial, const std::atomic_bool *stop)
{
    QStringList found;
    if (sensorName.isEmpty() || sensorSerial.isEmpty())
        return found;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.") + extension},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        // The flag is checked before each file, so a stop takes effect once the current file is
        // done.
        if (stop && stop->load())
            break;
        // Each candidate is loaded as a batch object; a rejected file is left out instead of
        // ending the search.
        const TBatchObject batch(dir.filePath(file));
        if (!batch.FileRejected() && batch.ProbeType() == sensorName && batch.ProbeSerial() == sensorSerial)
            found << file;
    }
    return found;
}
