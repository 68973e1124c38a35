/*
 * Tests the picture list that edits a batch's pictures: which picture is selected after a removal,
 * reading files whole, asking before large files, and writing back into a batch only after a
 * change. The fixture owns a temporary folder for the files and a scripted dialog that records
 * messages and questions and hands out queued answers. The list under test is bound to that
 * dialog.
 */
#include "present/PictureList.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PictureListTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScriptedUserDialog dialog;
    // Declared after dialog because members are built in declaration order, so the dialog exists
    // when the list is built with it.
    TPictureList list{dialog};

    // Returns the path even if opening fails; EXPECT_TRUE only marks the test failed and carries
    // on.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static std::vector<TBatchPicture> ThreePictures()
    {
        return {{"a.png", "A"}, {"b.gif", "B"}, {"c.bin", "C"}};
    }
};

} // namespace

// Assign selects index 0 and leaves the list unmodified. With no selection, RemoveSelected does
// nothing and Modified stays false.
TEST_F(PictureListTest, RemoveSelectsTheNextAndDoesNothingWithoutSelection)
{
    list.Assign(ThreePictures());
    EXPECT_EQ(list.Selected(), 0);
    list.Select(-1);
    list.RemoveSelected();
    EXPECT_EQ(list.Pictures().size(), 3u);
    EXPECT_FALSE(list.Modified());

    // Removing index 1 of a, b, c selects the picture that moved into index 1 (c.bin). Removing
    // that last picture selects the one before it (a.png). On an empty list the call is harmless
    // and leaves no selection.
    list.Select(1);
    list.RemoveSelected();
    ASSERT_EQ(list.Pictures().size(), 2u);
    EXPECT_EQ(list.SelectedPicture()->Name, "c.bin");
    list.RemoveSelected();
    EXPECT_EQ(list.SelectedPicture()->Name, "a.png");
    list.RemoveSelected();
    EXPECT_TRUE(list.Pictures().empty());
    EXPECT_EQ(list.SelectedPicture(), nullptr);
    list.RemoveSelected();
    EXPECT_TRUE(list.Modified());
}

TEST_F(PictureListTest, AddReadsTheBytesWholeWhateverTheyAre)
{
    // The explicit length keeps the embedded zero bytes, which a plain C string would cut off.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0broken", 16);
    const QString path = WriteFile("photo.jpg", bytes);
    // Two paths give a count of one: the missing file is reported in a message that names it, and
    // the readable file is still added.
    EXPECT_EQ(list.AddFiles({path, dir.filePath("missing.png")}), 1);
    ASSERT_EQ(list.Pictures().size(), 1u);
    EXPECT_EQ(list.Pictures()[0].Name, "photo.jpg");
    EXPECT_EQ(list.Pictures()[0].Data, bytes);
    EXPECT_EQ(list.Selected(), 0);
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_TRUE(dialog.messages[0].contains("missing.png"));
}

// One byte over AskAboveBytes asks once per call. The first answer, No, adds nothing and the
// second, Yes, adds the file. Exactly AskAboveBytes asks nothing, so the question count stays at 2
// after the third call.
TEST_F(PictureListTest, FileAbove64MiBAsksFirst)
{
    const QString path = dir.filePath("huge.tif");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize extends the empty file to the size without the test writing the bytes itself.
        ASSERT_TRUE(file.resize(TPictureList::AskAboveBytes + 1));
    }
    dialog.answers = {IUserDialog::TAnswer::No, IUserDialog::TAnswer::Yes};
    EXPECT_EQ(list.AddFiles({path}), 0);
    ASSERT_EQ(dialog.questions.size(), 1);
    EXPECT_TRUE(dialog.questions[0].contains("larger than 64 MiB"));
    EXPECT_TRUE(list.Pictures().empty());

    EXPECT_EQ(list.AddFiles({path}), 1);
    EXPECT_EQ(list.Pictures()[0].Data.size(), TPictureList::AskAboveBytes + 1);

    const QString exact = dir.filePath("exact.tif");
    QFile file(exact);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(TPictureList::AskAboveBytes));
    file.close();
    EXPECT_EQ(list.AddFiles({exact}), 1);
    EXPECT_EQ(dialog.questions.size(), 2) << "exactly 64 MiB is not asked about";
}

// DiscardChanges clears the modified state left by AddPicture, so the first StoreInto starts from
// an unmodified batch.
TEST_F(PictureListTest, StoreIntoTouchesTheBatchOnlyWhenTheListChanged)
{
    TBatchObject batch(dir.filePath("batch.dv7"));
    for (const TBatchPicture &picture : ThreePictures())
        batch.AddPicture(picture.Name, picture.Data);
    batch.DiscardChanges();

    list.Assign(batch.Pictures());
    list.StoreInto(batch);
    EXPECT_FALSE(batch.IsModified());

    // The selection is index 0 after Assign, so a.png goes and b.gif becomes first in the batch.
    list.RemoveSelected();
    list.StoreInto(batch);
    EXPECT_TRUE(batch.IsModified());
    ASSERT_EQ(batch.Pictures().size(), 2u);
    EXPECT_EQ(batch.Pictures()[0].Name, "b.gif");
    batch.DiscardChanges();
}
