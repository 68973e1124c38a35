#pragma once

#include <QTableView>

class TReadingGridModel;

// The readings grid of one series: whole rows are selected, Shift extends
// the range; the pop-up menu deletes or activates the readings of the range.
// Only the note cells are edited, as the model allows.
class TReadingGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TReadingGrid(TReadingGridModel &model, QWidget *parent = nullptr);

    TReadingGridModel &GridModel() const { return FModel; }
    // First and last selected row; false when nothing is selected.
    bool SelectedRange(int &first, int &last) const;
    // Delete (active false) or Activate the selected range; true when a
    // reading changed.
    bool SetSelectionActive(bool active);
    // Hands a note still being typed to the model, so leaving keeps it.
    void CommitOpenEditor();

signals:
    // Readings were deleted or activated: the batch needs new statistics.
    void ReadingsChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void SizeColumns();

    TReadingGridModel &FModel;
};
