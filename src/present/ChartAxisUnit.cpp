#include "ChartAxisUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    constexpr double Powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    double result = 1;
    for (; exponent >= 12; exponent -= 12)
        result *= Powers[12];
    return result * Powers[std::max(exponent, 0)];
}

// From 2^52 on every double is a whole number.
constexpr double WholeFrom = 4503599627370496.0;

// These two run once per value of a million-value chart: without SSE4.1,
// std::trunc and std::nearbyint are library calls that cost more than the
// rest of the conversion.
bool IsWhole(double nonNegative)
{
    return nonNegative >= WholeFrom
           || static_cast<double>(static_cast<std::int64_t>(nonNegative)) == nonNegative;
}

// Nearest whole number, halves to even, as std::nearbyint gives in the
// default rounding mode: adding 1.5 x 2^52 leaves no bits for a fraction.
double RoundHalfEven(double nonNegative)
{
    constexpr double Shift = 1.5 * WholeFrom;
    return nonNegative >= WholeFrom ? nonNegative : (nonNegative + Shift) - Shift;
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
    const bool whole = IsWhole(value);
    result.Decimals = std::max(0, (!FFormat.FixDecimal && whole ? 0 : BaseDecimals()) + extraDecimals);
    // A whole number rounds to itself, so rounding needs no whole-number rule.
    const double scale = PowerOfTen(std::max(0, BaseDecimals() + extraDecimals));
    const double rounded = whole ? value : RoundHalfEven(value * scale) / scale;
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
