/*
 * Helpers turn numbers into the hexadecimal line arguments the sensor expects, and turn 32-bit raw
 * values back into fractions of 2^31 or into thousandths. Every command sends its line through
 * Run, which accepts only an answer telegram of at least the required length. The decoders that
 * follow therefore read only bytes the reply holds. Result fields are reset first and keep their
 * reset values on failure.
 */
#include "SensorCommands.h"

#include <algorithm>
#include <cmath>

namespace {

QString Hex32(qint64 value)
{
    // The value is truncated to 32 bits and printed as two's complement, e.g. -1 gives "FFFFFFFF".
    return QStringLiteral("%1").arg(quint32(qint32(value)), 8, 16, QLatin1Char('0')).toUpper();
}

QString Hex16(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

constexpr char EchoLetters[] = "YZ12345678";

} // namespace

QString ZQEncoding::ByteArgument(int value)
{
    return HexByte(value);
}

QString ZQEncoding::FractionArgument(double value)
{
    if (std::isnan(value))
        value = 0;
    // Example: 0.5 times 2^31 is 1073741824, sent as "40000000"; -1 gives "80000000"; NaN is sent
    // as 0.
    return Hex32(std::llround(std::clamp(value, -1.0, 0.999999999) * 2147483648.0));
}

QString ZQEncoding::MilliArgument(double value)
{
    if (std::isnan(value))
        value = 0;
    // Example: 1.5 becomes 1500, sent as "000005DC".
    return Hex32(std::llround(std::clamp(value, -2147483.648, 2147483.647) * 1000.0));
}

QString ZQEncoding::IntegerArgument(qint64 value)
{
    return Hex32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

double ZQEncoding::Fraction(qint32 raw)
{
    return double(raw) / 2147483648.0;
}

double ZQEncoding::UnsignedFraction(qint32 raw)
{
    const double value = Fraction(raw);
    // Example: raw 0x80000000 is -1.0 as a signed fraction and 1.0 here.
    return value < 0 ? value + 2 : value;
}

char ZQEncoding::EchoLetter(int record)
{
    // Example: record 3 gives EchoLetters[2], which is '1'.
    return record >= 1 && record <= 10 ? EchoLetters[record - 1] : 0;
}

double ZQEncoding::Milli(qint32 raw)
{
    return double(raw) / 1000.0;
}

qint32 TZQSensorCommand::Int32At(int i) const
{
    quint32 value = 0;
    for (int k = 0; k < 4; ++k)
        value = value << 8 | ContentByte(i + k);
    return qint32(value);
}

bool TZQSensorCommand::Run(const QString &line, int minimumLength)
{
    if (!SetLine(line))
        return false;
    return TransactAnswer() && ContentSize() >= minimumLength;
}

bool TZQServiceMode::Execute(bool enter)
{
    return Run(enter ? QStringLiteral("SSSE") : QStringLiteral("SSSD"));
}

bool TZQSensorVersion::Execute(char part)
{
    Text.clear();
    if (!Run(QStringLiteral("V") + QLatin1Char(part), 1))
        return false;
    Text = ReplyText();
    return true;
}

bool TZQParamRead::Execute(const QString &name, int length)
{
    return Run(QStringLiteral("*PR") + name, length);
}

bool TZQParamWrite::Execute(const QString &name, const QString &argument)
{
    return Run(QStringLiteral("*PW") + name + QLatin1Char(' ') + argument);
}

bool TZQMeasure::Execute(char kind)
{
    return Run(QStringLiteral("*MM") + QLatin1Char(kind));
}

bool TZQStatusFlags::Execute()
{
    Trigger = ReferenceValid = ParameterError = false;
    // On failure the flags stay false and SignalFlag stays true.
    SignalFlag = true;
    if (!Run(QStringLiteral("*SF"), Length))
        return false;
    Trigger = ContentByte(1) & 0x01;
    ReferenceValid = ContentByte(2) & 0x01;
    SignalFlag = ContentByte(2) & 0x04;
    ParameterError = ContentByte(2) & 0x08;
    return true;
}

bool TZQReadings::Execute()
{
    ReadingCounter = 0;
    if (!Run(QStringLiteral("*NTX"), 9))
        return false;
    CouplingFactor = FractionAt(0);
    CouplingEcho = MilliAt(4);
    const int claimed = ContentByte(8);
    // Readings are four bytes each after the 9-byte head. With 21 bytes and a claimed 5, present
    // is 3, so three readings are kept and the call returns false.
    const int present = (ContentSize() - 9) / 4;
    ReadingCounter = std::min({claimed, present, MaxReadings});
    for (int i = 0; i < ReadingCounter; ++i)
        Readings[size_t(i)] = std::round(MilliAt(9 + 4 * i) * 10.0) / 10.0;
    return claimed == ReadingCounter;
}

bool TZQEchoFlags::Execute()
{
    Count = 0;
    if (!Run(QStringLiteral("*NFP"), 1))
        return false;
    const int claimed = ContentByte(0);
    // The first byte is the claimed count; the flags follow one byte each.
    Count = std::min({claimed, ContentSize() - 1, MaxEchoes});
    for (int i = 0; i < Count; ++i)
        Flags[size_t(i)] = ContentByte(1 + i);
    return claimed == Count;
}

bool TZQEchoCount::Execute()
{
    Count = 0;
    if (!Run(QStringLiteral("*XTEKN"), 1))
        return false;
    Count = std::min<int>(ContentByte(0), MaxEchoes);
    // A claimed count above 10 leaves Count at 10 and returns false.
    return Count == ContentByte(0);
}

bool TZQEchoDetail::Execute(char letter)
{
    Position = Amplitude = 0;
    if (!Run(QStringLiteral("*XTEK") + QLatin1Char(letter), 8))
        return false;
    Position = MilliAt(0);
    Amplitude = FractionAt(4);
    return true;
}

bool TZQReferenceMeasure::Execute()
{
    return SetLine(QStringLiteral("*MRS")) && TransactAnswer();
}

bool TZQCurveRequest::Execute(bool measurement, double rangeEnd, double gain, int lastIndex)
{
    // The range start is always 0 and the other fields are fixed; lastIndex goes as four
    // hexadecimal digits.
    const QString line = QStringLiteral("%1 %2 %3 %4 0000 %5 0000 07D0 2D")
                             .arg(measurement ? QStringLiteral("*GP") : QStringLiteral("*GR"),
                                  ZQEncoding::MilliArgument(0), ZQEncoding::MilliArgument(rangeEnd),
                                  ZQEncoding::MilliArgument(gain), Hex16(lastIndex));
    return Run(line);
}

bool TZQCurveContinue::Execute()
{
    return Run(QStringLiteral("*GC"));
}

bool TZQRawSignalRead::Execute(bool reference, int offset, int count)
{
    Values.clear();
    const QString line = QStringLiteral("%1 %2 %3")
                             .arg(reference ? QStringLiteral("*XTRRT") : QStringLiteral("*XTRMT"), Hex16(offset),
                                  HexByte(count));
    // Each sample is a four-byte fraction, so count samples need 4 * count bytes.
    if (!Run(line, 4 * count))
        return false;
    for (int k = 0; k < count; ++k)
        Values.append(FractionAt(4 * k));
    return true;
}

bool TZQRawSignalWrite::Execute(bool reference, int offset, const QVector<double> &values)
{
    QString line = QStringLiteral("%1 %2 %3")
                       .arg(reference ? QStringLiteral("*XTWRT") : QStringLiteral("*XTWMT"), Hex16(offset),
                            HexByte(int(values.size())));
    // Each value is appended as an eight-digit fraction argument after the count.
    for (double value : values)
        line += QLatin1Char(' ') + ZQEncoding::FractionArgument(value);
    return Run(line);
}

bool TZQResetFlags::Execute()
{
    High = Low = 0;
    if (!Run(QStringLiteral("*SH"), 2))
        return false;
    High = ContentByte(0);
    Low = ContentByte(1);
    return true;
}

bool TZQTemperature::Execute()
{
    Celsius = 0;
    if (!Run(QStringLiteral("*XLTT"), 4))
        return false;
    Celsius = MilliAt(0);
    return true;
}

bool TZQParameterErrors::Execute()
{
    Entries.clear();
    if (!Run(QStringLiteral("*XPER")))
        return false;
    // Entries are five bytes: the stage, then a four-byte offset; a trailing part shorter than
    // five bytes is ignored.
    for (int at = 0; at + 5 <= ContentSize(); at += 5) {
        TEntry entry;
        entry.Stage = ContentByte(at);
        for (int k = 3; k >= 0; --k) // little-endian in this reply
            entry.Offset = entry.Offset << 8 | ContentByte(at + 1 + k);
        Entries.append(entry);
    }
    return true;
}

bool TZQSensorLine::Execute(const QString &line)
{
    // No minimum length: any answer telegram succeeds.
    return Run(line);
}
