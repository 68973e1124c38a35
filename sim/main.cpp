// gaugesim: the gauge side of the wire protocol on a pseudo-terminal or a
// TCP port. Runs until SIGINT/SIGTERM (or a fault closes a pseudo-terminal
// link), then writes the gauge state when --state-out asks for it.

#include "GaugeSimulator.h"
#include "PtyLink.h"
#include "TcpLink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Self-pipe for signals: the handler writes one byte to the write end, and a notifier on the read
// end turns it into a quit of the event loop. If pipe() fails, both ends stay -1 and no handler is
// installed.
int SignalPipe[2] = {-1, -1};

// Does nothing but a single write() call; the byte's value is never read, only its arrival
// matters, and the result is ignored.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
}

// Prints the message with the program prefix to stderr and returns 1, so main can return the
// result directly as its exit status.
int Fail(const QString &message)
{
    std::fprintf(stderr, "gaugesim: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gaugesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated coating-thickness / ultrasonic gauge."));
    parser.addHelpOption();
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario JSON (default: demo)."),
                                      QStringLiteral("FILE"), QStringLiteral("demo"));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Create a pseudo-terminal, symlinked as LINK."),
                                 QStringLiteral("LINK"));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Listen on 127.0.0.1:PORT (0: any free port)."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Pace answers at this line speed."),
                                  QStringLiteral("RATE"));
    const QCommandLineOption stateOut(QStringLiteral("state-out"), QStringLiteral("Write the gauge state on exit."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Log every request and answer."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Fault rule, e.g. drop=3, corrupt=FFR:2, nak=5, delay=300@4, close=10, mute=FFR:3."),
                                   QStringLiteral("RULE"));
    const QCommandLineOption measure(QStringLiteral("measure-every"),
                                     QStringLiteral("Take a reading every MS milliseconds (data output)."),
                                     QStringLiteral("MS"));
    parser.addOptions({scenario, pty, tcp, baud, stateOut, trace, fault, measure});
    parser.process(app);

    // At least one link is required; with both options, the pseudo-terminal and the TCP port serve
    // the same simulator.
    if (!parser.isSet(pty) && !parser.isSet(tcp))
        return Fail(QStringLiteral("give --pty LINK or --tcp PORT (see --help)"));

    QString error;
    // The scenario defaults to "demo"; a null result means the error text has been filled in.
    std::unique_ptr<TGaugeSimulator> simulator = TGaugeSimulator::FromScenario(parser.value(scenario), &error);
    if (!simulator)
        return Fail(error);
    // All --fault values are handed over together; a false result ends the program with the error
    // text.
    if (!simulator->Faults().AddAll(parser.values(fault), &error))
        return Fail(error);
    if (parser.isSet(baud))
        simulator->SetBaudRate(parser.value(baud).toInt());
    if (parser.isSet(trace) && !simulator->OpenTrace(parser.value(trace), &error))
        return Fail(error);

    // Both links are constructed even when unused; only those whose option is set are opened
    // below.
    TPtyLink ptyLink(*simulator);
    TTcpLink tcpLink(*simulator);
    if (parser.isSet(pty)) {
        if (!ptyLink.Open(parser.value(pty), &error))
            return Fail(error);
        // A closed pseudo-terminal ends the event loop like a signal does, so the state is still
        // written on the way out.
        QObject::connect(&ptyLink, &TPtyLink::Closed, &app, &QCoreApplication::quit);
        // Printed and flushed before the event loop starts, so whoever started the program can
        // read where to connect.
        std::printf("%s -> %s\n", qPrintable(ptyLink.LinkPath()), qPrintable(ptyLink.SlavePath()));
    }
    if (parser.isSet(tcp)) {
        // A port text that is not a number converts to 0 and so listens on any free port; Port()
        // reports the one actually bound.
        if (!tcpLink.Listen(quint16(parser.value(tcp).toUInt()), &error))
            return Fail(error);
        std::printf("tcp:127.0.0.1:%u\n", unsigned(tcpLink.Port()));
    }
    std::fflush(stdout);

    QTimer measuring;
    if (parser.isSet(measure)) {
        // The reading wanders around the last reading, or 120.0 when none is positive, and is
        // rounded to one decimal. The static step counts every tick, e.g. the first tick from 120
        // gives 120 + 4·sin(0.7) ≈ 122.577, sent as 122.6.
        QObject::connect(&measuring, &QTimer::timeout, simulator.get(), [&simulator] {
            static int step = 0;
            const double base = simulator->Model().LastReading > 0 ? simulator->Model().LastReading : 120.0;
            simulator->Measure(std::round((base + 4.0 * std::sin(++step * 0.7)) * 10) / 10);
        });
        // The interval is in milliseconds; text that is not a number gives 0, which fires on every
        // pass of the event loop.
        measuring.start(parser.value(measure).toInt());
    }

    if (::pipe(SignalPipe) == 0) {
        // Parented to the application, so the notifier lives as long as the event loop.
        auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }

    const int result = app.exec();
    // The pseudo-terminal link is closed before the state is written.
    ptyLink.Close();
    // A failed state write replaces the event loop's result with exit status 1.
    if (parser.isSet(stateOut) && !simulator->WriteState(parser.value(stateOut), &error))
        return Fail(error);
    return result;
}
