#pragma once

#include "store/batch/ThicknessUnits.h"

// A thickness as a spreadsheet cell takes it: the rounded number in the base
// unit (never switched to a larger unit), and with noConversion in
// micrometres as they are, for ratios and percentages that go through the
// same rounding. NaN and infinite values are missing ("---").
struct TExportValue
{
    bool Missing = true;
    double Rounded = 0;
    int Decimals = 0;
    int UnitIndex = 0;
};

TExportValue FormatExportValue(double micrometres, int extraDecimals, const TThicknessFormat &format,
                               bool noConversion = false);

// text with every code point that XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// unpaired surrogates) replaced by U+FFFD, so the workbook stays well-formed
// and the CSV file holds the same text.
QString ExportableText(const QString &text);

// The same number as a text with the given decimal mark, as a CSV file
// carries it ("12.34", "12,34"); empty when missing.
QString ExportNumberText(const TExportValue &value, QChar decimalMark);
