// Live readings end to end: gaugesim sends data-output texts on a
// pseudo-terminal, the command line lists and saves them.

#include "CliProcess.h"

#include "sim/GaugeSimulator.h"
#include "store/batch/BatchObject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the bundled "full-gauge" scenario, sets its "dataOutput" object to the given interval and
// output texts (insert replaces any existing one), and writes the result as scenario.json in dir.
// A file that cannot be opened only fails an expectation, so the run goes on with whatever JSON
// could be read.
QString ScenarioWithOutput(const QTemporaryDir &dir, int intervalMs, const QJsonArray &items)
{
    QFile in(TGaugeSimulator::ScenarioPath(QStringLiteral("full-gauge")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(in.readAll()).object();
    json.insert(QStringLiteral("dataOutput"),
                QJsonObject{{QStringLiteral("intervalMs"), intervalMs}, {QStringLiteral("items"), items}});
    const QString path = dir.filePath(QStringLiteral("scenario.json"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(json).toJson());
    return path;
}

// Gives an empty object when the file cannot be opened or does not hold a JSON object, so later
// lookups read as 0 or empty rather than crashing.
QJsonObject ReadJson(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Entries of the form NAME=value that point the config and documents roots into home, for a test
// that starts the command line itself.
QStringList Env(const QString &home)
{
    return {QStringLiteral("GAUGE_CONFIG_ROOT=") + home + QStringLiteral("/config"),
            QStringLiteral("GAUGE_DOCUMENTS_ROOT=") + home + QStringLiteral("/documents")};
}

} // namespace

// Five texts are queued but --count 4 stops after four, so "9 99.9 um" must not appear. The text
// without its own number is listed as 5, one past the reading before it.
TEST(ListenE2e, ReadingsAsTheGaugeNumberedThemAndTheFileWithTheBatchLimits)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString scenario = ScenarioWithOutput(
        dir, 40, {QStringLiteral("1 25.4 um"), QStringLiteral("2 26.0"), QStringLiteral("4 27.5 µm"), QStringLiteral("30.1"),
                  QStringLiteral("9 99.9 um")});
    const QString state = dir.filePath(QStringLiteral("state.json"));
    const QString file = dir.filePath(QStringLiteral("live.dv7"));
    // Filled inside the block so the simulator has ended, and written its state file, before that
    // file is read below.
    TCliRun run;
    {
        TSimProcess sim(scenario, {}, dir.path(), {QStringLiteral("--state-out"), state});
        ASSERT_TRUE(sim.Started);
        run = RunCli(QStringLiteral("dalvo7-cli"),
                     {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("listen"),
                      QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--to"), file},
                     dir.path());
    }
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Without a unit a reading takes the gauge's ("µm").
    EXPECT_EQ(run.Out.toStdString(), "1 25.4 um\n2 26.0 µm\n4 27.5 µm\n5 30.1 µm\n");
    // The warning must appear exactly once in the error output, not once per reading.
    EXPECT_EQ(run.Err.count(QLatin1String("The recorded measurement series differs")), 1) << run.Err.toStdString();

    const TCliRun show = RunCli(QStringLiteral("dalvo7-cli"),
                                {QStringLiteral("--json"), QStringLiteral("batch"), QStringLiteral("show"), file,
                                 QStringLiteral("--readings")},
                                dir.path());
    ASSERT_EQ(show.ExitCode, 0) << show.Err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(show.Out.toUtf8()).object();
    EXPECT_EQ(json[QStringLiteral("batchName")].toString(), QStringLiteral("live")) << show.Out.toStdString();
    const QString text = show.Out;
    EXPECT_TRUE(text.contains(QLatin1String("320"))) << text.toStdString();  // Girder 4's limits
    EXPECT_TRUE(text.contains(QLatin1String("200"))) << text.toStdString();
    TBatchObject batch(file);
    // One saved reading per listed one; index 2 is the third listed, "4 27.5 µm".
    ASSERT_EQ(batch.Series(0).Readings.size(), 4u);
    EXPECT_DOUBLE_EQ(batch.Series(0).Readings[2].Value, 27.5);

    // On while listening, back to off afterwards.
    const QJsonObject gauge = ReadJson(state);
    // The gauge's configuration value read back after the run.
    EXPECT_EQ(gauge[QStringLiteral("eeprom")][QStringLiteral("ConfExtDataOut")][QStringLiteral("value")].toInt(), 1);
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("dataOutput")][QStringLiteral("switches")].toArray(),
              QJsonArray({2, 1}));
}

// RunCli only gives the result of a finished run, and this test must signal the command line while
// it is still listening, so the process is started and driven here.
TEST(ListenE2e, CtrlCSavesWhatArrivedAndSetsTheOutputBack)
{
    EnsureApp();
    QTemporaryDir dir;
    QJsonArray items;
    // 200 readings from 100.0 to 299.0 at 60 ms each keep the stream going well past the two lines
    // waited for below.
    for (int i = 0; i < 200; ++i)
        items.append(100.0 + i);
    const QString scenario = ScenarioWithOutput(dir, 60, items);
    const QString state = dir.filePath(QStringLiteral("state.json"));
    const QString file = dir.filePath(QStringLiteral("stopped.dv7"));
    {
        TSimProcess sim(scenario, {}, dir.path(), {QStringLiteral("--state-out"), state});
        ASSERT_TRUE(sim.Started);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : Env(dir.path()))
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        cli.setProcessEnvironment(env);
        cli.start(Binary(QStringLiteral("cli/dalvo7-cli")),
                  {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("listen"),
                   QStringLiteral("--to"), file});
        ASSERT_TRUE(cli.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer waiting;
        waiting.start();
        // Waits in 100 ms steps until two full lines have arrived, 60 seconds have passed or the
        // process has stopped.
        while (out.count('\n') < 2 && waiting.elapsed() < 60000 && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
            out += cli.readAllStandardOutput();
        }
        ASSERT_GE(out.count('\n'), 2) << cli.readAllStandardError().toStdString();
        ::kill(pid_t(cli.processId()), SIGINT);
        ASSERT_TRUE(cli.waitForFinished(10000));
        // Output still buffered at exit counts too, so it is added before the lines are compared
        // with the saved readings.
        out += cli.readAllStandardOutput();
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 0) << err.toStdString();
        TBatchObject batch(file);
        ASSERT_FALSE(batch.FileRejected());
        // Every printed line must match exactly one saved reading: none lost on interrupt, none
        // saved unprinted.
        EXPECT_EQ(qsizetype(batch.Series(0).Readings.size()), out.count('\n')) << err.toStdString();
        EXPECT_EQ(batch.Series(0).Readings[0].Value, 100.0);
    }
    const QJsonObject gauge = ReadJson(state);
    EXPECT_EQ(gauge[QStringLiteral("eeprom")][QStringLiteral("ConfExtDataOut")][QStringLiteral("value")].toInt(), 1);
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("dataOutput")][QStringLiteral("switches")].toArray(),
              QJsonArray({2, 1}));
}

TEST(ListenE2e, ANamedFileThatExistsStopsBeforeTheGaugeIsTouched)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("taken.dv7"));
    {
        QFile taken(file);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("kept");
    }
    // No gauge behind the port: only the file check can give this answer.
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + dir.filePath(QStringLiteral("none")),
                                QStringLiteral("listen"), QStringLiteral("--to"), file},
                               dir.path());
    // A non-zero exit plus unchanged contents show the existing file was neither overwritten nor
    // appended to.
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(run.Err.contains(QLatin1String("File already exists"))) << run.Err.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}
