/*
 * Turns thicknesses into spreadsheet cell values and text for export. FormatExportValue runs
 * FormatThickness with auto-ranging off, so a value stays in the base unit. ExportNumberText
 * prints that result for a CSV file, and ExportableText cleans strings before either writer gets
 * them.
 */
#include "ExportValue.h"

#include <algorithm>
#include <cmath>

TExportValue FormatExportValue(double micrometres, int extraDecimals, const TThicknessFormat &format,
                               bool noConversion)
{
    TExportValue value;
    // NaN and infinities return the defaults, with Missing set.
    if (!std::isfinite(micrometres))
        return value;
    TThicknessFormat cellFormat = format;
    cellFormat.AutoRange = false;
    if (noConversion)
        cellFormat.BaseUnit = tuMicrometre;
    const TFormattedThickness formatted = FormatThickness(micrometres, extraDecimals, cellFormat);
    // FormatThickness can still give NaN, which also counts as missing.
    value.Missing = std::isnan(formatted.Rounded);
    // Never "-0": a small negative value rounds to zero.
    value.Rounded = formatted.Rounded == 0 ? 0.0 : formatted.Rounded;
    value.Decimals = formatted.Decimals;
    value.UnitIndex = formatted.UnitIndex;
    return value;
}

QString ExportNumberText(const TExportValue &value, QChar decimalMark)
{
    if (value.Missing)
        return {};
    // Rounded 12.3 with Decimals 2 and mark ',' gives "12,30".
    return QString::number(value.Rounded, 'f', value.Decimals).replace(u'.', decimalMark);
}

namespace {

bool AllowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QString ExportableText(const QString &text)
{
    const auto bad = [](QChar c) { return c.isSurrogate() || !AllowedInXml(c.unicode()); };
    // Text without a bad character is returned as it is, with no copy built.
    if (std::none_of(text.begin(), text.end(), bad))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair and is copied whole. A lone half
        // of a pair is replaced below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
        } else {
            clean += bad(c) ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return clean;
}
