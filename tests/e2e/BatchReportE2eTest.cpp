// batch report as a process: PDF (read back with pdftotext) and plain text,
// the sections chosen on the command line, and failures that leave an
// existing file alone.

#include "CliProcess.h"

#include "store/batch/BatchObject.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BatchReportE2e : public ::testing::Test
{
protected:
    // Series 0 gets upper limit 200 and readings 150, 180 and 240; the 240 above the limit is what
    // the ">>>" checks look for.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FHome.isValid());
        File = Path(QStringLiteral("Girder.dv7"));
        TBatchObject batch(File);
        batch.Reset();
        batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Girder 4"));
        batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
        batch.SetInteger(TBatchObject::ifCalTypeNumber, 1);
        TStatData &series = batch.Series(0);
        series.SetInput(siUpperLimit, 200);
        for (double value : {150.0, 180.0, 240.0})
            series.AddReading(value, true, 1);
        series.Calculate();
        ASSERT_TRUE(batch.SetModified(false));
    }
    QString Path(const QString &name) const { return FHome.filePath(name); }
    TCliRun Run(const QStringList &args)
    {
        return RunCli(QStringLiteral("dalvo7-cli"), QStringList{QStringLiteral("batch"), QStringLiteral("report")} + args,
                      FHome.path());
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString File;

private:
    QTemporaryDir FHome;
};

TEST_F(BatchReportE2e, PdfAndTextHoldTheReport)
{
    const TCliRun pdf = Run({File, QStringLiteral("--pdf"), Path(QStringLiteral("girder.pdf"))});
    ASSERT_EQ(pdf.ExitCode, 0) << pdf.Err.toStdString();
    QProcess text;
    // With "-" as output file pdftotext prints the extracted text to standard output. The test
    // searches it for the batch name, the >>> mark and the trend diagram heading, which the
    // default sections include.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path(QStringLiteral("girder.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("Girder 4")));
    EXPECT_TRUE(shown.contains(QStringLiteral(">>>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Trend diagram (Total):")));

    // --sections readings limits the text report to the Readings part, so the Statistics heading
    // must be absent.
    const TCliRun plain = Run({File, QStringLiteral("--text"), Path(QStringLiteral("girder.txt")), QStringLiteral("--sections"),
                               QStringLiteral("readings")});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err.toStdString();
    const QString written = QString::fromUtf8(Read(Path(QStringLiteral("girder.txt"))));
    EXPECT_TRUE(written.contains(QStringLiteral("Readings (Total):")));
    EXPECT_TRUE(written.contains(QStringLiteral(">>>")));
    EXPECT_FALSE(written.contains(QStringLiteral("Statistics (Total):"))) << "only the sections asked for";
}

TEST_F(BatchReportE2e, FailuresExitWithOneAndUsageWithTwo)
{
    // An existing file at the target of a failing run must keep its bytes; it is checked after all
    // cases.
    const QString kept = Path(QStringLiteral("kept.pdf"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier report");
    }
    // Exit 2 covers wrong command lines: no output, two outputs, or an unknown section. Exit 1
    // covers failures found while working. These include a report of only pictures for this batch,
    // which has none and so has no pages.
    const struct
    {
        QStringList Args;
        int Exit;
        const char *Message;
    } cases[] = {
        {{File}, 2, "Usage"},
        {{File, "--pdf", "a.pdf", "--text", "a.txt"}, 2, "Usage"},
        {{File, "--pdf", "a.pdf", "--sections", "charts"}, 2, "Unknown section"},
        {{Path("none.dv7"), "--pdf", Path("a.pdf")}, 1, "No such batch file"},
        {{File, "--pdf", kept, "--sections", "pictures"}, 1, "no pages"},
        {{File, "--text", Path("missing/a.txt")}, 1, "missing"},
        {{File, "--pdf", Path("missing/a.pdf")}, 1, "missing"},
    };
    for (const auto &c : cases) {
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Args.join(u' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
    }
    // The "no pages" case targeted kept.pdf, so the earlier content proves that a failed report
    // leaves an existing file untouched.
    EXPECT_EQ(Read(kept), QByteArray("earlier report"));
}

} // namespace
