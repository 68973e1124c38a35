// Every output over every odd batch: the PDF report (full and compact),
// printing to a PDF printer, the text report, the workbook, CSV and the
// pictures. Each must succeed and write a file that reads back: PDF through
// pdftotext, the workbook's XML through a strict parser.

#include "app/ShellFixture.h"
#include "present/OddBatches.h"
#include "present/export/StrictXml.h"

#include "present/CsvExport.h"
#include "present/PictureExport.h"
#include "present/ReportData.h"
#include "present/ReportTextExport.h"
#include "present/WorkbookExport.h"
#include "present/ui/ReportPdf.h"
#include "present/ui/ReportPrintAction.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs pdftotext with layout kept, writing to stdout ("-"), and waits up to 120 s. A timeout or a
// nonzero exit gives an empty string, so the callers' contains checks fail.
QString PdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns an empty string when the file cannot be opened.
QString FileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each odd batch is one parameter, and each test instance gets its own temporary dir.
class OddBatchOutput : public ::testing::TestWithParam<TOddBatch>
{
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    QString Path(const QString &name) const { return FDir.filePath(name); }

    std::unique_ptr<TBatchObject> Batch() const
    {
        // Every call builds a new batch for the parameter at odd.dv7 in the test's dir.
        return MakeOddBatch(GetParam(), Path(QStringLiteral("odd.dv7")));
    }

    TReportData Report(const TBatchObject &batch, bool compact, TReportOutput output = roGraphic) const
    {
        TReportSettings settings;
        settings.Compact = compact;
        return TReportData(batch, FOptions, settings, output);
    }

    // A PDF that pdftotext reads, with the page footer of every page.
    static void ExpectReadablePdf(const QString &path)
    {
        const QString text = PdfText(path);
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of"))) << path.toStdString() << ": " << text.left(400).toStdString();
        // Neither the PDF text nor the text report may contain "1899".
        EXPECT_FALSE(text.contains(QStringLiteral("1899")));
    }

    TBatchViewOptions FOptions;

private:
    QTemporaryDir FDir;
};

TEST_P(OddBatchOutput, EveryOutputIsWrittenAndReadsBack)
{
    const auto batch = Batch();
    // The full and the compact layout are each written and read back.
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact PDF" : "full PDF");
        const TReportData report = Report(*batch, compact);
        const QString target = Path(compact ? QStringLiteral("compact.pdf") : QStringLiteral("full.pdf"));
        TReportPdf writer(report, QStringLiteral("13.12.2026 10:00"));
        ASSERT_TRUE(writer.Write(target)) << writer.LastError().toStdString();
        ExpectReadablePdf(target);
    }
    {
        SCOPED_TRACE("printed to PDF");
        const TReportData report = Report(*batch, false);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path(QStringLiteral("printed.pdf")));
        ASSERT_TRUE(TReportPrintAction::PrintReport(report, printer, QStringLiteral("now")));
        ExpectReadablePdf(Path(QStringLiteral("printed.pdf")));
    }
    {
        SCOPED_TRACE("text report");
        const TReportData report = Report(*batch, false, roText);
        TReportTextExport writer(report);
        ASSERT_TRUE(writer.Write(Path(QStringLiteral("report.txt")), QStringLiteral("now")))
            << writer.LastError().toStdString();
        const QString text = FileText(Path(QStringLiteral("report.txt")));
        EXPECT_TRUE(text.contains(QStringLiteral("Statistics (")));
        EXPECT_FALSE(text.contains(QStringLiteral("1899")));
    }
    {
        SCOPED_TRACE("workbook");
        TWorkbookExport writer(*batch, FOptions, TWorkbookContent());
        ASSERT_TRUE(writer.Write(Path(QStringLiteral("book.xlsx")))) << writer.LastError().toStdString();
        // MalformedXmlParts returns an empty string when every part parses. Comparing as
        // std::string prints any offending parts on failure.
        EXPECT_EQ(MalformedXmlParts(Path(QStringLiteral("book.xlsx"))).toStdString(), "");
    }
    {
        SCOPED_TRACE("CSV");
        TCsvExport writer(*batch, FOptions, TCsvOptions());
        ASSERT_TRUE(writer.Write(Path(QStringLiteral("readings.csv")))) << writer.LastError().toStdString();
        // Even a batch without readings gives a caption row.
        EXPECT_FALSE(FileText(Path(QStringLiteral("readings.csv"))).isEmpty()) << "at least the caption row";
    }
    {
        SCOPED_TRACE("pictures");
        // The pictures folder must exist before WriteAll writes into it.
        ASSERT_TRUE(QDir(Path(QString())).mkpath(QStringLiteral("pictures")));
        QStringList written;
        QString error;
        ASSERT_TRUE(TPictureExport::WriteAll(batch->Pictures(), Path(QStringLiteral("pictures")), written, error))
            << error.toStdString();
        // WriteAll must write one file per stored picture.
        EXPECT_EQ(written.size(), static_cast<qsizetype>(batch->Pictures().size()));
    }
}

// A series without values says so in its charts and shows no statistics
// made of zeros.
TEST(OddBatchReport, SeriesWithoutValuesSaysSoAndShowsDashes)
{
    EnsureApplication();
    QTemporaryDir dir;
    // Per the expected text, OddBatches[0] holds a series without values.
    const auto batch = MakeOddBatch(OddBatches[0], dir.filePath(QStringLiteral("empty.dv7")));
    const TReportData report(*batch, TBatchViewOptions(), TReportSettings(), roGraphic);
    TReportPdf writer(report, QStringLiteral("now"));
    ASSERT_TRUE(writer.Write(dir.filePath(QStringLiteral("empty.pdf"))));
    const QString text = PdfText(dir.filePath(QStringLiteral("empty.pdf")));
    // The note appears twice, once for the trend and once for the histogram.
    EXPECT_EQ(text.count(QStringLiteral("This series has no values.")), 2) << "trend and histogram";
    const TReportStatisticsRow &statistics = report.StatisticRow(0);
    // Each statistic shows "---" instead of a number.
    for (const char *field : {"ReportStatsMean", "ReportStatsStd", "ReportStatsMedian", "ReportStatsMin", "ReportStatsMax"})
        EXPECT_EQ(statistics.Fields.value(QString::fromLatin1(field)), QStringLiteral("---")) << field;
}

// Each instance is named after its batch's Name.
INSTANTIATE_TEST_SUITE_P(Batches, OddBatchOutput, ::testing::ValuesIn(OddBatches),
                         [](const ::testing::TestParamInfo<TOddBatch> &info) { return std::string(info.param.Name); });

} // namespace
