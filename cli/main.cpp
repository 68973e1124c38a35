/*
 * Runs a command-line front end: main splits the arguments into global options (--port, --trace,
 * --json, --help), one command name and the rest, looks the command up in the registry returned by
 * CliCommands and calls its handler with a TCliContext. TakeFlag and TakeOption remove what they
 * return from context.args, so NoUnknownOptions, called after them, sees only what nobody took.
 * OpenPort opens context.port and hands it the trace that OpenTrace set up before the handler ran.
 * The application object is created before anything is printed, as a GUI application only when the
 * command's needsWidgets says so.
 */
#include "CliCommand.h"
#include "InterruptRequest.h"

#include "base/ProgramInfo.h"
#include "comm/CommTrace.h"
#include "comm/ZYKComm2Item.h"
#include "sim/PortAddress.h"

#include <QCoreApplication>
#include <QDateTime>
#ifdef GAUGE_REPORT_PDF
#include <QApplication>
#endif

#include <memory>
#include <cstdio>

// A function-local static is built on its first call, so the registry exists whenever it is first
// reached, even during static initialisation; std::map keeps the usage listing sorted by command
// name.
std::map<QString, TCliCommandInfo> &CliCommands()
{
    static std::map<QString, TCliCommandInfo> commands;
    return commands;
}

bool TCliContext::TakeFlag(const QString &name)
{
    // Removes every occurrence, so a flag given twice is consumed at once; true when at least one
    // was present.
    return args.removeAll(name) > 0;
}

QString TCliContext::TakeOption(const QString &name, const QString &fallback)
{
    // Only the first occurrence is taken, as "NAME VALUE" or "NAME=VALUE"; repeats stay in args
    // and NoUnknownOptions then reports them. Example: args {"--count", "3", "x"} with name
    // "--count" returns "3" and leaves {"x"}. A trailing "--count" with no value is not taken, so
    // the fallback is returned and the leftover is reported later.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) {
            QString value = args[i + 1];
            args.remove(i, 2);
            return value;
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            QString value = args[i].mid(name.size() + 1);
            args.remove(i);
            return value;
        }
    }
    return fallback;
}

bool TCliContext::NoUnknownOptions()
{
    for (const QString &arg : std::as_const(args)) {
        // Only arguments starting with "--" count as options; single-dash arguments and plain
        // values pass unchecked.
        if (arg.startsWith(QLatin1String("--"))) {
            err << "Unknown option: " << arg << Qt::endl;
            return false;
        }
    }
    return true;
}

std::unique_ptr<TZYKComm2Item> TCliContext::OpenPort(QString &error) const
{
    // A null item leaves error as OpenPortAddress set it; the one trace object is attached to
    // every port opened through this context.
    std::unique_ptr<TZYKComm2Item> item = OpenPortAddress(port, error);
    if (item && trace)
        item->SetTrace(trace);
    return item;
}

// Starts the communication log of --trace; false when it cannot be written.
static bool OpenTrace(TCliContext &context, const QString &path)
{
    // An empty path means --trace was not given, which is not a failure.
    if (path.isEmpty())
        return true;
    auto trace = std::make_shared<TCommTrace>();
    QString error;
    const TProgramInfo &info = TProgramInfo::Current();
    const QString header = QStringLiteral("%1 %2 communication log, port %3, started %4")
                               .arg(QCoreApplication::applicationName(), info.VersionText(), context.port,
                                    QDateTime::currentDateTime().toString(Qt::ISODate));
    if (!trace->Open(path, header, &error)) {
        context.err << error << Qt::endl;
        return false;
    }
    context.trace = std::move(trace);
    return true;
}

static void PrintUsage(QTextStream &out)
{
    out << "Usage: " << QCoreApplication::applicationName() << " [--port PORT] [--trace FILE] [--json] COMMAND [ARGS...]\n\n"
        << "Ports: serial:PATH[@BAUD], ftdi:SERIAL, bt:ADDRESS, tcp:HOST:PORT, demo\n\nCommands:\n";
    for (const auto &[name, info] : CliCommands())
        out << "  " << info.usage.leftJustified(44) << ' ' << info.summary << '\n';
    out.flush();
}

// Commands that draw (PDF reports) need a GUI application object; without
// a display it runs on the offscreen platform.
static std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[], bool widgets)
{
#ifdef GAUGE_REPORT_PDF
    if (widgets) {
        // Offscreen is forced only when no platform is chosen and neither an X11 nor a Wayland
        // display is set, so an explicit QT_QPA_PLATFORM always wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }
#else
    Q_UNUSED(widgets)
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TCliContext context{{}, {}, false, out, err, {}};
    QString command;
    QString tracePath;
    bool help = false;
    // Global options may stand before or after the command; the first argument not starting with
    // '-' is the command, and everything else, including unknown options and a "--port" or
    // "--trace" with no following value, goes to context.args for the handler. --help or -h stops
    // parsing at once.
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
            break;
        }
        if (arg == QLatin1String("--json")) {
            context.json = true;
        } else if (arg == QLatin1String("--port") && i + 1 < args.size()) {
            context.port = args[++i];
        } else if (arg.startsWith(QLatin1String("--port="))) {
            context.port = arg.mid(7);
        } else if (arg == QLatin1String("--trace") && i + 1 < args.size()) {
            tracePath = args[++i];
        } else if (arg.startsWith(QLatin1String("--trace="))) {
            tracePath = arg.mid(8);
        } else if (command.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            command = arg;
        } else {
            context.args << arg;
        }
    }
    const auto known = CliCommands().find(command);
    // needsWidgets may be empty; when set it gets the command's own arguments, so the choice of
    // application type can depend on them.
    const bool widgets = !help && known != CliCommands().end() && known->second.needsWidgets
                         && known->second.needsWidgets(context.args);
    // Built before usage is printed, since applicationName in PrintUsage is taken from the
    // application object.
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv, widgets);
    if (help) {
        PrintUsage(out);
        return cliOk;
    }
    if (command.isEmpty()) {
        PrintUsage(err);
        return cliUsage;
    }
    auto found = CliCommands().find(command);
    if (found == CliCommands().end()) {
        err << "Unknown command: " << command << Qt::endl;
        PrintUsage(err);
        return cliUsage;
    }
    // The trace is opened only once the command is known, so a mistyped command leaves no log file
    // behind.
    if (!OpenTrace(context, tracePath))
        return cliFailed;
    int code = found->second.handler(context);
    // Whatever failed after Ctrl+C failed because of it.
    if (code != cliOk && code != cliInterrupted && InterruptRequested()) {
        err << "Interrupted." << Qt::endl;
        code = cliInterrupted;
    }
    out.flush();
    err.flush();
    return code;
}
