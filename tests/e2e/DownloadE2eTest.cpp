// The programs as real processes: the simulated gauge on a pseudo-terminal,
// the command line downloading from it through the serial stack.

#include "CliProcess.h"
#include "GaugeState.h"

#include "../explorer/BatchFingerprint.h"

#include "sim/GaugeSimulator.h"
#include "store/batch/GaugeReading.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The batches of the gauge by path ("Dir/Batch"), as the simulator holds them.
struct TGaugeBatch
{
    // Folder and batch name joined by "/"; with --mirror the downloaded file lands at the same
    // relative path plus the extension.
    QString Path;
    // Handle under which the model stores the batch's files.
    quint16 Handle;
};
std::vector<TGaugeBatch> GaugeBatches(const TGaugeModel &model)
{
    std::vector<TGaugeBatch> batches;
    // Walks the slots from index 2 on and keeps each live batch entry that has batch files, in
    // slot order.
    for (int i = 2; i < int(model.Slots().size()); ++i) {
        const TSimEntry &e = model.Slots()[size_t(i)];
        if (model.IsLive(i) && e.Type == setBatch && model.HasBatchFiles(e.Handle))
            batches.push_back({model.Path(i), e.Handle});
    }
    return batches;
}

// Every reading of every series of the file equals the gauge's.
void ExpectFileEqualsGauge(const QString &file, TGaugeModel &model, const TGaugeBatch &gaugeBatch)
{
    SCOPED_TRACE(gaugeBatch.Path.toStdString());
    TBatchObject batch(file);
    ASSERT_FALSE(batch.FileRejected());
    EXPECT_EQ(batch.BatchName(), gaugeBatch.Path.section(u'/', -1));
    // Each stored record is 7 bytes when the batch has time stamps and 3 bytes otherwise, and only
    // its first 3 bytes are the packed reading. For example, 21 bytes of data with time stamps
    // mean 3 readings.
    const int recordSize = model.TimeStamps(gaugeBatch.Handle) ? 7 : 3;
    for (int s = 0; s < batch.SeriesCount(); ++s) {
        // Series s of the batch is looked up on the gauge under the same handle; a missing file
        // fails the test.
        const TSimFile *readings = model.File({2, gaugeBatch.Handle, quint8(s)});
        ASSERT_TRUE(readings);
        const auto &records = batch.Series(s).Readings;
        ASSERT_EQ(qsizetype(records.size()), readings->Data.size() / recordSize);
        for (size_t i = 0; i < records.size(); ++i) {
            TPackedReading packed;
            std::memcpy(packed.data(), readings->Data.constData() + i * size_t(recordSize), 3);
            // The second argument is true only for series 0 when the batch holds more than one
            // series.
            const TReadingRecord expected = UnpackGaugeReading(packed, s == 0 && batch.SeriesCount() > 1);
            // A NaN expected value cannot compare equal, so for it only the flags and calibration
            // number are checked; values are compared as float.
            if (!std::isnan(expected.Value)) {
                ASSERT_FLOAT_EQ(float(records[i].Value), float(expected.Value)) << i;
            }
            ASSERT_EQ(records[i].Flags, expected.Flags) << i;
            ASSERT_EQ(records[i].CalNumber, expected.CalNumber) << i;
        }
        if (recordSize == 7) {
            // With time stamps the series must hold as many notes as readings.
            EXPECT_EQ(batch.Series(s).Notes.size(), records.size());
        }
    }
}

class DownloadE2e : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { EnsureApp(); }
};

TEST_P(DownloadE2e, EveryBatchOfTheScenario)
{
    // Ultrasonic scenarios need the other edition's command line and produce .zq7 files instead of
    // .dv7.
    const QString scenario = QString::fromLatin1(GetParam());
    const bool ultrasonic = scenario.startsWith(QLatin1String("ultrasonic"));
    QTemporaryDir dir;
    TSimProcess sim(scenario, {}, dir.path());
    ASSERT_TRUE(sim.Started);
    const QString out = dir.path() + QStringLiteral("/out");
    const TCliRun run = RunCli(ultrasonic ? QStringLiteral("kavra7-cli") : QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                                QStringLiteral("--all"), QStringLiteral("--mirror"), QStringLiteral("--to"), out},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    QString error;
    // A second simulator built in-process from the same scenario serves as the reference for what
    // the gauge process held.
    auto gauge = TGaugeSimulator::FromScenario(scenario, &error);
    ASSERT_TRUE(gauge) << error.toStdString();
    const QString extension = ultrasonic ? QStringLiteral(".zq7") : QStringLiteral(".dv7");
    const auto batches = GaugeBatches(gauge->Model());
    ASSERT_FALSE(batches.empty());
    for (const TGaugeBatch &b : batches) {
        const QString file = out + u'/' + b.Path + extension;
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // Standard output must list each written file by its cleaned path.
        EXPECT_TRUE(run.Out.contains(QDir::cleanPath(file))) << file.toStdString();
        ExpectFileEqualsGauge(file, gauge->Model(), b);
    }
}

// Each scenario runs as its own test with a fresh simulator process.
INSTANTIATE_TEST_SUITE_P(Scenarios, DownloadE2e,
                         ::testing::Values("demo", "full-gauge", "compact-gauge", "hall-gauge", "ultrasonic-gauge"));

TEST(DownloadE2eDirectMode, NamingDirectModeDownloadsIt)
{
    EnsureApp();
    QTemporaryDir dir;
    TSimProcess sim(QStringLiteral("demo"), {}, dir.path());
    ASSERT_TRUE(sim.Started);
    const QString out = dir.path() + QStringLiteral("/out");
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                                QStringLiteral("DirectMode"), QStringLiteral("--to"), out},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QString error;
    auto gauge = TGaugeSimulator::FromScenario(QStringLiteral("demo"), &error);
    ASSERT_TRUE(gauge) << error.toStdString();
    // Without --mirror the named batch is written straight into the target as DirectMode.dv7 and
    // compared against handle 1. Nothing else is downloaded.
    ExpectFileEqualsGauge(out + QStringLiteral("/DirectMode.dv7"), gauge->Model(), {QStringLiteral("DirectMode"), 1});
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("DirectMode.dv7")});
}

// Names on the gauge are outside input: "..", ".", "../x", "a/b", "a\b",
// control characters, an empty name and a leading "-" each become one
// harmless component, and nothing lands outside the target folder.
TEST(DownloadE2eNames, HostileNamesStayInsideTheTargetFolder)
{
    EnsureApp();
    QTemporaryDir dir;
    TSimProcess sim(QStringLiteral("hostile-names"), {}, dir.path());
    ASSERT_TRUE(sim.Started);
    // The target is two levels below the temporary folder, so a name escaping upward would land in
    // out or in the temporary folder itself, where the walk below looks.
    const QString target = dir.path() + QStringLiteral("/out/target");
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                                QStringLiteral("--all"), QStringLiteral("--mirror"), QStringLiteral("--to"), target},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    struct TExpected {
        const char *file;
        QString batchName;
        size_t readings;
    };
    const QString control = QString::fromLatin1("\x01\x07\x1b[2J\x7f");
    // Each row lists a file relative to the target, the batch name it must keep inside unchanged,
    // and its reading count. The file names show "/", "\" and control characters replaced by "_".
    const TExpected expected[] = {
        {"DirectMode.dv7", QStringLiteral("DirectMode"), 0},
        {"__.dv7", QStringLiteral(".."), 2},
        {"_.dv7", QStringLiteral("."), 1},
        {"_(1).dv7", QString(), 1},
        {"_rf.dv7", QStringLiteral("-rf"), 1},
        {"__/.._x.dv7", QStringLiteral("../x"), 2},
        {"__/.._.._etc_x.dv7", QStringLiteral("../../etc/x"), 1},
        {"__/_/a_b.dv7", QStringLiteral("a/b"), 1},
        {".._x/a_b.dv7", QStringLiteral("a\\b"), 1},
        {"a_b/___[2J_.dv7", control, 3},
        {"a_b/__.dv7", QStringLiteral(".."), 1},
        {"___[2J_/_.dv7", QStringLiteral("."), 1},
    };
    QStringList files;
    // Walks everything under the temporary folder, hidden and system entries included, so a file
    // placed outside the target is seen too.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Files under the target are collected relative to it; any .dv7 elsewhere fails the test.
        if (QFileInfo(file).path().startsWith(target))
            files << QDir(target).relativeFilePath(file);
        else
            EXPECT_FALSE(file.endsWith(QLatin1String(".dv7"))) << "outside the target: " << file.toStdString();
    }
    files.sort();
    QStringList wanted;
    for (const TExpected &e : expected) {
        wanted << QString::fromLatin1(e.file);
        SCOPED_TRACE(e.file);
        TBatchObject batch(target + u'/' + QString::fromLatin1(e.file));
        ASSERT_FALSE(batch.FileRejected());
        EXPECT_EQ(batch.BatchName(), e.batchName);
        EXPECT_EQ(batch.Series(0).Readings.size(), e.readings);
    }
    wanted.sort();
    // The sorted lists must match exactly, so an extra or missing file, including one written
    // twice under a second name, fails.
    EXPECT_EQ(files, wanted);
}

TEST(DownloadE2eFaults, LostAndGarbledAnswersGiveIdenticalFiles)
{
    EnsureApp();
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("download"), QStringLiteral("--all"), QStringLiteral("--mirror"),
                           QStringLiteral("--timeout"), QStringLiteral("250"), QStringLiteral("--to")};
    // Fingerprints of the download from a fault-free simulator serve as the reference.
    QMap<QString, QByteArray> clean;
    {
        // The block ends this simulator before the next one starts, since both create their link
        // at the same path in dir.
        TSimProcess sim(QStringLiteral("demo"), {}, dir.path());
        ASSERT_TRUE(sim.Started);
        const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                                   QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link} + args
                                       + QStringList{dir.path() + QStringLiteral("/clean")},
                                   dir.path());
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        clean = Fingerprints(dir.path() + QStringLiteral("/clean"));
    }
    TSimProcess sim(QStringLiteral("demo"),
                    {QStringLiteral("drop=") + EveryNth(7, 6000), QStringLiteral("corrupt=") + EveryNth(11, 6000)}, dir.path());
    ASSERT_TRUE(sim.Started);
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link} + args
                                   + QStringList{dir.path() + QStringLiteral("/faulty")},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_FALSE(clean.isEmpty());
    EXPECT_EQ(Fingerprints(dir.path() + QStringLiteral("/faulty")), clean);
}

TEST(DownloadE2eFaults, LinkClosingMidDownloadFailsNamingTheBatch)
{
    EnsureApp();
    QTemporaryDir dir;
    // The close fault cuts the link partway through, so the run must fail after writing some
    // batches.
    TSimProcess sim(QStringLiteral("compact-gauge"), {QStringLiteral("close=FFR:12")}, dir.path());
    ASSERT_TRUE(sim.Started);
    const QString out = dir.path() + QStringLiteral("/out");
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                                QStringLiteral("--all"), QStringLiteral("--timeout"), QStringLiteral("250"),
                                QStringLiteral("--to"), out},
                               dir.path());
    EXPECT_NE(run.ExitCode, 0);
    QString error;
    auto gauge = TGaugeSimulator::FromScenario(QStringLiteral("compact-gauge"), &error);
    ASSERT_TRUE(gauge);
    // The batches written before the link closed are complete; the batch
    // being read is named as incomplete.
    const QStringList written = run.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(written.isEmpty());
    bool namedIncomplete = false;
    // Each batch listed on standard output must equal the gauge; among the others, at least one
    // must be named as incomplete in the error output.
    for (const TGaugeBatch &b : GaugeBatches(gauge->Model())) {
        const QString file = out + u'/' + b.Path + QStringLiteral(".dv7");
        if (written.contains(QDir::cleanPath(file)))
            ExpectFileEqualsGauge(file, gauge->Model(), b);
        else if (run.Err.contains(QStringLiteral("incomplete: ") + b.Path))
            namedIncomplete = true;
    }
    EXPECT_TRUE(namedIncomplete) << run.Err.toStdString();
}

// The demo gauge follows the edition: the ultrasonic edition accepts only
// an ultrasonic gauge.
TEST(TreeE2e, DemoGaugeOfEachEdition)
{
    EnsureApp();
    QTemporaryDir dir;
    // The port "demo" needs no simulator process. Each edition's demo gauge must show its own
    // names, indented two spaces per level, with folders ending in a backslash.
    const struct {
        const char *program;
        std::vector<const char *> lines;
    } editions[] = {
        {"dalvo7-cli", {"Solvanta 7 Demo", "  DirectMode", "  Bridge 12\\", "    Girder 3"}},
        {"kavra7-cli", {"Harmodelta", "  Parameter sets\\", "    Lacquer on wood  [parameter set]", "    Oak table tops"}},
    };
    for (const auto &edition : editions) {
        const TCliRun run = RunCli(QString::fromLatin1(edition.program),
                                   {QStringLiteral("--port"), QStringLiteral("demo"), QStringLiteral("tree")}, dir.path());
        ASSERT_EQ(run.ExitCode, 0) << edition.program << ": " << run.Err.toStdString();
        for (const char *line : edition.lines)
            EXPECT_TRUE(run.Out.contains(QLatin1String(line))) << edition.program << ": " << line << "\n" << run.Out.toStdString();
    }
}

// Names are printed, never sent to the terminal as escape sequences.
TEST(TreeE2e, ControlCharactersInNamesArePrintedAsQuestionMarks)
{
    EnsureApp();
    QTemporaryDir dir;
    TSimProcess sim(QStringLiteral("hostile-names"), {}, dir.path());
    ASSERT_TRUE(sim.Started);
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("tree")},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Control characters in the name become "?" while the printable ones stay, and the folder
    // "a/b" keeps its slash in the tree.
    EXPECT_TRUE(run.Out.contains(QStringLiteral("\n  a/b\\\n    ???[2J?\n"))) << run.Out.toStdString();
    // No character outside that range may reach the terminal, not even in another name.
    for (const QChar c : run.Out)
        ASSERT_TRUE(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F)) << int(c.unicode());
}

TEST(TreeE2e, ShowsEveryEntry)
{
    EnsureApp();
    QTemporaryDir dir;
    TSimProcess sim(QStringLiteral("full-gauge"), {}, dir.path());
    ASSERT_TRUE(sim.Started);
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("tree")},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Folders, nested batches and top-level entries of the full scenario must all appear.
    for (const char *name : {"Bridge 12\\", "    Bearing plate", "Tank 4 shell", "Duplex coating", "DirectMode"})
        EXPECT_TRUE(run.Out.contains(QLatin1String(name))) << name << "\n" << run.Out.toStdString();
}

// Ctrl+C while the gauge has stopped answering in the middle of a batch:
// the command line stops within about a second, keeps the batch written
// before, writes nothing for the one cut short and says so.
TEST(DownloadE2eInterrupt, CtrlCStopsADownloadFromASilentGauge)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString trace = dir.path() + QStringLiteral("/trace.log");
    // The mute fault makes the gauge stop answering partway through; --trace makes the simulator
    // log to a file the test can watch.
    TSimProcess sim(QStringLiteral("compact-gauge"), {QStringLiteral("mute=FFR:6")}, dir.path(),
                    {QStringLiteral("--trace"), trace});
    ASSERT_TRUE(sim.Started);
    const QString out = dir.path() + QStringLiteral("/out");
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GAUGE_CONFIG_ROOT"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("GAUGE_DOCUMENTS_ROOT"), dir.path() + QStringLiteral("/documents"));
    cli.setProcessEnvironment(env);
    // RunCli cannot be used because the test must signal the process while it runs, so the
    // environment is set up the same way by hand.
    cli.start(Binary(QStringLiteral("cli/dalvo7-cli")),
              {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
               QStringLiteral("--all"), QStringLiteral("--to"), out});
    ASSERT_TRUE(cli.waitForStarted(10000));

    // Wait until the gauge has gone silent, and a little longer, so that the
    // command line is deep in its repeats.
    QElapsedTimer waiting;
    waiting.start();
    QFile traceFile(trace);
    // The trace file is reopened on each pass so that newly written content is read. The loop
    // gives up after 120 seconds, or if the command line exits early. waitForFinished(100) serves
    // as a short pause that also notices an exit.
    while (!(traceFile.open(QIODevice::ReadOnly) && traceFile.readAll().contains("dropped"))) {
        traceFile.close();
        ASSERT_LT(waiting.elapsed(), 120000) << "the gauge never went silent";
        ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
        cli.waitForFinished(100);
    }
    // The process must survive these extra 1.5 seconds, or the interrupt below would test nothing.
    cli.waitForFinished(1500);
    ASSERT_EQ(cli.state(), QProcess::Running);

    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_LT(stopping.elapsed(), 2000);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    // 130 is the usual exit code after SIGINT: 128 plus signal number 2.
    EXPECT_EQ(cli.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("Download interrupted."))) << err.toStdString();
    // The messages must name the batch cut short and the batches never started.
    EXPECT_TRUE(err.contains(QLatin1String("Incomplete: Batch 02"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("Not downloaded: Batch 04, Batch 07"))) << err.toStdString();

    // Only the complete batch is in the folder: no partial or temporary file.
    const QString first = out + QStringLiteral("/Batch 01.dv7");
    // Only Batch 01 may be in the folder, and standard output lists nothing but its cleaned path.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("Batch 01.dv7")});
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()).trimmed(), QDir::cleanPath(first));
    TBatchObject batch(first);
    EXPECT_FALSE(batch.FileRejected());
    EXPECT_EQ(batch.Series(0).Readings.size(), 40u);  // the scenario's count
}

} // namespace
