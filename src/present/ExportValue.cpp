#include "ExportValue.h"

#include <cmath>

TExportValue FormatExportValue(double micrometres, int extraDecimals, const TThicknessFormat &format,
                               bool noConversion)
{
    TExportValue value;
    if (!std::isfinite(micrometres))
        return value;
    TThicknessFormat cellFormat = format;
    cellFormat.AutoRange = false;
    if (noConversion)
        cellFormat.BaseUnit = tuMicrometre;
    const TFormattedThickness formatted = FormatThickness(micrometres, extraDecimals, cellFormat);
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
    return QString::number(value.Rounded, 'f', value.Decimals).replace(u'.', decimalMark);
}
