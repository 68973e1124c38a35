// An imperfect link end to end: refused, late, short and lost answers and a
// link that closes, against gaugesim on a pseudo-terminal. A download gives
// the clean files or names the batch incomplete and fails; a write is done,
// or fails with the gauge as it was or with what is left named.

#include "e2e/CliProcess.h"
#include "e2e/GaugeRun.h"
#include "e2e/GaugeState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every download uses a 250 ms time-out; the delay rows below use 300 ms to land just past it.
const QStringList DownloadArgs{QStringLiteral("download"), QStringLiteral("--all"), QStringLiteral("--mirror"),
                               QStringLiteral("--timeout"), QStringLiteral("250"), QStringLiteral("--to")};

// Starts its own simulator for one download and returns the CLI's result; EXPECT is used because
// an ASSERT could not return a value.
TCliRun Download(const QStringList &faults, const QString &dir, const QString &to)
{
    TSimProcess sim(QStringLiteral("demo"), faults, dir);
    EXPECT_TRUE(sim.Started);
    // The CLI reaches the simulator through "serial:" plus the simulator's link.
    return RunCli(QStringLiteral("dalvo7-cli"),
                  QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link} + DownloadArgs + QStringList{to},
                  dir);
}

const QMap<QString, QByteArray> &CleanDownload()
{
    // Built once per test program by the lambda: its temporary directory is gone afterwards, but
    // the fingerprints of the fault-free download stay in the map.
    static const QMap<QString, QByteArray> clean = [] {
        QTemporaryDir dir;
        const TCliRun run = Download({}, dir.path(), dir.path() + QStringLiteral("/clean"));
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return Fingerprints(dir.path() + QStringLiteral("/clean"));
    }();
    return clean;
}

struct TReadRow
{
    const char *Name;
    QStringList Faults;
    // When true the run must exit 0 and its fingerprints must equal the clean ones exactly.
    bool Complete;  // false: some batch is named incomplete and the run fails
};

} // namespace

TEST(HonestLinkE2e, DownloadGivesTheCleanFilesOrNamesTheIncompleteBatch)
{
    EnsureApp();
    const QMap<QString, QByteArray> &clean = CleanDownload();
    ASSERT_FALSE(clean.isEmpty());
    // Each row names its fault list; only rows whose fault holds for every attempt, marked "*",
    // must fail.
    const TReadRow rows[] = {
        {"refused file read, then answered", {QStringLiteral("nakpc=FFR:5")}, true},
        {"refused file read every time", {QStringLiteral("nakpc=FFR:*")}, false},
        {"refused limit read", {QStringLiteral("nakpc=FPR(ParHiLim):*")}, false},
        {"refused batch information", {QStringLiteral("nakpc=FBQ:*")}, false},
        {"answer just past the time-out", {QStringLiteral("delay=300@FFR:5")}, true},
        {"late answer in the tree read", {QStringLiteral("delay=300@FTG:4")}, true},
        {"short answer", {QStringLiteral("truncate=10@FFR:5")}, true},
        {"lost answers", {QStringLiteral("drop=") + EveryNth(13, 3000)}, true},
    };
    for (const TReadRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a new directory and a new simulator, so no fault or file carries over into
        // the next row.
        QTemporaryDir dir;
        const QString to = dir.path() + QStringLiteral("/d");
        const TCliRun run = Download(row.Faults, dir.path(), to);
        const QMap<QString, QByteArray> got = Fingerprints(to);
        if (row.Complete) {
            EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            EXPECT_EQ(got, clean);
            continue;
        }
        EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QLatin1String("incomplete"))) << run.Err.toStdString();
        // What was not named incomplete is exactly the clean file.
        for (auto it = got.begin(); it != got.end(); ++it) {
            const QString name = QFileInfo(it.key()).completeBaseName();
            if (!run.Err.contains(name)) {
                // A file missing from the clean set compares against an empty array, so an extra
                // unnamed file fails too.
                EXPECT_EQ(it.value(), clean.value(it.key())) << it.key().toStdString();
            }
        }
    }
}

namespace {

struct TWriteRow
{
    const char *Name;
    // The CLI program to run, with the simulator scenario it runs against given by Scenario.
    const char *Program;
    const char *Scenario;
    QStringList Faults;
    QStringList Args;        // %B: the batch file to upload
    const char *Remnant;     // what the failure must name as left on the gauge; null: the gauge is as it was
};

} // namespace

// Every row must fail with exit code 1 within 30 s and never claim success, then leave the gauge
// as its row demands.
TEST(HonestLinkE2e, AWriteIsDoneOrFailsSayingWhatIsLeft)
{
    EnsureApp();
    const QStringList upload{QStringLiteral("upload"), QStringLiteral("%B"), QStringLiteral("--to"), QStringLiteral("Bridge 12")};
    const QStringList sync{QStringLiteral("materials"), QStringLiteral("sync"), QStringLiteral("--to-gauge")};
    const QStringList rm{QStringLiteral("rm"), QStringLiteral("--yes"), QStringLiteral("Parameter sets/PP bumper")};
    const TWriteRow rows[] = {
        {"upload: file create refused", "dalvo7-cli", "demo", {QStringLiteral("nakpc=FFN:*")}, upload, nullptr},
        {"upload: parameter write refused", "dalvo7-cli", "demo", {QStringLiteral("nakpc=FPW(ParHiLim):*")}, upload, nullptr},
        {"upload: link closes at a parameter write", "dalvo7-cli", "demo",
         {QStringLiteral("drop=FPW(ParHiLim):1"), QStringLiteral("close=FPW(ParHiLim):1")}, upload, "Bridge 12\\Girder 9"},
        {"materials: writes refused", "kavra7-cli", "ultrasonic-gauge", {QStringLiteral("nakpc=FFW:*")}, sync, nullptr},
        {"materials: link closes at a write", "kavra7-cli", "ultrasonic-gauge",
         {QStringLiteral("drop=FFW:2"), QStringLiteral("close=FFW:2")}, sync, nullptr},
        {"delete: set's handle read refused", "kavra7-cli", "ultrasonic-gauge",
         {QStringLiteral("nakpc=FPR(ZQParSetHdl):*")}, rm, nullptr},
    };
    for (const TWriteRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir dir;
        // A one-material database ("Oak") is written for the materials rows; every row gets it and
        // the batch file, whatever it runs.
        QDir().mkpath(dir.filePath(QStringLiteral("documents/Kavra 7")));
        QFile database(dir.filePath(QStringLiteral("documents/Kavra 7/Material.DB")));
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
        database.write("[Oak]\r\nUser=1\r\nSpeed=4000\r\n");
        database.close();
        const QString batch = WriteFixture(dir.filePath(QStringLiteral("Girder 9.dv7")), QStringLiteral("Girder 9"));
        QStringList args = row.Args;
        args.replaceInStrings(QStringLiteral("%B"), batch);

        TGaugeRun gauge(QString::fromLatin1(row.Scenario), row.Faults, dir.path());
        ASSERT_TRUE(gauge.Started());
        QElapsedTimer timer;
        timer.start();
        const TCliRun run = gauge.Cli(args, QString::fromLatin1(row.Program));
        // A link that closes must not leave the CLI waiting; the whole run must finish within
        // 30000 ms.
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString() << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QLatin1String("successfully"))) << run.Err.toStdString();
        const QJsonObject state = gauge.State();
        // Rows with a remnant must name it after "Left on the gauge: "; the others are judged by
        // the command they ran.
        if (row.Remnant) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("Left on the gauge: ") + QLatin1String(row.Remnant)))
                << run.Err.toStdString();
        } else if (args.first() == QLatin1String("upload")) {
            EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9")), 0);
            EXPECT_FALSE(state.contains(QStringLiteral("files")));
        } else if (args.first() == QLatin1String("rm")) {
            // A refused handle read must leave "PP bumper" in the tree exactly once.
            EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("PP bumper")), 1);
        } else {
            // The materials rows may report either an incomplete or an unchanged state.
            EXPECT_TRUE(run.Err.contains(QLatin1String("incomplete")) || run.Err.contains(QLatin1String("unchanged")))
                << run.Err.toStdString();
        }
    }
}

// The communication log of a download holds every request and answer.
TEST(HonestLinkE2e, TraceShowsEveryRequestAndAnswer)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("t.log"));
    // This run uses the port "demo" with no faults, and "--trace" writes the log to t.log in the
    // test directory.
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), QStringLiteral("demo"), QStringLiteral("--trace"), log,
                                QStringLiteral("download"), QStringLiteral("--all"), QStringLiteral("--to"),
                                dir.filePath(QStringLiteral("d"))},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int sent = 0, received = 0;
    // Lines starting with '#' are skipped; all other bytes must be printable ASCII, from 32 to
    // 126, so no raw frame bytes leak into the log.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith('#'))
            continue;
        for (const char c : line)
            ASSERT_TRUE(c >= 32 && c < 127) << line.toStdString();
        // Requests are lines holding " > " and answers lines holding " < answer"; equal counts
        // above 50 mean each request got its answer logged.
        sent += line.contains(" > ");
        received += line.contains(" < answer");
    }
    EXPECT_GT(sent, 50);
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(file.fileName().endsWith(QLatin1String("t.log")));
}
