#pragma once

// The ultrasonic sensor's line commands. The PC reaches the sensor through
// the gauge: the gauge is put into sensor service mode and the connection's
// receive address set to the sensor's (99). Reply contents are numbered from
// 0 here; multi-byte values are 32-bit two's complement, most significant
// byte first.

#include "DeviceFunction.h"

#include <QVector>

#include <array>

// How values travel to and from the sensor.
namespace ZQEncoding {
// Two upper-case hexadecimal digits.
QString ByteArgument(int value);
// value clamped to -1..0.999999999, times 2^31, rounded, eight hexadecimal digits.
QString FractionArgument(double value);
// value clamped to -2147483.648..2147483.647, times 1000, rounded.
QString MilliArgument(double value);
QString IntegerArgument(qint64 value);
double Fraction(qint32 raw);
// A negative value is taken + 2 (0..2).
double UnsignedFraction(qint32 raw);
double Milli(qint32 raw);
// The letter of echo record 1..10 in "*XTEK": "Y", "Z", "1".."8"; 0 beyond.
char EchoLetter(int record);
} // namespace ZQEncoding

// Base of the sensor commands: 0-based access to the reply content and a
// length check, so that no decoder reads past a short answer.
class TZQSensorCommand : public TZYKDeviceFunction2
{
public:
    using TZYKDeviceFunction2::TZYKDeviceFunction2;

    int ContentSize() const { return ReplyCount(); }
    uint8_t ContentByte(int i) const { return ReplyByte(i + 1); }
    qint32 Int32At(int i) const;
    double FractionAt(int i) const { return ZQEncoding::Fraction(Int32At(i)); }
    double UnsignedFractionAt(int i) const { return ZQEncoding::UnsignedFraction(Int32At(i)); }
    double MilliAt(int i) const { return ZQEncoding::Milli(Int32At(i)); }

protected:
    // Sends line; true when the answer arrived with at least minimumLength bytes.
    bool Run(const QString &line, int minimumLength = 0);
};

// "SSSE" / "SSSD" to the gauge: sensor service mode on or off.
class TZQServiceMode : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(bool enter);
};

// "VS" / "VB": the two parts of the sensor's version text.
class TZQSensorVersion : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(char part);
    QString Text;
};

// "*PR" + parameter name; the reply must hold length bytes.
class TZQParamRead : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(const QString &name, int length);
};

// "*PW" + parameter name (with its domain or layer digit), a blank and the argument.
class TZQParamWrite : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(const QString &name, const QString &argument);
};

// "*MMA" (start with a new signal), "*MME" (finish it), "*MMR" (evaluate the last one again).
class TZQMeasure : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(char kind);
};

// "*SF": the status flags.
class TZQStatusFlags : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    static constexpr int Length = 3;
    bool Execute();
    bool Trigger = false;
    bool ReferenceValid = false;
    bool SignalFlag = false;
    bool ParameterError = false;
};

// "*NTX": coupling, and the readings of the last measurement.
class TZQReadings : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    static constexpr int MaxReadings = 8;
    // False also when the counter claims more readings than the reply or the
    // table hold; the readings that are there are kept (at most 8).
    bool Execute();
    double CouplingFactor = 0;
    double CouplingEcho = 0;
    int ReadingCounter = 0;
    std::array<double, MaxReadings> Readings{};
};

// "*NFP": the flag byte of each layer echo.
class TZQEchoFlags : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    static constexpr int MaxEchoes = 8;
    bool Execute();
    int Count = 0;
    std::array<uint8_t, MaxEchoes> Flags{};
};

// "*XTEKN": the number of echoes in the echo list.
class TZQEchoCount : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    static constexpr int MaxEchoes = 10;
    bool Execute();
    int Count = 0;
};

// "*XTEK" + the echo's letter ("Y", "Z", "1".."8"): position and amplitude.
class TZQEchoDetail : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(char letter);
    double Position = 0;  // ns
    double Amplitude = 0; // fraction
};

// "*MRS": a new reference measurement; the answer carries nothing.
class TZQReferenceMeasure : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute();
};

// "*GP" (measurement) / "*GR" (reference): starts the curve stream.
class TZQCurveRequest : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(bool measurement, double rangeEnd, double gain, int lastIndex);
};

// "*GC": the next piece of the curve stream.
class TZQCurveContinue : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute();
};

// "*XTRRT" / "*XTRMT": count samples of a raw signal from offset on.
class TZQRawSignalRead : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(bool reference, int offset, int count);
    QVector<double> Values;
};

// "*XTWRT" / "*XTWMT": samples of a raw signal written from offset on.
class TZQRawSignalWrite : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(bool reference, int offset, const QVector<double> &values);
};

// "*SH": the sensor's reset flags.
class TZQResetFlags : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute();
    uint8_t High = 0;
    uint8_t Low = 0;
};

// "*XLTT": the temperature of the sensor head in °C.
class TZQTemperature : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute();
    double Celsius = 0;
};

// "*XPER": the sensor's parameter-error entries.
class TZQParameterErrors : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    struct TEntry { uint8_t Stage = 0; uint32_t Offset = 0; };
    bool Execute();
    QVector<TEntry> Entries;
};

// Commands whose answer carries nothing the PC uses: "PDS", "PSS", "PLP",
// the "*XTF..." evaluation steps, "*SZ".
class TZQSensorLine : public TZQSensorCommand
{
public:
    using TZQSensorCommand::TZQSensorCommand;
    bool Execute(const QString &line);
};
