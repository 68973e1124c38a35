/*
 * Tests the list of parameter sets built from a folder of .zqp files. Fill puts a fixed
 * placeholder first and then the readable sets. Commit stores typed texts in an entry, WriteBack
 * saves them, and Delete removes a file together with its entry. Entry 0 stands for no choice in
 * Select, Selected, SelectedPath and CanAccept.
 */
#include "store/ultrasonic/ParameterSetList.h"

#include "base/IniFile.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the record's defaults and then overwrites Name and Version in the ini, so a set can carry
// a long name or a version of 0.
void WriteSet(const QString &path, const QString &name, int version = 1)
{
    TZQDiagramData set;
    set.Reset();
    set.User = QStringLiteral("M. Keller");
    set.Text = QStringLiteral("first line\r\nsecond line");
    TIniFile ini;
    TZQParamFile::WriteParameters(ini, set, QStringLiteral("."));
    ini.WriteString(QStringLiteral("HarmodeltaParameter"), QStringLiteral("Name"), name);
    ini.WriteInteger(QStringLiteral("HarmodeltaParameter"), QStringLiteral("Version"), version);
    ASSERT_TRUE(ini.Save(path));
}

} // namespace

TEST(ParameterSetList, ListsOnlySetsWithAPositiveVersion)
{
    QTemporaryDir dir;
    WriteSet(dir.filePath(QStringLiteral("b.zqp")), QStringLiteral("A name longer than fifteen"));
    WriteSet(dir.filePath(QStringLiteral("a.zqp")), QStringLiteral("Oak"));
    WriteSet(dir.filePath(QStringLiteral("old.zqp")), QStringLiteral("Old"), 0);
    QDir().mkpath(dir.filePath(QStringLiteral("folder.zqp")));
    QFile(dir.filePath(QStringLiteral("junk.zqp"))).open(QIODevice::WriteOnly);

    TParameterSetList list;
    list.Fill(dir.path());
    // Of the five .zqp entries only a.zqp and b.zqp count; the set with version 0, the folder and
    // the empty file are left out. The files are sorted by name even though b was written first.
    ASSERT_EQ(list.Entries().size(), 3u);
    EXPECT_EQ(list.Entries()[0].FileName, QStringLiteral("-----"));
    EXPECT_EQ(list.PathOf(0), QString());
    EXPECT_EQ(list.Entries()[1].FileName, QStringLiteral("a.zqp"));
    // Names are cut to 15 characters.
    EXPECT_EQ(list.Entries()[2].Object.Name, QStringLiteral("A name longer t"));
    EXPECT_EQ(list.Entries()[1].Object.User, QStringLiteral("M. Keller"));
    // The CR LF in the text splits it into separate Information lines.
    EXPECT_EQ(list.Entries()[1].Object.Information,
              (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));

    QTemporaryDir empty;
    // Filling again replaces the earlier entries; an empty folder leaves only the placeholder.
    list.Fill(empty.path());
    EXPECT_EQ(list.Entries().size(), 1u);
}

TEST(ParameterSetList, CommittedTextsAreWrittenBackAndDeleteRemovesOneFile)
{
    QTemporaryDir dir;
    WriteSet(dir.filePath(QStringLiteral("a.zqp")), QStringLiteral("Oak"));
    WriteSet(dir.filePath(QStringLiteral("b.zqp")), QStringLiteral("Pine"));
    TParameterSetList list;
    list.Fill(dir.path());
    list.Commit(1, QStringLiteral("Oak"), QStringLiteral("M. Keller"), {}, false);
    // Modified follows Commit's last argument.
    EXPECT_FALSE(list.Entries()[1].Object.Modified);
    list.Commit(1, QStringLiteral("Oak, oiled twenty"), QStringLiteral("K. Brand"), {QStringLiteral("new")}, true);
    EXPECT_TRUE(list.Entries()[1].Object.Modified);
    ASSERT_TRUE(list.WriteBack());

    list.Fill(dir.path());
    // A written name is cut to 15 characters as well, so "Oak, oiled twenty" comes back as "Oak,
    // oiled twen".
    EXPECT_EQ(list.Entries()[1].Object.Name, QStringLiteral("Oak, oiled twen"));
    EXPECT_EQ(list.Entries()[1].Object.User, QStringLiteral("K. Brand"));
    EXPECT_EQ(list.Entries()[1].Object.Information, QStringList{QStringLiteral("new")});
    TZQDiagramData set;
    TZQParamFile().Read(set, dir.filePath(QStringLiteral("a.zqp")));
    EXPECT_EQ(set.Speed[0], 2375); // the rest of the file is kept

    EXPECT_TRUE(list.Delete(1));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.zqp"))));
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[1].FileName, QStringLiteral("b.zqp"));
    // The placeholder has no file, so it cannot be deleted.
    EXPECT_FALSE(list.Delete(0));
}

// Deleting the chosen set lists again with nothing chosen, so OK cannot hand
// back the path of the file just deleted; texts typed for another set survive.
TEST(ParameterSetList, DeleteClearsTheChoiceAndKeepsOtherEdits)
{
    QTemporaryDir dir;
    WriteSet(dir.filePath(QStringLiteral("a.zqp")), QStringLiteral("Oak"));
    WriteSet(dir.filePath(QStringLiteral("b.zqp")), QStringLiteral("Pine"));
    TParameterSetList list;
    list.Fill(dir.path());
    EXPECT_FALSE(list.CanAccept());
    // This edits entry 2, which moves to index 1 after the delete and must keep its texts.
    list.Commit(2, QStringLiteral("Pine, sanded"), QStringLiteral("K. Brand"), {}, false);
    list.Select(1);
    ASSERT_TRUE(list.CanAccept());
    EXPECT_EQ(list.SelectedPath(), dir.filePath(QStringLiteral("a.zqp")));

    ASSERT_TRUE(list.Delete(list.Selected()));
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.SelectedPath(), QString());
    EXPECT_FALSE(list.CanAccept());
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[1].Object.Name, QStringLiteral("Pine, sanded"));
    EXPECT_FALSE(list.Entries()[1].Object.Modified);

    // An index beyond the entries leaves the choice at 0.
    list.Select(7);
    EXPECT_EQ(list.Selected(), 0);
}
