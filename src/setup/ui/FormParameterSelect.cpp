/*
 * Keeps a list widget and the name, user and information fields in step with a TParameterSetList
 * for one folder. Choosing a row runs SelectEntry, which first commits the fields of the entry
 * being left and then shows the new entry's texts and preview. Edited texts go to the list through
 * CommitFields and reach the files only through WriteBack, which runs before the folder changes,
 * before the editor opens and when the window hides. Entry 0 of the list holds no set, so index 0
 * leaves the fields empty and OK off. Leaving by OK passes through the overridden done, which
 * checks for a chosen set and a gauge name.
 */
#include "FormParameterSelect.h"

#include "base/UserDialog.h"
#include "setup/GaugeElementName.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The preview label is fixed to this size, and the same size is handed to DrawPreview, so a drawn
// curve fills the label exactly.
constexpr int kPreviewWidth = 260;
constexpr int kPreviewHeight = 150;

// A single-line field for names sent to the gauge: both the maximum length and the expression's
// own limit of 15 characters apply, and whichever is shorter wins.
QLineEdit *NameField(const QString &objectName)
{
    // The gauge's name alphabet.
    static const QRegularExpression alphabet(QStringLiteral("[A-Za-z0-9+\\-*/ :,.()_]{0,15}"));
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setMaxLength(GaugeNameMax);
    // The validator is parented to the field, so it is deleted along with it.
    field->setValidator(new QRegularExpressionValidator(alphabet, field));
    return field;
}
} // namespace

TFormParameterSelect::TFormParameterSelect(IUserDialog &dialog, QWidget *parent) : QDialog(parent), FDialog(dialog)
{
    setObjectName(QStringLiteral("FormParameterSelect"));
    setWindowTitle(tr("Parameter select"));

    FFolder = new QLineEdit;
    FFolder->setObjectName(QStringLiteral("FolderEdit"));
    FFolder->setReadOnly(true);
    auto *browse = new QToolButton;
    browse->setObjectName(QStringLiteral("btnFolder"));
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &TFormParameterSelect::ChooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Folder")));
    folderRow->addWidget(FFolder, 1);
    folderRow->addWidget(browse);

    FEntries = new QListWidget;
    FEntries->setObjectName(QStringLiteral("ParameterList"));
    FEntries->setMinimumWidth(200);
    connect(FEntries, &QListWidget::currentRowChanged, this, &TFormParameterSelect::SelectEntry);

    FName = new QLineEdit;
    FName->setObjectName(QStringLiteral("NameEdit"));
    FName->setMaxLength(kZQTextLength);
    FUser = NameField(QStringLiteral("UserEdit"));
    FInformation = new QPlainTextEdit;
    FInformation->setObjectName(QStringLiteral("InformationMemo"));
    FInformation->setMaximumHeight(FInformation->fontMetrics().lineSpacing() * 5);
    // setPlainText in SelectEntry also fires this signal, which is why SelectEntry clears the flag
    // again after filling the field.
    connect(FInformation, &QPlainTextEdit::textChanged, this, [this] { FInformationEdited = true; });
    // Name and user are committed when their editing finishes; the information text is only
    // committed with the next commit, marked as edited by the flag.
    connect(FName, &QLineEdit::editingFinished, this, &TFormParameterSelect::CommitFields);
    connect(FUser, &QLineEdit::editingFinished, this, &TFormParameterSelect::CommitFields);

    FPreview = new QLabel;
    FPreview->setObjectName(QStringLiteral("Preview"));
    FPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    FPreview->setFrameShape(QFrame::StyledPanel);
    FPreview->setAlignment(Qt::AlignCenter);

    auto *fields = new QFormLayout;
    fields->addRow(tr("Name"), FName);
    fields->addRow(tr("User"), FUser);
    fields->addRow(tr("Information"), FInformation);
    fields->addRow(FPreview);

    FDelete = new QPushButton(tr("Delete"));
    FDelete->setObjectName(QStringLiteral("btnDelete"));
    connect(FDelete, &QPushButton::clicked, this, &TFormParameterSelect::DeleteEntry);
    FEdit = new QPushButton(tr("Edit"));
    FEdit->setObjectName(QStringLiteral("btnEdit"));
    connect(FEdit, &QPushButton::clicked, this, &TFormParameterSelect::EditEntry);
    FNew = new QPushButton(tr("New"));
    FNew->setObjectName(QStringLiteral("btnNew"));
    connect(FNew, &QPushButton::clicked, this, &TFormParameterSelect::NewEntry);
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addWidget(FDelete);
    entryButtons->addWidget(FEdit);
    entryButtons->addWidget(FNew);
    entryButtons->addStretch();

    auto *middle = new QGridLayout;
    middle->addWidget(FEntries, 0, 0);
    middle->addLayout(fields, 0, 1);
    middle->addLayout(entryButtons, 1, 0, 1, 2);
    middle->setColumnStretch(0, 1);

    FParameterName = NameField(QStringLiteral("ParameterName"));
    auto *nameRow = new QFormLayout;
    nameRow->addRow(tr("Parameter name on the gauge"), FParameterName);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    FOK = buttons->button(QDialogButtonBox::Ok);
    FOK->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // Both buttons go through done with psOK or psCancel, so the checks in the overridden done
    // also cover the OK button.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(psOK); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(psCancel); });

    auto *main = new QVBoxLayout(this);
    main->addLayout(folderRow);
    main->addLayout(middle, 1);
    main->addLayout(nameRow);
    main->addWidget(buttons);
    // OK stays off until SelectEntry finds an entry the list can accept.
    FOK->setEnabled(false);
}

QString TFormParameterSelect::ParameterName() const
{
    return FParameterName->text();
}

void TFormParameterSelect::ShowFolder(const QString &folder)
{
    // The shown path is cleaned and ends in a separator; for example "/data/sets/a/.." is shown as
    // "/data/sets/" on a system that uses "/".
    FFolder->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator());
    FList.Fill(folder);
    FillList();
}

void TFormParameterSelect::ChooseFolder()
{
    // An empty result means the folder dialog was cancelled, and the current folder, its list and
    // its edits stay as they are.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder"), FList.Folder());
    if (folder.isEmpty())
        return;
    // The current folder's edits are committed and written to their files before Fill replaces the
    // entries; otherwise they would be lost.
    CommitFields();
    WriteBack();
    ShowFolder(folder);
}

// Shows the list as the core holds it: the placeholder chosen, the fields
// and the preview empty, OK off.
void TFormParameterSelect::FillList()
{
    // Without the blocker, clear and setCurrentRow would call SelectEntry with intermediate rows.
    // SelectEntry is called once, by hand, afterwards.
    const QSignalBlocker quiet(FEntries);
    FEntries->clear();
    for (const TParameterSetList::TEntry &entry : FList.Entries())
        FEntries->addItem(entry.FileName);
    FEntries->setCurrentRow(FList.Selected());
    SelectEntry(FList.Selected());
}

void TFormParameterSelect::SelectEntry(int index)
{
    // Fields are committed only when the selection really changes, and before Select moves it, so
    // they land on the entry they were typed for. FillList passes the current index and skips the
    // commit.
    if (index != FList.Selected())
        CommitFields();
    FList.Select(index);
    // An index of 0 or below yields an empty object, so all three fields are cleared.
    const TParameterObject object =
        FList.Selected() > 0 ? FList.Entries()[std::size_t(FList.Selected())].Object : TParameterObject{};
    FName->setText(object.Name);
    FUser->setText(object.User);
    FInformation->setPlainText(object.Information.join(QLatin1Char('\n')));
    FInformationEdited = false;
    ShowPreview();
    FOK->setEnabled(FList.CanAccept());
    FDelete->setEnabled(FList.CanAccept());
    // Edit and New depend on the OpenEditor hook; Edit also needs a set that can be accepted.
    FEdit->setEnabled(FList.CanAccept() && bool(OpenEditor));
    FNew->setEnabled(bool(OpenEditor));
}

void TFormParameterSelect::ShowPreview()
{
    if (!FList.CanAccept()) {
        FPreview->clear();
        return;
    }
    TZQDiagramData set;
    TZQParamFile file;
    // The set file is read again on every selection, so the preview matches what is on disk right
    // now.
    if (!file.Read(set, FList.SelectedPath()))
        return; // an unreadable preview leaves the picture as it was
    // Without a drawing hook, the preview shows only the set's name as text.
    if (DrawPreview)
        FPreview->setPixmap(DrawPreview(set, FPreview->size()));
    else
        FPreview->setText(set.Name);
}

void TFormParameterSelect::CommitFields()
{
    const int index = FList.Selected();
    if (index <= 0)
        return;
    // Splitting an empty text gives one empty string; it is turned into an empty list so that "no
    // information" is never stored as one blank line.
    QStringList information = FInformation->toPlainText().split(QLatin1Char('\n'));
    if (information == QStringList{QString()})
        information.clear();
    FList.Commit(index, FName->text(), FUser->text(), information, FInformationEdited);
    FInformationEdited = false;
}

void TFormParameterSelect::WriteBack()
{
    if (!FList.WriteBack())
        FDialog.ShowMessage(tr("The texts of a parameter set could not be written: %1").arg(FList.ErrorString()));
}

void TFormParameterSelect::DeleteEntry()
{
    if (!FList.CanAccept())
        return;
    // Nothing is committed or deleted unless the answer is Yes.
    if (FDialog.AskQuestion(tr("Really delete set of parameters ?")) != IUserDialog::TAnswer::Yes)
        return;
    CommitFields();
    if (!FList.Delete(FList.Selected()))
        FDialog.ShowMessage(tr("The parameter set could not be deleted: %1").arg(FList.ErrorString()));
    // Refilling shows the list as the core now holds it, without the deleted set.
    FillList();
}

void TFormParameterSelect::RunEditor(const QString &path)
{
    CommitFields();
    WriteBack();
    // After OpenEditor returns, the folder is read again, so sets the editor created or saved show
    // up in the list.
    OpenEditor(path);
    FList.Fill(FList.Folder());
    FillList();
}

void TFormParameterSelect::EditEntry()
{
    if (OpenEditor && FList.CanAccept())
        RunEditor(FList.SelectedPath());
}

void TFormParameterSelect::NewEntry()
{
    // A folder path ending in "/" tells OpenEditor to start a new set in that folder.
    if (OpenEditor)
        RunEditor(QDir(FList.Folder()).absolutePath() + QLatin1Char('/'));
}

void TFormParameterSelect::done(int result)
{
    // QDialog::Accepted has the value 1, the same as psOK. Any other result, Rejected (0)
    // included, is turned into psCancel.
    if (result == psOK || result == Accepted) {
        // Returning without calling QDialog::done keeps the window open.
        if (!FList.CanAccept())
            return;
        if (FParameterName->text().isEmpty()) {
            FDialog.Beep();
            FDialog.ShowMessage(tr("Specify a parameter name."));
            return;
        }
        result = psOK;
    } else {
        result = psCancel;
    }
    QDialog::done(result);
}

void TFormParameterSelect::hideEvent(QHideEvent *event)
{
    // Every way of closing the window ends here, so edits are committed and written whether the
    // person chose OK, Cancel or the close button.
    CommitFields();
    WriteBack();
    QDialog::hideEvent(event);
}
