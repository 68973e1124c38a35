// "sensor ...": the ultrasonic sensor behind the gauge, in its service mode.

#include "CliCommand.h"
#include "ConsoleDialog.h"
#include "sim/PortAddress.h"

#include "base/ProgramInfo.h"
#include "comm/ZYKComm2Item.h"
#include "setup/ZQSensor.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Printed for every malformed command line. Each option belongs to the subcommand written beside
// it, and RunSensor rejects it anywhere else.
const QString Usage = QStringLiteral(
    "Usage: --port PORT sensor info | params [--json] | measure [--count N] | save FILE.zqp [--full] | load FILE.zqp");

// Messages of the parameter-set files count as failures of the command.
class TSensorDialog : public TConsoleDialog
{
public:
    using TConsoleDialog::TConsoleDialog;
    // Forwards the text to the console first and then counts it, so the user still sees the reason
    // when the command fails on it later.
    void ShowMessage(const QString &text) override
    {
        TConsoleDialog::ShowMessage(text);
        ++Messages;
    }
    // The offer to keep the loaded curve for comparison: not on the command line.
    TAnswer AskQuestion(const QString &, bool) override { return TAnswer::No; }
    // Starts at zero for each session. RunSave and RunLoad fail the command when it is above zero
    // after a file operation, even if that operation returned true.
    int Messages = 0;
};

// The connection and the sensor in service mode for the length of one command.
class TSensorSession
{
public:
    // The dialog writes to the context's error stream. Nothing is opened until Open is called.
    TSensorSession(TCliContext &context) : FContext(context), FDialog(context.err) {}
    ~TSensorSession()
    {
        if (!FSensor)
            return;
        for (const QString &failure : FSensor->LeaveServiceMode())
            FContext.err << failure << Qt::endl;
        FItem->Close();
    }
    // Opens the port through the context and wraps it in a sensor that reports to FDialog. It then
    // asks for service mode and returns false after printing the reason. On false the caller only
    // returns; the destructor still cleans up whatever was made.
    bool Open()
    {
        QString error;
        FItem = FContext.OpenPort(error);
        if (!FItem) {
            FContext.err << error << Qt::endl;
            return false;
        }
        FSensor = std::make_unique<TZQSensor>(*FItem, &FDialog);
        switch (FSensor->EnterServiceMode()) {
        case TZQSensor::TServiceResult::Ok:
            return true;
        case TZQSensor::TServiceResult::ServiceModeRefused:
            FContext.err << TZQSensor::ServiceModeErrorText << Qt::endl;
            break;
        case TZQSensor::TServiceResult::NoSensor:
            FContext.err << TZQSensor::NoSensorText << Qt::endl;
            break;
        }
        return false;
    }
    // To be used only after Open returned true. Before Open, FSensor is null.
    TZQSensor &Sensor() { return *FSensor; }
    TSensorDialog &Dialog() { return FDialog; }
    // Reports a failed sensor operation; true when code is 0.
    bool Check(int code, const QString &what)
    {
        if (code != 0)
            FContext.err << what << " failed: " << code << Qt::endl;
        return code == 0;
    }

private:
    // A reference, so the session must not outlive the context whose streams it writes to.
    TCliContext &FContext;
    TSensorDialog FDialog;
    std::unique_ptr<TZYKComm2Item> FItem;
    // Declared last so it is destroyed first: the sensor holds a reference to *FItem and a pointer
    // to FDialog, and both must still exist while it goes.
    std::unique_ptr<TZQSensor> FSensor;
};

QString Number(double value)
{
    return QString::number(value, 'g', 7);
}

// The parameters as the sensor holds them, in a fixed order.
QList<QPair<QString, QJsonValue>> ParameterList(const TZQDiagramData &set)
{
    // RangeEnd comes from a call on the set, unlike the plain fields around it.
    QList<QPair<QString, QJsonValue>> list{
        {QStringLiteral("Range"), set.Range},
        {QStringLiteral("RangeEnd"), set.RangeEnd()},
        {QStringLiteral("Optimize"), set.Optimize},
        {QStringLiteral("CouplingMode"), set.CouplingMode},
        {QStringLiteral("CouplingTimeMax"), set.CouplingTimeMax},
        {QStringLiteral("Analyse"), set.Analyse},
        {QStringLiteral("ClipMode"), set.ClipMode},
        {QStringLiteral("ExtremaMode"), set.ExtremaMode},
        {QStringLiteral("PosGlobalClip"), set.PosGlobalClip},
        {QStringLiteral("NegGlobalClip"), set.NegGlobalClip},
        {QStringLiteral("MinStepHeight"), set.MinStepHeight},
        {QStringLiteral("HeadEchoPos"), set.HeadEchoPos},
        {QStringLiteral("HeadEchoStart"), set.HeadEchoStart},
        {QStringLiteral("HeadEchoEnd"), set.HeadEchoEnd},
        {QStringLiteral("LayerMax"), set.LayerMax},
    };
    // Keys count from 1 while the arrays count from 0, so Clip1 shows Clip[0].
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const TZQClipDomain &c = set.Clip[size_t(n - 1)];
        list.append({QStringLiteral("Clip%1").arg(n),
                     QJsonObject{{QStringLiteral("enable"), c.ClipEnable}, {QStringLiteral("invert"), c.ClipInvert},
                                 {QStringLiteral("start"), c.ClipStart}, {QStringLiteral("level"), c.ClipLevel}}});
    }
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const TZQRestDomain &r = set.Rest[size_t(n - 1)];
        list.append({QStringLiteral("Restricted%1").arg(n),
                     QJsonObject{{QStringLiteral("enable"), r.RestEnable}, {QStringLiteral("start"), r.RestStart},
                                 {QStringLiteral("level"), r.RestLevel}}});
    }
    // Each layer entry joins three per-layer arrays at the same index: Speed, EchoSelect and the
    // Exp domain.
    for (int n = 1; n <= kZQLayerCount; ++n) {
        const TZQExpDomain &e = set.Exp[size_t(n - 1)];
        list.append({QStringLiteral("Layer%1").arg(n),
                     QJsonObject{{QStringLiteral("speed"), set.Speed[size_t(n - 1)]},
                                 {QStringLiteral("echoSelect"), set.EchoSelect[size_t(n - 1)]},
                                 {QStringLiteral("expectancy"), e.ExpEnable},
                                 {QStringLiteral("expStart"), e.ExpStart},
                                 {QStringLiteral("expEnd"), e.ExpEnd}}});
    }
    return list;
}

// Booleans print as 1 or 0 and numbers through Number. Objects print as key=value pairs joined by
// spaces, recursing into each value. QJsonObject iterates its keys in sorted order, so Clip1
// prints as enable, invert, level, start whatever order it was built in. Any other type becomes an
// empty object and prints as an empty string.
QString ValueText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble())
        return Number(value.toDouble());
    QStringList parts;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        parts << it.key() + u'=' + ValueText(it.value());
    return parts.join(u' ');
}

// The status request comes first; without an answer nothing is written to out. JSON output carries
// the version string as it is, while the text form passes it through PrintableText.
int RunInfo(TCliContext &context, TSensorSession &session)
{
    TZQSensorStatus status;
    if (!session.Sensor().ReadStatus(status)) {
        context.err << "The sensor does not answer the status request." << Qt::endl;
        return cliFailed;
    }
    const QJsonObject info{{QStringLiteral("version"), session.Sensor().Version()},
                           {QStringLiteral("referenceValid"), status.ReferenceValid},
                           {QStringLiteral("trigger"), status.Trigger},
                           {QStringLiteral("parameterError"), status.ParameterError}};
    if (context.json) {
        context.out << QJsonDocument(info).toJson(QJsonDocument::Indented);
        return cliOk;
    }
    context.out << "Sensor version: " << PrintableText(session.Sensor().Version()) << '\n'
                << "Reference valid: " << (status.ReferenceValid ? "yes" : "no") << '\n'
                << "Trigger: " << (status.Trigger ? "pressed" : "released") << '\n'
                << "Parameter error: " << (status.ParameterError ? "yes" : "no") << '\n';
    return cliOk;
}

int RunParams(TCliContext &context, TSensorSession &session)
{
    TZQDiagramData set;
    // The set is reset for the sensor's version before ReadParameters fills it.
    set.Reset(session.Sensor().Version());
    if (!session.Check(session.Sensor().ReadParameters(set), QStringLiteral("Reading the parameters")))
        return cliFailed;
    const auto list = ParameterList(set);
    if (context.json) {
        // QJsonObject sorts its keys alphabetically, so only the text form keeps ParameterList's
        // fixed order.
        QJsonObject object;
        for (const auto &[key, value] : list)
            object.insert(key, value);
        context.out << QJsonDocument(object).toJson(QJsonDocument::Indented);
    } else {
        for (const auto &[key, value] : list)
            context.out << key << " = " << ValueText(value) << '\n';
    }
    return cliOk;
}

// Only the first ReadingCounter readings and EchoCounter echoes are taken. Echoes are labelled by
// EchoLetter of their 1-based number.
QJsonObject MeasurementJson(const TZQDiagramData &set)
{
    QJsonArray readings;
    for (int i = 0; i < set.ReadingCounter; ++i)
        readings.append(set.Reading[size_t(i)]);
    QJsonArray echoes;
    for (int j = 0; j < set.EchoCounter; ++j) {
        const TZQEcho &e = set.Echo[size_t(j)];
        echoes.append(QJsonObject{{QStringLiteral("echo"), QString(QLatin1Char(ZQEncoding::EchoLetter(j + 1)))},
                                  {QStringLiteral("position"), e.Position},
                                  {QStringLiteral("amplitude"), e.Amplitude},
                                  {QStringLiteral("state"), e.EchoState}});
    }
    return {{QStringLiteral("readings"), readings},
            {QStringLiteral("echoes"), echoes},
            {QStringLiteral("couplingFactor"), set.CouplingFactor},
            {QStringLiteral("couplingEcho"), set.CouplingEcho}};
}

// Readings print with one decimal in a field of 5, so 12.34 becomes " 12.3". The coupling factor
// gets two decimals in a field of 4.
void PrintMeasurement(QTextStream &out, int number, const TZQDiagramData &set)
{
    out << "Measurement " << number << '\n';
    for (int i = 0; i < set.ReadingCounter; ++i)
        out << QStringLiteral("  Layer %1: %2 um\n").arg(i + 1).arg(set.Reading[size_t(i)], 5, 'f', 1);
    out << QStringLiteral("  Coupling factor: %1\n").arg(set.CouplingFactor, 4, 'f', 2);
    for (int j = 0; j < set.EchoCounter; ++j) {
        const TZQEcho &e = set.Echo[size_t(j)];
        out << QStringLiteral("  Echo %1: %2 ns  %3 %  state %4\n")
                   .arg(QLatin1Char(ZQEncoding::EchoLetter(j + 1)))
                   .arg(e.Position, 6, 'f', 1)
                   .arg(e.Amplitude, 5, 'f', 1)
                   .arg(e.EchoState);
    }
}

// The parameters are read once, and every measurement refills the same set. A failed measurement
// returns at once; in JSON mode the earlier results are then never printed, because the array is
// only written after the loop.
int RunMeasure(TCliContext &context, TSensorSession &session, int count)
{
    TZQDiagramData set;
    set.Reset(session.Sensor().Version());
    if (!session.Check(session.Sensor().ReadParameters(set), QStringLiteral("Reading the parameters")))
        return cliFailed;
    QJsonArray measurements;
    for (int k = 1; k <= count; ++k) {
        if (!session.Check(session.Sensor().Measure(set, true), QStringLiteral("Measuring")))
            return cliFailed;
        if (context.json)
            measurements.append(MeasurementJson(set));
        else
            PrintMeasurement(context.out, k, set);
    }
    if (context.json)
        context.out << QJsonDocument(measurements).toJson(QJsonDocument::Indented);
    return cliOk;
}

// Parameters, one measurement and the curve all go into one set before it is written. The || chain
// stops at the first step that fails. Success needs three things: Write returned true, the sensor
// reports complete signals, and the dialog counted no messages.
int RunSave(TCliContext &context, TSensorSession &session, const QString &file, bool full)
{
    TZQDiagramData set;
    set.Reset(session.Sensor().Version());
    TZQSensor &sensor = session.Sensor();
    if (!session.Check(sensor.ReadParameters(set), QStringLiteral("Reading the parameters"))
        || !session.Check(sensor.Measure(set, false), QStringLiteral("Measuring"))
        || !session.Check(sensor.LoadCurve(set), QStringLiteral("Loading the curve")))
        return cliFailed;
    // the files take "full" in the extension as the wish for the raw signals
    const QString name = full ? TZQParamFile::WithExtension(file, QStringLiteral("zqpfull")) : file;
    TZQParamFile files(&session.Dialog(), &sensor);
    const bool written = files.Write(set, name);
    if (!written || !sensor.SignalsComplete() || session.Dialog().Messages > 0) {
        if (!written)
            context.err << files.ErrorString() << Qt::endl;
        return cliFailed;
    }
    // Reports the name with the zqp extension even for --full, and on stderr, so out stays empty.
    context.err << "Saved " << TZQParamFile::WithExtension(file, QStringLiteral("zqp")) << Qt::endl;
    return cliOk;
}

// The set starts as the sensor's current parameters and the file is read into it. It is then
// written back and one measurement follows. Dialog messages raised while reading stop the command
// before anything is written to the sensor.
int RunLoad(TCliContext &context, TSensorSession &session, const QString &file)
{
    TZQSensor &sensor = session.Sensor();
    TZQDiagramData set;
    set.Reset(sensor.Version());
    if (!session.Check(sensor.ReadParameters(set), QStringLiteral("Reading the parameters")))
        return cliFailed;
    TZQParamFile files(&session.Dialog(), &sensor);
    if (!files.Read(set, file, true)) {
        context.err << file << ": cannot be read" << Qt::endl;
        return cliFailed;
    }
    if (session.Dialog().Messages > 0)
        return cliFailed;
    if (!session.Check(sensor.WriteParameters(set, nullptr), QStringLiteral("Writing the parameters"))
        || !session.Check(sensor.Measure(set, false), QStringLiteral("Measuring")))
        return cliFailed;
    context.err << "Loaded " << file << Qt::endl;
    return cliOk;
}

// Checks run cheapest first: edition, then options, then the shape of the arguments, then the load
// file, and only then the port. For example, "sensor measure --count 3" passes, while "sensor info
// --full", "--count 0" or "--count x" end as usage errors without touching the sensor.
int RunSensor(TCliContext &context)
{
    if (TProgramInfo::Current().Edition() != edUltrasonic) {
        context.err << "The sensor commands belong to the ultrasonic edition." << Qt::endl;
        return cliUsage;
    }
    const bool full = context.TakeFlag(QStringLiteral("--full"));
    const QString count = context.TakeOption(QStringLiteral("--count"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    const QString sub = context.args.value(0);
    const QStringList rest = context.args.mid(1);
    const bool withFile = sub == QLatin1String("save") || sub == QLatin1String("load");
    const bool known = withFile || sub == QLatin1String("info") || sub == QLatin1String("params")
        || sub == QLatin1String("measure");
    // Both --port and exactly one file argument for save or load are required, and none for the
    // other subcommands.
    if (context.port.isEmpty() || !known || rest.size() != (withFile ? 1 : 0)
        || (full && sub != QLatin1String("save")) || (!count.isEmpty() && sub != QLatin1String("measure"))) {
        context.err << Usage << Qt::endl;
        return cliUsage;
    }
    bool countOk = true;
    const int measurements = count.isEmpty() ? 1 : count.toInt(&countOk);
    if (!countOk || measurements < 1) {
        context.err << Usage << Qt::endl;
        return cliUsage;
    }
    // Existence is checked on the name with the zqp extension, but RunLoad receives the argument
    // unchanged.
    if (sub == QLatin1String("load") && !QFileInfo(TZQParamFile::WithExtension(rest[0], QStringLiteral("zqp"))).isFile()) {
        context.err << rest[0] << ": no such parameter set" << Qt::endl;
        return cliFailed;
    }
    // Made only after every check passed. Its destructor leaves service mode after whichever
    // subcommand returns.
    TSensorSession session(context);
    if (!session.Open())
        return cliFailed;
    if (sub == QLatin1String("info"))
        return RunInfo(context, session);
    if (sub == QLatin1String("params"))
        return RunParams(context, session);
    if (sub == QLatin1String("measure"))
        return RunMeasure(context, session, measurements);
    if (sub == QLatin1String("save"))
        return RunSave(context, session, rest[0], full);
    // Only "load" is left here, since known admits just five subcommands.
    return RunLoad(context, session, rest[0]);
}

} // namespace

// Registers the command under "sensor" when static objects are initialised, before main code runs.
static TCliCommandRegistrar registrar(QStringLiteral("sensor"),
                                      QStringLiteral("--port PORT sensor info|params|measure|save|load"),
                                      QStringLiteral("The ultrasonic sensor: identity, parameters, readings, parameter sets"),
                                      RunSensor);
