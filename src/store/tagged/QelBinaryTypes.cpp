/*
 * Implements the value types a tag attribute can hold: integers, a blob, a Boolean, a fixed-point
 * currency, a day-count date-time, several floating-point forms, a char and three string kinds.
 * Each type converts its value to and from text, using the current locale where a separator or
 * date format is involved. Each also writes and reads its value through TQelStreamWriter and
 * TQelStreamReader in the layout TQelBinaryStreamData expects. Integers are stored little-endian
 * in their own width. Single, double, Real48 and Comp values travel as 80-bit extended numbers,
 * and the blob and string kinds carry a length prefix. Text that does not parse throws
 * EQelConvertError, except in the floating-point types, which keep their old value.
 */
#include "store/tagged/QelBinaryTypes.h"

#include "store/tagged/QelBinaryError.h"
#include "store/tagged/QelStreamIO.h"
#include "store/tagged/QelTextForms.h"

#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

QEL_BINARY_CLASS_INFO(TQelBinaryBlob, btBlob, true)
QEL_BINARY_CLASS_INFO(TQelBinaryBoolean, btBoolean, true)
QEL_BINARY_CLASS_INFO(TQelBinaryCurrency, btCurrency, true)
QEL_BINARY_CLASS_INFO(TQelBinaryDateTime, btDateTime, true)
QEL_BINARY_CLASS_INFO(TQelBinaryReal48, btReal48, true)
QEL_BINARY_CLASS_INFO(TQelBinarySingle, btSingle, true)
QEL_BINARY_CLASS_INFO(TQelBinaryDouble, btDouble, true)
QEL_BINARY_CLASS_INFO(TQelBinaryExtended, btExtended, true)
QEL_BINARY_CLASS_INFO(TQelBinaryComp, btComp, true)
QEL_BINARY_CLASS_INFO(TQelBinaryByte, btByte, true)
QEL_BINARY_CLASS_INFO(TQelBinaryShortint, btShortint, true)
QEL_BINARY_CLASS_INFO(TQelBinaryChar, btChar, true)
QEL_BINARY_CLASS_INFO(TQelBinaryWord, btWord, true)
QEL_BINARY_CLASS_INFO(TQelBinarySmallint, btSmallint, true)
QEL_BINARY_CLASS_INFO(TQelBinaryLongword, btLongword, true)
QEL_BINARY_CLASS_INFO(TQelBinaryLongint, btLongint, true)
QEL_BINARY_CLASS_INFO(TQelBinaryInt64, btInt64, true)
QEL_BINARY_CLASS_INFO(TQelBinaryAnsiString, btAnsiString, true)
QEL_BINARY_CLASS_INFO(TQelBinaryWideString, btWideString, true)
QEL_BINARY_CLASS_INFO(TQelBinaryShortString, btShortString, true)

namespace {

[[noreturn]] void ThrowConvert(const QString &text, const char *what)
{
    throw EQelConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Widens the locale's short formats so text keeps a four-digit year and seconds. For example,
// "dd.MM.yy HH:mm" becomes "dd.MM.yyyy HH:mm:ss". The same format serves both printing and
// parsing, so both round-trip.
QString DateTimeFormat(const QLocale &locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    if (!time.contains(QLatin1String("ss")))
        time.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return date + QLatin1Char(' ') + time;
}

} // namespace

// Integers --------------------------------------------------------------

template <class TValue>
QString TQelBinaryInteger<TValue>::AsText() const
{
    return QString::number(this->m_value);
}

template <class TValue>
void TQelBinaryInteger<TValue>::SetAsText(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    if constexpr (std::is_signed_v<TValue>) {
        // Parsed in 64 bits and range-checked against the target type afterwards. For example,
        // "300" parses for quint8 but exceeds 255 and throws.
        const qlonglong value = trimmed.toLongLong(&ok, 10);
        if (ok && value >= std::numeric_limits<TValue>::min() && value <= std::numeric_limits<TValue>::max())
            return this->SetValue(static_cast<TValue>(value));
    } else {
        // A leading minus is refused for unsigned types, so negative text always throws instead of
        // being parsed as a number.
        const qulonglong value = trimmed.startsWith(QLatin1Char('-')) ? 0 : trimmed.toULongLong(&ok, 10);
        if (ok && value <= std::numeric_limits<TValue>::max())
            return this->SetValue(static_cast<TValue>(value));
    }
    ThrowConvert(text, "integer value");
}

template <class TValue>
void TQelBinaryInteger<TValue>::WriteValue(TQelStreamWriter &writer) const
{
    uchar bytes[sizeof(TValue)];
    qToLittleEndian(this->m_value, bytes);
    writer.Write(bytes, sizeof bytes);
}

template <class TValue>
void TQelBinaryInteger<TValue>::ReadValue(TQelStreamReader &reader)
{
    uchar bytes[sizeof(TValue)];
    reader.Read(bytes, sizeof bytes);
    this->SetValue(qFromLittleEndian<TValue>(bytes));
}

// Only these integer widths are instantiated; using the template with any other type fails at link
// time.
template class TQelBinaryInteger<quint8>;
template class TQelBinaryInteger<qint8>;
template class TQelBinaryInteger<quint16>;
template class TQelBinaryInteger<qint16>;
template class TQelBinaryInteger<quint32>;
template class TQelBinaryInteger<qint32>;
template class TQelBinaryInteger<qint64>;

// Blob ------------------------------------------------------------------

void TQelBinaryBlob::SetValue(const QByteArray &data)
{
    m_data = data;
    ValueChanged();
}

char *TQelBinaryBlob::SetSize(qint64 size)
{
    const qsizetype old = m_data.size();
    // Growing the blob zero-fills the new bytes, so the returned pointer never exposes
    // uninitialised memory; shrinking just cuts the tail.
    m_data.resize(size);
    if (size > old)
        std::memset(m_data.data() + old, 0, size - old);
    ValueChanged();
    return m_data.data();
}

qint64 TQelBinaryBlob::ReadInto(void *buffer, qint64 length) const
{
    // A buffer too small for the data gets nothing copied and receives the needed size negated.
    // With 10 bytes stored and length 4, the result is -10.
    if (length < Size())
        return -Size();
    if (Size() > 0)
        std::memcpy(buffer, m_data.constData(), m_data.size());
    return Size();
}

void TQelBinaryBlob::WriteFrom(const void *buffer, qint64 length)
{
    m_data = QByteArray(static_cast<const char *>(buffer), length);
    ValueChanged();
}

// Each byte becomes two letters from 'A' to 'P', high nibble first. Byte 0x3C gives 'A'+3 and
// 'A'+12, that is "DM".
QString TQelBinaryBlob::AsText() const
{
    QString text(m_data.size() * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : m_data) {
        const auto b = static_cast<uchar>(byte);
        *out++ = QLatin1Char(char('A' + (b >> 4)));
        *out++ = QLatin1Char(char('A' + (b & 0x0F)));
    }
    return text;
}

void TQelBinaryBlob::SetAsText(const QString &text)
{
    // Reads the letters in pairs, the reverse of AsText. A trailing odd character is ignored
    // because of the integer division.
    QByteArray data(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const int high = text.at(2 * i).unicode() - 'A';
        const int low = text.at(2 * i + 1).unicode() - 'A';
        data[i] = static_cast<char>(((high << 4) + low) & 0xFF);
    }
    SetValue(data);
}

void TQelBinaryBlob::WriteValue(TQelStreamWriter &writer) const
{
    // The 64-bit length comes first. ReadValue relies on ReadBytes to check that length against
    // the stream before allocating.
    writer.WriteUInt64(static_cast<quint64>(m_data.size()));
    writer.Write(m_data.constData(), m_data.size());
}

void TQelBinaryBlob::ReadValue(TQelStreamReader &reader)
{
    SetValue(reader.ReadBytes(reader.ReadUInt64()));
}

void TQelBinaryBlob::AssignValue(const TQelBinaryAttribute &source)
{
    m_data = static_cast<const TQelBinaryBlob &>(source).m_data;
}

// Boolean ---------------------------------------------------------------

QString TQelBinaryBoolean::AsText() const
{
    return m_value ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

void TQelBinaryBoolean::SetAsText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    // Accepts English and German words in any case and with surrounding spaces. Anything else must
    // be a number, where nonzero means true, so "0.0" is false and "2" is true.
    if (word == QLatin1String("true") || word == QLatin1String("ja"))
        return SetValue(true);
    if (word == QLatin1String("false") || word == QLatin1String("nein"))
        return SetValue(false);
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        ThrowConvert(text, "Boolean value");
    SetValue(number != 0);
}

void TQelBinaryBoolean::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteByte(m_value ? 1 : 0);
}

void TQelBinaryBoolean::ReadValue(TQelStreamReader &reader)
{
    SetValue(reader.ReadByte() != 0);
}

// Currency --------------------------------------------------------------

void TQelBinaryCurrency::SetAsDouble(double value)
{
    const double scaled = std::nearbyint(value * Scale);
    // The bound is 2^63, the first magnitude a qint64 cannot hold; the negated test also throws
    // for NaN.
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        throw EQelConvertError(QStringLiteral("Floating-point overflow"));
    SetValue(static_cast<qint64>(scaled));
}

QString TQelBinaryCurrency::AsText() const
{
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 still has a valid
    // absolute value.
    const quint64 magnitude = m_value < 0 ? quint64(0) - quint64(m_value) : quint64(m_value);
    QString text = QString::number(magnitude / Scale);
    // The remainder is padded to four digits, then trailing zeros are dropped. A remainder of 5000
    // gives ".5", and 0 gives no fraction at all.
    QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLocale().decimalPoint() + fraction;
    return m_value < 0 ? QLatin1Char('-') + text : text;
}

void TQelBinaryCurrency::SetAsText(const QString &input)
{
    QString text = input.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const QString point = QLocale().decimalPoint();
    const qsizetype at = text.indexOf(point);
    const QString whole = at < 0 ? text : text.left(at);
    const QString fraction = at < 0 ? QString() : text.mid(at + point.size());
    auto digitsOnly = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    if ((whole.isEmpty() && fraction.isEmpty()) || !digitsOnly(whole) || !digitsOnly(fraction) || whole.size() > 15)
        ThrowConvert(input, "currency value");
    // At most 15 integer digits, so the scaled magnitude fits in 64 bits unsigned.
    quint64 scaled = (whole.isEmpty() ? 0 : whole.toULongLong()) * Scale;
    // The fraction is padded or cut to exactly four digits. Worked case, "12.34567": whole 12
    // gives 12*Scale, "3456" is added, and the rest "7" rounds up to 12*Scale+3457.
    scaled += (fraction + QStringLiteral("0000")).left(4).toULongLong();
    // Digits beyond the fourth decimal round to nearest, ties to even.
    const QStringView rest = QStringView(fraction).mid(std::min<qsizetype>(4, fraction.size()));
    if (!rest.isEmpty()) {
        // Above half means a first rest digit over 5, or a 5 followed by any nonzero digit. For
        // example, "0.00015" is an exact half on an odd 1 and becomes 2, while "0.00005" stays 0.
        const bool overHalf = rest.at(0) > QLatin1Char('5')
            || (rest.at(0) == QLatin1Char('5') && rest.mid(1).count(QLatin1Char('0')) != rest.size() - 1);
        const bool half = rest.at(0) == QLatin1Char('5') && !overHalf;
        if (overHalf || (half && (scaled & 1)))
            ++scaled;
    }
    // A negative value may reach 2^63 because qint64 holds one more negative value than positive.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (scaled > limit)
        ThrowConvert(input, "currency value");
    SetValue(negative ? static_cast<qint64>(quint64(0) - scaled) : static_cast<qint64>(scaled));
}

void TQelBinaryCurrency::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteUInt64(static_cast<quint64>(m_value));
}

void TQelBinaryCurrency::ReadValue(TQelStreamReader &reader)
{
    SetValue(static_cast<qint64>(reader.ReadUInt64()));
}

// DateTime --------------------------------------------------------------

QString TQelBinaryDateTime::AsText() const
{
    // Values outside the range the conversion accepts, or non-finite ones, print as the bare
    // number instead of a date.
    const QDateTime dateTime = DateTimeFromDays(m_value);
    if (!dateTime.isValid())
        return FormatShortest(m_value);
    return QLocale().toString(dateTime, DateTimeFormat(QLocale()));
}

void TQelBinaryDateTime::SetAsText(const QString &text)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    // Tries the full date-and-time format first, then the date alone at midnight UTC, and finally
    // ISO 8601 text.
    QDateTime dateTime = locale.toDateTime(trimmed, DateTimeFormat(locale));
    if (!dateTime.isValid()) {
        QString dateOnly = locale.dateFormat(QLocale::ShortFormat);
        if (!dateOnly.contains(QLatin1String("yyyy")))
            dateOnly.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        const QDate date = locale.toDate(trimmed, dateOnly);
        if (date.isValid())
            dateTime = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!dateTime.isValid())
        ThrowConvert(text, "date and time value");
    SetValue(DaysFromDateTime(dateTime));
}

void TQelBinaryDateTime::WriteValue(TQelStreamWriter &writer) const
{
    // The double's raw bits are stored unchanged, so NaN and other special values survive a round
    // trip.
    writer.WriteUInt64(std::bit_cast<quint64>(m_value));
}

void TQelBinaryDateTime::ReadValue(TQelStreamReader &reader)
{
    SetValue(std::bit_cast<double>(reader.ReadUInt64()));
}

// Floating point --------------------------------------------------------

template <class TValue>
QString TQelBinaryFloat<TValue>::AsText() const
{
    return FormatShortest(TextValue());
}

template <class TValue>
void TQelBinaryFloat<TValue>::SetAsText(const QString &text)
{
    // Text that is not a number is ignored without an error. The value stays as it was, unlike the
    // integer, currency and date-time types, which throw.
    const std::optional<double> value = ParseTolerantNumber(text);
    if (!value)
        return;
    try {
        SetTextValue(*value);
    } catch (const EQelConvertError &) {
        // A number the type cannot hold leaves the value as it was.
    }
}

template class TQelBinaryFloat<double>;
template class TQelBinaryFloat<float>;
template class TQelBinaryFloat<TExtended80>;
template class TQelBinaryFloat<qint64>;

void TQelBinaryReal48::SetValue(double value)
{
    double rounded = 0;
    // The value is rounded to what the Real48 form can hold. Anything outside its range throws,
    // and the rounded value, not the input, is stored.
    if (!Real48FromDouble(value, rounded))
        throw EQelConvertError(QStringLiteral("Floating-point overflow"));
    TQelBinaryFloat<double>::SetValue(rounded);
}

void TQelBinaryReal48::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteExtended(ExtendedFromDouble(m_value));
}

void TQelBinaryReal48::ReadValue(TQelStreamReader &reader)
{
    double value = 0;
    // A stored extended value that does not fit Real48 counts as a broken stream rather than a
    // conversion error.
    if (!Real48FromExtended(reader.ReadExtended(), value))
        throw TQelReadFault{};
    TQelBinaryFloat<double>::SetValue(value);
}

QString TQelBinarySingle::AsText() const
{
    return FormatShortest(m_value);
}

void TQelBinarySingle::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteExtended(ExtendedFromSingle(m_value));
}

void TQelBinarySingle::ReadValue(TQelStreamReader &reader)
{
    SetValue(SingleFromExtended(reader.ReadExtended()));
}

void TQelBinaryDouble::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteExtended(ExtendedFromDouble(m_value));
}

void TQelBinaryDouble::ReadValue(TQelStreamReader &reader)
{
    SetValue(DoubleFromExtended(reader.ReadExtended()));
}

void TQelBinaryExtended::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteExtended(m_value);
}

void TQelBinaryExtended::ReadValue(TQelStreamReader &reader)
{
    SetValue(reader.ReadExtended());
}

QString TQelBinaryComp::AsText() const
{
    return QString::number(m_value);
}

void TQelBinaryComp::SetTextValue(double value)
{
    // Text goes through the extended form, so it follows the same conversion as a value read from
    // a stream.
    SetValue(CompFromExtended(ExtendedFromDouble(value)));
}

void TQelBinaryComp::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteExtended(ExtendedFromInt64(m_value));
}

void TQelBinaryComp::ReadValue(TQelStreamReader &reader)
{
    SetValue(CompFromExtended(reader.ReadExtended()));
}

// Char and strings ------------------------------------------------------

QString TQelBinaryChar::AsText() const
{
    return AnsiToString(QByteArray(1, m_value));
}

void TQelBinaryChar::SetAsText(const QString &text)
{
    // Only the first character is kept, mapped to its ANSI byte. Empty text gives the zero byte,
    // and an unmappable character gives '?'.
    SetValue(text.isEmpty() ? '\0' : StringToAnsi(text.left(1)).at(0));
}

void TQelBinaryChar::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteByte(static_cast<quint8>(m_value));
}

void TQelBinaryChar::ReadValue(TQelStreamReader &reader)
{
    SetValue(static_cast<char>(reader.ReadByte()));
}

QString TQelBinaryAnsiString::AsText() const
{
    return AnsiToString(m_value);
}

void TQelBinaryAnsiString::SetAsText(const QString &text)
{
    SetValue(StringToAnsi(text));
}

void TQelBinaryAnsiString::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteUInt32(static_cast<quint32>(m_value.size()));
    writer.Write(m_value.constData(), m_value.size());
}

void TQelBinaryAnsiString::ReadValue(TQelStreamReader &reader)
{
    SetValue(reader.ReadBytes(reader.ReadUInt32()));
}

void TQelBinaryWideString::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteUInt32(static_cast<quint32>(m_value.size()));
    // The count written is in UTF-16 units, and each unit takes two little-endian bytes, so
    // surrogate pairs count as two.
    QByteArray bytes(m_value.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(m_value.utf16(), m_value.size(), bytes.data());
    writer.Write(bytes.constData(), bytes.size());
}

void TQelBinaryWideString::ReadValue(TQelStreamReader &reader)
{
    const quint64 units = reader.ReadUInt32();
    // Asks for twice the unit count in bytes. Because the count is widened to 64 bits first, the
    // size check in ReadBytes sees the true size.
    const QByteArray bytes = reader.ReadBytes(units * 2);
    QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    SetValue(text);
}

void TQelBinaryShortString::SetValue(const QByteArray &value)
{
    // Cut to 255 bytes because the stream form has a one-byte length. Setting a longer value
    // silently keeps only its start.
    TQelBinaryValue<QByteArray>::SetValue(value.left(255));
}

QString TQelBinaryShortString::AsText() const
{
    return AnsiToString(m_value);
}

void TQelBinaryShortString::SetAsText(const QString &text)
{
    SetValue(StringToAnsi(text));
}

void TQelBinaryShortString::WriteValue(TQelStreamWriter &writer) const
{
    writer.WriteShortString(m_value);
}

void TQelBinaryShortString::ReadValue(TQelStreamReader &reader)
{
    SetValue(reader.ReadShortString());
}
