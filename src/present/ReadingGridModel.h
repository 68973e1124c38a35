#pragma once

#include "BatchViewOptions.h"
#include "ReadingRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <map>
#include <vector>

class TBatchObject;
class TStatData;

// The readings grid of one series: a table over the series' readings with
// the row index built once and cells formatted only when asked for. Only
// the note cells of data rows are editable (not those of empty block rows);
// the edits stay in the model until CollectEdits writes them to the series.
class TReadingGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Colours and fonts are the window's business; the model says which.
    enum TRole {
        RowKindRole = Qt::UserRole,   // TReadingRowKind as int
        ToneRole,                     // TCellTone
        BackgroundRole                // TCellBackground
    };
    enum TCellTone { ctNormal, ctGrey, ctRed, ctBlue };
    enum TCellBackground { cbWhite, cbAlternate, cbGrey, cbGreen };

    static constexpr QChar NoteSeparator = QChar(0x0B);

    TReadingGridModel(TBatchObject &batch, int series, const TBatchViewOptions &options, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int FirstNoteColumn() const { return FFirstNoteColumn; }
    const TReadingRow &Row(int row) const { return FRows.at(static_cast<std::size_t>(row)); }
    // Writes the note rows the user edited into the series; a row whose
    // trimmed pieces equal the stored ones is left alone, and pieces beyond
    // the note columns are kept. True when the series changed.
    bool CollectEdits();
    // "Delete" (active false) clears the active flag of the counted readings
    // in the rows from first to last (either order), "Activate" sets it for
    // the deleted ones, in every series of the batch. True when a reading
    // was affected; the rows change only at the next Reload.
    bool SetReadingsActive(int firstRow, int lastRow, bool active);
    // Rebuilds the rows after the series changed.
    void Reload();

private:
    int NoteColumnCount() const { return static_cast<int>(FCaptions.size()) - FFirstNoteColumn; }
    TStatData &Series() const;
    QString CellText(int rowNumber, int column) const;
    QString ReadingCellText(const TReadingRow &row, int column) const;
    QString BlockCellText(const TReadingRow &row, int column) const;
    QString CalibrationName(int calNumber) const;
    QString RowLimitSign(const TReadingRow &row) const;
    double RowValue(const TReadingRow &row) const;
    QStringList StoredPieces(const TReadingRow &row) const;
    QStringList NotePieces(int row) const;
    int NoteOf(const TReadingRow &row) const;
    TCellTone Tone(const TReadingRow &row, int column) const;
    TCellBackground Background(const TReadingRow &row, int rowNumber) const;
    bool ApplyEdit(int row, const QStringList &pieces, std::vector<int> &removed);
    void IndexNotes();

    TBatchObject &FBatch;
    int FSeries;
    TBatchViewOptions FOptions;
    QStringList FCaptions;
    int FFirstNoteColumn = 4;
    int FBlockSize = 1;
    std::vector<TReadingRow> FRows;
    QHash<quint64, int> FNoteIndex;       // (upper-cased kind, index) -> position in the series' notes
    std::map<int, QStringList> FEdits;    // row -> note cells as the user left them, in row order
};
