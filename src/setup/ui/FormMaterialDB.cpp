/*
 * Implements the material database window: a read-only three-column table over TMaterialDatabase,
 * side buttons, and a small dialog for name and speed. Grid row r (from 0) shows database row r +
 * 1, and EntryOfRow maps database rows 1 to Count() onto entries 0 to Count() − 1, while any
 * further rows up to RowCount() − 1 are shown blank. Every add, edit or remove goes to the
 * database and then through Report, which shows a refusal or a save error and rebuilds the table.
 * Picking an entry ends the dialog with kPickedBase + entry + 1 and keeps a copy of the entry in
 * FPicked.
 */
#include "FormMaterialDB.h"

#include "base/UserDialog.h"
#include "setup/ZQEditorModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {
constexpr int kNameColumn = 0;
constexpr int kSpeedColumn = 1;
constexpr int kSourceColumn = 2;
// Upper bound of the speed field in the entry dialog, and the number named in the refusal message.
constexpr int kMaxSpeed = 65534;

// Row colours alternate by database row number, so row 1, the first entry, gets the lighter grey.
const QColor kOddRow(192, 192, 192);
const QColor kEvenRow(128, 128, 128);

// Makes a centred cell that can be selected but not edited; gridRow is the 1-based database row
// that chooses the background colour.
QTableWidgetItem *Cell(const QString &text, int gridRow, bool bold)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setBackground(gridRow % 2 == 1 ? kOddRow : kEvenRow);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}
} // namespace

TFormMaterialDB::TFormMaterialDB(TMaterialDatabase &database, IUserDialog &dialog, QWidget *parent)
    : QDialog(parent), FDatabase(database), FDialog(dialog)
{
    setObjectName(QStringLiteral("FormMaterialDB"));
    setWindowTitle(tr("Material database"));

    FGrid = new QTableWidget(0, 3);
    FGrid->setObjectName(QStringLiteral("MaterialGrid"));
    FGrid->setHorizontalHeaderLabels({tr("Material"), tr("Sound velocity"), QString()});
    FGrid->verticalHeader()->hide();
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: yellow; color: black; }"));
    FGrid->setColumnWidth(kNameColumn, 122);
    FGrid->setColumnWidth(kSpeedColumn, 124);
    FGrid->setColumnWidth(kSourceColumn, 175);
    // The three column widths plus the always-shown vertical scroll bar and the frame on both
    // sides, so every column fits with the horizontal scroll bar switched off.
    FGrid->setMinimumWidth(122 + 124 + 175 + FGrid->verticalScrollBar()->sizeHint().width() + 2 * FGrid->frameWidth());
    // Tall enough for twelve rows at the default row height.
    FGrid->setMinimumHeight(FGrid->verticalHeader()->defaultSectionSize() * 12);
    // The grid row from 0 becomes the 1-based database row; with no current cell the row is −1, so
    // SelectRow(0) leaves the entry buttons disabled.
    connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    // A double click selects the row in any case, but picks and closes only on a row that shows an
    // entry.
    connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        SelectRow(row + 1);
        if (EntryOfRow(row + 1) >= 0)
            Pick();
    });

    // Creates a named push button wired to a member slot; the button is given a parent when the
    // layout below is set on the dialog.
    auto button = [this](const char *name, const QString &text, void (TFormMaterialDB::*slot)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    FSelect = button("btnSelect", tr("Select"), &TFormMaterialDB::Pick);
    auto *add = button("btnAdd", tr("Add..."), &TFormMaterialDB::AddEntry);
    FEdit = button("btnEdit", tr("Edit..."), &TFormMaterialDB::EditEntry);
    FRemove = button("btnRemove", tr("Remove"), &TFormMaterialDB::RemoveEntry);
    FSync = button("btnSyncMatDB", tr("Synchronise user values"), &TFormMaterialDB::Synchronise);
    // The sync button stays hidden until SetSynchronisation hands in a function.
    FSync->setVisible(false);
    // Yes maps to Yes, the YesToAll button (relabelled "All") maps to All, and any other outcome,
    // including closing the box, maps to No.
    AskChoice = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, windowTitle(), question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, this);
        box.button(QMessageBox::YesToAll)->setText(tr("All"));
        const int answer = box.exec();
        return answer == QMessageBox::Yes        ? TMaterialSync::TChoice::Yes
               : answer == QMessageBox::YesToAll ? TMaterialSync::TChoice::All
                                                 : TMaterialSync::TChoice::No;
    };
    // Close ends the dialog through reject, so the result is QDialog::Rejected and FPicked keeps
    // whatever it held before.
    auto *close = button("btnClose", tr("Close"), &TFormMaterialDB::reject);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {FSelect, add, FEdit, FRemove})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(FSync);
    side->addWidget(close);

    auto *main = new QHBoxLayout(this);
    main->addWidget(FGrid, 1);
    main->addLayout(side);
    Refresh();
}

void TFormMaterialDB::SetSynchronisation(std::function<void()> synchronise)
{
    FSynchronise = std::move(synchronise);
    // The button shows only for a non-empty function; passing an empty one hides it again.
    FSync->setVisible(bool(FSynchronise));
}

void TFormMaterialDB::OfferGaugeSync(TGaugeFileSteps &steps, TZQEditorModel *editor)
{
    // steps is captured by reference, so it has to stay alive for as long as the button can run
    // this function.
    SetSynchronisation([this, &steps, editor] {
        // The optional holds the editor's busy section, when an editor is given, from before Run
        // until the lambda returns.
        std::optional<TZQEditorModel::TBusySection> busy;
        if (editor)
            busy.emplace(*editor);
        TMaterialSync(steps, FDatabase, FDialog, AskChoice).Run();
    });
}

int TFormMaterialDB::EntryOfRow(int row) const
{
    // With Count() == 3, rows 1 to 3 give entries 0 to 2, while row 0 and row 4 give −1.
    return row >= 1 && row <= FDatabase.Count() ? row - 1 : -1;
}

int TFormMaterialDB::SelectedEntry() const
{
    // No current row (−1) becomes row 0, which gives −1.
    return EntryOfRow(FGrid->currentRow() + 1);
}

void TFormMaterialDB::Refresh()
{
    // The current row is remembered so the selection can be put back after the table is rebuilt.
    const int current = FGrid->currentRow();
    // With the grid's signals blocked, clearing and refilling the table does not run SelectRow;
    // UpdateButtons at the end sets the buttons instead.
    const QSignalBlocker quiet(FGrid);
    FGrid->clearContents();
    // The grid shows database rows 1 to RowCount() − 1, one grid row each.
    FGrid->setRowCount(FDatabase.RowCount() - 1);
    for (int row = 1; row < FDatabase.RowCount(); ++row) {
        const int index = EntryOfRow(row);
        // A row without an entry is filled from a default-constructed entry, and its speed and
        // source cells are left empty.
        const TMaterialEntry entry = index >= 0 ? FDatabase.Entries()[std::size_t(index)] : TMaterialEntry{};
        // Any source other than Database is marked as a user value.
        const bool user = index >= 0 && entry.Source != TMaterialSource::Database;
        FGrid->setItem(row - 1, kNameColumn, Cell(entry.Name, row, false));
        FGrid->setItem(row - 1, kSpeedColumn,
                       Cell(index >= 0 ? QString::number(entry.Speed) : QString(), row, index >= 0));
        FGrid->setItem(row - 1, kSourceColumn,
                       Cell(user ? QStringLiteral("(") + tr("User value") + QStringLiteral(")") : QString(), row, false));
    }
    // The old selection is restored only while that row still exists in the rebuilt grid.
    if (current >= 0 && current < FGrid->rowCount())
        FGrid->setCurrentCell(current, 0);
    UpdateButtons();
}

void TFormMaterialDB::SelectRow(int row)
{
    // setCurrentCell is called quietly, so currentCellChanged does not call back into SelectRow.
    if (FGrid->currentRow() != row - 1) {
        const QSignalBlocker quiet(FGrid);
        FGrid->setCurrentCell(row - 1, 0);
    }
    UpdateButtons();
}

void TFormMaterialDB::UpdateButtons()
{
    const bool entry = SelectedEntry() >= 0;
    FSelect->setEnabled(entry);
    FEdit->setEnabled(entry);
    FRemove->setEnabled(entry);
}

void TFormMaterialDB::Pick()
{
    const int index = SelectedEntry();
    if (index < 0)
        return;
    // The first entry (index 0) ends the dialog with 101, which is 100 plus its grid row 1.
    FPicked = FDatabase.Entries()[std::size_t(index)];
    done(kPickedBase + index + 1);
}

bool TFormMaterialDB::AskEntry(const QString &title, QString &name, int &speed)
{
    // The dialog lives on the stack; its fields are parented to it through the form layout and go
    // away when it returns.
    QDialog ask(this);
    ask.setWindowTitle(title);
    auto *nameField = new QLineEdit(name);
    nameField->setObjectName(QStringLiteral("MaterialName"));
    nameField->setMaxLength(TMaterialDatabase::kNameLength);
    auto *speedField = new QSpinBox;
    speedField->setObjectName(QStringLiteral("MaterialSpeed"));
    speedField->setRange(1, kMaxSpeed);
    speedField->setSuffix(QStringLiteral(" m/s"));
    // A new entry (speed 0) starts at 2500 m/s; an edit starts at the entry's current speed.
    speedField->setValue(speed > 0 ? speed : 2500);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto *form = new QFormLayout(&ask);
    form->addRow(tr("Material"), nameField);
    form->addRow(tr("Sound velocity"), speedField);
    form->addRow(buttons);
    // On Cancel name and speed stay as they were and nothing is sent to the database.
    if (ask.exec() != QDialog::Accepted)
        return false;
    name = nameField->text();
    speed = speedField->value();
    return true;
}

void TFormMaterialDB::Report(TMaterialDatabase::TResult result)
{
    // Only Refused and NotSaved produce a message; the table is rebuilt whatever the result.
    if (result == TMaterialDatabase::TResult::Refused) {
        FDialog.Beep();
        FDialog.ShowMessage(tr("The entry is not taken: it needs a name and a sound velocity of 1 to %1 m/s, "
                               "and no entry may have the same name and velocity.")
                                .arg(kMaxSpeed));
    } else if (result == TMaterialDatabase::TResult::NotSaved) {
        FDialog.ShowMessage(tr("The material database could not be saved: %1").arg(FDatabase.ErrorString()));
    }
    Refresh();
}

void TFormMaterialDB::AddEntry()
{
    QString name;
    int speed = 0;
    // Entries added here are stored with source PC.
    if (AskEntry(tr("Add material"), name, speed))
        Report(FDatabase.Add(name, speed, TMaterialSource::PC));
}

void TFormMaterialDB::EditEntry()
{
    const int index = SelectedEntry();
    if (index < 0)
        return;
    // The dialog is prefilled with the selected entry's current name and speed.
    QString name = FDatabase.Entries()[std::size_t(index)].Name;
    int speed = FDatabase.Entries()[std::size_t(index)].Speed;
    if (AskEntry(tr("Edit material"), name, speed))
        Report(FDatabase.Edit(index, name, speed));
}

void TFormMaterialDB::RemoveEntry()
{
    const int index = SelectedEntry();
    // The question is asked only when an entry is selected, and any answer other than Yes leaves
    // the database unchanged.
    if (index < 0 || FDialog.AskQuestion(tr("Really delete selected item?")) != IUserDialog::TAnswer::Yes)
        return;
    Report(FDatabase.Remove(index));
}

void TFormMaterialDB::Synchronise()
{
    if (!FSynchronise)
        return;
    // The button is off while the synchronisation runs, then the table is rebuilt, since the run
    // may change the entries.
    FSync->setEnabled(false);
    FSynchronise();
    FSync->setEnabled(true);
    Refresh();
}
