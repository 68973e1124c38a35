/*
 * Implements the notes editor: a QTextEdit under a toolbar of actions and font widgets, with a
 * label for RTF read errors between them. Notes come in as RTF bytes through LoadNotes, New or
 * Open, are parsed by TRtfReader and loaded into the document without undo history. They go out
 * through Notes and TakeNotes, which return the original bytes while the document is unmodified
 * and otherwise write the document anew with TRtfWriter. FSourceRtf, FReplaced and the document's
 * modified flag together decide IsModified. ShowCurrentFormat mirrors the cursor's format into the
 * toolbar, with the font widgets' signals blocked so that the refresh does not reformat the text.
 */
#include "present/ui/NotesEditor.h"

#include "base/ui/WidgetUserDialog.h"
#include "present/NotesFile.h"
#include "present/RtfReader.h"
#include "present/RtfWriter.h"
#include "present/ui/RichTextDocument.h"

#include <QAction>
#include <QActionGroup>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

const QString TNotesEditor::LoseModificationsQuestion =
    QStringLiteral("This action will delete all current modifications!\n\nContinue ?");

namespace {

// The font preselected in the font list: "Times New Roman", else "Arial".
QString PreferredFont()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(TRtfWriter::DefaultFontFamily))
        return TRtfWriter::DefaultFontFamily;
    // When neither family is installed, the writer's default family is still returned.
    return families.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial") : TRtfWriter::DefaultFontFamily;
}

} // namespace

TNotesEditor::TNotesEditor(QWidget *parent)
    : QWidget(parent)
{
    FEdit = new QTextEdit(this);
    FEdit->setObjectName(QStringLiteral("NotesEdit"));
    FEdit->setAcceptRichText(true);
    // Runs without a font of their own show in the font that the writer
    // names as the default, at RTF's default size of 12 points.
    FEdit->document()->setDefaultFont(QFont(TRtfWriter::DefaultFontFamily, 12));
    // Stays hidden until ShowRtf gets a read error.
    FReadErrorLabel = new QLabel(this);
    FReadErrorLabel->setObjectName(QStringLiteral("NotesReadError"));
    FReadErrorLabel->setStyleSheet(QStringLiteral("color: #a00000;"));
    FReadErrorLabel->setWordWrap(true);
    FReadErrorLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolBar();
    layout->addWidget(FToolBar);
    layout->addWidget(FReadErrorLabel);
    layout->addWidget(FEdit, 1);

    // A cursor move into a paragraph with the same character format changes no character format.
    // Connecting cursorPositionChanged as well keeps alignment and bullets current.
    connect(FEdit, &QTextEdit::currentCharFormatChanged, this, [this] { ShowCurrentFormat(); });
    connect(FEdit, &QTextEdit::cursorPositionChanged, this, [this] { ShowCurrentFormat(); });
    // Brings the toolbar in line with the empty document before any notes are loaded.
    ShowCurrentFormat();
}

TNotesEditor::~TNotesEditor() = default;

QAction *TNotesEditor::AddAction(const QString &name, const QString &text, const QString &icon, bool checkable)
{
    // The icon name selects a resource; "open" loads ":/icons/open.svg".
    auto *action = new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)), text, this);
    action->setObjectName(name);
    action->setCheckable(checkable);
    // Added to the editor with this context, shortcuts such as Bold act only while the focus is
    // inside the editor.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    FToolBar->addAction(action);
    return action;
}

void TNotesEditor::BuildToolBar()
{
    FToolBar = new QToolBar(this);
    QToolBar *bar = FToolBar;
    bar->setObjectName(QStringLiteral("NotesToolBar"));
    bar->setIconSize(QSize(16, 16));

    // The lambdas drop triggered's checked argument, so OpenNotes gets its default empty path and
    // asks for a file.
    connect(AddAction(QStringLiteral("tbNew"), tr("New"), QStringLiteral("file"), false), &QAction::triggered, this,
            [this] { NewNotes(); });
    connect(AddAction(QStringLiteral("TBOpenNotes"), tr("Open"), QStringLiteral("open"), false), &QAction::triggered,
            this, [this] { OpenNotes(); });
    bar->addSeparator();
    QAction *cut = AddAction(QStringLiteral("NotesCut"), tr("Cut"), QStringLiteral("cut"), false);
    QAction *copy = AddAction(QStringLiteral("NotesCopy"), tr("Copy"), QStringLiteral("copy"), false);
    QAction *paste = AddAction(QStringLiteral("NotesPaste"), tr("Paste"), QStringLiteral("paste"), false);
    QAction *undo = AddAction(QStringLiteral("NotesUndo"), tr("Undo"), QStringLiteral("undo"), false);
    connect(cut, &QAction::triggered, FEdit, &QTextEdit::cut);
    connect(copy, &QAction::triggered, FEdit, &QTextEdit::copy);
    connect(paste, &QAction::triggered, FEdit, &QTextEdit::paste);
    connect(undo, &QAction::triggered, FEdit, &QTextEdit::undo);
    // Undo follows the document's undo availability and starts disabled, since nothing can be
    // undone yet.
    connect(FEdit, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
    undo->setEnabled(false);
    bar->addSeparator();

    FBold = AddAction(QStringLiteral("NotesBold"), tr("Bold"), QStringLiteral("format-bold"), true);
    FItalic = AddAction(QStringLiteral("NotesItalic"), tr("Italic"), QStringLiteral("format-italic"), true);
    FUnderline = AddAction(QStringLiteral("NotesUnderline"), tr("Underline"), QStringLiteral("format-underline"), true);
    FBold->setShortcut(QKeySequence::Bold);
    FItalic->setShortcut(QKeySequence::Italic);
    FUnderline->setShortcut(QKeySequence::Underline);
    // Unchecking sets Normal weight, so unbolding text of any heavier weight makes it normal.
    connect(FBold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        MergeFormat(f);
    });
    connect(FItalic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        MergeFormat(f);
    });
    connect(FUnderline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        MergeFormat(f);
    });
    bar->addSeparator();

    // The group makes the alignment actions exclusive: checking one unchecks the other two.
    auto *alignments = new QActionGroup(this);
    FAlignLeft = AddAction(QStringLiteral("NotesAlignLeft"), tr("Align left"), QStringLiteral("align-left"), true);
    FAlignCenter = AddAction(QStringLiteral("NotesAlignCenter"), tr("Center"), QStringLiteral("align-center"), true);
    FAlignRight = AddAction(QStringLiteral("NotesAlignRight"), tr("Align right"), QStringLiteral("align-right"), true);
    for (const auto &[action, alignment] : {std::pair{FAlignLeft, Qt::AlignLeft}, std::pair{FAlignCenter, Qt::AlignHCenter},
                                            std::pair{FAlignRight, Qt::AlignRight}}) {
        alignments->addAction(action);
        // Each action's alignment is captured by value, so each action keeps its own alignment.
        connect(action, &QAction::triggered, this, [this, alignment] { FEdit->setAlignment(alignment); });
    }
    FBullets = AddAction(QStringLiteral("NotesBullets"), tr("Bullets"), QStringLiteral("bullets"), true);
    connect(FBullets, &QAction::triggered, this, [this] { ToggleBullets(); });
    bar->addSeparator();

    FFontList = new QFontComboBox(bar);
    FFontList->setObjectName(QStringLiteral("FontName"));
    // Preselected before the connect below, so this choice formats no text.
    FFontList->setCurrentFont(QFont(PreferredFont()));
    bar->addWidget(FFontList);
    connect(FFontList, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        MergeFormat(f);
    });
    FFontSize = new QSpinBox(bar);
    FFontSize->setObjectName(QStringLiteral("FontSize"));
    FFontSize->setRange(1, 1638);
    // Set before its connect, so the initial 12 formats no text.
    FFontSize->setValue(12);
    bar->addWidget(FFontSize);
    connect(FFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        MergeFormat(f);
    });
}

void TNotesEditor::MergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = FEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // The edit's current format also changes, so text typed next takes the format as well.
    FEdit->mergeCurrentCharFormat(format);
}

void TNotesEditor::ToggleBullets()
{
    QTextCursor cursor = FEdit->textCursor();
    // The edit block makes the whole toggle one undo step.
    cursor.beginEditBlock();
    // Inside a list the selected items leave it; outside one, the selected paragraphs become a
    // disc bullet list.
    if (QTextList *list = cursor.currentList()) {
        // Every selected item leaves the list.
        const int end = cursor.selectionEnd();
        for (QTextBlock block = FEdit->document()->findBlock(cursor.selectionStart());
             block.isValid() && block.position() <= end; block = block.next()) {
            // Paragraphs of another list in the selection stay in that list, yet their indent is
            // still set to 0 below.
            if (block.textList() == list)
                list->remove(block);
            QTextBlockFormat format = block.blockFormat();
            // A zero indent puts the removed paragraphs back at the left margin.
            format.setIndent(0);
            QTextCursor(block).setBlockFormat(format);
        }
    } else {
        cursor.createList(QTextListFormat::ListDisc);
    }
    cursor.endEditBlock();
    // Refreshes the toolbar right after the change, so the bullets check shows the new list state.
    ShowCurrentFormat();
}

void TNotesEditor::ShowCurrentFormat()
{
    const QTextCharFormat format = FEdit->currentCharFormat();
    // Setting the font and size below would otherwise fire their change signals and merge the
    // shown format back into the text. Actions need no blocker, because setChecked does not emit
    // triggered.
    const QSignalBlocker blockFont(FFontList), blockSize(FFontSize);
    // Any weight above Medium checks Bold, for example DemiBold.
    FBold->setChecked(format.fontWeight() > QFont::Medium);
    FItalic->setChecked(format.fontItalic());
    FUnderline->setChecked(format.fontUnderline());
    const QStringList families = format.fontFamilies().toStringList();
    // A format without a family shows the document's default family.
    FFontList->setCurrentFont(QFont(families.isEmpty() ? FEdit->document()->defaultFont().family() : families.front()));
    // A point size of 0 means unset, so the document's default size is shown instead, 12 as set in
    // the constructor.
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : FEdit->document()->defaultFont().pointSizeF();
    // Rounds half away from zero, so 10.5 points shows as 11.
    FFontSize->setValue(static_cast<int>(std::lround(points)));
    const Qt::Alignment alignment = FEdit->alignment() & Qt::AlignHorizontal_Mask;
    (alignment & Qt::AlignHCenter ? FAlignCenter : alignment & Qt::AlignRight ? FAlignRight : FAlignLeft)->setChecked(true);
    FBullets->setChecked(FEdit->textCursor().currentList() != nullptr);
}

void TNotesEditor::ShowRtf(const QByteArray &rtf)
{
    const TRtfReadResult read = TRtfReader::Read(rtf);
    QTextDocument &document = *FEdit->document();
    // Undo is off while loading, so the load itself is not an undo step.
    document.setUndoRedoEnabled(false);
    LoadRichTextDocument(document, read.Text);
    document.setUndoRedoEnabled(true);
    // A load is not an edit, so Notes keeps returning the source bytes until the person types.
    document.setModified(false);
    FEdit->moveCursor(QTextCursor::Start);
    // An empty error hides the label and leaves ReadError empty.
    FReadError = read.Error;
    FReadErrorLabel->setText(read.Error);
    FReadErrorLabel->setVisible(!read.Error.isEmpty());
    ShowCurrentFormat();
}

void TNotesEditor::LoadNotes(const QByteArray &rtf)
{
    // Clearing FReplaced makes freshly loaded batch notes unmodified.
    FSourceRtf = rtf;
    FReplaced = false;
    ShowRtf(rtf);
}

bool TNotesEditor::IsModified() const
{
    // ShowRtf clears the document's flag even after New or Open; FReplaced keeps such notes
    // counted as modified.
    return FReplaced || FEdit->document()->isModified();
}

QByteArray TNotesEditor::Notes() const
{
    // Unedited notes return the stored bytes unchanged, including the bytes of a file just opened.
    if (!FEdit->document()->isModified())
        return FSourceRtf;
    const TRichText text = RichTextOfDocument(*FEdit->document());
    // A document without paragraphs yields empty bytes rather than an RTF document.
    return text.Paragraphs.empty() ? QByteArray() : TRtfWriter::Write(text);
}

QByteArray TNotesEditor::TakeNotes()
{
    // The returned bytes become the new source, so without further edits Notes returns the same
    // bytes and IsModified is false.
    FSourceRtf = Notes();
    FReplaced = false;
    FEdit->document()->setModified(false);
    return FSourceRtf;
}

bool TNotesEditor::MayDiscardModifications()
{
    // There is no question when nothing is modified; any answer other than Yes keeps the
    // modifications and stops the action.
    return !IsModified() || Dialog().AskQuestion(LoseModificationsQuestion) == IUserDialog::TAnswer::Yes;
}

bool TNotesEditor::NewNotes()
{
    if (!MayDiscardModifications())
        return false;
    FSourceRtf.clear();
    // The emptied notes differ from the loaded ones, so they count as modified until taken.
    FReplaced = true;
    ShowRtf({});
    return true;
}

bool TNotesEditor::OpenNotes(const QString &path)
{
    if (!MayDiscardModifications())
        return false;
    // The filter string is split at ";;" into one entry per file type.
    const QString file = path.isEmpty()
                             ? Dialog().ChooseFile(tr("Open"), QString(), TNotesFile::DialogFilter().split(QStringLiteral(";;")))
                             : path;
    // A cancelled choice leaves the notes as they were.
    if (file.isEmpty())
        return false;
    const TNotesFileContent content = TNotesFile::Load(file);
    // A file that fails to load shows its error and leaves the current notes untouched.
    if (!content.Ok()) {
        Dialog().ShowMessage(content.Error);
        return false;
    }
    FSourceRtf = content.Rtf;
    FReplaced = true;
    ShowRtf(content.Rtf);
    return true;
}

IUserDialog &TNotesEditor::Dialog()
{
    // A dialog given through SetDialog comes first. Otherwise a widget dialog is created on first
    // use and kept for later calls.
    if (FDialog)
        return *FDialog;
    if (!FOwnDialog)
        FOwnDialog = std::make_unique<TWidgetUserDialog>(this);
    return *FOwnDialog;
}
