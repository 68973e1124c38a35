/*
 * Checks FindCompatibleBatches. It returns the file names in a folder that carry the given
 * extension and whose batch records both the given sensor type and the given serial. A name
 * starting with a dot is listed. Files that do not load as batches are left out and are never
 * written to. In this case the result comes in name order.
 */
#include "setup/CompatibleBatches.h"

#include "store/batch/BatchObject.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a batch that holds only the two fields the search compares.
void WriteBatch(const QString &file, const QString &sensor, const QString &serial)
{
    TBatchObject batch((QString()));
    batch.SetText(TBatchObject::tfProbeType, sensor);
    batch.SetText(TBatchObject::tfProbeSerial, serial);
    ASSERT_TRUE(batch.SaveAs(file));
}

} // namespace

TEST(CompatibleBatchesTest, ListsBatchesOfTheSameSensorOnly)
{
    QTemporaryDir folder;
    WriteBatch(folder.filePath(QStringLiteral("b.dv7")), QStringLiteral("FN 1.5"), QStringLiteral("51207"));
    WriteBatch(folder.filePath(QStringLiteral(".hidden.dv7")), QStringLiteral("FN 1.5"), QStringLiteral("51207"));
    WriteBatch(folder.filePath(QStringLiteral("other serial.dv7")), QStringLiteral("FN 1.5"), QStringLiteral("1"));
    WriteBatch(folder.filePath(QStringLiteral("other sensor.dv7")), QStringLiteral("F 1.5"), QStringLiteral("51207"));
    WriteBatch(folder.filePath(QStringLiteral("other extension.zq7")), QStringLiteral("FN 1.5"), QStringLiteral("51207"));
    // The right extension but no batch content: it must be skipped, not rewritten.
    QFile junk(folder.filePath(QStringLiteral("a.dv7")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a batch");
    junk.close();

    const QStringList found = FindCompatibleBatches(folder.path(), QStringLiteral("dv7"), QStringLiteral("FN 1.5"),
                                                    QStringLiteral("51207"));
    EXPECT_EQ(found, QStringList({QStringLiteral(".hidden.dv7"), QStringLiteral("b.dv7")}));
    // An empty serial matches nothing, even though every file carries a serial.
    EXPECT_TRUE(FindCompatibleBatches(folder.path(), QStringLiteral("dv7"), QStringLiteral("FN 1.5"), QString()).isEmpty());
    // The junk file is only read, never written over.
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("a.dv7"))).size(), 11);
}
