/*
 * Converts thicknesses held in micrometres to display text and back. FormatThickness picks a
 * display unit from the base unit and auto-ranging, rounds the value and appends the label from
 * ThicknessUnitText. ParseThickness reads a number with an optional unit and scales it back to
 * micrometres through UnitFactor. ApplyUnitEntryKey filters keystrokes for an entry field and
 * completes unit names as letters are typed.
 */
#include "ThicknessUnits.h"

#include "StatData.h"

#include "base/Settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// The order must follow the unit indices, since ThicknessUnitText indexes this array directly.
const std::array<QString, ThicknessUnitCount> &UnitTexts()
{
    static const std::array<QString, ThicknessUnitCount> texts = {
        QStringLiteral("um"), QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("mils"),
        QStringLiteral("inch"), QStringLiteral("thou"),
        QStringLiteral("BCM/in") + QChar(0x00B2),
        QStringLiteral("cm") + QChar(0x00B3) + QStringLiteral("/m") + QChar(0x00B2)};
    return texts;
}

// Exponents of zero or below give 1.
double PowerOfTen(int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Rounds to the given number of decimals, halves to even.
double RoundDecimals(double value, int decimals)
{
    const double scale = PowerOfTen(decimals);
    return std::nearbyint(value * scale) / scale;
}

// Maps a unit label to micrometres per unit, e.g. "mm" gives 1000, so 2.5 mm is 2500. Any label
// not listed, including the micrometre one, gives 1.
double UnitFactor(const QString &unit)
{
    if (unit == QLatin1String("mm"))
        return 1000;
    if (unit == QLatin1String("cm"))
        return 10000;
    if (unit == QLatin1String("m"))
        return 1000000;
    if (unit == QLatin1String("mil") || unit == QLatin1String("mils") || unit == QLatin1String("thou")
        || unit == QLatin1String("tho"))
        return 25.4;
    if (unit == QLatin1String("in") || unit == QLatin1String("inch"))
        return 25400;
    return 1;
}

bool IsNumberChar(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit();
}

bool IsEntryLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool IsAcceptedEntryKey(QChar key)
{
    static const QString accepted = QStringLiteral("\b +,-.0123456789chilmnostu");
    return accepted.contains(key);
}

} // namespace

QString ThicknessUnitText(int unitIndex)
{
    // An index out of range falls back to the micrometre label instead of failing.
    if (unitIndex < 0 || unitIndex >= ThicknessUnitCount)
        unitIndex = tuMicrometre;
    return UnitTexts()[static_cast<std::size_t>(unitIndex)];
}

TThicknessFormat ThicknessFormatFromSettings(const TSettingsRecord &settings)
{
    TThicknessFormat format;
    format.BaseUnit = settings.BaseUnit;
    format.FixDecimal = settings.FixDecimal;
    format.Decimal = std::clamp(settings.Decimal, 0, 9);
    format.AutoRange = settings.AutoRange;
    // As the settings dialog reads it: anything but "." is the comma.
    format.DecimalSeparator = settings.DecimalSeparator == u'.' ? u'.' : u',';
    return format;
}

TFormattedThickness FormatThickness(double micrometres, int extraDecimals, const TThicknessFormat &format)
{
    TFormattedThickness result;
    // NaN and infinities give a NaN Rounded and leave the other result fields at their defaults.
    if (std::isnan(micrometres) || std::isinf(micrometres)) {
        result.Rounded = NAN;
        return result;
    }
    const bool negative = std::signbit(micrometres);
    double value = std::fabs(micrometres);
    int decimals = 1;
    int unit = tuMicrometre;
    const int base = format.BaseUnit;
    const bool autoRange = format.AutoRange;

    // Auto-range example: 2500 µm with base µm becomes 2.5 mm with 3 decimals. A millimetre value
    // above 1000 goes on to centimetres in the next step.
    if (base == tuMillimetre || base == tuCentimetre || (base == tuMicrometre && autoRange && value / 1000 > 1)) {
        value /= 1000;
        unit = tuMillimetre;
        decimals = 3;
    }
    if (base == tuCentimetre
        || ((base == tuMicrometre || base == tuMillimetre) && autoRange && value / 1000 > 1)) {
        value /= 10;
        unit = tuCentimetre;
        decimals = 2;
    }
    // Imperial bases first convert to mils at 25.4 µm each. Inch then divides by 1000, and mils
    // auto-ranges to inch above 1000 mils.
    if (base == tuMils || base == tuInch || base == tuThou) {
        value /= 25.4;
        decimals = 3;
        unit = base == tuThou ? tuThou : tuMils;
    }
    if (base == tuInch || (base == tuMils && autoRange && value / 1000 > 1)) {
        value /= 1000;
        unit = tuInch;
        decimals = 2;
    }
    // These two units keep the micrometre number, except that BCM per square inch is divided by
    // 1.55.
    if (base == tuBcmPerSquareInch || base == tuCubicCmPerSquareMetre) {
        unit = base;
        if (base == tuBcmPerSquareInch)
            value /= 1.55;
    }

    // Without fixed decimals a whole number shows none: 3000 µm auto-ranged prints "3 mm", while
    // 2.5 mm prints "2.500 mm". extraDecimals is added afterwards, and the sum is kept at 0 or
    // above.
    if (format.FixDecimal)
        decimals = format.Decimal;
    else if (std::trunc(value) == value)
        decimals = 0;
    decimals = std::max(0, decimals + extraDecimals);

    double rounded = RoundDecimals(value, decimals);
    // A value that rounds to zero is shown without a sign.
    if (negative && rounded != 0)
        rounded = -rounded;

    result.Rounded = rounded;
    result.Decimals = decimals;
    result.UnitIndex = unit;
    QString number = QString::number(rounded, 'f', decimals);
    if (format.DecimalSeparator != QLatin1Char('.'))
        number.replace(QLatin1Char('.'), format.DecimalSeparator);
    result.Text = number + QLatin1Char(' ') + ThicknessUnitText(unit);
    return result;
}

double ParseThickness(const QString &text, int baseUnit)
{
    // Text without any digit gives NoValue at once.
    bool hasDigit = false;
    for (QChar c : text)
        hasDigit = hasDigit || c.isDigit();
    if (!hasDigit)
        return NoValue;

    QString rest = text;
    rest.replace(QLatin1Char(','), QLatin1Char('.'));
    qsizetype start = 0;
    // The number is the first run of '-', '.' and digits after any other characters are skipped.
    // Commas have already become dots, so "2,5 mm" reads as 2.5.
    while (start < rest.size() && !IsNumberChar(rest[start]))
        ++start;
    qsizetype end = start;
    while (end < rest.size() && IsNumberChar(rest[end]))
        ++end;

    // Always "." as the separator, whatever the process locale says.
    const QByteArray number = rest.mid(start, end - start).toLatin1();
    double value = 0;
    const char *numberEnd = number.constData() + number.size();
    const auto [parsedEnd, failure] = std::from_chars(number.constData(), numberEnd, value);
    // from_chars must consume the whole run, so "1.2.3" or a lone "-" gives NoValue.
    if (number.isEmpty() || failure != std::errc() || parsedEnd != numberEnd)
        return NoValue;

    // The text after the number is the unit. With none, the base unit's label is used, so "2,5"
    // with base inch gives 63500.
    QString unit = rest.mid(end).trimmed();
    if (unit.isEmpty())
        unit = ThicknessUnitText(baseUnit);
    return value * UnitFactor(unit);
}

TUnitEntryResult ApplyUnitEntryKey(const QString &text, int caret, QChar key)
{
    TUnitEntryResult result;
    result.Text = text;
    // A caret outside the text is pulled to its nearest end.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    result.Caret = caret;
    // Enter keys only request a focus move: the text is unchanged and Accepted stays false.
    if (key == QLatin1Char('\r') || key == QLatin1Char('\n')) {
        result.MoveFocus = true;
        return result;
    }
    if (key == QChar(0x00B5) || key == QChar(0x03BC))
        key = QLatin1Char('u');
    // Any other key outside the accepted set leaves the text and caret as they were, with Accepted
    // false.
    if (!IsAcceptedEntryKey(key))
        return result;

    result.Accepted = true;
    if (key == QLatin1Char('\b')) {
        if (caret > 0) {
            result.Text.remove(caret - 1, 1);
            result.Caret = caret - 1;
        }
        return result;
    }

    QString head = text.left(caret);
    QString tail = text.mid(caret);
    if (IsEntryLetter(key)) {
        // The letters typed so far, the new one included, pick the first unit
        // they begin; the field is completed with the rest of that unit.
        qsizetype letters = 1;
        for (QChar c : head)
            letters += IsEntryLetter(c) ? 1 : 0;
        const QString typed = head + key + tail;
        // Example: text "12 " with caret 3 and key 'm' counts 1 letter. "u" is not found in "12
        // m", but "m" is, so the tail becomes "m", giving "12 mm" with caret 4. When no unit
        // matches, the old tail is kept.
        static const QString units[] = {QStringLiteral("um"), QStringLiteral("um"), QStringLiteral("mm"),
                                        QStringLiteral("cm"), QStringLiteral("inch"), QStringLiteral("mils")};
        for (const QString &unit : units) {
            if (typed.contains(unit.left(letters))) {
                tail = unit.mid(letters);
                break;
            }
        }
    }
    result.Text = head + key + tail;
    result.Caret = caret + 1;
    return result;
}
