/*
 * Presents one series of a batch as a Qt table model. Reload builds the rows with TReadingRows and
 * indexes the series' notes by kind and index. data and headerData derive text, alignment and the
 * custom row-kind, tone and background roles from those rows. Note cells are edited through
 * setData into FEdits, a per-row copy of all the row's note pieces. Those edits reach the series
 * only when CollectEdits rewrites, adds or removes notes and marks the series modified. Whether
 * the notes start at column 3 or 4 decides which columns show a limit sign and its colour.
 */
#include "ReadingGridModel.h"

#include "store/batch/BatchObject.h"

#include <algorithm>
#include <functional>

namespace {

QStringList ColumnCaptions(const TBatchViewOptions &options)
{
    // Tarvex batches have a base-material column followed by the Tarvex note captions. Ultrasonic
    // batches keep blank captions in columns 2 and 3.
    if (options.Tarvex())
        return QStringList{QStringLiteral("Number"), QStringLiteral("Reading"), QStringLiteral("Base material")}
               + TReadingRows::TarvexNoteCaptions();
    if (options.Ultrasonic())
        return {QStringLiteral("Number"), QStringLiteral("Reading"), QString(), QString(), QStringLiteral("Notes")};
    return {QStringLiteral("Number"), QStringLiteral("Reading"), QStringLiteral("System"), QStringLiteral("OOT"),
            QStringLiteral("Notes")};
}

// The upper-cased kind fills the high 32 bits and the index the low 32 bits, so kinds 'a' and 'A'
// with the same index share one key. A negative index keeps its bit pattern.
quint64 NoteKey(char kind, std::int32_t index)
{
    const auto upper = static_cast<quint64>(QChar::toUpper(static_cast<char32_t>(static_cast<unsigned char>(kind))));
    return (upper << 32) | static_cast<quint32>(index);
}

QStringList Trimmed(QStringList pieces)
{
    for (QString &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

bool AllEmpty(const QStringList &pieces)
{
    return std::all_of(pieces.begin(), pieces.end(), [](const QString &piece) { return piece.trimmed().isEmpty(); });
}

} // namespace

TReadingGridModel::TReadingGridModel(TBatchObject &batch, int series, const TBatchViewOptions &options,
                                     QObject *parent)
    : QAbstractTableModel(parent), FBatch(batch), FSeries(series), FOptions(options),
      FCaptions(ColumnCaptions(options))
{
    // This choice decides where note pieces begin, which cells are editable, and whether a limit
    // sign column exists at all.
    FFirstNoteColumn = batch.GaugeModelId().toUpper().contains(QStringLiteral("GAUGE_LM4")) ? 3 : 4;
    Reload();
}

TStatData &TReadingGridModel::Series() const
{
    return FBatch.Series(FSeries);
}

void TReadingGridModel::Reload()
{
    // Reload drops any uncollected edits. It stays inside the reset so that views discard their
    // indexes before FRows changes.
    beginResetModel();
    FBlockSize = Series().BlockSize;
    FRows = TReadingRows::Build(Series(), FOptions, FBlockSize);
    FEdits.clear();
    IndexNotes();
    endResetModel();
}

void TReadingGridModel::IndexNotes()
{
    FNoteIndex.clear();
    const std::vector<TReadingNote> &notes = Series().Notes;
    FNoteIndex.reserve(static_cast<qsizetype>(notes.size()));
    // The first note of a key wins, as it is the one the edits update.
    for (int i = static_cast<int>(notes.size()) - 1; i >= 0; --i)
        FNoteIndex.insert(NoteKey(notes[static_cast<std::size_t>(i)].Kind, notes[static_cast<std::size_t>(i)].Index), i);
}

int TReadingGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TReadingGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FCaptions.size());
}

QVariant TReadingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FCaptions.size())
        return {};
    if (role == Qt::DisplayRole)
        return FCaptions.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant TReadingGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Non-positive rows and columns are not rejected by the check above.
    const TReadingRow &row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Only when the notes begin at column 4 is that first note column left aligned; every
        // other cell is centred.
        if (FFirstNoteColumn == 4 && index.column() == 4)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case RowKindRole:
        return static_cast<int>(row.Kind);
    case ToneRole:
        return static_cast<int>(Tone(row, index.column()));
    case BackgroundRole:
        return static_cast<int>(Background(row, index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags TReadingGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only note columns are editable, and never on empty block rows.
    if (index.column() >= FFirstNoteColumn && !Row(index.row()).IsEmptyBlock())
        result |= Qt::ItemIsEditable;
    return result;
}

bool TReadingGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The whole row of pieces is kept, so the cell shows the edit at once through NotePieces while
    // the series stays untouched until CollectEdits.
    QStringList pieces = NotePieces(index.row());
    pieces[index.column() - FFirstNoteColumn] = value.toString();
    FEdits[index.row()] = pieces;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QString TReadingGridModel::CellText(int rowNumber, int column) const
{
    const TReadingRow &row = Row(rowNumber);
    if (column >= FFirstNoteColumn)
        return row.IsEmptyBlock() ? QString() : NotePieces(rowNumber).value(column - FFirstNoteColumn);
    return row.IsBlock() ? BlockCellText(row, column) : ReadingCellText(row, column);
}

QString TReadingGridModel::ReadingCellText(const TReadingRow &row, int column) const
{
    const TReadingRecord &reading = Series().Readings[static_cast<std::size_t>(row.Index)];
    switch (column) {
    case 0:
        // Only counted readings get a number label; other reading kinds leave the column blank.
        return row.Kind == rkCounted ? TReadingRows::Label(row, FBlockSize, FOptions.CharBlockDescription) : QString();
    case 1:
        return FormatThickness(reading.Value, 0, FOptions.Format).Text;
    case 2:
        return CalibrationName(reading.CalNumber);
    case 3:
        return RowLimitSign(row);
    default:
        return {};
    }
}

QString TReadingGridModel::BlockCellText(const TReadingRow &row, int column) const
{
    const TStatData &series = Series();
    if (row.Block == TReadingRow::SeriesMean)
        return column == 1 && series.Count > 0 ? QStringLiteral("x = ") + FormatThickness(series.Mean, 1, FOptions.Format).Text
                                               : QString();
    if (row.Block < 0 || row.Block >= static_cast<std::int32_t>(series.Blocks.size()))
        return {};
    const TBlockRecord &block = series.Blocks[static_cast<std::size_t>(row.Block)];
    switch (column) {
    case 1:
        return QStringLiteral("x = ") + FormatThickness(block.Mean, 1, FOptions.Format).Text;
    case 2:
        // The deviation appears only on block rows whose Position is 3 or more.
        return row.Position >= 3 ? QStringLiteral("o\u00B4= ") + FormatThickness(block.StdDev, 1, FOptions.Format).Text
                                 : QString();
    case 3:
        return RowLimitSign(row);
    default:
        return {};
    }
}

QString TReadingGridModel::CalibrationName(int calNumber) const
{
    return TReadingRows::CalibrationName(FBatch, FOptions, calNumber);
}

double TReadingGridModel::RowValue(const TReadingRow &row) const
{
    const TStatData &series = Series();
    if (!row.IsBlock())
        return series.Readings[static_cast<std::size_t>(row.Index)].Value;
    if (row.Block >= 0 && row.Block < static_cast<std::int32_t>(series.Blocks.size()))
        return series.Blocks[static_cast<std::size_t>(row.Block)].Mean;
    // A block row that points outside Blocks has no value, and LimitSign receives NoValue.
    return NoValue;
}

QString TReadingGridModel::RowLimitSign(const TReadingRow &row) const
{
    // A note column 3 takes the place of the sign.
    if (FFirstNoteColumn <= 3 || row.Block == TReadingRow::SeriesMean)
        return {};
    return TReadingRows::LimitSign(RowValue(row), Series());
}

int TReadingGridModel::NoteOf(const TReadingRow &row) const
{
    if (row.IsEmptyBlock())
        return -1;
    // The row kind serves as the note kind; NoteKey's upper-casing makes it match stored notes of
    // either case.
    return FNoteIndex.value(NoteKey(static_cast<char>(row.Kind), row.Index), -1);
}

QStringList TReadingGridModel::StoredPieces(const TReadingRow &row) const
{
    const int note = NoteOf(row);
    if (note < 0)
        return {};
    return Series().Notes[static_cast<std::size_t>(note)].Text.split(NoteSeparator);
}

QStringList TReadingGridModel::NotePieces(int row) const
{
    const auto edited = FEdits.find(row);
    if (edited != FEdits.end())
        return edited->second;
    // Pieces beyond the note columns are hidden here but kept by ApplyEdit. Padding to
    // NoteColumnCount keeps setData's piece index in range.
    QStringList pieces = Trimmed(StoredPieces(Row(row)).mid(0, NoteColumnCount()));
    while (pieces.size() < NoteColumnCount())
        pieces << QString();
    return pieces;
}

TReadingGridModel::TCellTone TReadingGridModel::Tone(const TReadingRow &row, int column) const
{
    if (row.Kind == rkDeleted || row.Kind == rkMissing)
        return ctGrey;
    // Only columns 1 to 3 are coloured, and only when a sign column exists; deleted and missing
    // rows are grey in every column.
    if (column < 1 || column > 3 || FFirstNoteColumn <= 3)
        return ctNormal;
    const QString sign = RowLimitSign(row);
    if (sign == QLatin1String("<<<"))
        return ctRed;
    if (sign == QLatin1String(">>>"))
        return ctBlue;
    return ctNormal;
}

TReadingGridModel::TCellBackground TReadingGridModel::Background(const TReadingRow &row, int rowNumber) const
{
    if (row.Kind == rkMissing)
        return cbGrey;
    if (row.IsBlock())
        return cbGreen;
    // Grid row numbers count the caption row as 0.
    return (rowNumber + 1) % 2 == 0 ? cbWhite : cbAlternate;
}

bool TReadingGridModel::SetReadingsActive(int firstRow, int lastRow, bool active)
{
    // The two bounds may come in either order and are clamped to the rows present: 5 and 2 cover
    // rows 2 to 5.
    const int last = std::min(std::max(firstRow, lastRow), rowCount() - 1);
    // Activating touches only deleted rows and deactivating only counted rows; rows of every other
    // kind are skipped.
    const TReadingRowKind affected = active ? rkDeleted : rkCounted;
    bool changed = false;
    for (int row = std::max(std::min(firstRow, lastRow), 0); row <= last; ++row) {
        if (Row(row).Kind != affected)
            continue;
        FBatch.SetReadingFlag(Row(row).Index, active, rfActive);
        changed = true;
    }
    return changed;
}

bool TReadingGridModel::CollectEdits()
{
    bool changed = false;
    // Removals are postponed because ApplyEdit looks notes up through FNoteIndex. New notes are
    // only appended, so existing indexes stay valid until the loop ends.
    std::vector<int> removed;
    for (const auto &[row, pieces] : FEdits)
        changed |= ApplyEdit(row, pieces, removed);
    if (!removed.empty()) {
        // Erasing from the highest index down keeps the lower indexes pointing at the right notes:
        // {1, 4} erases 4 first, then 1.
        std::sort(removed.begin(), removed.end(), std::greater<>());
        std::vector<TReadingNote> &notes = Series().Notes;
        for (int note : removed)
            notes.erase(notes.begin() + note);
    }
    if (changed)
        Series().Modified = true;
    FEdits.clear();
    // Positions shifted after the erasures and appends, so the index is rebuilt.
    IndexNotes();
    return changed;
}

bool TReadingGridModel::ApplyEdit(int row, const QStringList &pieces, std::vector<int> &removed)
{
    const TReadingRow &readingRow = Row(row);
    const QStringList stored = StoredPieces(readingRow);
    QStringList shown = Trimmed(stored.mid(0, NoteColumnCount()));
    while (shown.size() < NoteColumnCount())
        shown << QString();
    const QStringList typed = Trimmed(pieces);
    // Typed and shown pieces are both trimmed, so an edit that only adds or removes spaces changes
    // nothing and does not mark the series.
    if (typed == shown)
        return false;

    const QStringList beyond = stored.mid(NoteColumnCount());
    const int note = NoteOf(readingRow);
    // The note is deleted only when the typed pieces and the hidden ones beyond are all blank. The
    // result is true only if a note existed.
    if (AllEmpty(typed) && AllEmpty(beyond)) {
        if (note >= 0)
            removed.push_back(note);
        return note >= 0;
    }
    QStringList written;
    for (const QString &piece : typed)
        written << piece + QLatin1Char(' ');
    written << beyond;
    const QString text = written.join(NoteSeparator);
    std::vector<TReadingNote> &notes = Series().Notes;
    if (note >= 0)
        notes[static_cast<std::size_t>(note)].Text = text;
    else
        notes.push_back({static_cast<char>(QChar::toUpper(static_cast<char32_t>(readingRow.Kind))), readingRow.Index, text});
    return true;
}
