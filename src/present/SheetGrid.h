#pragma once

#include "XlsxWriter.h"

#include "store/batch/ThicknessUnits.h"

#include <QString>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

// One item of a data row (see TSheetGrid::DataRow).
struct TDataItem
{
    enum TKind { dkText, dkInteger, dkCharacter, dkValue };
    TKind Kind = dkText;
    QString Text;
    double Number = 0;
    int ExtraDecimals = 0;

    static TDataItem Label(const QString &text) { return {dkText, text, 0, 0}; }
    static TDataItem Integer(int number) { return {dkInteger, {}, static_cast<double>(number), 0}; }
    static TDataItem Character(QChar c) { return {dkCharacter, QString(c), 0, 0}; }
    static TDataItem Value(double micrometres, int extraDecimals) { return {dkValue, {}, micrometres, extraDecimals}; }
};

// A small sheet laid out in any order and written row by row at the end:
// section titles, framed ranges, aligned ranges and the data rows of the
// overview and statistics sheets.
class TSheetGrid
{
public:
    explicit TSheetGrid(const TThicknessFormat &format) : FFormat(format) {}

    void SetColumn(int column, double width, THorizontalAlign align = haGeneral);
    void Text(int row, int column, const QString &text, TCellStyle style = {});
    void Number(int row, int column, double value, TCellStyle style = {});
    // Bold, 12 points, merged over span columns; returns the first data row
    // below it (row + 2).
    int Title(int row, int column, int span, const QString &text);
    // Medium borders along the outer edges of the range.
    void Frame(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void Align(int firstRow, int column, int lastRow, THorizontalAlign align);
    // One item per column from column on. The text "#Unit" becomes the unit
    // text of the last value of the row, the text "*" nothing; a row with a character item
    // "%" or "*" shows its values in micrometres unconverted (ratios and
    // percentages). Values have their number format and no automatic range;
    // a missing one is "---". Returns row + 1.
    int DataRow(int row, int column, std::initializer_list<TDataItem> items);

    void WriteTo(TXlsxWriter &writer) const;

private:
    struct TCell
    {
        enum TKind { ckBlank, ckText, ckNumber };
        TKind Kind = ckBlank;
        QString Text;
        double Number = 0;
        TCellStyle Style;
        int MergeLast = 0;
    };
    struct TColumn
    {
        double Width = 0;
        THorizontalAlign Align = haGeneral;
    };
    struct TRange
    {
        int FirstRow, FirstColumn, LastRow, LastColumn;
    };

    TCell &At(int row, int column) { return FCells[{row, column}]; }
    std::map<std::pair<int, int>, TCell> LaidOut() const;

    const TThicknessFormat FFormat;
    std::map<int, TColumn> FColumns;
    std::map<std::pair<int, int>, TCell> FCells;
    std::vector<TRange> FFrames;
    std::vector<std::pair<TRange, THorizontalAlign>> FAligned;
};
