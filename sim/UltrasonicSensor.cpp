/*
 * Simulates a sensor that answers commands, holding a synthesized measurement and reference
 * signal, the parameter set and the latest echo evaluation built from them. Handle is the single
 * entry point: it logs a short name for each command, then either answers at once or hands off to
 * a helper that reads or writes parameters, raw samples, readings, echo details or a chunked curve
 * stream. Measurement and Reference come from Regenerate, which draws on Specimen, Params.Range
 * and Shots. Evaluation comes from Evaluate, which reads Measurement, so commands that change the
 * signal or parameters only show up in readings after an evaluating command. Values in Faults that
 * are zero or more replace computed counts in replies.
 */
#include "UltrasonicSensor.h"

#include <QJsonArray>

#include <cmath>
#include <cstring>

namespace {

constexpr int CurveChunk = 200;       // stream bytes per reply
constexpr int DeadSamples = 8;        // the first samples after the pulse are not valid
constexpr int AbsoluteEvery = 64;     // a sample with an absolute value every so often
// Position in this string picks the echo in EchoDetail: 'Y' is the tip, 'Z' the coupling echo, and
// '1' to '8' are candidates 0 to 7.
constexpr char EchoLetters[] = "YZ12345678";

TSimAnswer Ok(const QByteArray &payload = {})
{
    // Kind keeps its default here, which sets a positive answer apart from the two NAK builders
    // below.
    TSimAnswer answer;
    answer.Payload = payload;
    return answer;
}

TSimAnswer NotCarriedOut()
{
    TSimAnswer answer;
    answer.Kind = TSimAnswer::akNakBroadcast;
    answer.NakCode = sncNotCarriedOut;
    return answer;
}

TSimAnswer Unknown()
{
    TSimAnswer answer;
    answer.Kind = TSimAnswer::akNakToSender;
    answer.NakCode = sncUnknownCommand;
    return answer;
}

void AppendInt32(QByteArray &out, qint64 value)
{
    // Values outside the 32-bit range are clamped rather than wrapped. Bytes go out most
    // significant first, so 0x01020304 appends 01 02 03 04.
    const qint32 v = qint32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(quint32(v) >> shift));
}

void AppendFraction(QByteArray &out, double value)
{
    // Maps [-1, 1) onto the full signed 32-bit range; the upper clamp keeps 1.0 from overflowing.
    // For example, 0.5 becomes 1073741824 and is sent as 40 00 00 00.
    AppendInt32(out, std::llround(std::clamp(value, -1.0, 0.999999999) * 2147483648.0));
}

void AppendMilli(QByteArray &out, double value)
{
    // Sends thousandths as an integer: 12.345 becomes 12345. Values past the 32-bit range are
    // clamped by AppendInt32.
    AppendInt32(out, std::llround(value * 1000.0));
}

qint32 Int32At(const QByteArray &bytes, int at)
{
    // Reads big-endian, the inverse of AppendInt32; the caller must guarantee that bytes at..at+3
    // exist.
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v = v << 8 | quint8(bytes[at + k]);
    return qint32(v);
}

double Percent(double fraction)
{
    // Turns a fraction into a percentage rounded to nine decimals, e.g. 0.25 becomes 25.0;
    // FromJson divides by 100 to undo it.
    return std::round(fraction * 1e11) / 1e9;
}

double FractionOf(qint32 v) { return double(v) / 2147483648.0; }
double MilliOf(qint32 v) { return double(v) / 1000.0; }

// How a parameter's value travels.
enum TArgKind { akByte, akFraction, akMilli, akInteger };

// One writable parameter: an indexed name must be followed by a single digit 1 to 8, and Kind
// fixes the argument at 1 byte for akByte and 4 bytes for every other kind.
struct TWriteEntry
{
    const char *Name;
    bool Indexed;
    TArgKind Kind;
};

constexpr TWriteEntry WriteTable[] = {
    {"DGM", false, akByte},     {"K1EN", false, akByte},    {"P1FM", false, akByte},
    {"E1KT", false, akMilli},   {"E1M", false, akByte},     {"E1AO", false, akFraction},
    {"E1AU", false, akFraction}, {"E1FL", false, akByte},   {"E1AD", false, akFraction},
    {"E1TD", false, akMilli},   {"E1T", true, akMilli},     {"E1A", true, akFraction},
    {"E1I", true, akByte},      {"E1E", true, akByte},      {"P1K", false, akByte},
    {"P1A", true, akByte},      {"P1SA", true, akMilli},    {"P1SL", true, akFraction},
    {"P1SF", true, akByte},     {"P1FS", false, akByte},    {"P1N", false, akByte},
    {"P1V", true, akInteger},   {"P1EA", true, akMilli},    {"P1EE", true, akMilli},
    {"P1EF", true, akByte},     {"P1FP", false, akByte},
};

// Matches the start of rest against the write table: the entry, its index
// (1..8, 0 when not indexed) and where the argument starts; nullptr when
// nothing matches.
const TWriteEntry *MatchWrite(const QByteArray &rest, int &index, int &argument)
{
    // The longest matching name wins. For example, "E1TD..." matches E1TD, and not E1T, because
    // E1T needs a digit next. index and argument are only written when an entry matches.
    const TWriteEntry *best = nullptr;
    for (const TWriteEntry &entry : WriteTable) {
        const int length = int(qstrlen(entry.Name));
        if (!rest.startsWith(entry.Name))
            continue;
        if (entry.Indexed) {
            // An indexed name with no digit, or with a digit outside 1..8, is skipped, so "E1A9"
            // matches nothing.
            if (rest.size() <= length || rest[length] < '1' || rest[length] > '8')
                continue;
        }
        if (!best || length > int(qstrlen(best->Name))) {
            best = &entry;
            index = entry.Indexed ? rest[length] - '0' : 0;
            argument = length + (entry.Indexed ? 1 : 0);
        }
    }
    return best;
}

// Prefixes that CommandName reduces a command to when the command carries trailing arguments, so
// that the log shows only the command.
const char *const FixedWords[] = {"XTEKN", "XTRRT", "XTRMT", "XTWRT", "XTWMT", "XLTT", "XPER", "SF", "SZ", "SH",
                                  "MMA",   "MME",   "MMR",   "MRS",   "NTX",   "NFP",  "GP",   "GR", "GC"};

} // namespace

TUltrasonicSensor::TUltrasonicSensor()
{
    // Evaluate reads Measurement, so the signals must be built first.
    Regenerate();
    Evaluate();
}

TUltrasonicSensor TUltrasonicSensor::FromJson(const QJsonObject &json, const QString &version)
{
    TUltrasonicSensor sensor;
    // A stored "version" wins. Without one, the caller's version is used only if it contains 'B',
    // because VS and VB split the string at that letter; otherwise the default stays.
    sensor.Version = json.value(QStringLiteral("version")).toString(version.contains(u'B') ? version : sensor.Version);
    sensor.Specimen = TSimSpecimen::FromJson(json.value(QStringLiteral("specimen")).toObject());
    sensor.CorrectionFactor = json.value(QStringLiteral("correctionFactor")).toDouble(1.0);
    sensor.Temperature = json.value(QStringLiteral("temperature")).toDouble(sensor.Temperature);
    sensor.ReferenceValid = json.value(QStringLiteral("referenceValid")).toBool(true);
    sensor.Shots = json.value(QStringLiteral("shots")).toInt(0);
    const QJsonObject p = json.value(QStringLiteral("parameters")).toObject();
    TSimSensorParameters &params = sensor.Params;
    // Range is clamped to 0..4 because the DGM read reports Range + 1, which gives 1..5 on the
    // wire.
    params.Range = std::clamp(p.value(QStringLiteral("range")).toInt(params.Range), 0, 4);
    params.CouplingTime = p.value(QStringLiteral("couplingTime")).toDouble(params.CouplingTime);
    params.Analyse = p.value(QStringLiteral("analyse")).toInt(params.Analyse);
    params.ClipMode = p.value(QStringLiteral("clipMode")).toInt(params.ClipMode);
    // The JSON stores the clip levels as percentages (see Percent in State), so they are divided
    // back into fractions. The default is scaled up first so that a missing key keeps the current
    // value.
    params.PosClip = p.value(QStringLiteral("posClip")).toDouble(params.PosClip * 100) / 100;
    params.NegClip = p.value(QStringLiteral("negClip")).toDouble(params.NegClip * 100) / 100;
    params.LayerMax = p.value(QStringLiteral("layerMax")).toInt(params.LayerMax);
    params.SuppressMultiEchos = p.value(QStringLiteral("suppressMultiEchos")).toBool(false);
    const QJsonArray speeds = p.value(QStringLiteral("speeds")).toArray();
    for (int n = 0; n < 8 && n < speeds.size(); ++n)
        params.Speed[n] = speeds[n].toInt();
    // Factory settings go back to defaults, while the loaded parameters also become the saved set
    // that PLP restores.
    sensor.FactoryParams = TSimSensorParameters{};
    sensor.SavedParams = params;
    for (const QJsonValue &entry : json.value(QStringLiteral("parameterErrors")).toArray()) {
        const QJsonArray pair = entry.toArray();
        sensor.ParameterErrors.append({quint8(pair.at(0).toInt()), quint32(pair.at(1).toDouble())});
    }
    sensor.ParameterError = !sensor.ParameterErrors.isEmpty();
    const QJsonObject faults = json.value(QStringLiteral("faults")).toObject();
    // -1 means no override: Readings, XTEKN, EchoFlags and CurveStream then report the computed
    // values.
    sensor.Faults.ReadingCounter = faults.value(QStringLiteral("readingCounter")).toInt(-1);
    sensor.Faults.EchoCounter = faults.value(QStringLiteral("echoCounter")).toInt(-1);
    sensor.Faults.EchoFlagCount = faults.value(QStringLiteral("echoFlagCount")).toInt(-1);
    sensor.Faults.CurveSamples = faults.value(QStringLiteral("curveSamples")).toInt(-1);
    // The signals and evaluation are rebuilt after Specimen, Shots and Range are loaded, because
    // both depend on them.
    sensor.Regenerate();
    sensor.Evaluate();
    return sensor;
}

QJsonObject TUltrasonicSensor::State() const
{
    QJsonArray speeds;
    for (qint32 speed : Params.Speed)
        speeds.append(speed);
    QJsonArray readings;
    for (double reading : Evaluation.Readings)
        readings.append(reading);
    // Clip levels are written as percentages, which FromJson divides by 100 again.
    return {{QStringLiteral("version"), Version},
            {QStringLiteral("specimen"), Specimen.ToJson()},
            {QStringLiteral("correctionFactor"), CorrectionFactor},
            {QStringLiteral("referenceValid"), ReferenceValid},
            {QStringLiteral("shots"), Shots},
            {QStringLiteral("parameters"),
             QJsonObject{{QStringLiteral("range"), Params.Range},
                         {QStringLiteral("couplingTime"), Params.CouplingTime},
                         {QStringLiteral("analyse"), Params.Analyse},
                         {QStringLiteral("clipMode"), Params.ClipMode},
                         {QStringLiteral("posClip"), Percent(Params.PosClip)},
                         {QStringLiteral("negClip"), Percent(Params.NegClip)},
                         {QStringLiteral("layerMax"), Params.LayerMax},
                         {QStringLiteral("suppressMultiEchos"), Params.SuppressMultiEchos},
                         {QStringLiteral("speeds"), speeds}}},
            {QStringLiteral("readings"), readings}};
}

void TUltrasonicSensor::Regenerate()
{
    Measurement = TEchoSynthesis::MeasurementSignal(Specimen, Params.Range, Shots);
    Reference = TEchoSynthesis::ReferenceSignal(Specimen, Params.Range);
}

void TUltrasonicSensor::Evaluate()
{
    Evaluation = TEchoDetection::Evaluate(Measurement, Params, CorrectionFactor);
}

QString TUltrasonicSensor::CommandName(quint8 commandByte, const QByteArray &data) const
{
    // A space command with no data is the ping, checked before the high bit is inspected.
    if (commandByte == 32 && data.isEmpty())
        return QStringLiteral("PING");
    // The high bit of the command byte marks the encoded command set; the low seven bits are the
    // first letter of the command word.
    const QByteArray word = char(commandByte & 0x7F) + data;
    if (!(commandByte & 0x80))
        return QString::fromLatin1(word.left(3));
    // For encoded commands the fallback name is the first two letters. A parameter write keeps its
    // name and index, so "PWE1T3" plus 4 argument bytes is logged as "*PWE1T3".
    QByteArray name = word.left(2);
    if (word.startsWith("PW")) {
        int index = 0, argument = 0;
        if (MatchWrite(word.mid(2), index, argument))
            name = word.left(2 + argument);
    } else if (word.startsWith("PR") || word.startsWith("XTF")) {
        name = word;
    } else if (word.startsWith("XTEK") && word != "XTEKN") {
        // "XTEKN" is taken whole by the fixed-word loop, while other XTEK words keep their echo
        // letter.
        name = word.left(5);
    } else {
        for (const char *fixed : FixedWords)
            if (word.startsWith(fixed)) {
                name = fixed;
                break;
            }
    }
    return QStringLiteral("*") + QString::fromLatin1(name);
}

TSimAnswer TUltrasonicSensor::Handle(quint8 commandByte, const QByteArray &data)
{
    // Every command is logged, including pings and unknown commands, before it is dispatched.
    Received.append(CommandName(commandByte, data));
    if (commandByte == 32 && data.isEmpty()) {
        TSimAnswer ping;
        ping.Ping = true;
        return ping;
    }
    const QByteArray word = char(commandByte & 0x7F) + data;
    TSimAnswer answer = Unknown();
    if (!(commandByte & 0x80)) {
        if (word == "VS")
            return Ok(Version.section(u'B', 0, 0).toLatin1());
        if (word == "VB")
            return Ok(Version.section(u'B', 1).toLatin1());
        if (word == "PSS")
            SavedParams = Params;
        if (word == "PDS" || word == "PLP") {
            // Restoring can change Range, so both signals and the evaluation are rebuilt.
            Params = word == "PDS" ? FactoryParams : SavedParams;
            Regenerate();
            Evaluate();
        }
        const bool known = word == "PDS" || word == "PSS" || word == "PLP" || word.startsWith("SB");
        return known ? Ok() : answer;
    }
    // Encoded commands start from an empty encoded Ok. Branches that set nothing else, such as SZ,
    // MMA and XTF, answer with an empty payload.
    answer = Ok();
    answer.Encode = true;
    if (word.startsWith("PR"))
        answer = ParamRead(word.mid(2));
    else if (word.startsWith("PW"))
        answer = ParamWrite(word.mid(2));
    else if (word == "SF")
        answer = Status();
    else if (word == "SH")
        answer.Payload.append(char(ResetFlag >> 8)).append(char(ResetFlag & 0xFF));
    else if (word == "XLTT")
        AppendMilli(answer.Payload, Temperature);
    else if (word == "XPER") {
        for (const auto &[stage, offset] : std::as_const(ParameterErrors)) {
            answer.Payload.append(char(stage));
            // Each stored error is 5 bytes: the stage byte, then the offset.
            for (int shift = 0; shift < 32; shift += 8) // little-endian, as the sensor's own memory holds it
                answer.Payload.append(char(offset >> shift));
        }
        // The error list is read once: reporting it also clears the status bit.
        ParameterErrors.clear();
        ParameterError = false;
    } else if (word == "MMA") {
        // A new shot rebuilds the signals but leaves Evaluation as it was, so readings change only
        // after MME or MMR.
        ++Shots;
        Regenerate();
    } else if (word == "MME" || word == "MMR")
        Evaluate();
    else if (word == "MRS") {
        // Only the reference is rebuilt; Measurement and Shots are untouched.
        Reference = TEchoSynthesis::ReferenceSignal(Specimen, Params.Range);
        ReferenceValid = true;
    } else if (word == "NTX")
        answer = Readings();
    else if (word == "NFP")
        answer = EchoFlags();
    else if (word == "XTEKN") {
        // Without an override, the count is the tip echo, the coupling echo and all candidates
        // that are present.
        const int count = Faults.EchoCounter >= 0
            ? Faults.EchoCounter
            : int(Evaluation.HasTip) + int(Evaluation.HasCoupling) + int(Evaluation.Candidates.size());
        // The count is sent as a single byte.
        answer.Payload.append(char(count));
    } else if (word.startsWith("XTEK") && word.size() == 5)
        answer = EchoDetail(word[4]);
    else if (word.startsWith("XTRRT"))
        answer = RawRead(Reference, word.mid(5));
    else if (word.startsWith("XTRMT"))
        answer = RawRead(Measurement, word.mid(5));
    else if (word.startsWith("XTWRT"))
        answer = RawWrite(Reference, word.mid(5));
    else if (word.startsWith("XTWMT"))
        answer = RawWrite(Measurement, word.mid(5));
    else if (word.startsWith("XTF"))
        Finishing.append(QString::fromLatin1(word));
    else if (word.startsWith("GP") || word.startsWith("GR"))
        answer = CurveStart(word[1] == 'P', word.mid(2));
    else if (word == "GC")
        answer = CurveNext();
    else if (!word.startsWith("SZ"))
        answer = Unknown();
    // A raw reference write at offset 0 starts a new load, so the recorded finishing commands are
    // dropped. This runs after the write, whether or not the write succeeded.
    if (word.startsWith("XTWRT") && word.size() >= 7 && word[5] == 0 && word[6] == 0)
        Finishing.clear(); // a new signal load begins
    return answer;
}

TSimAnswer TUltrasonicSensor::Status() const
{
    quint8 flags = 0;
    if (ReferenceValid)
        flags |= 0x01;
    if (Evaluation.HasCoupling)
        flags |= 0x04;
    if (ParameterError)
        flags |= 0x08;
    // Three bytes: a zero byte, the trigger state as 0 or 1, and the flag byte.
    QByteArray payload(3, char(0));
    payload[1] = char(Trigger ? 1 : 0);
    payload[2] = char(flags);
    TSimAnswer answer = Ok(payload);
    answer.Encode = true;
    return answer;
}

TSimAnswer TUltrasonicSensor::Readings() const
{
    TSimAnswer answer = Ok();
    answer.Encode = true;
    // The layout is the coupling factor (4 bytes), the coupling position (4 bytes, 0 without a
    // coupling echo), a count byte, and then 4 bytes per reading.
    AppendFraction(answer.Payload, Evaluation.CouplingFactor);
    AppendMilli(answer.Payload, Evaluation.HasCoupling ? Evaluation.Coupling.Position : 0.0);
    const int count = int(Evaluation.Readings.size());
    // The override replaces only the count byte; every reading is still appended.
    answer.Payload.append(char(Faults.ReadingCounter >= 0 ? Faults.ReadingCounter : count));
    for (double reading : Evaluation.Readings)
        AppendMilli(answer.Payload, reading);
    return answer;
}

TSimAnswer TUltrasonicSensor::EchoFlags() const
{
    TSimAnswer answer = Ok();
    answer.Encode = true;
    const int count = int(Evaluation.Candidates.size());
    // The override replaces only the count byte; one flag byte per candidate follows.
    answer.Payload.append(char(Faults.EchoFlagCount >= 0 ? Faults.EchoFlagCount : count));
    for (const TSimDetectedEcho &echo : Evaluation.Candidates)
        answer.Payload.append(char(echo.Flags));
    return answer;
}

TSimAnswer TUltrasonicSensor::EchoDetail(char which) const
{
    const char *at = std::strchr(EchoLetters, which);
    // strchr also finds the string's terminating null, so a zero byte must be rejected on its own.
    if (!at || which == 0)
        return NotCarriedOut();
    const int index = int(at - EchoLetters);
    TSimDetectedEcho echo;
    if (index == 0)
        echo = Evaluation.Tip;
    else if (index == 1)
        echo = Evaluation.Coupling;
    else if (index - 2 < Evaluation.Candidates.size())
        echo = Evaluation.Candidates[index - 2];
    TSimAnswer answer = Ok();
    answer.Encode = true;
    AppendMilli(answer.Payload, echo.Position);
    AppendFraction(answer.Payload, echo.Amplitude);
    return answer;
}

TSimAnswer TUltrasonicSensor::ParamRead(const QByteArray &name)
{
    const TSimSensorParameters &p = Params;
    TSimAnswer answer = Ok();
    answer.Encode = true;
    QByteArray &out = answer.Payload;
    if (name == "DGM")
        out.append(char(p.Range + 1));
    else if (name == "K1EN")
        out.append(char(p.Optimize));
    else if (name == "P1K")
        out.append(char(p.Analyse));
    else if (name == "P1FM")
        out.append(char(p.SuppressMultiEchos));
    else if (name == "E1KT")
        AppendMilli(out, p.CouplingTime);
    else if (name == "E1M")
        out.append(char(p.ClipMode + 1));
    else if (name == "E1AO")
        AppendFraction(out, p.PosClip);
    else if (name == "E1AU")
        AppendFraction(out, p.NegClip);
    else if (name == "E1FL")
        out.append(char(p.ExtremaMode));
    else if (name == "E1AD")
        AppendFraction(out, p.MinStep);
    else if (name.size() == 4 && name.startsWith("E1C") && name[3] >= '1' && name[3] <= '8') {
        // E1C1 to E1C8 return one clip entry: enable byte, invert byte, start in thousandths,
        // level as a fraction.
        const auto &clip = p.Clip[name[3] - '1'];
        out.append(char(clip.Enable));
        out.append(char(clip.Invert));
        AppendMilli(out, clip.Start);
        AppendFraction(out, clip.Level);
    } else if (name == "E1TD")
        AppendMilli(out, p.VariableClipStart);
    else if (name == "E1TX") {
        for (double time : Evaluation.VariableClipTimes)
            AppendMilli(out, time);
    } else if (name == "P1HT")
        AppendMilli(out, p.HeadEchoPos);
    else if (name == "P1HR") {
        AppendMilli(out, p.HeadEchoStart);
        AppendMilli(out, p.HeadEchoEnd);
    } else if (name == "P1AX")
        out.append(char(p.EchoSelect));
    else if (name == "P1SFX") {
        out.append(char(p.RestFlag));
        for (const auto &rest : p.Rest)
            out.append(char(rest.Enable));
    } else if (name == "P1SAX" || name == "P1SLX") {
        // These lists start with a zero 32-bit word, followed by one value for each rest entry.
        AppendInt32(out, 0);
        for (const auto &rest : p.Rest)
            name == "P1SAX" ? AppendMilli(out, rest.Start) : AppendFraction(out, rest.Level);
    } else if (name == "P1N")
        out.append(char(p.LayerMax));
    else if (name == "P1VX") {
        for (qint32 speed : p.Speed)
            AppendInt32(out, speed);
    } else if (name == "P1FP") {
        for (const auto &exp : p.Exp)
            out.append(char(exp.Enable));
    } else if (name == "P1EAX" || name == "P1EEX") {
        for (const auto &exp : p.Exp)
            AppendMilli(out, name == "P1EAX" ? exp.Start : exp.End);
    } else if (name == "P1TF")
        AppendFraction(out, CorrectionFactor > 0.999999999 ? CorrectionFactor - 2 : CorrectionFactor);
    else if (name == "P1TR" || name == "P1TA")
        AppendMilli(out, name == "P1TR" ? Specimen.TipTimeNs : Specimen.TipTimeNs / 2);
    else if (name == "A5AE") {
        double high = 0, low = 0;
        // The search starts 24 samples past the coupling echo, or at sample 0 without one. Since
        // high and low start at 0, high is never negative and low never positive.
        const int from = Evaluation.HasCoupling ? Evaluation.Coupling.SampleIndex + 24 : 0;
        for (int i = from; i < Measurement.size(); ++i) {
            high = std::max(high, Measurement[i]);
            low = std::min(low, Measurement[i]);
        }
        AppendFraction(out, high);
        AppendFraction(out, low);
    } else
        return Unknown();
    return answer;
}

TSimAnswer TUltrasonicSensor::ParamWrite(const QByteArray &rest)
{
    int n = 0, at = 0;
    const TWriteEntry *entry = MatchWrite(rest, n, at);
    if (!entry)
        return Unknown();
    const QByteArray argument = rest.mid(at);
    // The argument must be exactly 1 byte for byte-sized entries and 4 bytes otherwise. Any other
    // length is refused before any parameter changes.
    if (argument.size() != (entry->Kind == akByte ? 1 : 4))
        return NotCarriedOut();
    const int byte = quint8(argument[0]);
    // Every size is decoded the same way, and each branch uses the form it needs: byte, raw
    // integer, fraction or thousandths.
    const qint32 raw = argument.size() == 4 ? Int32At(argument, 0) : byte;
    const double fraction = FractionOf(raw);
    const double milli = MilliOf(raw);
    TSimSensorParameters &p = Params;
    const QByteArray name(entry->Name);
    // i is only valid for indexed entries, where it runs from 0 to 7.
    const int i = n - 1;
    if (name == "DGM") {
        // An out-of-range range is recorded as a parameter error and Params stays unchanged. Since
        // ParamWrite still answers Ok, the error only shows through SF and XPER.
        if (byte < 1 || byte > 5) {
            ParameterError = true;
            ParameterErrors.append({0x11, quint32(byte)});
        } else if (p.Range != byte - 1) {
            // Only a real change rebuilds the signals; the evaluation stays until MME or MMR.
            p.Range = byte - 1;
            Regenerate();
        }
    } else if (name == "K1EN")
        p.Optimize = byte != 0;
    else if (name == "P1FM")
        p.SuppressMultiEchos = byte != 0;
    else if (name == "E1KT")
        p.CouplingTime = milli;
    else if (name == "E1M")
        p.ClipMode = std::clamp(byte - 1, 0, 2);
    else if (name == "E1AO")
        p.PosClip = fraction;
    else if (name == "E1AU")
        p.NegClip = fraction;
    else if (name == "E1FL")
        p.ExtremaMode = byte;
    else if (name == "E1AD")
        p.MinStep = fraction;
    else if (name == "E1TD")
        p.VariableClipStart = milli;
    else if (name == "E1T")
        p.Clip[i].Start = milli;
    else if (name == "E1A")
        p.Clip[i].Level = fraction;
    else if (name == "E1I")
        p.Clip[i].Invert = byte != 0;
    else if (name == "E1E")
        p.Clip[i].Enable = byte != 0;
    else if (name == "P1K")
        p.Analyse = byte;
    else if (name == "P1A")
        p.EchoSelect = quint8(byte ? p.EchoSelect | 1u << i : p.EchoSelect & ~(1u << i));
    else if (name == "P1SA")
        p.Rest[i].Start = milli;
    else if (name == "P1SL")
        p.Rest[i].Level = fraction;
    else if (name == "P1SF")
        p.Rest[i].Enable = byte != 0;
    else if (name == "P1FS")
        p.RestFlag = byte != 0;
    else if (name == "P1N")
        p.LayerMax = byte;
    else if (name == "P1V") {
        // The speed is stored even when it is out of range. The error stage is 0x20 plus the
        // index, so speed 2 logs 0x22.
        p.Speed[i] = raw;
        if (raw < 300 || raw > 9999) {
            ParameterError = true;
            ParameterErrors.append({quint8(0x20 + n), quint32(raw)});
        }
    } else if (name == "P1EA")
        p.Exp[i].Start = milli;
    else if (name == "P1EE")
        p.Exp[i].End = milli;
    else if (name == "P1EF")
        p.Exp[i].Enable = byte != 0;
    else if (name == "P1FP")
        p.ExpFlag = byte != 0;
    // Once the argument length is correct, the answer is Ok even when a value was recorded as an
    // error.
    TSimAnswer answer = Ok();
    answer.Encode = true;
    return answer;
}

TSimAnswer TUltrasonicSensor::RawRead(QVector<double> &signal, const QByteArray &args)
{
    if (args.size() != 3)
        return NotCarriedOut();
    // The offset is two bytes, high first, and the count is one byte. With 01 02 0A, samples 258
    // to 267 are returned as 40 bytes.
    const int offset = quint8(args[0]) << 8 | quint8(args[1]);
    const int count = quint8(args[2]);
    // At most 50 samples are returned, and the whole range must lie inside the signal.
    if (count == 0 || count > 50 || offset + count > signal.size())
        return NotCarriedOut();
    TSimAnswer answer = Ok();
    answer.Encode = true;
    for (int k = 0; k < count; ++k)
        AppendFraction(answer.Payload, signal[offset + k]);
    return answer;
}

TSimAnswer TUltrasonicSensor::RawWrite(QVector<double> &signal, const QByteArray &args)
{
    if (args.size() < 3)
        return NotCarriedOut();
    const int offset = quint8(args[0]) << 8 | quint8(args[1]);
    const int count = quint8(args[2]);
    // The argument must hold exactly count 4-byte fractions. A count of 0 with a 3-byte argument
    // changes nothing and answers Ok.
    if (args.size() != 3 + 4 * count || offset + count > signal.size())
        return NotCarriedOut();
    // Overwriting samples does not re-evaluate; Evaluation still reflects the old measurement
    // until MME or MMR.
    for (int k = 0; k < count; ++k)
        signal[offset + k] = FractionOf(Int32At(args, 3 + 4 * k));
    TSimAnswer answer = Ok();
    answer.Encode = true;
    return answer;
}

QByteArray TUltrasonicSensor::CurveStream(const QVector<double> &signal, double gain, int lastIndex, bool markers) const
{
    // Without an override, lastIndex is clamped to 0..2047, which gives 1 to 2048 samples. Samples
    // past the signal's end are sent as 0.
    const int count = Faults.CurveSamples >= 0 ? Faults.CurveSamples : std::clamp(lastIndex, 0, 2047) + 1;
    QVector<QPair<int, int>> echoes; // sample index, echo record number
    // Marker records are 1 for the tip, 2 for coupling, and 3 onward for the candidates in order.
    if (markers) {
        if (Evaluation.HasTip)
            echoes.append({Evaluation.Tip.SampleIndex, 1});
        if (Evaluation.HasCoupling)
            echoes.append({Evaluation.Coupling.SampleIndex, 2});
        for (int k = 0; k < Evaluation.Candidates.size(); ++k)
            echoes.append({Evaluation.Candidates[k].SampleIndex, k + 3});
    }
    QByteArray out;
    qint32 previous = 0;
    for (int i = 0; i < count; ++i) {
        const double sample = i < signal.size() ? signal[i] : 0.0;
        // Samples are scaled into a 16-bit value around 1000: with gain 2, the sample 0.25 becomes
        // 1000 - 500 = 500.
        const qint32 r = qint32(std::clamp<qint64>(std::llround(1000.0 - 1000.0 * gain * sample), -32768, 32767));
        QVector<int> here;
        for (const auto &[index, record] : std::as_const(echoes))
            if (index == i)
                here.append(record);
        // Header bits: 0x02 on every sample, 0x01 once past the dead samples, 0x40 when markers
        // follow, 0x20 for an absolute value, 0x04 or 0x08 for a falling or rising delta, and 0x10
        // for a two-byte delta.
        quint8 header = 0x02; // advance
        if (i >= DeadSamples)
            header |= 0x01;
        if (!here.isEmpty())
            header |= 0x40;
        const qint32 delta = r - previous;
        QByteArray value;
        // Samples 0, 64, 128 and so on carry r as two bytes, high byte first, so the stream can
        // resynchronize there. The other samples carry only the change from the previous sample.
        if (i == 0 || i % AbsoluteEvery == 0) {
            header |= 0x20;
            value.append(char(quint16(r) >> 8)).append(char(quint16(r) & 0xFF));
        } else {
            header |= delta < 0 ? 0x04 : 0x08;
            const int magnitude = std::abs(delta);
            // r stays within 16 bits, so the delta magnitude always fits in two bytes. A delta of
            // 300 sends 0x10 plus 01 2C, and a delta of 40 sends one byte.
            if (magnitude > 255) {
                header |= 0x10;
                value.append(char(magnitude >> 8)).append(char(magnitude & 0xFF));
            } else {
                value = QByteArray(1, char(magnitude));
            }
        }
        out.append(char(header));
        out.append(value);
        for (int m = 0; m < here.size(); ++m) {
            // Each marker is its record byte, with 0x80 set when another marker follows on the
            // same sample, then two zero bytes.
            out.append(char(here[m] | (m + 1 < here.size() ? 0x80 : 0)));
            out.append(2, char(0));
        }
        previous = r;
    }
    return out;
}

TSimAnswer TUltrasonicSensor::CurveStart(bool measurement, const QByteArray &args)
{
    if (args.size() != 21)
        return NotCarriedOut();
    // The gain comes from argument bytes 8..11 in thousandths and is floored at 0.001. lastIndex
    // comes from bytes 14..15.
    const double gain = std::max(0.001, MilliOf(Int32At(args, 8)));
    const int lastIndex = quint8(args[14]) << 8 | quint8(args[15]);
    // The whole stream is built now and replaces any stream left over. Markers are only added for
    // the measurement curve.
    FStream = CurveStream(measurement ? Measurement : Reference, gain, lastIndex, measurement);
    TSimAnswer answer = Ok();
    answer.Encode = true;
    // The first reply keeps to CurveChunk bytes in total. The measurement header uses 4 bytes
    // (sample count and gain percent) plus a zero byte; the reference uses only the zero byte.
    const int prefix = measurement ? 5 : 1;
    // This header count does not apply Faults.CurveSamples, while the stream itself does.
    const int count = measurement ? std::min<int>(lastIndex + 1, 2048) : 0;
    if (measurement) {
        answer.Payload.append(char(count >> 8));
        answer.Payload.append(char(count & 0xFF));
        // The gain is sent in hundredths: a gain of 1.5 is sent as 150.
        const int gainPercent = int(std::lround(gain * 100));
        answer.Payload.append(char(gainPercent >> 8));
        answer.Payload.append(char(gainPercent & 0xFF));
    }
    answer.Payload.append(char(0));
    answer.Payload.append(FStream.left(CurveChunk - prefix));
    // What was sent is removed, so GC continues where this reply stopped.
    FStream.remove(0, std::min<qsizetype>(FStream.size(), CurveChunk - prefix));
    return answer;
}

TSimAnswer TUltrasonicSensor::CurveNext()
{
    // Each GC returns the next CurveChunk bytes. Once the stream is used up, it answers Ok with an
    // empty payload.
    TSimAnswer answer = Ok(FStream.left(CurveChunk));
    answer.Encode = true;
    FStream.remove(0, std::min<qsizetype>(FStream.size(), CurveChunk));
    return answer;
}
