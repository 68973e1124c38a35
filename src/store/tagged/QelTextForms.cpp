/*
 * Converts between text and the stored value forms. It translates single-byte ANSI text to and
 * from QString, and turns a day count from 1899-12-30, with the time as the fraction, into a UTC
 * QDateTime and back. It prints floating-point numbers in their shortest round-trip form with the
 * locale's decimal point, and it parses numbers typed with either '.' or ',' as separator and
 * optional thousands grouping.
 */
#include "store/tagged/QelTextForms.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

// windows-1252 0x80..0x9F; the five unassigned bytes map to themselves.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::optional<char> AnsiByteOf(char16_t unit)
{
    // ASCII and 0xA0..0xFF share their code with Unicode. Only the 0x80..0x9F range needs the
    // table, searched for the byte whose entry matches.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

namespace {

const QDate &DayZero()
{
    static const QDate day(1899, 12, 30);
    return day;
}

constexpr qint64 MsPerDay = 86400000;

QString Localised(QString text)
{
    const QString point = QLocale().decimalPoint();
    // Only the decimal point is swapped; an exponent or sign from to_chars is left as it is.
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

template <class T>
QString Shortest(T value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buffer[64];
    // std::to_chars without a format gives the shortest text that reads back to the same value.
    // Special values are handled before, so the output is always a plain number.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Localised(QString::fromLatin1(buffer, result.ptr - buffer));
}

// A plain decimal number with "." as separator and an optional exponent.
std::optional<double> ParsePlain(QString text)
{
    // A leading '+' is stripped because from_chars does not accept one.
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    if (text.isEmpty())
        return std::nullopt;
    // Only digits, signs, points and exponent letters may pass, so words such as "inf" or "nan",
    // which from_chars would read, are refused.
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("+-.eE").contains(c))
            return std::nullopt;
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // The whole text must be consumed. "1.5x" is refused above, and "1.5-2" fails here.
    if (result.ec != std::errc() || result.ptr != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

bool IsDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString AnsiToString(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<uchar>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray StringToAnsi(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text)
        *out++ = AnsiByteOf(c.unicode()).value_or('?');
    return bytes;
}

QDateTime DateTimeFromDays(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    // The fraction is rounded to milliseconds and capped at 23:59:59.999, so a fraction that
    // rounds up to a whole day cannot produce an invalid 24:00 time.
    const qint64 ms = std::min<qint64>(std::llround(std::fabs(days - whole) * MsPerDay), MsPerDay - 1);
    // Negative values count back from day zero while their fraction still runs forward from
    // midnight. For example, -1.25 is 06:00 on 1899-12-29.
    return QDateTime(DayZero().addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)),
        Qt::UTC);
}

double DaysFromDateTime(const QDateTime &dateTime)
{
    const double days = static_cast<double>(DayZero().daysTo(dateTime.date()));
    const double time = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / MsPerDay;
    // Before day zero the time is subtracted, mirroring DateTimeFromDays, so 1899-12-29 06:00
    // gives -1.25 again.
    return days >= 0 ? days + time : days - time;
}

QString FormatShortest(double value)
{
    return Shortest(value);
}

QString FormatShortest(float value)
{
    return Shortest(value);
}

std::optional<double> ParseTolerantNumber(const QString &input)
{
    QString text = input.trimmed();
    const qsizetype dots = text.count(QLatin1Char('.'));
    const qsizetype commas = text.count(QLatin1Char(','));
    // With several separators, or one of each, the separator that comes last is taken as the
    // decimal one. Each group after the first must be exactly three digits. "1.234,5" becomes
    // "1234.5", and "1,23,4" is refused.
    if (dots > 1 || commas > 1 || (dots == 1 && commas == 1)) {
        const bool dotIsDecimal = text.lastIndexOf(QLatin1Char('.')) > text.lastIndexOf(QLatin1Char(','));
        const QChar decimal = dotIsDecimal ? QLatin1Char('.') : QLatin1Char(',');
        const QChar thousands = dotIsDecimal ? QLatin1Char(',') : QLatin1Char('.');
        if (text.count(decimal) > 1)
            return std::nullopt;
        const qsizetype decimalAt = text.indexOf(decimal);
        const QStringList groups = text.left(decimalAt).split(thousands);
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3 || !IsDigits(groups.at(i)))
                return std::nullopt;
        text = groups.join(QString()) + QLatin1Char('.') + text.mid(decimalAt + 1);
    } else if (commas == 1) {
        // A single comma is always decimal: "2,5" gives 2.5, and "1,234" gives 1.234, not one
        // thousand two hundred thirty-four.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return ParsePlain(text);
}
