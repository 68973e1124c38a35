#include "ChartAxisUnit.h"

#include <algorithm>
#include <cmath>

namespace {

// Units whose formatting starts with three (or two) decimals before the
// whole-number rule; the others start with one.
int UnitDecimals(int unitIndex)
{
    switch (unitIndex) {
    case tuMillimetre: case tuMils: case tuThou: return 3;
    case tuCentimetre: case tuInch: return 2;
    default: return 1;
    }
}

double PowerOfTen(int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

} // namespace

TChartAxisUnit::TChartAxisUnit(const TThicknessFormat &format, double largestMicrometres)
    : FFormat(format)
{
    const double probe = std::isfinite(largestMicrometres) ? std::fabs(largestMicrometres) : 0.0;
    FUnitIndex = FormatThickness(probe, 0, format).UnitIndex;
}

TChartAxisUnit TChartAxisUnit::ForRange(const TThicknessFormat &format, double minimum, double maximum)
{
    double largest = NAN;
    for (double v : {minimum, maximum})
        if (std::isfinite(v))
            largest = std::isnan(largest) ? std::fabs(v) : std::max(largest, std::fabs(v));
    return TChartAxisUnit(format, largest);
}

// Divides in the same steps as FormatThickness so that halves round alike.
double TChartAxisUnit::ToUnit(double micrometres) const
{
    double value = micrometres;
    switch (FUnitIndex) {
    case tuMillimetre: value /= 1000; break;
    case tuCentimetre: value /= 1000; value /= 10; break;
    case tuMils: case tuThou: value /= 25.4; break;
    case tuInch: value /= 25.4; value /= 1000; break;
    case tuBcmPerSquareInch: value /= 1.55; break;
    default: break;
    }
    return value;
}

int TChartAxisUnit::BaseDecimals() const
{
    return FFormat.FixDecimal ? FFormat.Decimal : UnitDecimals(FUnitIndex);
}

int TChartAxisUnit::Decimals(double micrometres, int extraDecimals) const
{
    return Rounded(micrometres, extraDecimals).Decimals;
}

double TChartAxisUnit::Value(double micrometres, int extraDecimals) const
{
    return Rounded(micrometres, extraDecimals).Value;
}

TChartAxisUnit::TRounded TChartAxisUnit::Rounded(double micrometres, int extraDecimals) const
{
    TRounded result;
    if (!std::isfinite(micrometres))
        return result;
    const double value = std::fabs(ToUnit(micrometres));
    const bool whole = std::trunc(value) == value;
    result.Decimals = std::max(0, (!FFormat.FixDecimal && whole ? 0 : BaseDecimals()) + extraDecimals);
    // A whole number rounds to itself, so rounding needs no whole-number rule.
    const double scale = PowerOfTen(std::max(0, BaseDecimals() + extraDecimals));
    const double rounded = whole ? value : std::nearbyint(value * scale) / scale;
    result.Value = std::signbit(micrometres) && rounded != 0 ? -rounded : rounded;
    return result;
}

QString TChartAxisUnit::Text(double micrometres, int extraDecimals) const
{
    const TRounded rounded = Rounded(micrometres, extraDecimals);
    if (std::isnan(rounded.Value))
        return {};
    QString number = QString::number(rounded.Value, 'f', rounded.Decimals);
    if (FFormat.DecimalSeparator != QLatin1Char('.'))
        number.replace(QLatin1Char('.'), FFormat.DecimalSeparator);
    return number + QLatin1Char(' ') + UnitText();
}

QString AxisLabelFormat(int decimals)
{
    return QStringLiteral("0.") + QString(std::max(0, decimals), QLatin1Char('#'));
}
