/*
 * Drives the ultrasonic sensor through the gauge connection, where each member command object
 * sends one line command and decodes its reply. EnterServiceMode must succeed first, because it
 * sets FConnected and FVersion, and most operations refuse to run until Connected() holds and pick
 * their commands by comparing FVersion against the thresholds below. Reads and writes run as fixed
 * chains of steps that stop at the first failing command and return its negative code. FRead is
 * shared by every parameter read, so each step decodes its reply before the next command
 * overwrites it.
 */
#include "ZQSensor.h"

#include "ZQCurveStream.h"
#include "ZQSetRules.h"

#include "base/UserDialog.h"
#include "comm/TransactionSettingsGuard.h"
#include "comm/ZYKComm2Item.h"

#include <QLocale>
#include <QThread>

#include <cmath>

using namespace ZQEncoding;

// Messages for the editor to show; the sensor class itself only returns results and codes.
const QString TZQSensor::ServiceModeErrorText = QStringLiteral("Can`t set SensorServiceMode!");
const QString TZQSensor::NoSensorText = QStringLiteral("no sensor found");
const QString TZQSensor::RestoreErrorText = QStringLiteral("Error restore ");
const QString TZQSensor::ServiceModeRestoreText =
    QStringLiteral("Can`t restore SensorServiceMode - Please press ESC on gauge.");
const QString TZQSensor::ReferenceErrorText =
    QStringLiteral("An error occurred during reference measurement. Please check the sensor.");
const QString TZQSensor::ReferencePromptText =
    QStringLiteral("The reference value must be refreshed.\r\n\r\nKeep the clean sensor into the air and press OK.");
const QString TZQSensor::FactoryResetDoneText =
    QStringLiteral("System parameters successfully reset to factory settings!");

namespace {

// Firmware thresholds in the form EnterServiceMode builds (S part, 'B', B part), compared through
// TZQDiagramData::VersionAtLeast.
const QString CouplingVersion = QStringLiteral("0.93B180");
const QString HeadRangeVersion = QStringLiteral("0.95B185");
const QString CurveIndexVersion = QStringLiteral("0.96B185");
// Added before the first echo and after the last used echo to set the diagram's X range, in the
// units of echo positions.
constexpr double EchoMarginNs = 15;
constexpr int CurveReplyMinimum = 45; // a shorter reply ends the curve stream
// Samples per raw-signal transfer command.
constexpr int RawBlock = 8;

double CouplingTimeOf(const TZQDiagramData &set)
{
    // Preset coupling modes map to a fixed time; only the user-defined mode takes the time stored
    // in the set.
    return set.CouplingMode < cmUserDefined ? CouplingTimeOfMode(set.CouplingMode) : set.CouplingTimeMax;
}

// µm within a layer to the sensor's time (ns) and back; 0 without a usable speed.
double LayerTime(double um, double speed)
{
    // Example: 100 µm at a speed of 5900 gives 100 * 2000 / 5900 ≈ 33.9; ReadLayers applies the
    // inverse, time * speed / 2000.
    return um != 0 && speed > 0 ? um * 2000.0 / speed : 0.0;
}

// Bit 7 wins and gives state 7; otherwise the highest set bit among 0..5 gives bit + 1 (flags 0x24
// gives 6). Bit 6 alone, or no bit, keeps the previous state.
quint8 EchoState(quint8 flags, quint8 previous)
{
    if (flags & 0x80)
        return 7;
    for (int bit = 5; bit >= 0; --bit)
        if (flags & (1u << bit))
            return quint8(bit + 1);
    return previous;
}

// Builds a numbered command name, e.g. Indexed("E1C", 3) gives "E1C3".
QString Indexed(const char *name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}

} // namespace

// The connection is held by reference and every command object is bound to it, so it must outlive
// the sensor.
TZQSensor::TZQSensor(TZYKComm2Item &connection, IUserDialog *dialog) : FConnection(connection), FDialog(dialog)
{
}

bool TZQSensor::Connected() const
{
    // FConnected alone can outlast a connection that has since closed, so the connection's own
    // state is checked as well.
    return FConnected && FConnection.State() == isOpen;
}

const QString TZQSensor::LowerBaudRateErrorText = QStringLiteral("Can\u00b4t set lower baudrate !");

QString TZQSensor::CloseLink()
{
    // The connection is closed and FConnected cleared on every path; the baud rate is lowered only
    // if the sensor accepts "SB1".
    QString failure;
    if (FConnection.State() == isOpen) {
        if (FLine.Execute(QStringLiteral("SB1")))
            FConnection.SetBaudRate(57600);
        else
            failure = LowerBaudRateErrorText;
    }
    FConnected = false;
    FConnection.Close();
    return failure;
}

bool TZQSensor::VersionAtLeast(const QString &minimum) const
{
    return TZQDiagramData::VersionAtLeast(FVersion, minimum);
}

bool TZQSensor::VersionAbove(const QString &minimum) const
{
    // True only when FVersion ranks strictly above minimum, unlike VersionAtLeast, which also
    // accepts equality.
    return !TZQDiagramData::VersionAtLeast(minimum, FVersion);
}

void TZQSensor::Progress(const QString &text)
{
    if (FDialog)
        FDialog->ShowStatus(text);
}

void TZQSensor::Wait(quint32 ms)
{
    // Unsigned subtraction keeps the elapsed time correct even if NowMs wraps around during the
    // wait.
    const quint32 start = FConnection.NowMs();
    while (FConnection.NowMs() - start < ms) {
        // Lets the connection process its traffic while waiting instead of blocking it.
        FConnection.Idle();
        QThread::msleep(1);
    }
}

// ---- service mode

TZQSensor::TServiceResult TZQSensor::EnterServiceMode()
{
    // Cleared first so that any failed attempt leaves the sensor reported as disconnected.
    FConnected = false;
    if (FConnection.State() != isOpen || !FServiceMode.Execute(true))
        return TServiceResult::ServiceModeRefused;
    // From here on replies are taken from the sensor's address rather than the gauge's.
    FConnection.SetReceiveAdr(SensorAddress);
    if (!FConnection.Ping())
        return TServiceResult::NoSensor;
    FConnected = true;
    // A failed part leaves its text empty, so a failed S part still yields a version that starts
    // with "B".
    QString version = FVersionPart.Execute('S') ? FVersionPart.Text : QString();
    version += QLatin1Char('B');
    if (FVersionPart.Execute('B'))
        version += FVersionPart.Text;
    FVersion = version;
    return TServiceResult::Ok;
}

QStringList TZQSensor::LeaveServiceMode()
{
    QStringList failures;
    FConnected = false;
    // The gauge address is restored before the mode command, so the "U" command's reply is
    // received from the gauge.
    FConnection.SetReceiveAdr(GaugeAddress);
    if (!FSensorMode.Execute('U', 0))
        failures << RestoreErrorText;
    // The service mode is switched off only while the link is open; a closed link skips it without
    // a message.
    if (FConnection.State() == isOpen && !FServiceMode.Execute(false))
        failures << ServiceModeRestoreText;
    return failures;
}

// ---- reading the parameters

int TZQSensor::ReadParameters(TZQDiagramData &set)
{
    if (!Connected())
        return ecNotConnected;
    Progress(QStringLiteral("Load parameter ..."));
    // Order matters: ReadClipping checks the ClipMode that ReadGeneral has just stored.
    for (auto step : {&TZQSensor::ReadGeneral, &TZQSensor::ReadClipping, &TZQSensor::ReadDomains,
                      &TZQSensor::ReadLayers})
        if (const int code = (this->*step)(set))
            return code;
    return ecOk;
}

int TZQSensor::ReadGeneral(TZQDiagramData &set)
{
    // a range byte of 0 would wrap to 255: only 1..5 are ranges
    if (!FRead.Execute(QStringLiteral("DGM"), 1) || FRead.ContentByte(0) < 1 || FRead.ContentByte(0) > 5)
        return -2000;
    // Maps the sensor's 1..5 to ranges 0..4; WriteGeneral adds the 1 back.
    set.Range = quint8(FRead.ContentByte(0) - 1);
    if (!FRead.Execute(QStringLiteral("K1EN"), 1))
        return -2010;
    set.Optimize = FRead.ContentByte(0) != 0;
    if (!FRead.Execute(QStringLiteral("P1K"), 1))
        return -2020;
    set.Analyse = FRead.ContentByte(0);
    if (VersionAbove(CouplingVersion)) {
        if (!FRead.Execute(QStringLiteral("E1KT"), 4))
            return -2025;
        // The coupling time is rounded to a whole value before the mode is derived from it, so
        // small deviations in the reply still match a preset.
        set.CouplingTimeMax = double(std::lround(FRead.MilliAt(0)));
        set.CouplingMode = CouplingModeOfTime(set.CouplingTimeMax);
    }
    if (!FRead.Execute(QStringLiteral("E1M"), 1) || FRead.ContentByte(0) < 1 || FRead.ContentByte(0) > 3)
        return -2030;
    set.ClipMode = quint8(FRead.ContentByte(0) - 1);
    if (!FRead.Execute(QStringLiteral("E1AO"), 4))
        return -2040;
    set.PosGlobalClip = FRead.FractionAt(0) * 100;
    if (!FRead.Execute(QStringLiteral("E1AU"), 4))
        return -2050;
    set.NegGlobalClip = FRead.FractionAt(0) * 100;
    if (!FRead.Execute(QStringLiteral("E1FL"), 1))
        return -2060;
    set.ExtremaMode = FRead.ContentByte(0);
    if (!FRead.Execute(QStringLiteral("E1AD"), 4))
        return -2065;
    set.MinStepHeight = FRead.FractionAt(0) * 100;
    return ecOk;
}

int TZQSensor::ReadClipping(TZQDiagramData &set)
{
    // In variable clip mode, ClipMode 2, the sensor works out the clip starts, so the per-domain
    // starts are not taken from the reply; Measure fills them in.
    const bool variable = set.ClipMode == 2;
    for (int n = 1; n <= kZQDomainCount; ++n) {
        // The 10-byte reply holds the enable byte, the invert byte, a 4-byte start at offset 2 and
        // a 4-byte level at offset 6.
        if (!FRead.Execute(Indexed("E1C", n), 10))
            return -(2070 + n);
        TZQClipDomain &clip = set.Clip[size_t(n - 1)];
        clip.ClipEnable = FRead.ContentByte(0) == 1;
        clip.ClipInvert = FRead.ContentByte(1) == 1;
        if (!variable)
            clip.ClipStart = FRead.MilliAt(2);
        clip.ClipLevel = FRead.FractionAt(6) * 100;
    }
    // An optional read: if it fails, domain 1 keeps its previous start and no error is returned.
    if (variable && VersionAtLeast(HeadRangeVersion) && FRead.Execute(QStringLiteral("E1TD"), 4))
        set.Clip[0].ClipStart = FRead.MilliAt(0);
    if (!FRead.Execute(QStringLiteral("P1HT"), 4))
        return -2079;
    set.HeadEchoPos = FRead.MilliAt(0);
    if (VersionAtLeast(HeadRangeVersion)) {
        if (!FRead.Execute(QStringLiteral("P1HR"), 8))
            return -20791;
        set.HeadEchoStart = FRead.MilliAt(0);
        set.HeadEchoEnd = FRead.MilliAt(4);
    } else {
        // Fixed head-echo window for firmware older than HeadRangeVersion, which has no "P1HR".
        set.HeadEchoStart = 3880;
        set.HeadEchoEnd = 3920;
    }
    return ecOk;
}

int TZQSensor::ReadDomains(TZQDiagramData &set)
{
    if (!FRead.Execute(QStringLiteral("P1K"), 1))
        return -2080;
    set.Analyse = FRead.ContentByte(0);
    if (!FRead.Execute(QStringLiteral("P1AX"), 1))
        return -2090;
    for (int n = 0; n < kZQDomainCount; ++n)
        set.EchoSelect[size_t(n)] = FRead.ContentByte(0) & (1u << n);
    if (!FRead.Execute(QStringLiteral("P1SFX"), 1 + kZQDomainCount))
        return -2100;
    // Byte 0 of the reply is skipped; domain n is at byte n.
    for (int n = 1; n <= kZQDomainCount; ++n)
        set.Rest[size_t(n - 1)].RestEnable = FRead.ContentByte(n) == 1;
    if (!FRead.Execute(QStringLiteral("P1SAX"), 4 * (1 + kZQDomainCount)))
        return -2110;
    // Each value is 4 bytes wide and the first field is skipped, so domain n starts at offset 4 *
    // n.
    for (int n = 1; n <= kZQDomainCount; ++n)
        set.Rest[size_t(n - 1)].RestStart = FRead.MilliAt(4 * n);
    if (!FRead.Execute(QStringLiteral("P1SLX"), 4 * (1 + kZQDomainCount)))
        return -2120;
    for (int n = 1; n <= kZQDomainCount; ++n)
        set.Rest[size_t(n - 1)].RestLevel = FRead.FractionAt(4 * n) * 100;
    if (!FRead.Execute(QStringLiteral("P1N"), 1))
        return -2130;
    set.LayerMax = FRead.ContentByte(0);
    return ecOk;
}

int TZQSensor::ReadLayers(TZQDiagramData &set)
{
    if (!FRead.Execute(QStringLiteral("P1VX"), 4 * kZQLayerCount))
        return -2180;
    // a speed of 0 or less would divide by zero wherever times become µm
    for (int n = 0; n < kZQLayerCount; ++n)
        if (FRead.Int32At(4 * n) <= 0)
            return -2180;
    for (int n = 0; n < kZQLayerCount; ++n) {
        const double speed = FRead.Int32At(4 * n);
        // A material name belongs to a speed, so a speed that differs from the one in the set
        // drops the name.
        if (speed != set.Speed[size_t(n)])
            set.Material[size_t(n)].clear();
        set.Speed[size_t(n)] = speed;
    }
    if (!FRead.Execute(QStringLiteral("P1FP"), 1))
        return -2140; // the expectancy flag is derived from the domains
    if (!FRead.Execute(QStringLiteral("P1FP"), kZQDomainCount))
        return -2150;
    for (int n = 0; n < kZQDomainCount; ++n)
        set.Exp[size_t(n)].ExpEnable = FRead.ContentByte(n) == 1;
    if (!FRead.Execute(QStringLiteral("P1EAX"), 4 * kZQDomainCount))
        return -2160;
    for (int n = 0; n < kZQDomainCount; ++n)
        set.Exp[size_t(n)].ExpStart = FRead.MilliAt(4 * n) * set.Speed[size_t(n)] / 2000.0;
    if (!FRead.Execute(QStringLiteral("P1EEX"), 4 * kZQDomainCount))
        return -2170;
    for (int n = 0; n < kZQDomainCount; ++n)
        set.Exp[size_t(n)].ExpEnd = FRead.MilliAt(4 * n) * set.Speed[size_t(n)] / 2000.0;
    return ecOk;
}

// ---- writing the parameters

bool TZQSensor::Write(const QString &name, const QString &argument)
{
    Progress(QStringLiteral("Update..."));
    // Each write refreshes the progress text before its command is sent.
    return FWrite.Execute(name, argument);
}

// True when the field is to be written: everything without a synchronised
// set, else only what differs from it.
#define ZQ_CHANGED(field) (!sync || set.field != sync->field)

int TZQSensor::WriteParameters(const TZQDiagramData &set, const TZQDiagramData *synchronised)
{
    if (!Connected())
        return ecNotConnected;
    // Same order as reading; the first failing step's code is returned, and the writes already
    // sent stay on the sensor.
    for (auto step : {&TZQSensor::WriteGeneral, &TZQSensor::WriteClipping, &TZQSensor::WriteDomains,
                      &TZQSensor::WriteLayers})
        if (const int code = (this->*step)(set, synchronised))
            return code;
    return ecOk;
}

int TZQSensor::WriteGeneral(const TZQDiagramData &set, const TZQDiagramData *sync)
{
    // Sends Range + 1, the inverse of ReadGeneral's mapping.
    if (ZQ_CHANGED(Range) && !Write(QStringLiteral("DGM"), ByteArgument(set.Range + 1)))
        return -1000;
    if (ZQ_CHANGED(Optimize) && !Write(QStringLiteral("K1EN"), ByteArgument(set.Optimize)))
        return -1010;
    if (ZQ_CHANGED(SuppressMultiEchos) && !Write(QStringLiteral("P1FM"), ByteArgument(set.SuppressMultiEchos)))
        return -1020;
    // A change of either the mode or the time sends one "E1KT" carrying the time that
    // CouplingTimeOf derives.
    if (VersionAtLeast(CouplingVersion) && (ZQ_CHANGED(CouplingMode) || ZQ_CHANGED(CouplingTimeMax))
        && !Write(QStringLiteral("E1KT"), MilliArgument(CouplingTimeOf(set))))
        return -1025;
    if (ZQ_CHANGED(ClipMode) && !Write(QStringLiteral("E1M"), ByteArgument(set.ClipMode + 1)))
        return -1030;
    if (ZQ_CHANGED(PosGlobalClip) && !Write(QStringLiteral("E1AO"), FractionArgument(set.PosGlobalClip / 100)))
        return -1040;
    if (ZQ_CHANGED(NegGlobalClip) && !Write(QStringLiteral("E1AU"), FractionArgument(set.NegGlobalClip / 100)))
        return -1050;
    if (ZQ_CHANGED(ExtremaMode) && !Write(QStringLiteral("E1FL"), ByteArgument(set.ExtremaMode)))
        return -1060;
    if (ZQ_CHANGED(MinStepHeight) && !Write(QStringLiteral("E1AD"), FractionArgument(set.MinStepHeight / 100)))
        return -1065;
    return ecOk;
}

int TZQSensor::WriteClipping(const TZQDiagramData &set, const TZQDiagramData *sync)
{
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const size_t i = size_t(n - 1);
        const TZQClipDomain &clip = set.Clip[i];
        // Outside variable mode each domain's start has its own "E1T" command. In variable mode
        // only domain 1 is sent, through "E1TD", and it is sent on every write, whether or not it
        // changed.
        if (set.ClipMode != 2) {
            if (ZQ_CHANGED(Clip[i].ClipStart) && !Write(Indexed("E1T", n), MilliArgument(clip.ClipStart)))
                return -(1070 + n);
        } else if (n == 1 && VersionAtLeast(HeadRangeVersion)) {
            if (!Write(QStringLiteral("E1TD"), MilliArgument(clip.ClipStart)))
                return -1079;
        }
        if (ZQ_CHANGED(Clip[i].ClipLevel) && !Write(Indexed("E1A", n), FractionArgument(clip.ClipLevel / 100)))
            return -(1080 + n);
        if (ZQ_CHANGED(Clip[i].ClipInvert) && !Write(Indexed("E1I", n), ByteArgument(clip.ClipInvert)))
            return -(1090 + n);
        if (ZQ_CHANGED(Clip[i].ClipEnable) && !Write(Indexed("E1E", n), ByteArgument(clip.ClipEnable)))
            return -(1100 + n);
    }
    return ecOk;
}

int TZQSensor::WriteDomains(const TZQDiagramData &set, const TZQDiagramData *sync)
{
    if (ZQ_CHANGED(Analyse) && !Write(QStringLiteral("P1K"), ByteArgument(set.Analyse)))
        return -1110;
    for (int n = 1; n <= kZQDomainCount; ++n)
        if (ZQ_CHANGED(EchoSelect[size_t(n - 1)])
            && !Write(Indexed("P1A", n), ByteArgument(set.EchoSelect[size_t(n - 1)])))
            return -(1120 + n);
    // Tracks whether any rest field was sent, so that the summary flag is written once and only
    // then.
    bool written = false;
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const size_t i = size_t(n - 1);
        const TZQRestDomain &rest = set.Rest[i];
        if (ZQ_CHANGED(Rest[i].RestStart)) {
            if (!Write(Indexed("P1SA", n), MilliArgument(rest.RestStart)))
                return -(1130 + n);
            written = true;
        }
        if (ZQ_CHANGED(Rest[i].RestLevel)) {
            if (!Write(Indexed("P1SL", n), FractionArgument(rest.RestLevel / 100)))
                return -(1140 + n);
            written = true;
        }
        if (ZQ_CHANGED(Rest[i].RestEnable)) {
            if (!Write(Indexed("P1SF", n), ByteArgument(rest.RestEnable)))
                return -(1150 + n);
            written = true;
        }
    }
    // "P1FS" carries RestActive() of the whole set after the individual domain writes.
    if (written && !Write(QStringLiteral("P1FS"), ByteArgument(set.RestActive())))
        return -1160;
    if (ZQ_CHANGED(LayerMax) && !Write(QStringLiteral("P1N"), ByteArgument(set.LayerMax)))
        return -1170;
    return ecOk;
}

int TZQSensor::WriteLayers(const TZQDiagramData &set, const TZQDiagramData *sync)
{
    for (int n = 1; n <= kZQLayerCount; ++n) {
        const double speed = set.Speed[size_t(n - 1)];
        // a speed of 0 or less is not a speed: refused before anything reaches the sensor
        if (ZQ_CHANGED(Speed[size_t(n - 1)])
            && (!(speed > 0) || !Write(Indexed("P1V", n), IntegerArgument(std::llround(speed)))))
            return -(1220 + n);
    }
    bool written = false;
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const size_t i = size_t(n - 1);
        const TZQExpDomain &exp = set.Exp[i];
        const double speed = set.Speed[i];
        // the sensor holds times: a new speed moves the window it keeps
        const bool newSpeed = ZQ_CHANGED(Speed[i]);
        if (ZQ_CHANGED(Exp[i].ExpStart) || newSpeed) {
            if (!Write(Indexed("P1EA", n), MilliArgument(LayerTime(exp.ExpStart, speed))))
                return -(1180 + n);
            written = true;
        }
        if (ZQ_CHANGED(Exp[i].ExpEnd) || newSpeed) {
            if (!Write(Indexed("P1EE", n), MilliArgument(LayerTime(exp.ExpEnd, speed))))
                return -(1190 + n);
            written = true;
        }
        if (ZQ_CHANGED(Exp[i].ExpEnable)) {
            if (!Write(Indexed("P1EF", n), ByteArgument(exp.ExpEnable)))
                return -(1200 + n);
            written = true;
        }
    }
    // The summary "P1FP" carries ExpActive() and is sent only after some expectancy field was
    // written.
    if (written && !Write(QStringLiteral("P1FP"), ByteArgument(set.ExpActive())))
        return -1210;
    return ecOk;
}

#undef ZQ_CHANGED

// ---- measuring

int TZQSensor::Measure(TZQDiagramData &set, bool newSignal)
{
    if (!Connected())
        return ecNotConnected;
    // A new signal takes two commands, 'A' then 'E'; otherwise 'R' evaluates the last signal.
    if (newSignal) {
        if (!FMeasure.Execute('A'))
            return -4000;
        if (!FMeasure.Execute('E'))
            return -4050;
    } else if (!FMeasure.Execute('R')) {
        return -4100;
    }
    // If a read fails here, the signal flag falls back to 1 and the correction factor to 1.0
    // instead of failing the measurement.
    set.SignalFlag = FStatus.Execute() ? quint8(FStatus.SignalFlag) : 1;
    set.SpeedCorrectionFactor =
        FRead.Execute(QStringLiteral("P1TF"), 4) ? FRead.UnsignedFractionAt(0) : 1.0;

    const bool readingsWhole = FReadings.Execute();
    // Readings are taken whenever at least 9 bytes arrived, even from an incomplete reply; -4200
    // is still returned afterwards, with the partial values kept.
    if (FReadings.ContentSize() >= 9) {
        set.CouplingFactor = FReadings.CouplingFactor;
        set.CouplingEcho = FReadings.CouplingEcho;
        set.ReadingCounter = FReadings.ReadingCounter;
        for (int i = 0; i < FReadings.ReadingCounter; ++i)
            set.Reading[size_t(i)] = FReadings.Readings[size_t(i)];
    }
    if (!readingsWhole)
        return -4200;

    const bool flagsWhole = FEchoFlags.Execute();
    // Echoes 0 and 1 are always marked used; the sensor's flags apply from echo index 2 onward.
    set.Echo[0].EchoState = set.Echo[1].EchoState = kZQEchoUsed;
    for (int i = 0; i < FEchoFlags.Count; ++i) {
        TZQEcho &echo = set.Echo[size_t(i + 2)];
        echo.EchoState = EchoState(FEchoFlags.Flags[size_t(i)], echo.EchoState);
    }
    if (!flagsWhole)
        return -4300;
    if (const int code = ReadEchoes(set))
        return code;

    if (set.ClipMode == 2) {
        if (!FRead.Execute(QStringLiteral("E1TX"), 28))
            return ecVariableClip;
        // The 28-byte reply holds seven 4-byte times for Clip[1..7], made relative to the coupling
        // echo. A time of 0 or less gives a start of 0.
        for (int k = 1; k <= 7; ++k) {
            const double time = FRead.MilliAt(4 * (k - 1));
            set.Clip[size_t(k)].ClipStart = time > 0 ? time - set.CouplingEcho : 0;
        }
        if (!VersionAtLeast(HeadRangeVersion))
            set.Clip[0].ClipStart = 0.1;
    }
    return ecOk;
}

int TZQSensor::ReadEchoes(TZQDiagramData &set)
{
    const bool countWhole = FEchoCount.Execute();
    // The counter is stored and the extrema are zeroed before the result is checked, so a failed
    // count still leaves them reset.
    set.EchoCounter = FEchoCount.Count;
    // Starting from 0 keeps 0 inside the Y range, so YMin ≤ 0 ≤ YMax.
    set.YMin = set.YMax = set.AmplMax = 0;
    if (!countWhole)
        return -4400;
    for (int j = 1; j <= set.EchoCounter; ++j) {
        if (!FEchoDetail.Execute(EchoLetter(j)))
            return -4400;
        TZQEcho &echo = set.Echo[size_t(j - 1)];
        echo.Position = FEchoDetail.Position;
        echo.Amplitude = FEchoDetail.Amplitude * 100;
        // Only used echoes shape the Y range and XMax; the rest still get their position and
        // amplitude.
        if (echo.EchoState != kZQEchoUsed)
            continue;
        set.YMax = std::max(set.YMax, echo.Amplitude);
        set.YMin = std::min(set.YMin, echo.Amplitude);
        set.AmplMax = std::max(set.AmplMax, std::abs(echo.Amplitude));
        // Overwritten on each used echo, so it ends at the last used echo in detail order plus the
        // margin.
        set.XMax = echo.Position + EchoMarginNs;
    }
    // from the echo list just read, not the one of the measurement before
    set.XMin = std::max(0.0, set.Echo[0].Position - EchoMarginNs);
    return ecOk;
}

bool TZQSensor::ReadStatus(TZQSensorStatus &status)
{
    if (!FStatus.Execute())
        return false;
    status.Trigger = FStatus.Trigger;
    status.ReferenceValid = FStatus.ReferenceValid;
    status.ParameterError = FStatus.ParameterError;
    return true;
}

// ---- curves

int TZQSensor::LoadCurve(TZQDiagramData &set)
{
    return DownloadCurve(set, true);
}

int TZQSensor::LoadReferenceCurve(TZQDiagramData &set)
{
    return DownloadCurve(set, false);
}

int TZQSensor::DownloadCurve(TZQDiagramData &set, bool measurement)
{
    if (!Connected())
        return ecNotConnected;
    double gain = 1;
    if (measurement) {
        // The gain comes from the larger magnitude of two fractions. Largest 0.25 gives 1 / 0.25 -
        // 0.5 = 3.5; largest 0.1 gives 9.5, clamped to 8; largest 0 keeps gain at 1.
        if (!FRead.Execute(QStringLiteral("A5AE"), 8))
            return ecCurveGain;
        const double largest = std::max(std::abs(FRead.FractionAt(0)), std::abs(FRead.FractionAt(4)));
        if (largest > 0)
            gain = 1 / largest - 0.5;
        gain = std::clamp(gain, 1.0, 8.0);
    }
    // Newer firmware takes a fixed last index. Older firmware derives it from RangeEnd, with the
    // shift capped at range 4, and the result is floored at 0 below.
    const int lastIndex = VersionAtLeast(CurveIndexVersion)
        ? 2030
        : int(std::lround(set.RangeEnd() / (0.208333 * double(1 << std::min<int>(set.Range, 4))))) - 2;
    if (!FCurveRequest.Execute(measurement, set.RangeEnd(), gain, std::max(0, lastIndex)))
        return ecCurveStart;

    Progress(QStringLiteral("Load curve ..."));
    TZQCurveStreamDecoder decoder(gain);
    // The header bytes stripped from the first reply are 5 for a measurement curve and 1 for a
    // reference curve; continuation replies are fed whole.
    const int skip = measurement ? 5 : 1;
    const TBuffer &first = FCurveRequest.Reply;
    decoder.Feed(first.Content().mid(skip));
    int contentSize = first.Count();
    int result = ecOk;
    // A reply shorter than CurveReplyMinimum ends the stream. Decoding also stops once the decoder
    // overflows.
    while (contentSize >= CurveReplyMinimum && !decoder.Overflow()) {
        if (!FCurveContinue.Execute()) {
            result = ecCurveContinue;
            break;
        }
        contentSize = FCurveContinue.Reply.Count();
        decoder.Feed(FCurveContinue.Reply.Content());
    }
    // Overflow is reported only if no continue command failed; in every case the samples decoded
    // so far are copied below.
    if (result == ecOk && decoder.Overflow())
        result = ecCurveOverflow;

    TZQCurve &curve = measurement ? set.Diagram : set.Reference;
    std::copy(decoder.Samples().begin(), decoder.Samples().begin() + decoder.Count(), curve.begin());
    (measurement ? set.DiagramCounter : set.ReferenceCounter) = decoder.Count();
    if (measurement)
        for (int k = 0; k < decoder.Markers().size() && k < kZQEchoCount; ++k)
            set.Echo[size_t(k)].ArrayPos = std::min(decoder.Markers()[k], kZQCurveLength - 1);
    return result;
}

// ---- reference, defaults, status log

TZQSensor::TReferenceResult TZQSensor::TakeReference()
{
    Progress(QStringLiteral("Reference signal"));
    // Checks FConnected rather than Connected(), and then pings.
    if (!FConnected || !FConnection.Ping())
        return TReferenceResult::NoSensor;
    bool valid = false;
    {
        // The guard applies the long time-out with 0 retries to the whole block, including the
        // status read.
        TTransactionSettingsGuard guard(FConnection, ReferenceTimeoutMs, 0);
        const quint32 start = FConnection.NowMs();
        if (FReference.Execute()) {
            Wait(500);
        } else {
            // If the command fails, the code waits out the rest of the full time-out measured from
            // start, refreshing the progress text, then pings before reading the status.
            while (FConnection.NowMs() - start < ReferenceTimeoutMs) {
                Wait(100);
                Progress(QStringLiteral("Reference signal"));
            }
            FConnection.Ping();
        }
        // a status that cannot be read is no proof of a good reference
        valid = FStatus.Execute() && FStatus.ReferenceValid;
    }
    // The beep sounds on every outcome once a ping has succeeded.
    if (FDialog)
        FDialog->Beep();
    return valid ? TReferenceResult::Ok : TReferenceResult::Failed;
}

int TZQSensor::FactoryReset(TZQDiagramData &set)
{
    if (!Connected())
        return ecNotConnected;
    // Both commands must succeed before the set is re-read; a failed "PSS" returns ecSaveDefaults
    // without re-reading.
    if (!FLine.Execute(QStringLiteral("PDS")))
        return ecFactoryDefaults;
    if (!FLine.Execute(QStringLiteral("PSS")))
        return ecSaveDefaults;
    return ReadParameters(set);
}

int TZQSensor::Restore(TZQDiagramData &set)
{
    if (!Connected())
        return ecNotConnected;
    // After "PLP" the set is refilled from the sensor, so it reflects what the sensor now holds.
    if (!FLine.Execute(QStringLiteral("PLP")))
        return ecRestore;
    return ReadParameters(set);
}

QStringList TZQSensor::ParameterErrorLog(const QDateTime &now)
{
    return ZQParameterErrorLogHeader(now) + ParameterErrorDetails();
}

QStringList TZQSensor::ParameterErrorDetails()
{
    QStringList lines;
    // The result of this command is ignored; each part below appears only if its own command
    // succeeds.
    FLine.Execute(QStringLiteral("*SZ 00000800"));
    if (FResetFlags.Execute())
        lines << QStringLiteral("ResetFlag: 0x%1%2").arg(HexByte(FResetFlags.High), HexByte(FResetFlags.Low));
    if (FTemperature.Execute())
        lines << QString::asprintf("Sensor temperature: %3.1f", FTemperature.Celsius) + QStringLiteral("°C");
    if (FParameterErrors.Execute())
        for (const TZQParameterErrors::TEntry &entry : std::as_const(FParameterErrors.Entries))
            lines << QString() << QStringLiteral("NStage: ") + HexByte(entry.Stage)
                  << QStringLiteral("Offset: ") + QStringLiteral("%1").arg(entry.Offset, 8, 16, QLatin1Char('0')).toUpper();
    return lines;
}

// ---- raw signals

bool TZQSensor::SelectRange(quint8 range)
{
    // Uses the same 1-based byte as WriteGeneral's "DGM".
    return Connected() && Write(QStringLiteral("DGM"), ByteArgument(range + 1));
}

bool TZQSensor::WriteSignal(TZQSignal signal, const QVector<double> &samples)
{
    const bool reference = signal == TZQSignal::Reference;
    Progress(reference ? QStringLiteral("Reference signal") : QStringLiteral("Meas signal"));
    // Only whole blocks of 8 are sent: 20 samples send offsets 0 and 8 (16 samples) and leave the
    // last 4 unsent. The connection is rechecked before each block.
    for (int offset = 0; offset + RawBlock <= samples.size(); offset += RawBlock) {
        if (!Connected() || !FRawWrite.Execute(reference, offset, samples.mid(offset, RawBlock)))
            return false;
        if (FDialog)
            FDialog->ShowProgress(offset + RawBlock, samples.size());
    }
    // ShowProgress(0, 0) is reached only when every block succeeded; an early return leaves the
    // last progress shown.
    if (FDialog)
        FDialog->ShowProgress(0, 0);
    return true;
}

void TZQSensor::FinishSignals()
{
    // Every line is sent in order even after a failure; each failed line only beeps.
    for (const char *line : {"*XTFR", "*XTFFR", "*XTFFM", "*XTFD", "*XTFI", "*XTFN", "*XTFCT", "*XTFCA", "*MMR"})
        if (!FLine.Execute(QString::fromLatin1(line)) && FDialog)
            FDialog->Beep();
}

QVector<double> TZQSensor::ReadSignal(TZQSignal signal, bool &complete)
{
    const bool reference = signal == TZQSignal::Reference;
    Progress(reference ? QStringLiteral("Reference signal") : QStringLiteral("Meas signal"));
    QVector<double> samples;
    complete = true;
    // Reads kZQCurveLength samples in blocks of 8. On a failure the samples gathered so far are
    // returned with complete false.
    for (int offset = 0; offset < kZQCurveLength; offset += RawBlock) {
        if (!Connected() || !FRawRead.Execute(reference, offset, RawBlock)) {
            // FSignalsComplete stays false until BeginReadSignals resets it, so it covers every
            // ReadSignal since then.
            complete = FSignalsComplete = false;
            break;
        }
        samples += FRawRead.Values;
        if (FDialog)
            FDialog->ShowProgress(offset + RawBlock, kZQCurveLength);
    }
    if (FDialog)
        FDialog->ShowProgress(0, 0);
    return samples;
}
