/*
 * These tests drive TBatchImport::Run, which appends another batch file's readings to an open
 * batch. Its result reports the pictures, RTF notes and an import text. Batch files are written to
 * a temporary directory with the same readings in every series, and the target is then opened from
 * its file. Accepted imports change only the target, which is discarded at the end so its file
 * stays as written. Refused imports must leave the target unchanged and name the reason in the
 * error.
 */
#include "present/BatchImport.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One reading to write: a value, flags that replace those AddReading set, and calibration number 1
// unless another is given.
struct TReadingEntry
{
    double Value;
    std::uint8_t Flags;
    std::uint8_t CalNumber = 1;
};

class BatchImportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString PathOf(const QString &name) const { return dir.filePath(name); }

    // Writes a batch file with the same readings in every series.
    QString WriteBatch(const QString &name, int seriesCount, int blockSize, const std::vector<TReadingEntry> &readings)
    {
        const QString path = PathOf(name);
        TBatchObject batch(path);
        batch.SetInteger(TBatchObject::ifSeriesCount, seriesCount);
        batch.SetInteger(TBatchObject::ifBlockSize, blockSize);
        for (TStatData &series : batch.Series())
            for (const TReadingEntry &reading : readings) {
                series.AddReading(reading.Value, true, reading.CalNumber);
                series.Readings.back().Flags = reading.Flags;
            }
        batch.AddPicture(QStringLiteral("site.jpg"), QByteArray("\xFF\xD8jpeg", 6));
        batch.SetNotes(QByteArrayLiteral("{\\rtf1 imported}"));
        // Stores the batch at path so it can be opened again; a failure is reported through
        // LastError.
        EXPECT_TRUE(batch.SetModified(false)) << batch.LastError().toStdString();
        return path;
    }

    static QByteArray ReadBytes(const QString &path)
    {
        QFile file(path);
        // An unreadable file yields empty bytes, so comparing against expected content fails
        // instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(BatchImportTest, ImportedReadingsKeepTheirFlagsAndBlockMeans)
{
    // The target has 2 series and block size 2, with two counted readings of 100 in each.
    const QString targetPath = WriteBatch("shown.dv7", 2, 2, {{100, rfCounted}, {100, rfCounted}});
    // A deleted reading (present, not active) still takes its block position.
    const QString sourcePath =
        WriteBatch("source.dv7", 2, 2, {{10, rfCounted}, {20, rfPresent}, {NoValue, 0, 0}, {30, rfCounted}, {40, rfCounted, 2}});
    const QByteArray sourceBytes = ReadBytes(sourcePath);

    TBatchObject target(targetPath);
    const TBatchImport::TResult result = TBatchImport::Run(&target, sourcePath);
    ASSERT_TRUE(result.Imported) << result.Error.toStdString();
    EXPECT_EQ(result.ImportText, "Import from: source.dv7");
    ASSERT_EQ(result.Pictures.size(), 1u);
    EXPECT_EQ(result.Pictures[0].Name, "site.jpg");
    EXPECT_EQ(result.Notes, "{\\rtf1 imported}");

    for (const TStatData &series : target.Series()) {
        ASSERT_EQ(series.Readings.size(), 7u);
        // The two target readings come first, followed by the five imported ones with their flags
        // kept.
        const std::uint8_t flags[] = {3, 3, 3, 2, 0, 3, 3};
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(series.Readings[i].Flags, flags[i]) << i;
        // Reading 6 is the imported 40 with calibration 2, and reading 4 is the one without value.
        EXPECT_EQ(series.Readings[6].CalNumber, 2);
        EXPECT_TRUE(IsNoValue(series.Readings[4].Value));
        // Blocks (100, 100), (10, deleted 20), (30, 40); the reading that was
        // not present takes no position. Were the deleted reading imported as
        // not present, the blocks would be (10, 30) and 40 left over.
        ASSERT_EQ(series.Blocks.size(), 3u);
        EXPECT_EQ(series.Blocks[1].Mean, 10);
        EXPECT_EQ(series.Blocks[2].Mean, 35);
    }
    // Only series 0 gets the import note, keyed 'M' to index 2, the first imported reading.
    ASSERT_EQ(target.Series(0).Notes.size(), 1u);
    EXPECT_EQ(target.Series(0).Notes[0], (TReadingNote{'M', 2, QStringLiteral("Import from: source.dv7")}));
    EXPECT_TRUE(target.Series(1).Notes.empty());
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(ReadBytes(sourcePath), sourceBytes) << "the imported file is only read";
    target.DiscardChanges();
}

TEST_F(BatchImportTest, NoteOfTheFirstImportedReadingKeepsItsKind)
{
    struct TCase { std::uint8_t flags; char kind; };
    // The note kind follows the first imported reading's flags: counted, deleted or not present.
    // The index is 1 because the target already holds one reading. Each pass rewrites the same two
    // files.
    for (const TCase c : {TCase{rfCounted, 'M'}, TCase{rfPresent, 'm'}, TCase{0, 'g'}}) {
        const QString targetPath = WriteBatch("kind-shown.dv7", 1, 1, {{5, rfCounted}});
        const QString sourcePath = WriteBatch("kind-source.dv7", 1, 1, {{7, c.flags}});
        TBatchObject target(targetPath);
        ASSERT_TRUE(TBatchImport::Run(&target, sourcePath).Imported);
        ASSERT_EQ(target.Series(0).Notes.size(), 1u);
        EXPECT_EQ(target.Series(0).Notes[0].Kind, c.kind);
        EXPECT_EQ(target.Series(0).Notes[0].Index, 1);
        target.DiscardChanges();
    }
}

TEST_F(BatchImportTest, RefusedImportsChangeNothing)
{
    // The target has 3 series and block size 1. Each case below breaks one of the import
    // conditions.
    const QString targetPath = WriteBatch("shown.dv7", 3, 1, {{100, rfCounted}});
    const QString twoSeries = WriteBatch("two.dv7", 2, 1, {{1, rfCounted}});
    const QString otherBlockSize = WriteBatch("block.dv7", 3, 2, {{1, rfCounted}});
    const QString garbage = PathOf("garbage.dv7");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a batch at all");
    }
    struct TCase { QString path; QString message; };
    const TCase cases[] = {
        {twoSeries, "has 2 series and the open batch 3"},
        {otherBlockSize, "Bad block size !"},
        {garbage, "is not a batch file that can be read"},
        {PathOf("missing.dv7"), "does not exist"},
        {targetPath, "Same file !"},
    };
    TBatchObject target(targetPath);
    for (const TCase &c : cases) {
        const TBatchImport::TResult result = TBatchImport::Run(&target, c.path);
        EXPECT_FALSE(result.Imported) << c.path.toStdString();
        EXPECT_TRUE(result.Error.contains(c.message)) << result.Error.toStdString();
        EXPECT_FALSE(target.IsModified());
        EXPECT_EQ(target.Series(0).Readings.size(), 1u);
        EXPECT_TRUE(target.Series(0).Notes.empty());
    }
    EXPECT_EQ(ReadBytes(garbage), "not a batch at all");
    // A null target is refused with its own message.
    EXPECT_EQ(TBatchImport::Run(nullptr, twoSeries).Error, "No batch has been opened !");
}
