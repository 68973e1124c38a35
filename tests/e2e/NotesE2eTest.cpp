// Batch notes through the command line as a process, and the default notes
// that a download from the simulated gauge gives every batch.

#include "CliProcess.h"

#include "present/RtfPlainText.h"
#include "store/batch/BatchObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Reads a fixture from the notes fixtures folder under GAUGE_SOURCE_DIR. A file that cannot be
// opened is recorded as a non-fatal failure and yields an empty array, because gtest's fatal
// ASSERT macros only work in functions returning void.
QByteArray Fixture(const char *name)
{
    QFile file(qEnvironmentVariable("GAUGE_SOURCE_DIR") + QStringLiteral("/tests/present/notes/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Each test gets its own temporary folder holding a batch file Plate.dv7, which SetUp resets and
// names "Plate", so every test starts from the same known batch.
class NotesE2e : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FHome.isValid());
        Batch = Path("Plate.dv7");
        TBatchObject batch(Batch);
        // Reset comes before SetText, so the batch starts empty apart from its name.
        batch.Reset();
        batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Plate"));
        ASSERT_TRUE(batch.SetModified(false));
    }
    QString Path(const char *name) const { return FHome.filePath(QLatin1String(name)); }
    void Write(const char *name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every command-line run gets the temporary folder as its third RunCli argument, so all runs
    // in one test share it.
    TCliRun Cli(const QStringList &args) const { return RunCli(QStringLiteral("dalvo7-cli"), args, FHome.path()); }
    // Options go after "batch notes <Batch>". With none, the notes are printed; with --set FILE,
    // they are replaced.
    TCliRun Notes(const QStringList &options = {}) const
    {
        return Cli(QStringList{QStringLiteral("batch"), QStringLiteral("notes"), Batch} + options);
    }
    // An unreadable batch gives an empty array. Tests compare these bytes before and after a
    // command to prove that it wrote nothing.
    QByteArray BatchBytes() const
    {
        QFile file(Batch);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QFile's WriteOnly truncates, so each call replaces the whole Settings.ini in config/Dalvo 7
    // under the temporary folder.
    void WriteSettings(const QByteArray &content) const
    {
        const QString folder = FHome.filePath(QStringLiteral("config/Dalvo 7"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString Batch;

private:
    QTemporaryDir FHome;
};

TEST_F(NotesE2e, SetShowsAndPrintsTheNotes)
{
    const QByteArray word = Fixture("word.rtf");
    Write("word.rtf", word);
    TCliRun run = Notes({QStringLiteral("--set"), Path("word.rtf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(TBatchObject(Batch).Notes(), word) << "an .rtf file is stored byte for byte";
    EXPECT_EQ(TBatchObject(Batch).BatchName(), QStringLiteral("Plate"));

    run = Notes();
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The RTF prints as plain lines, with list items marked by U+2022 and every line ending in a
    // newline.
    EXPECT_EQ(run.Out, QStringLiteral("Powłoka źrebię stara € 5\nlink\n\u2022 grunt\n\u2022 farba\n"));
    run = Notes({QStringLiteral("--rtf")});
    ASSERT_EQ(run.ExitCode, 0);
    // With --rtf the stored document comes out unchanged; toLatin1 maps each character back to one
    // byte for the comparison.
    EXPECT_EQ(run.Out.toLatin1(), word);

    // A .txt with CRLF line ends and the byte 0xE4 prints that byte as "ä", with LF line ends and
    // a final newline.
    Write("plain.txt", "erste Zeile\r\nzweite \xe4");
    ASSERT_EQ(Notes({QStringLiteral("--set"), Path("plain.txt")}).ExitCode, 0);
    EXPECT_EQ(Notes().Out, QStringLiteral("erste Zeile\nzweite ä\n"));
}

// A notes file that cannot be used changes nothing: the batch file keeps
// every byte, and the exit code says it failed.
TEST_F(NotesE2e, UnusableNotesFileLeavesTheBatchAlone)
{
    Write("notes.odt", "x");
    const QByteArray before = BatchBytes();
    // Each case gives the options, the expected exit code and a text that stderr must contain.
    // Exit 1 is for a file that is rejected or cannot be opened; exit 2 is for --set combined with
    // --rtf.
    struct Case { QStringList Options; int Exit; QString Error; };
    const Case cases[] = {
        {{QStringLiteral("--set"), Path("notes.odt")}, 1, QStringLiteral("File type not supported!")},
        {{QStringLiteral("--set"), Path("missing.rtf")}, 1, QStringLiteral("Cannot open")},
        {{QStringLiteral("--set"), Path("notes.odt"), QStringLiteral("--rtf")}, 2, QStringLiteral("Usage")},
    };
    for (const Case &c : cases) {
        const TCliRun run = Notes(c.Options);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Options.join(u' ').toStdString();
        EXPECT_TRUE(run.Err.contains(c.Error)) << run.Err.toStdString();
        // This is checked after every case, so any single command that writes to the batch fails
        // the test.
        EXPECT_EQ(BatchBytes(), before);
    }
}

// With "UseDefaultNotes" on, every batch that a download from the simulator
// writes carries the default notes document as its notes.
TEST_F(NotesE2e, DownloadGivesEveryBatchTheDefaultNotes)
{
    const QByteArray wordpad = Fixture("wordpad.rtf");
    Write("default.rtf", wordpad);
    // NotesDefaultDir holds the path of the default notes file itself, and the lines end in CRLF.
    WriteSettings("[Setup]\r\nUseDefaultNotes=1\r\n[Files]\r\nNotesDefaultDir=" + Path("default.rtf").toUtf8() + "\r\n");
    TSimProcess sim(QStringLiteral("demo"), {}, Path(""));
    ASSERT_TRUE(sim.Started);
    const QString out = Path("out");
    const TCliRun run = Cli({QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                             QStringLiteral("--all"), QStringLiteral("--to"), out});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    int batches = 0;
    // Counts every .dv7 file in any subfolder of out; the ++batches in the loop header runs after
    // each file is checked.
    for (QDirIterator it(out, {QStringLiteral("*.dv7")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++batches) {
        const QString file = it.next();
        EXPECT_EQ(TBatchObject(file).Notes(), wordpad) << file.toStdString();
    }
    EXPECT_GT(batches, 1);

    // Switched off, the next download leaves the notes empty.
    WriteSettings("[Setup]\r\nUseDefaultNotes=0\r\n[Files]\r\nNotesDefaultDir=" + Path("default.rtf").toUtf8() + "\r\n");
    const QString again = Path("again");
    // The same simulator is still running. Only DirectMode is downloaded, into a fresh folder.
    ASSERT_EQ(Cli({QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                   QStringLiteral("DirectMode"), QStringLiteral("--to"), again}).ExitCode, 0);
    EXPECT_TRUE(TBatchObject(again + QStringLiteral("/DirectMode.dv7")).Notes().isEmpty());
}

// Ctrl+C while a .doc is converted: the converter and what it started end
// with the command, its profile folder goes, and the batch is untouched.
TEST_F(NotesE2e, CtrlCDuringAConversionLeavesNoConverterBehind)
{
    ASSERT_TRUE(QDir().mkpath(Path("bin")));
    // The script writes its first argument to $RECORD/profile, starts a background sleep and
    // writes that pid to child, writes its own pid to self, and then sleeps in the foreground, so
    // it runs until it is ended.
    Write("bin/soffice", "#!/bin/sh\n"
                         "printf '%s\\n' \"$1\" > \"$RECORD/profile\"\n"
                         "/bin/sleep 300 &\n"
                         "echo $! > \"$RECORD/child\"\n"
                         "echo $$ > \"$RECORD/self\"\n"
                         "/bin/sleep 300\n");
    QFile(Path("bin/soffice")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Write("report.doc", "a word document");
    const QByteArray before = BatchBytes();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PATH holds only bin, so the soffice found is this script, and the script calls sleep by its
    // full path.
    env.insert(QStringLiteral("PATH"), Path("bin"));
    env.insert(QStringLiteral("RECORD"), Path("."));
    env.insert(QStringLiteral("GAUGE_CONFIG_ROOT"), Path("config"));
    env.insert(QStringLiteral("GAUGE_DOCUMENTS_ROOT"), Path("documents"));
    cli.setProcessEnvironment(env);
    // Started through QProcess instead of RunCli, so the test can send SIGINT while the command is
    // still running.
    cli.start(Binary(QStringLiteral("cli/dalvo7-cli")),
              {QStringLiteral("batch"), QStringLiteral("notes"), Batch, QStringLiteral("--set"), Path("report.doc")});
    // Reads a pid that the script wrote. It gives 0 when the file is missing or empty, and trimmed
    // drops the newline that echo adds.
    const auto recorded = [this](const char *name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    };
    QElapsedTimer clock;
    clock.start();
    // The script writes self after profile and child, so once self holds a pid all three files
    // exist. Polls every 20 ms for up to 60 s.
    while (recorded("self") == 0 && clock.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_GT(recorded("self"), 0) << "the stand-in converter ran";
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(30000));
    // Any end other than a normal exit with code 0 counts, including death by the signal.
    EXPECT_FALSE(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0);
    // A process counts as ended once /proc/<pid>/stat is gone, or once it shows state Z after the
    // command name in parentheses. Polls every 20 ms for up to 5 s.
    const auto ended = [](qint64 pid) {
        QElapsedTimer wait;
        wait.start();
        for (;;) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "))
                return true;
            if (wait.elapsed() > 5000)
                return false;
            QThread::msleep(20);
        }
    };
    EXPECT_TRUE(ended(recorded("self")));
    EXPECT_TRUE(ended(recorded("child")));
    QFile profile(Path("profile"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    // The profile argument carries a file URL after its first '='. section(u'=', 1) keeps the text
    // up to any second '=', and QUrl turns it into a local path.
    const QString folder = QUrl(QString::fromUtf8(profile.readAll().trimmed()).section(u'=', 1)).toLocalFile();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_EQ(BatchBytes(), before);
}

} // namespace
