/*
 * Collects the cells, column layouts, frames and aligned ranges of a small sheet in any order,
 * then writes them out. Cells live in a map keyed by (row, column) that At fills on demand. Frames
 * and alignments are only recorded, and LaidOut applies them to a copy of the cells. Alignment
 * precedence is: a cell's own alignment first, then an Align range, then the column's alignment.
 * WriteTo sets the columns first and then writes the cells in the map's row-major order.
 */
#include "SheetGrid.h"

#include "ExportValue.h"
#include "BatchViewOptions.h"

#include <algorithm>

void TSheetGrid::SetColumn(int column, double width, THorizontalAlign align)
{
    // Replaces any earlier width and alignment set for the same column.
    FColumns[column] = {width, align};
}

void TSheetGrid::Text(int row, int column, const QString &text, TCellStyle style)
{
    // At creates a blank cell when none exists, so text may overwrite a cell that a title or frame
    // already touched.
    TCell &cell = At(row, column);
    cell.Kind = TCell::ckText;
    cell.Text = text;
    cell.Style = style;
}

void TSheetGrid::Number(int row, int column, double value, TCellStyle style)
{
    TCell &cell = At(row, column);
    cell.Kind = TCell::ckNumber;
    cell.Number = value;
    cell.Style = style;
}

int TSheetGrid::Title(int row, int column, int span, const QString &text)
{
    TCellStyle style;
    style.Bold = true;
    style.Large = true;
    // The cells covered by the merge get the title style too; they are later written as styled
    // blanks.
    for (int c = column + 1; c < column + span; ++c)
        At(row, c).Style = style;
    Text(row, column, text, style);
    // The last column of the merge; for column 2 and span 3 it is 4, and WriteTo merges only when
    // it lies right of the start.
    At(row, column).MergeLast = column + span - 1;
    return row + 2;
}

void TSheetGrid::Frame(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    FFrames.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

void TSheetGrid::Align(int firstRow, int column, int lastRow, THorizontalAlign align)
{
    FAligned.push_back({{firstRow, column, lastRow, column}, align});
}

int TSheetGrid::DataRow(int row, int column, std::initializer_list<TDataItem> items)
{
    // A single '%' or '*' character item makes every value of the row unconverted, including
    // values placed before it.
    const bool unconverted = std::any_of(items.begin(), items.end(), [](const TDataItem &item) {
        return item.Kind == TDataItem::dkCharacter && (item.Text == u"%" || item.Text == u"*");
    });
    // Stays micrometre until a value sets it, so "#Unit" shows the unit of the nearest value to
    // its left, or micrometre when there is none.
    int unitIndex = tuMicrometre;
    for (const TDataItem &item : items) {
        switch (item.Kind) {
        case TDataItem::dkText:
            if (item.Text == u"#Unit")
                Text(row, column, ThicknessUnitText(unitIndex));
            else if (item.Text != u"*")
                Text(row, column, item.Text);
            break;
        case TDataItem::dkInteger:
            Number(row, column, item.Number);
            break;
        case TDataItem::dkCharacter:
            Text(row, column, item.Text);
            break;
        case TDataItem::dkValue: {
            const TExportValue value = FormatExportValue(item.Number, item.ExtraDecimals, FFormat, unconverted);
            if (value.Missing) {
                Text(row, column, MissingValueText);
                break;
            }
            unitIndex = value.UnitIndex;
            TCellStyle style;
            // Only values with extra decimals get a fixed decimal count in their style; the others
            // keep the style's default.
            if (item.ExtraDecimals > 0)
                style.Decimals = value.Decimals;
            Number(row, column, value.Rounded, style);
            break;
        }
        }
        // Every item, skipped or not, advances one column.
        ++column;
    }
    return row + 1;
}

std::map<std::pair<int, int>, TSheetGrid::TCell> TSheetGrid::LaidOut() const
{
    // Works on a copy, so WriteTo stays const and repeated calls do not stack borders twice.
    std::map<std::pair<int, int>, TCell> cells = FCells;
    for (const TRange &frame : FFrames) {
        for (int row = frame.FirstRow; row <= frame.LastRow; ++row) {
            for (int column = frame.FirstColumn; column <= frame.LastColumn; ++column) {
                std::uint8_t edges = 0;
                if (column == frame.FirstColumn)
                    edges |= beLeft;
                if (column == frame.LastColumn)
                    edges |= beRight;
                if (row == frame.FirstRow)
                    edges |= beTop;
                if (row == frame.LastRow)
                    edges |= beBottom;
                // Inner cells of a frame have no edges and are not created; edge cells are created
                // even when empty, so the border still shows.
                if (edges)
                    cells[{row, column}].Style.Borders |= edges;
            }
        }
    }
    // Align touches only cells that exist and still have general alignment; it never creates
    // cells.
    for (const auto &[range, align] : FAligned) {
        for (int row = range.FirstRow; row <= range.LastRow; ++row) {
            auto found = cells.find({row, range.FirstColumn});
            if (found != cells.end() && found->second.Style.Align == haGeneral)
                found->second.Style.Align = align;
        }
    }
    // Column alignment comes last and fills only what a cell or an Align range left general.
    for (auto &[position, cell] : cells) {
        auto column = FColumns.find(position.second);
        if (column != FColumns.end() && cell.Style.Align == haGeneral)
            cell.Style.Align = column->second.Align;
    }
    return cells;
}

void TSheetGrid::WriteTo(TXlsxWriter &writer) const
{
    for (const auto &[column, layout] : FColumns) {
        TCellStyle style;
        style.Align = layout.Align;
        writer.SetColumn(column, layout.Width, style);
    }
    // The map's order is the row order the writer needs.
    for (const auto &[position, cell] : LaidOut()) {
        const auto [row, column] = position;
        // A merge start cell goes through Merge with its text. An empty text cell falls through to
        // WriteBlank, so its style still shows.
        if (cell.MergeLast > column)
            writer.Merge(row, column, cell.MergeLast, cell.Text, cell.Style);
        else if (cell.Kind == TCell::ckText && !cell.Text.isEmpty())
            writer.WriteText(row, column, cell.Text, cell.Style);
        else if (cell.Kind == TCell::ckNumber)
            writer.WriteNumber(row, column, cell.Number, cell.Style);
        else
            writer.WriteBlank(row, column, cell.Style);
    }
}
