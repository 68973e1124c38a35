/*
 * Tests TNotesEditor on its own and as the Notes tab of the batch views. Notes are RTF bytes:
 * LoadNotes shows them, Notes returns bytes, and the tests compare TRtfReader's reading of those
 * bytes with RichTextOfDocument of the editor's document. NotesEditorTest uses a standalone editor
 * with a ScriptedUserDialog and a temporary dir. NotesPageTest writes a batch holding the word.rtf
 * fixture, shows it and switches to the Notes page before each test.
 */
#include "present/ui/FileView.h"
#include "app/ShellFixture.h"
#include "present/NotesFile.h"
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"
#include "present/notes/NotesFixture.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "present/ui/NotesEditor.h"
#include "present/ui/RichTextDocument.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QSpinBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

namespace {

// Looks up an editor action by object name, or returns nullptr.
QAction *Action(const TNotesEditor &editor, const char *name)
{
    return editor.findChild<QAction *>(QString::fromLatin1(name));
}

// Selects the first occurrence of text in the editor.
void Select(TNotesEditor &editor, const QString &text)
{
    QTextCursor found = editor.Edit()->document()->find(text);
    // ASSERT in this void helper ends only the helper, so the caller goes on with the cursor
    // unchanged.
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    editor.Edit()->setTextCursor(found);
}

class NotesEditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    TNotesEditor editor;
    ScriptedUserDialog dialog;
    QTemporaryDir dir;

    // The editor's questions and messages go to the scripted dialog, where the tests read them
    // back.
    void SetUp() override { editor.SetDialog(&dialog); }
};

// Notes that are only looked at keep their bytes; edited notes are written
// anew and read back with the formats of the editor.
TEST_F(NotesEditorTest, UnchangedNotesKeepTheirBytesAndEditedNotesReadBackWithTheirFormats)
{
    // The three fixtures each come from a different word processor.
    for (const char *file : {"wordpad.rtf", "libreoffice.rtf", "word.rtf"}) {
        SCOPED_TRACE(file);
        const QByteArray original = NotesFixture(QString::fromLatin1(file));
        editor.LoadNotes(original);
        EXPECT_FALSE(editor.IsModified());
        // Notes that are only loaded are returned byte for byte.
        EXPECT_EQ(editor.Notes(), original);
        const TRichText shown = RichTextOfDocument(*editor.Edit()->document());
        EXPECT_EQ(shown, TRtfReader::Read(original).Text) << "the document shows every format read";

        editor.Edit()->moveCursor(QTextCursor::End);
        // Appending at the end extends the last paragraph only. Bold and centring then change that
        // paragraph alone, which the final check relies on.
        editor.Edit()->insertPlainText(QStringLiteral(" ergänzt"));
        Select(editor, QStringLiteral("ergänzt"));
        Action(editor, "NotesBold")->trigger();
        Action(editor, "NotesAlignCenter")->trigger();
        ASSERT_TRUE(editor.IsModified());
        const TRichText edited = RichTextOfDocument(*editor.Edit()->document());
        const TRichText back = TRtfReader::Read(editor.Notes()).Text;
        EXPECT_EQ(back, edited);
        EXPECT_TRUE(FormatOf(back, QStringLiteral("ergänzt")).Bold);
        EXPECT_EQ(back.Paragraphs.back().Alignment, raCenter);
        // All paragraphs except the last must match what was shown before editing.
        EXPECT_EQ(std::vector(back.Paragraphs.begin(), back.Paragraphs.end() - 1),
                  std::vector(shown.Paragraphs.begin(), shown.Paragraphs.end() - 1))
            << "the paragraphs not edited keep their formats";
    }
}

TEST_F(NotesEditorTest, BulletsSizeAndFontApplyToTheSelection)
{
    editor.LoadNotes({});
    // The newline splits the text into two paragraphs, and only the second is then selected.
    editor.Edit()->insertPlainText(QStringLiteral("eins\nzwei"));
    Select(editor, QStringLiteral("zwei"));
    Action(editor, "NotesBullets")->trigger();
    // A size of 20 points is stored as 40 half points.
    editor.findChild<QSpinBox *>(QStringLiteral("FontSize"))->setValue(20);
    Action(editor, "NotesItalic")->trigger();
    const TRichText text = TRtfReader::Read(editor.Notes()).Text;
    ASSERT_EQ(text.Paragraphs.size(), 2u);
    EXPECT_EQ(text.Paragraphs[0].List, rlNone);
    EXPECT_EQ(text.Paragraphs[1].List, rlBullet);
    EXPECT_EQ(FormatOf(text, QStringLiteral("zwei")).HalfPoints, 40);
    EXPECT_TRUE(FormatOf(text, QStringLiteral("zwei")).Italic);
    EXPECT_FALSE(FormatOf(text, QStringLiteral("eins")).Italic);

    // Triggering Bullets again turns the list off.
    Action(editor, "NotesBullets")->trigger();
    EXPECT_EQ(TRtfReader::Read(editor.Notes()).Text.Paragraphs[1].List, rlNone);
}

// "New" and "Open" ask before they drop modifications and stop on No; an
// opened .rtf is stored as it was on disk; a refused file changes nothing.
TEST_F(NotesEditorTest, NewAndOpenAskBeforeDroppingModifications)
{
    const QByteArray word = NotesFixture(QStringLiteral("word.rtf"));
    const QString rtfPath = dir.filePath(QStringLiteral("word.rtf"));
    QFile file(rtfPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(word);
    file.close();

    editor.LoadNotes(NotesFixture(QStringLiteral("wordpad.rtf")));
    // Nothing was modified, so opening asks nothing. Afterwards the notes are the file's bytes and
    // count as modified.
    EXPECT_TRUE(editor.OpenNotes(rtfPath));
    EXPECT_TRUE(dialog.questions.isEmpty()) << "nothing modified, nothing asked";
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(editor.Notes(), word);

    // Answering No makes New return false and keeps the notes.
    dialog.answers = {IUserDialog::TAnswer::No};
    EXPECT_FALSE(editor.NewNotes());
    EXPECT_EQ(dialog.questions, QStringList{TNotesEditor::LoseModificationsQuestion});
    EXPECT_EQ(editor.Notes(), word);

    // An .odt file is refused with a message and changes nothing.
    dialog.files = {dir.filePath(QStringLiteral("notes.odt"))};
    EXPECT_FALSE(editor.OpenNotes());
    EXPECT_EQ(dialog.messages, QStringList{TNotesFile::NotSupportedMessage});
    EXPECT_EQ(editor.Notes(), word);

    // After the refused .odt, New succeeds, leaving an empty document with empty notes that still
    // counts as modified.
    EXPECT_TRUE(editor.NewNotes());
    EXPECT_TRUE(editor.Edit()->document()->isEmpty());
    EXPECT_TRUE(editor.IsModified());
    EXPECT_TRUE(editor.Notes().isEmpty());
}

// The Notes tab of the batch views: viewing never writes the batch, an edit
// is stored when the batch is left.
class NotesPageTest : public ShellFixture
{
protected:
    QString batchPath;
    QByteArray notes;
    std::unique_ptr<TBatchViews> views;

    // Writes a batch holding the word.rtf notes, shows it and switches to the Notes tab, so the
    // editor page exists before each test.
    void SetUp() override
    {
        batchPath = dir.filePath(QStringLiteral("notes.dv7"));
        notes = NotesFixture(QStringLiteral("word.rtf"));
        {
            TBatchObject batch(batchPath);
            batch.SetText(TBatchObject::tfBatchName, QStringLiteral("With notes"));
            batch.SetNotes(notes);
            ASSERT_TRUE(batch.Save());
        }
        Start();
        views = std::make_unique<TBatchViews>(*main, *main->FileView());
        main->FileView()->ShowFile(batchPath);
        QCoreApplication::processEvents();
        ASSERT_NE(views->PageSet(), nullptr);
        QTabWidget *pages = main->FileView()->BatchPageControl();
        pages->setCurrentIndex(views->PageSet()->PageIndex(bpNotes));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        views.reset();
        main.reset();
    }

    // Returns the editor of the current page set, and the tests assert that it is not null.
    TNotesEditor *Editor() const { return views->PageSet()->Notes(); }
};

TEST_F(NotesPageTest, ViewingFormattedNotesLeavesTheFileAlone)
{
    const QDateTime modified = QFileInfo(batchPath).lastModified();
    // The pause ensures that any rewrite of the file would leave a different modification time.
    QThread::msleep(20);
    ASSERT_NE(Editor(), nullptr);
    // The shown text starts with the fixture's first word.
    EXPECT_TRUE(Editor()->Edit()->toPlainText().startsWith(QStringLiteral("Powłoka")));
    main->FileView()->CloseFile();
    EXPECT_EQ(QFileInfo(batchPath).lastModified(), modified);
    EXPECT_EQ(TBatchObject(batchPath).Notes(), notes);
}

TEST_F(NotesPageTest, EditedNotesAreStoredWhenTheBatchIsLeft)
{
    ASSERT_NE(Editor(), nullptr);
    Editor()->Edit()->moveCursor(QTextCursor::Start);
    // The insertion at the start is stored by CloseFile, with no explicit save.
    Editor()->Edit()->insertPlainText(QStringLiteral("Neu: "));
    main->FileView()->CloseFile();

    const TBatchObject saved(batchPath);
    const TRichText text = TRtfReader::Read(saved.Notes()).Text;
    ASSERT_FALSE(text.Paragraphs.empty());
    EXPECT_TRUE(RichTextLines(text).front().startsWith(QStringLiteral("Neu: Powłoka"))) << RichTextLines(text).front().toStdString();
    // The strike-through format from the fixture survives the edit.
    EXPECT_TRUE(FormatOf(text, QStringLiteral("stara")).Strike);
    // Storing the notes keeps the batch name.
    EXPECT_EQ(saved.BatchName(), QStringLiteral("With notes"));
}

} // namespace
