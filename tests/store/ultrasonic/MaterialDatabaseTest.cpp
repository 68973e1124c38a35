/*
 * Tests the material list that pairs a name with a speed. It covers parsing and formatting its
 * sectioned text file, sorting by speed, and cleaning names. It covers adding, editing and
 * removing entries, each saved to the file at once. It also checks that a file that could not be
 * read is never overwritten. A last test encodes and decodes the fixed 18-byte records of the
 * gauge material file.
 */
#include "store/ultrasonic/GaugeMaterialFile.h"
#include "store/ultrasonic/MaterialDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns empty bytes when the file cannot be opened.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here returns only from this helper, not from the calling test.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using S = TMaterialSource;

} // namespace

TEST(MaterialDatabase, ReadsSectionsInSpeedOrderKeepingEqualSpeedsInFileOrder)
{
    // Keys match ignoring case and comment lines are skipped. A section without Speed gets 0. The
    // first Speed in a section counts (Paint keeps 2375, not 9). User=1 marks a PC entry, while
    // User=0 or no User gives Database.
    const std::vector<TMaterialEntry> entries = TMaterialDatabase::Parse(
        "[Steel]\r\nUser=0\r\nSpeed=5900\r\n[Lacquer]\r\nSpeed=2375\r\nUser=1\r\n"
        "[Glass]\r\nspeed=6320\r\n; comment\r\n[Epoxy]\r\n[Paint]\r\nSpeed=2375\r\nSpeed=9\r\n");
    std::vector<TMaterialEntry> sorted = entries;
    TMaterialDatabase::SortBySpeed(sorted);
    const std::vector<TMaterialEntry> expected{{QStringLiteral("Epoxy"), 0, S::Database},
                                               {QStringLiteral("Lacquer"), 2375, S::PC},
                                               {QStringLiteral("Paint"), 2375, S::Database},
                                               {QStringLiteral("Steel"), 5900, S::Database},
                                               {QStringLiteral("Glass"), 6320, S::Database}};
    EXPECT_EQ(sorted, expected);
}

TEST(MaterialDatabase, SameNameTwiceStaysTwoEntriesThroughSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TMaterialDatabase::FileName);
    TMaterialDatabase db;
    ASSERT_TRUE(db.Load(path)); // missing: empty
    // RowCount never drops below 20, so an empty list still shows 20 rows.
    EXPECT_EQ(db.RowCount(), 20);
    EXPECT_EQ(db.Add(QStringLiteral("Lacquer"), 2350, S::PC), TMaterialDatabase::TResult::Done);
    EXPECT_EQ(db.Add(QStringLiteral("Lacquer"), 2400, S::Gauge), TMaterialDatabase::TResult::Done);
    // Only the same name with the same speed counts as a duplicate.
    EXPECT_EQ(db.Add(QStringLiteral("Lacquer"), 2350, S::PC), TMaterialDatabase::TResult::Refused);

    TMaterialDatabase again;
    ASSERT_TRUE(again.Load(path)); // written at once, without a program end
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Entries()[0], (TMaterialEntry{QStringLiteral("Lacquer"), 2350, S::PC}));
    EXPECT_EQ(again.Entries()[1], (TMaterialEntry{QStringLiteral("Lacquer"), 2400, S::PC})); // User 1
}

TEST(MaterialDatabase, NamesAreCleanedSoTheyCannotBreakTheFile)
{
    // Closing brackets and line breaks are dropped, an opening bracket stays, spaces are trimmed,
    // and names are cut to 15 characters.
    const struct { const char *typed; const char *stored; } cases[] = {
        {"Resin]\r\n[Evil", "Resin[Evil"},
        {"  Epoxy  ", "Epoxy"},
        {"A name of twenty chars", "A name of twent"},
        {"]]]", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMaterialDatabase::CleanName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;

    QTemporaryDir dir;
    TMaterialDatabase db;
    db.Load(dir.filePath(TMaterialDatabase::FileName));
    // A name that is empty after cleaning is refused, and so is a speed of 0.
    EXPECT_EQ(db.Add(QStringLiteral("]]"), 2000, S::PC), TMaterialDatabase::TResult::Refused);
    EXPECT_EQ(db.Add(QStringLiteral("x"), 0, S::PC), TMaterialDatabase::TResult::Refused);
    db.Add(QStringLiteral("Oak]\nSpeed=1"), 4000, S::PC);
    db.Add(QStringLiteral("Pine"), 3500, S::PC);
    db.Add(QStringLiteral("Resin %1 %0"), 3600, S::PC); // no placeholder for the file's own text
    // Whatever Add stored must parse back from the formatted text unchanged.
    EXPECT_EQ(TMaterialDatabase::Parse(TMaterialDatabase::Format(db.Entries())), db.Entries());
}

TEST(MaterialDatabase, RemoveAndRowCount)
{
    QTemporaryDir dir;
    TMaterialDatabase db;
    db.Load(dir.filePath(TMaterialDatabase::FileName));
    for (int i = 0; i < 24; ++i)
        db.Add(QStringLiteral("M%1").arg(i), 1000 + i, S::PC);
    // Past 19 entries RowCount is Count plus one: 24 entries give 25 rows, 19 give 20, and 18
    // still give 20.
    EXPECT_EQ(db.RowCount(), 25);
    // Remove takes an index into the speed-sorted list. M0 has the lowest speed, so M1 comes first
    // afterwards.
    EXPECT_EQ(db.Remove(0), TMaterialDatabase::TResult::Done);
    EXPECT_EQ(db.RowCount(), 24);
    EXPECT_EQ(db.Entries().front().Name, QStringLiteral("M1"));
    // An index past the end is refused.
    EXPECT_EQ(db.Remove(99), TMaterialDatabase::TResult::Refused);
    while (db.Count() > 19)
        db.Remove(0);
    EXPECT_EQ(db.RowCount(), 20);
    db.Remove(0);
    EXPECT_EQ(db.RowCount(), 20);
}

// An edited entry is checked like a new one, moves to its new speed place
// and is in the file at once.
TEST(MaterialDatabase, EditChecksSortsAndSaves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TMaterialDatabase::FileName);
    TMaterialDatabase db;
    db.Load(path);
    db.Add(QStringLiteral("Epoxy"), 2500, S::Database);
    db.Add(QStringLiteral("Steel"), 5900, S::Database);
    db.Add(QStringLiteral("Glass"), 5640, S::Database);

    using R = TMaterialDatabase::TResult;
    // After sorting, index 0 is Epoxy, 1 is Glass and 2 is Steel.
    EXPECT_EQ(db.Edit(2, QStringLiteral("Glass"), 5640), R::Refused); // Steel would copy Glass
    EXPECT_EQ(db.Edit(0, QStringLiteral("  "), 2500), R::Refused);
    // 65535 is refused as a speed, and index 3 does not exist with three entries.
    EXPECT_EQ(db.Edit(0, QStringLiteral("Epoxy"), 65535), R::Refused);
    EXPECT_EQ(db.Edit(3, QStringLiteral("Epoxy"), 2500), R::Refused);
    // The edited entry becomes a PC entry and moves to the end by its new speed.
    EXPECT_EQ(db.Edit(0, QStringLiteral("Epoxy resin"), 6100), R::Done);

    const std::vector<TMaterialEntry> expected{{QStringLiteral("Glass"), 5640, S::Database},
                                               {QStringLiteral("Steel"), 5900, S::Database},
                                               {QStringLiteral("Epoxy resin"), 6100, S::PC}};
    EXPECT_EQ(db.Entries(), expected);
    TMaterialDatabase again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.Entries(), expected);
}

TEST(MaterialDatabase, UnreadableFileIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TMaterialDatabase::FileName);
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    TMaterialDatabase db;
    // Load fails, and Add then reports NotSaved instead of writing over the path.
    EXPECT_FALSE(db.Load(path));
    EXPECT_EQ(db.Add(QStringLiteral("Oak"), 4000, S::PC), TMaterialDatabase::TResult::NotSaved);
    EXPECT_TRUE(QFileInfo(path).isDir());

    const QString good = dir.filePath(QStringLiteral("good.db"));
    WriteAll(good, "[Oak]\r\nUser=1\r\nSpeed=4000\r\n");
    TMaterialDatabase other;
    ASSERT_TRUE(other.Load(good));
    EXPECT_EQ(other.Entries().size(), 1u);
    // Loading alone does not rewrite the file; its bytes stay as written.
    EXPECT_EQ(ReadAll(good), "[Oak]\r\nUser=1\r\nSpeed=4000\r\n");
}

TEST(GaugeMaterialFile, RecordsKeepNameAndSpeedApart)
{
    using namespace GaugeMaterialFile;
    // 15 characters: the name, a zero byte, 2370 as 0x42 0x09.
    EXPECT_EQ(EncodeRecord(QStringLiteral("Epoxy resin 123"), 2370), QByteArray("Epoxy resin 123\0\x42\x09", 18));
    // Longer names are cut so the zero byte still fits.
    EXPECT_EQ(EncodeRecord(QStringLiteral("A much longer material name"), 2370).left(16),
              QByteArray("A much longer m\0", 16));

    // Each record is 16 name bytes and 2 speed bytes. A name filling all 16 bytes without a zero
    // still decodes. A 0xFFFF speed slot is skipped. Name bytes decode as Latin-1, so 0xE4 gives
    // ä, and 0x10 0x27 gives 10000. The trailing 4 bytes are ignored.
    const QByteArray file = QByteArray("ABCDEFGHIJKLMNOP\x42\x09", 18)        // 16 name bytes, no zero
                            + QByteArray("Empty\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF", 18) // empty slot
                            + QByteArray("Glas\xE4\0\0\0\0\0\0\0\0\0\0\0\x10\x27", 18)
                            + QByteArray("Part", 4);                          // not a whole record
    EXPECT_EQ(Decode(file), (std::vector<TGaugeMaterial>{{QStringLiteral("ABCDEFGHIJKLMNOP"), 2370},
                                                         {QStringLiteral("Glas\u00E4"), 10000}}));
}
