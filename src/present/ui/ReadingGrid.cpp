/*
 * A table view over TReadingGridModel with fixed row heights, contiguous whole-row selection, its
 * own cell delegate, and column widths that are either fixed or taken from the captions.
 * SelectedRange turns the selection into a first and last row. SetSelectionActive, reached
 * directly or from the context menu, hands that range to the model and emits ReadingsChanged only
 * when the model reports a change. CommitOpenEditor pushes an unfinished note edit into the model.
 */
#include "present/ui/ReadingGrid.h"

#include "present/ReadingGridModel.h"
#include "present/ui/ReadingCellDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

TReadingGrid::TReadingGrid(TReadingGridModel &model, QWidget *parent)
    : QTableView(parent)
    , FModel(model)
{
    setObjectName(QStringLiteral("ReadingList"));
    // The row heights are all the same: no measuring of a million rows. Set
    // before the model, as a new default size would visit every row.
    verticalHeader()->hide();
    // Rows are one font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setModel(&model);
    // The delegate is parented to the view, so Qt deletes it with the grid.
    setItemDelegate(new TReadingCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous selection keeps the selection one block, so its lowest and highest rows describe
    // it fully.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    // The last column stretches to fill the view, which is why SizeColumns stops before it.
    horizontalHeader()->setStretchLastSection(true);
    SizeColumns();
}

void TReadingGrid::SizeColumns()
{
    const int widths[] = {75, 110, 120, 80};
    const int last = FModel.columnCount() - 1;
    for (int column = 0; column < last; ++column) {
        // A column takes a fixed width only if it is among the first four and before the first
        // note column. Every other column gets its caption width plus 40 pixels. For example, if
        // FirstNoteColumn is 2, columns 0 and 1 get 75 and 110, and column 2 is sized from its
        // caption.
        if (column < 4 && column < FModel.FirstNoteColumn()) {
            setColumnWidth(column, widths[column]);
        } else {
            const QString caption = FModel.headerData(column, Qt::Horizontal).toString();
            setColumnWidth(column, horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 40);
        }
    }
}

bool TReadingGrid::SelectedRange(int &first, int &last) const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    // The ends come from the row numbers, not from the order of the returned list.
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() < b.row();
    });
    first = low->row();
    last = high->row();
    return true;
}

bool TReadingGrid::SetSelectionActive(bool active)
{
    int first = 0;
    int last = 0;
    // If nothing is selected or the model changed nothing, the selection stays and no signal is
    // sent.
    if (!SelectedRange(first, last) || !FModel.SetReadingsActive(first, last, active))
        return false;
    clearSelection();
    emit ReadingsChanged();
    return true;
}

void TReadingGrid::CommitOpenEditor()
{
    // Outside the editing state there is no open editor to commit.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The editor's text is committed before the editor is closed; closing first would lose the
        // note.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TReadingGrid::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    int first = 0;
    int last = 0;
    const bool any = SelectedRange(first, last);
    QAction *remove = menu.addAction(tr("Delete"));
    QAction *activate = menu.addAction(tr("Activate"));
    remove->setEnabled(any);
    activate->setEnabled(any);
    // exec blocks until the menu closes. It returns null when the menu is dismissed, and null
    // matches neither action.
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == remove)
        SetSelectionActive(false);
    else if (chosen == activate)
        SetSelectionActive(true);
}
