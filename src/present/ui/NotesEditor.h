#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

class IUserDialog;
class QAction;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

// The batch's rich-text notes: a text editor with cut, copy, paste and
// undo, bold, italic and underline, alignment, bullets, a font list and a
// size field, and "New" and "Open" for replacing the notes. The notes keep
// the bytes they were loaded (or opened) with until their text is edited,
// so notes written by another program are stored back unchanged.
class TNotesEditor : public QWidget
{
    Q_OBJECT

public:
    static const QString LoseModificationsQuestion;

    explicit TNotesEditor(QWidget *parent = nullptr);
    ~TNotesEditor() override;

    // Messages, the question and the file choice go here; without one
    // they go to message boxes over the editor.
    void SetDialog(IUserDialog *dialog) { FDialog = dialog; }

    // Shows the notes of a batch; they count as unmodified.
    void LoadNotes(const QByteArray &rtf);
    // True when the notes differ from what LoadNotes showed.
    bool IsModified() const;
    // The notes to store: the loaded or opened bytes while the text is
    // untouched, else the edited text written anew (empty for no text).
    QByteArray Notes() const;
    // Notes() for the batch to store; from then on they count as loaded.
    QByteArray TakeNotes();

    // "New": empty notes. False when the person kept the modifications.
    bool NewNotes();
    // "Open": the notes from a file (asked for when path is empty). False
    // when nothing was loaded.
    bool OpenNotes(const QString &path = {});

    QTextEdit *Edit() const { return FEdit; }
    // Why the loaded notes could not be read completely; empty when they could.
    const QString &ReadError() const { return FReadError; }

private:
    void BuildToolBar();
    QAction *AddAction(const QString &name, const QString &text, const QString &icon, bool checkable);
    void ShowRtf(const QByteArray &rtf);
    bool MayDiscardModifications();
    void MergeFormat(const QTextCharFormat &format);
    void ToggleBullets();
    void ShowCurrentFormat();
    IUserDialog &Dialog();

    QTextEdit *FEdit = nullptr;
    QToolBar *FToolBar = nullptr;
    QFontComboBox *FFontList = nullptr;
    QSpinBox *FFontSize = nullptr;
    QLabel *FReadErrorLabel = nullptr;
    QAction *FBold = nullptr;
    QAction *FItalic = nullptr;
    QAction *FUnderline = nullptr;
    QAction *FAlignLeft = nullptr;
    QAction *FAlignCenter = nullptr;
    QAction *FAlignRight = nullptr;
    QAction *FBullets = nullptr;
    QByteArray FSourceRtf;            // what the text was loaded or opened from
    bool FReplaced = false;           // "New" or "Open" since LoadNotes
    QString FReadError;
    IUserDialog *FDialog = nullptr;
    std::unique_ptr<IUserDialog> FOwnDialog;
};
