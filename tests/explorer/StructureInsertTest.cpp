// Copying a PC folder structure onto the simulated gauge in process.

#include "ExplorerFixture.h"

#include "explorer/StructureInsert.h"
#include "support/BatchFolderFixture.h"

#include <QTemporaryDir>

namespace {

// The fixture connects to the full scenario and reads its whole tree, so Scan can check names
// against every existing entry. Changes is then cleared, so each test sees only what its insert
// writes.
struct TInsertFixture : TExplorerFixture
{
    TInsertFixture() : TExplorerFixture(QStringLiteral("full-gauge"))
    {
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(E().ReadWholeTree());
        Model().Changes.clear();
    }
    // Member initializers run before the constructor body, so this is built on the fixture's
    // explorer before Connect is called.
    TStructureInsert Insert{E()};
    QTemporaryDir Dir;
    QString Path(const QString &relative) const { return Dir.filePath(relative); }
    // Returns the simulator's handle for the entry at gaugePath, or 0 when FindByPath returns 0.
    quint16 HandleOf(const QString &gaugePath) const
    {
        const int index = Sim->Model().FindByPath(gaugePath);
        return index ? Sim->Model().Entry(index)->Handle : 0;
    }
};

} // namespace

// A tree of folders becomes the same tree of directories, the start folder
// included; an existing directory of a folder's name is filled.
TEST(StructureInsert, FolderTreeBecomesTheGaugeTree)
{
    TInsertFixture f;
    // On the gauge the batch takes the given name, so d1.dv7 becomes Deck east. With an empty
    // name, p1.dv7 keeps its stem p1.
    WriteFolderBatch(f.Path(QStringLiteral("Bridge A/Deck/d1.dv7")), QStringLiteral("Deck east"), {101.5, 99.0, 250.25});
    WriteFolderBatch(f.Path(QStringLiteral("Bridge A/Pier/p1.dv7")), QString());
    WriteFolderBatch(f.Path(QStringLiteral("Bridge A/top.dv7")), QStringLiteral("Top"));
    // A file that is not a batch only produces the IncompatibleText warning, not a problem.
    QFile(f.Path(QStringLiteral("Bridge A/readme.txt"))).open(QIODevice::WriteOnly);
    // An empty folder still becomes a directory.
    QDir().mkpath(f.Path(QStringLiteral("Bridge A/Empty")));

    // true includes the start folder itself, so Bridge A is made below the root.
    ASSERT_TRUE(f.Insert.Scan(f.Path(QStringLiteral("Bridge A")), true, f.E().Root())) << f.Insert.Problems().join(u'\n').toStdString();
    EXPECT_EQ(f.Insert.Warnings(), QStringList{TStructureInsert::IncompatibleText});
    ASSERT_TRUE(f.Insert.Insert()) << f.Insert.ErrorText().toStdString();
    for (const char *path : {"Bridge A", "Bridge A/Deck", "Bridge A/Pier", "Bridge A/Empty", "Bridge A/Deck/Deck east",
                             "Bridge A/Pier/p1", "Bridge A/Top"})
        EXPECT_TRUE(f.Model().FindByPath(QString::fromLatin1(path))) << path;
    // The three values given to WriteFolderBatch arrive as three readings.
    EXPECT_EQ(f.Model().ReadingCount(f.HandleOf(QStringLiteral("Bridge A/Deck/Deck east"))), 3u);
    // Seven entries are created: Bridge A, Deck, Pier, Empty and the three batches; readme.txt is
    // not among them.
    EXPECT_EQ(f.Insert.Created().size(), 7);

    // Again, contents only, into the directory made: Deck is filled.
    WriteFolderBatch(f.Path(QStringLiteral("More/Deck/d2.dv7")), QStringLiteral("Deck west"));
    f.Model().Changes.clear();
    // false pushes only the contents of More, so its Deck meets the existing Bridge A/Deck and is
    // filled rather than refused.
    ASSERT_TRUE(f.Insert.Scan(f.Path(QStringLiteral("More")), false, f.Node(QStringLiteral("Bridge A"))))
        << f.Insert.Problems().join(u'\n').toStdString();
    ASSERT_TRUE(f.Insert.Insert()) << f.Insert.ErrorText().toStdString();
    EXPECT_TRUE(f.Model().FindByPath(QStringLiteral("Bridge A/Deck/Deck west")));
    // Created holds backslash-separated gauge paths, and only the new batch here, since Deck
    // already existed.
    EXPECT_EQ(f.Insert.Created(), QStringList{QStringLiteral("Bridge A\\Deck\\Deck west")});
}

// Every refusal comes before the first write.
TEST(StructureInsert, CollisionsAndBadNamesAreRefusedBeforeAnyWrite)
{
    // Each case writes its files below push, then expects Scan to fail with a message that
    // contains problem. Girder 3 under Bridge 12, and a batch named Duplex coating, are entries
    // the full scenario already has.
    const struct
    {
        const char *what;
        QStringList files;    // relative to the pushed folder
        const char *problem;  // part of the message
    } cases[] = {
        {"two folders one after the cut", {"Measurement 2024 A/a.dv7", "Measurement 2024 B/b.dv7"}, "Measurement 2024 B\" would both"},
        {"a file name the gauge has", {"Bridge 12/g.dv7=Girder 3"}, "File already exists! Bridge 12\\Girder 3"},
        {"a batch where a directory goes", {"Duplex coating/x.dv7"}, "Duplex coating on the gauge is a batch"},
        {"a backslash in a folder name", {"a\\b/x.dv7"}, "must not contain"},
        {"two files one name", {"x.dv7=Same", "y.dv7=same"}, "would both be named"},
        {"nothing to add", {"notes.txt"}, "does not contain any files"},
    };
    for (const auto &c : cases) {
        TInsertFixture f;
        for (const QString &file : c.files) {
            // A name after = is the batch name written into the file; without one, parts.value(1)
            // is empty.
            const QStringList parts = file.split(u'=');
            // Only .dv7 entries are written as batches; anything else becomes an empty file.
            if (parts[0].endsWith(QLatin1String(".dv7")))
                WriteFolderBatch(f.Path(QStringLiteral("push/") + parts[0]), parts.value(1));
            else
                QFile(f.Path(QStringLiteral("push/") + parts[0])).open(QIODevice::WriteOnly);
        }
        // Makes sure push exists even when no batch was written into it.
        QDir().mkpath(f.Path(QStringLiteral("push")));
        // false with the root pushes the folder's contents directly below the root.
        EXPECT_FALSE(f.Insert.Scan(f.Path(QStringLiteral("push")), false, f.E().Root())) << c.what;
        EXPECT_TRUE(f.Insert.Problems().join(u'\n').contains(QString::fromLatin1(c.problem)))
            << c.what << ": " << f.Insert.Problems().join(u'\n').toStdString();
        // Insert must refuse too after a failed Scan.
        EXPECT_FALSE(f.Insert.Insert()) << c.what;
        // An empty Changes list proves nothing reached the simulator.
        EXPECT_TRUE(f.Model().Changes.isEmpty()) << c.what;
    }
}

// Five directory levels below the insert position at most; deeper folders
// are left out with a warning, long names are cut with one.
TEST(StructureInsert, TooDeepLevelsAreSkippedAndLongNamesCut)
{
    TInsertFixture f;
    WriteFolderBatch(f.Path(QStringLiteral("L1/L2/L3/L4/deep.dv7")), QStringLiteral("Deep"));
    WriteFolderBatch(f.Path(QStringLiteral("L1/L2/A folder with a long name/x.dv7")), QStringLiteral("X"));
    // Pier 2 is at level 2: L1 (3), L2 (4), L3 (5) fit, L4 does not.
    ASSERT_TRUE(f.Insert.Scan(f.Path(QStringLiteral("L1")), true, f.Node(QStringLiteral("Bridge 12\\Pier 2"))))
        << f.Insert.Problems().join(u'\n').toStdString();
    // L4 and deep.dv7 inside it are left out, with a warning rather than a problem.
    EXPECT_TRUE(f.Insert.Warnings().contains(TStructureInsert::TooDeepText));
    // Each entry reads original -> cut name, and the cut name is the one used on the gauge below.
    EXPECT_EQ(f.Insert.Shortened(), QStringList{QStringLiteral("A folder with a long name -> A folder with a")});
    ASSERT_TRUE(f.Insert.Insert()) << f.Insert.ErrorText().toStdString();
    EXPECT_TRUE(f.Model().FindByPath(QStringLiteral("Bridge 12/Pier 2/L1/L2/L3")));
    EXPECT_FALSE(f.Model().FindByPath(QStringLiteral("Bridge 12/Pier 2/L1/L2/L3/L4")));
    EXPECT_TRUE(f.Model().FindByPath(QStringLiteral("Bridge 12/Pier 2/L1/L2/A folder with a/X")));
}

// Lost answers to the inserts of a directory and of a batch make neither twice.
TEST(StructureInsert, LostInsertAnswersMakeNothingTwice)
{
    TInsertFixture f;
    WriteFolderBatch(f.Path(QStringLiteral("Job/Deck/d1.dv7")), QStringLiteral("Deck east"));
    // Loses the answers to two of the FTI requests. Insert must still succeed, and the change list
    // below must show each name inserted once.
    ASSERT_TRUE(f.Sim->Faults().AddAll({QStringLiteral("drop=FTI:1"), QStringLiteral("drop=FTI:3")}));
    ASSERT_TRUE(f.Insert.Scan(f.Path(QStringLiteral("Job")), true, f.E().Root()));
    ASSERT_TRUE(f.Insert.Insert()) << f.Insert.ErrorText().toStdString();
    // Only insert changes are collected, in order, so an insert repeated after a lost answer would
    // show up as a duplicate name.
    QStringList inserts;
    for (const TSimChange &c : f.Model().Changes)
        if (c.What == QLatin1String("insert"))
            inserts << c.Name;
    EXPECT_EQ(inserts, (QStringList{QStringLiteral("Job"), QStringLiteral("Deck"), QStringLiteral("Deck east")}));
}
