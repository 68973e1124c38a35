// Batch notes through the command line as a process, and the default notes
// that a download from the simulated gauge gives every batch.

#include "CliProcess.h"

#include "present/RtfPlainText.h"
#include "store/batch/BatchObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Fixture(const char *name)
{
    QFile file(qEnvironmentVariable("GAUGE_SOURCE_DIR") + QStringLiteral("/tests/present/notes/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class NotesE2e : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FHome.isValid());
        Batch = Path("Plate.dv7");
        TBatchObject batch(Batch);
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
    TCliRun Cli(const QStringList &args) const { return RunCli(QStringLiteral("dalvo7-cli"), args, FHome.path()); }
    TCliRun Notes(const QStringList &options = {}) const
    {
        return Cli(QStringList{QStringLiteral("batch"), QStringLiteral("notes"), Batch} + options);
    }
    QByteArray BatchBytes() const
    {
        QFile file(Batch);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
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
    EXPECT_EQ(run.Out, QStringLiteral("Powłoka źrebię stara € 5\nlink\n\u2022 grunt\n\u2022 farba\n"));
    run = Notes({QStringLiteral("--rtf")});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out.toLatin1(), word);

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
        EXPECT_EQ(BatchBytes(), before);
    }
}

// With "UseDefaultNotes" on, every batch that a download from the simulator
// writes carries the default notes document as its notes.
TEST_F(NotesE2e, DownloadGivesEveryBatchTheDefaultNotes)
{
    const QByteArray wordpad = Fixture("wordpad.rtf");
    Write("default.rtf", wordpad);
    WriteSettings("[Setup]\r\nUseDefaultNotes=1\r\n[Files]\r\nNotesDefaultDir=" + Path("default.rtf").toUtf8() + "\r\n");
    TSimProcess sim(QStringLiteral("demo"), {}, Path(""));
    ASSERT_TRUE(sim.Started);
    const QString out = Path("out");
    const TCliRun run = Cli({QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                             QStringLiteral("--all"), QStringLiteral("--to"), out});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    int batches = 0;
    for (QDirIterator it(out, {QStringLiteral("*.dv7")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++batches) {
        const QString file = it.next();
        EXPECT_EQ(TBatchObject(file).Notes(), wordpad) << file.toStdString();
    }
    EXPECT_GT(batches, 1);

    // Switched off, the next download leaves the notes empty.
    WriteSettings("[Setup]\r\nUseDefaultNotes=0\r\n[Files]\r\nNotesDefaultDir=" + Path("default.rtf").toUtf8() + "\r\n");
    const QString again = Path("again");
    ASSERT_EQ(Cli({QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("download"),
                   QStringLiteral("DirectMode"), QStringLiteral("--to"), again}).ExitCode, 0);
    EXPECT_TRUE(TBatchObject(again + QStringLiteral("/DirectMode.dv7")).Notes().isEmpty());
}

} // namespace
