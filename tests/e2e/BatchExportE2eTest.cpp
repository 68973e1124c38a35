// batch export and batch pictures as processes: workbooks and CSV files
// read back, pictures compared byte for byte, and a CLI-written workbook
// opened by LibreOffice when it is installed.

#include "CliProcess.h"
#include "present/export/WorkbookReader.h"

#include "store/batch/BatchObject.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class BatchExportE2e : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary home holding Plate.dv7: series 0 with upper limit 1500 and
    // readings 250, 1234 and 2000, plus two pictures whose file names clash.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FHome.isValid());
        File = Path(QStringLiteral("Plate.dv7"));
        TBatchObject batch(File);
        batch.Reset();
        batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Plate"));
        TStatData &series = batch.Series(0);
        series.SetInput(siUpperLimit, 1500);
        series.AddReading(250, true, 1);
        series.AddReading(1234, true, 1);
        series.AddReading(2000, true, 1);
        // Overwriting the last reading's flags with rfPresent alone is what makes it the deleted
        // reading in the export tests; its 2000 also lies above the 1500 limit.
        series.Readings.back().Flags = rfPresent;
        series.Calculate();
        batch.AddPicture(QStringLiteral("photo.jpg"), Picture);
        // A Windows-style path with the same file name: the pictures command writes it as "photo
        // (2).jpg", so only the last path component counts and a second use of a name gets a
        // numbered suffix.
        batch.AddPicture(QStringLiteral("C:\\scans\\photo.jpg"), QByteArray("second"));
        ASSERT_TRUE(batch.SetModified(false));
    }
    QString Path(const QString &name) const { return FHome.filePath(name); }
    // Prefixes "batch" and passes the temporary home to RunCli, which puts the configuration and
    // documents folders under it.
    TCliRun Run(const QStringList &args, const QString &program = QStringLiteral("dalvo7-cli"))
    {
        return RunCli(program, QStringList{QStringLiteral("batch")} + args, FHome.path());
    }
    void WriteSettings(const QByteArray &setup)
    {
        // This is the folder below GAUGE_CONFIG_ROOT (home/config, set by RunCli) from which the
        // command line takes Settings.ini, as the CSV test shows.
        const QString folder = Path(QStringLiteral("config/Dalvo 7"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Setup]\r\n" + setup);
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        // A missing file reads as empty, so comparisons fail instead of the test stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString File;
    // The bytes contain NULs, so the length 15 is passed explicitly; without it QByteArray would
    // stop at the first NUL and the byte-for-byte checks would test a shorter picture.
    const QByteArray Picture = QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n\x1A", 15);

private:
    QTemporaryDir FHome;
};

TEST_F(BatchExportE2e, WorkbookHasTheChosenSheets)
{
    const TCliRun all = Run({QStringLiteral("export"), File, QStringLiteral("--xlsx"), Path(QStringLiteral("all.xlsx"))});
    ASSERT_EQ(all.ExitCode, 0) << all.Err.toStdString();
    const TWorkbookReader book(Path(QStringLiteral("all.xlsx")));
    // With no --sheets option the workbook holds all four sheets in this order, and Overview cell
    // C4 carries the batch name.
    EXPECT_EQ(book.SheetNames(), (QStringList{"Overview", "Statistics", "Readings", "Notes"}));
    EXPECT_EQ(book.Sheet(QStringLiteral("Overview")).Cells.value(QStringLiteral("C4")).Text, QStringLiteral("Plate"));
    // Without --deleted the deleted reading is left out.
    EXPECT_EQ(book.Sheet(QStringLiteral("Readings")).LastRow, 5);

    // --sheets takes lower-case names separated by commas. --deleted adds the deleted reading as
    // row 6, marked X in column A and >>> in column E.
    const TCliRun some = Run({QStringLiteral("export"), File, QStringLiteral("--xlsx"), Path(QStringLiteral("some.xlsx")),
                              QStringLiteral("--sheets"), QStringLiteral("readings,notes"), QStringLiteral("--deleted")});
    ASSERT_EQ(some.ExitCode, 0) << some.Err.toStdString();
    const TWorkbookReader readings(Path(QStringLiteral("some.xlsx")));
    EXPECT_EQ(readings.SheetNames(), (QStringList{"Readings", "Notes"}));
    const auto &sheet = readings.Sheet(QStringLiteral("Readings"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A6")).Text, QStringLiteral("X"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("E6")).Text, QStringLiteral(">>>"));
}

TEST_F(BatchExportE2e, FailuresExitWithOneAndUsageWithTwo)
{
    // Exit 2 means the command line itself is wrong and is reported as usage or as an unknown
    // sheet. Exit 1 means a named file or folder was not found. Each message must contain the
    // given text.
    const struct
    {
        QStringList Args;
        int Exit;
        const char *Message;
    } cases[] = {
        {{QStringLiteral("export"), File}, 2, "Usage"},
        {{QStringLiteral("export"), File, "--xlsx", "a.xlsx", "--csv", "a.csv"}, 2, "Usage"},
        {{QStringLiteral("export"), File, "--xlsx", "a.xlsx", "--sheets", "charts"}, 2, "Unknown sheet"},
        {{QStringLiteral("export"), Path("none.dv7"), "--xlsx", Path("a.xlsx")}, 1, "No such batch file"},
        {{QStringLiteral("export"), File, "--xlsx", Path("missing/a.xlsx")}, 1, "missing"},
        {{QStringLiteral("export"), File, "--csv", Path("missing/a.csv")}, 1, "missing"},
        {{QStringLiteral("pictures"), File}, 2, "Usage"},
        {{QStringLiteral("pictures"), File, "--to", Path("missing")}, 1, "No such folder"},
    };
    for (const auto &c : cases) {
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Args.join(u' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
    }
}

TEST_F(BatchExportE2e, LegacyWorkbookNeedsLibreOffice)
{
    const TCliRun run = Run({QStringLiteral("export"), File, QStringLiteral("--xlsx"), Path(QStringLiteral("old.xls"))});
    // The expected outcome depends on whether soffice is on PATH. With it, the .xls must exist and
    // start with the four signature bytes checked here. Without it, the run fails with exit 1 and
    // leaves no file.
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_TRUE(Read(Path(QStringLiteral("old.xls"))).startsWith("\xD0\xCF\x11\xE0"));
        return;
    }
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral(".xls file needs LibreOffice"))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("old.xls"))));
}

TEST_F(BatchExportE2e, LibreOfficeOpensTheWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(Run({QStringLiteral("export"), File, QStringLiteral("--xlsx"), Path(QStringLiteral("book.xlsx")),
                   QStringLiteral("--sheets"), QStringLiteral("readings")}).ExitCode, 0);
    QProcess convert;
    // UserInstallation places LibreOffice's profile inside the temporary home; the workbook
    // written by the command line is converted headless into csv/book.csv.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                            QStringLiteral("--outdir"), Path(QStringLiteral("csv")), Path(QStringLiteral("book.xlsx"))});
    ASSERT_TRUE(convert.waitForFinished(180000));
    const QString csv = QString::fromUtf8(Read(Path(QStringLiteral("csv/book.csv"))));
    EXPECT_TRUE(csv.contains(QStringLiteral("Single readings"))) << csv.toStdString();
    // LibreOffice's CSV puts commas between cells, so reading 1 appears as "1,250,um" and reading
    // 2 as "2,1234,um".
    EXPECT_TRUE(csv.contains(QStringLiteral("1,250,um"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("2,1234,um"))) << csv.toStdString();
}

TEST_F(BatchExportE2e, CsvFollowsTheDecimalMarkOfTheSettings)
{
    // With these settings the CSV separates fields with semicolons and writes readings in mm with
    // three decimals and a comma as decimal mark (250 becomes 0,250). The deleted third reading is
    // left out.
    WriteSettings("BaseUnit=1\r\nDecimalSeparator=44\r\n");
    const TCliRun run = Run({QStringLiteral("export"), File, QStringLiteral("--csv"), Path(QStringLiteral("plate.csv"))});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QString csv = QString::fromUtf8(Read(Path(QStringLiteral("plate.csv"))));
    EXPECT_EQ(csv, QStringLiteral("Number;Reading;Unit;System;OOT;Notes\r\n1;0,250;mm;;;\r\n2;1,234;mm;;;\r\n"))
        << csv.toStdString();
}

TEST_F(BatchExportE2e, PicturesAreWrittenByteForByte)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("pictures"))));
    const TCliRun run = Run({QStringLiteral("pictures"), File, QStringLiteral("--to"), Path(QStringLiteral("pictures"))});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Standard output names each written file in picture order, and both files must match the
    // stored bytes exactly.
    EXPECT_EQ(run.Out, QStringLiteral("photo.jpg\nphoto (2).jpg\n"));
    EXPECT_EQ(Read(Path(QStringLiteral("pictures/photo.jpg"))), Picture);
    EXPECT_EQ(Read(Path(QStringLiteral("pictures/photo (2).jpg"))), QByteArray("second"));
}

// Every output refuses a target it must not write, before any work: the
// batch file itself, a link to it, a FIFO, a missing folder. Nothing changes.
TEST_F(BatchExportE2e, UnsafeTargetsAreRefusedAndNothingChanges)
{
    const QByteArray batchBytes = Read(File);
    ASSERT_TRUE(QFile::link(File, Path(QStringLiteral("link.dv7"))));
    // A FIFO as target: opening it for writing would block with no reader, so refusing it before
    // any work also keeps the run from hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString targets[] = {File, Path(QStringLiteral("link.dv7")), Path(QStringLiteral("fifo")),
                               Path(QStringLiteral("missing/out"))};
    const QStringList outputs[] = {{QStringLiteral("export"), QStringLiteral("--csv")},
                                   {QStringLiteral("export"), QStringLiteral("--xlsx")},
                                   {QStringLiteral("report"), QStringLiteral("--text")},
                                   {QStringLiteral("report"), QStringLiteral("--pdf")}};
    for (const QStringList &output : outputs) {
        for (const QString &target : targets) {
            // The runs cover all four outputs, the report ones through "batch report", against
            // each of the four targets: sixteen runs in all.
            const TCliRun run = Run({output[0], File, output[1], target});
            EXPECT_EQ(run.ExitCode, 1) << output.join(u' ').toStdString() << ' ' << target.toStdString();
            // For the missing folder the message names the folder, not the file path inside it.
            EXPECT_TRUE(run.Err.contains(target.endsWith(u"out") ? Path(QStringLiteral("missing")) : target))
                << run.Err.toStdString();
        }
    }
    EXPECT_EQ(Read(File), batchBytes);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.dv7"))).isSymLink());
    struct stat fifo {};
    ASSERT_EQ(::stat(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing"))));
    // A name starting with "." in the home folder counts as a leftover temporary file; Hidden and
    // System are needed so that such files, and the FIFO, are listed.
    for (const QString &name : QDir(Path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.startsWith(u'.')) << "temporary file left behind: " << name.toStdString();
}

// A picture that cannot be written is named; the others are written anyway.
TEST_F(BatchExportE2e, PicturesGoOnPastOneThatCannotBeWritten)
{
    const QString folder = Path(QStringLiteral("pictures"));
    // A folder named photo.jpg takes the first picture's place, so writing it must fail while the
    // second is still written.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/photo.jpg")));
    const TCliRun run = Run({QStringLiteral("pictures"), File, QStringLiteral("--to"), folder});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("photo.jpg"))) << run.Err.toStdString();
    // The second picture keeps the name "photo (2).jpg" although the first was not written, so
    // names follow the batch's pictures rather than what reached the folder.
    EXPECT_EQ(run.Out, QStringLiteral("photo (2).jpg\n"));
    EXPECT_EQ(Read(folder + QStringLiteral("/photo (2).jpg")), QByteArray("second"));
}

} // namespace
