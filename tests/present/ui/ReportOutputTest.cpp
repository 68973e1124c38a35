// Reports drawn into real PDF files (through the PDF writer and through a
// printer) and read back with pdftotext, pdfinfo and pdfimages.

#include "app/ShellFixture.h"
#include "present/BatchFixture.h"
#include "present/ReportData.h"
#include "present/ReportTextExport.h"
#include "present/StatisticsTexts.h"
#include "present/ui/ReportCharts.h"
#include "present/ui/ReportPdf.h"
#include "present/ui/ReportPrintAction.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <thread>
#include <QtEndian>


namespace {

// Runs an external tool and returns its standard output decoded as UTF-8. A tool that is missing,
// fails to start or runs past sixty seconds gives an empty string. The exit code and standard
// error are ignored, so callers check for empty text instead.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString &path)
{
    // -layout keeps the page's arrangement, so a table row stays on one line for the regular
    // expressions below. "-" sends the text to standard output. pdftotext ends each page with a
    // form feed, which the page tests count.
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QByteArray FileBytes(const QString &path)
{
    // A missing or unreadable file gives empty bytes rather than an error, so a comparison with
    // expected content simply fails.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray PngBytes(int width, int height)
{
    // Encodes a one-colour picture of the given size as PNG in memory, so tests get valid image
    // bytes without touching a file.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 Crc32(const QByteArray &bytes)
{
    // Bitwise CRC-32 in the reflected form PNG chunks use. The register starts as all ones, each
    // byte is XORed into the low bits, and the result is inverted at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        // For each bit, 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero
        // otherwise, so the polynomial is XORed in only for set bits, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The start of a PNG whose header claims a picture far too large to decode.
QByteArray HugePngHeader()
{
    // The chunk holds its type followed by width and height as big-endian 32-bit values at offsets
    // 4 and 8, then five one-byte fields. The length written below counts only the data after the
    // type: 4 + 4 + 5 = 13.
    QByteArray chunk("IHDR");
    chunk += QByteArray(8, '\0');
    qToBigEndian<quint32>(200000, chunk.data() + 4);
    qToBigEndian<quint32>(200000, chunk.data() + 8);
    chunk += QByteArray("\x08\x02\x00\x00\x00", 5);
    // The eight-byte signature that starts every PNG stream.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(13, length.data());
    QByteArray crc(4, '\0');
    // The CRC covers the chunk type and data but not the length field, which is why it is computed
    // over chunk alone.
    qToBigEndian<quint32>(Crc32(chunk), crc.data());
    return png + length + chunk + crc;
}

// The base fixture supplies batch, options and dir. settings is a field so a test can change it
// (Compact below) before calling Report, which reads it when the report is built.
class ReportOutputTest : public BatchViewTest
{
protected:
    TReportSettings settings;

    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override
    {
        // Three series of five readings each, shifted by 3 per series, with limits 90 to 160. In
        // series 0, 82 falls below the limits and 171 above them, and the note numbered 2 is
        // expected beside row 3, the 171 reading. CalcStatistics comes last so every compared
        // statistic sees all readings and limits.
        batch->SetText(TBatchObject::tfBatchName, QStringLiteral("Bridge deck 12"));
        batch->SetText(TBatchObject::tfUser, QStringLiteral("R. Ostrander"));
        batch->SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
        batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
        batch->SetInteger(TBatchObject::ifSeriesCount, 3);
        batch->CalibrationData().SetAvailable(0, 1);
        batch->CalibrationData().SetName(0, QStringLiteral("Steel"));
        for (int series = 0; series < 3; ++series) {
            TStatData &data = batch->Series(series);
            for (double value : {82.0, 120.0, 171.0, 133.0, 101.0})
                data.AddReading(value + series * 3, true, 1);
            data.SetInput(siUpperLimit, 160);
            data.SetInput(siLowerLimit, 90);
        }
        batch->Series(0).Notes.push_back({'M', 2, QStringLiteral("weld seam")});
        batch->SetNotes(QByteArrayLiteral("{\\rtf1\\ansi Coating inspected after {\\b curing}.\\par}"));
        batch->CalcStatistics();
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    std::unique_ptr<TReportData> Report(TReportOutput output = roGraphic) const
    {
        // Each call builds a new report from the batch, options and settings as they are now.
        // Changes must come first, and batch changes also need CalcStatistics before this call.
        return std::make_unique<TReportData>(*batch, options, settings, output);
    }

    QString WritePdf(const TReportData &report, const QString &name = QStringLiteral("report.pdf"))
    {
        TReportPdf writer(report, QStringLiteral("13.12.2026 10:00"));
        // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned,
        // and reading it later gives empty text.
        EXPECT_TRUE(writer.Write(Path(name))) << writer.LastError().toStdString();
        return Path(name);
    }

    // The statistics texts the views show for every series.
    QStringList ViewStatistics() const
    {
        QStringList texts;
        for (int series = 0; series < batch->SeriesCount(); ++series) {
            // Uses the texts exactly as the views format them, so the reports are checked against
            // the strings the screen shows. CV is trimmed so padding around it cannot stop a
            // match.
            const TStatisticsTexts view = TStatisticsTexts::Of(*batch, series, options);
            texts << view.Mean << view.StdDev << view.CV.trimmed() << view.Median << view.Cp << view.Cpk << view.Max
                  << view.Min << view.Range << view.Count;
        }
        return texts;
    }
};

TEST_F(ReportOutputTest, PdfShowsBatchStatisticsAndSignedReadings)
{
    const auto report = Report();
    const QString pdf = WritePdf(*report);
    const QString text = PdfText(pdf);
    // Empty text means pdftotext could not run, since RunTool gives an empty string in that case.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) must be installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Bridge deck 12")));
    // pdftotext lays the text out anew: runs of blanks are not kept.
    const QString words = text.simplified();
    for (const QString &statistic : ViewStatistics())
        EXPECT_TRUE(words.contains(statistic.simplified())) << statistic.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Statistics (Layer 2):")));
    EXPECT_EQ(text.count(QStringLiteral("Statistics (Layer 2)")), 2) << "the series' title and its statistics heading";
    EXPECT_TRUE(text.contains(QStringLiteral("Coating inspected after curing.")));
    // The low reading is row 1 at 82 um with the below-limit mark <<<. The high one is row 3 at
    // 171 with >>> followed by the series note. (\.0)? accepts the value with or without one
    // decimal.
    const QRegularExpression low(QStringLiteral("\\n\\s*1\\s+82(\\.0)? um\\s+Steel\\s+<<<"));
    const QRegularExpression high(QStringLiteral("\\n\\s*3\\s+171(\\.0)? um\\s+Steel\\s+>>>\\s+weld seam"));
    EXPECT_TRUE(low.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(high.match(text).hasMatch());
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Batch - Bridge deck 12")));
    EXPECT_TRUE(info.contains(QStringLiteral("Self")));
    // Creator and producer are searched for as raw bytes in the file's XMP metadata packet.
    const QByteArray bytes = FileBytes(pdf);
    EXPECT_TRUE(bytes.contains("<dc:creator><rdf:Seq><rdf:li>R. Ostrander</rdf:li>"));
    EXPECT_TRUE(bytes.contains("<pdf:Producer>Korventhalium</pdf:Producer>"));
}

// Charts recorded on the window's thread let a worker write the PDF; it
// reads as the one whose charts were drawn while painting.
TEST_F(ReportOutputTest, RecordedChartsLetAWorkerWriteTheSameReport)
{
    const auto report = Report();
    const QString drawn = WritePdf(*report, QStringLiteral("drawn.pdf"));
    TReportCharts charts;
    // Record runs here, on the test's thread, before the worker starts. The worker is then handed
    // the recorded charts through SetCharts instead of painting them itself.
    ASSERT_TRUE(charts.Record(*report));
    bool written = false;
    std::thread worker([&] {
        TReportPdf writer(*report, QStringLiteral("13.12.2026 10:00"));
        writer.SetCharts(&charts);
        written = writer.Write(Path(QStringLiteral("recorded.pdf")));
    });
    // Joining before written and the output file are read is required, because the worker sets
    // both.
    worker.join();
    ASSERT_TRUE(written);
    const QString text = PdfText(Path(QStringLiteral("recorded.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Trend diagram (Layer 1):")));
    // pdftotext may place lines a little apart; the words are the same.
    EXPECT_EQ(text.simplified(), PdfText(drawn).simplified());
}

TEST_F(ReportOutputTest, EveryPageKnowsThePageCount)
{
    // 300 extra readings in series 0 make a long readings table. More than six pages are required
    // so the numbering spans many pages.
    for (int i = 0; i < 300; ++i)
        batch->Series(0).AddReading(100 + i % 10, true, 1);
    batch->CalcStatistics();
    const auto report = Report();
    TReportPdf writer(*report, QStringLiteral("now"));
    ASSERT_TRUE(writer.Write(Path(QStringLiteral("long.pdf"))));
    const int pages = writer.PageCount();
    ASSERT_GT(pages, 6);
    const QString text = PdfText(Path(QStringLiteral("long.pdf")));
    // Every page must show the final total, so the count has to be known when the first page is
    // drawn.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
    EXPECT_EQ(text.count(u'\f'), pages) << "pdftotext ends each page with a form feed";
}

TEST_F(ReportOutputTest, TextExportHoldsTheSameStatistics)
{
    const auto report = Report(roText);
    TReportTextExport exporter(*report);
    ASSERT_TRUE(exporter.Write(Path(QStringLiteral("report.txt")), QStringLiteral("now")));
    const QString text = QString::fromUtf8(FileBytes(Path(QStringLiteral("report.txt"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Bridge deck 12")));
    for (const QString &statistic : ViewStatistics())
        EXPECT_TRUE(text.contains(statistic)) << statistic.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("weld seam")));
    // The text export has no page breaks and no charts, yet it keeps the same title and statistics
    // heading pair.
    EXPECT_FALSE(text.contains(u'\f'));
    EXPECT_FALSE(text.contains(QStringLiteral("Trend diagram (Total):"))) << "no charts in text";
    EXPECT_EQ(text.count(QStringLiteral("Statistics (Layer 2)")), 2) << "the series' title and its statistics heading";
}

TEST_F(ReportOutputTest, PrintingToAPdfPrinterWorksOffscreen)
{
    const auto report = Report();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path(QStringLiteral("printed.pdf")));
    int lastPage = -1;
    // The callback gets the page number and a second value it ignores. Returning true lets
    // printing go on, and lastPage keeps the last page reported.
    ASSERT_TRUE(TReportPrintAction::PrintReport(*report, printer, QStringLiteral("now"), [&](int page, int) {
        lastPage = page;
        return true;
    }));
    EXPECT_GT(lastPage, 0);
    const QString text = PdfText(Path(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bridge deck 12")));
    EXPECT_TRUE(text.contains(QStringLiteral("Readings (Layer 1):")));
}

TEST_F(ReportOutputTest, StoppedOrFailedReportLeavesTheTargetAsItWas)
{
    const QString target = Path(QStringLiteral("kept.pdf"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the good old report");
    }
    const auto report = Report();
    TReportPdf writer(*report, QStringLiteral("now"));
    // The callback returns false once page 2 is reached, so the write stops after page 1 and must
    // leave the existing file as it was.
    writer.SetProgress([](int page, int) { return page < 2; });
    EXPECT_FALSE(writer.Write(target));
    EXPECT_FALSE(writer.LastError().isEmpty());
    EXPECT_EQ(FileBytes(target), QByteArray("the good old report"));
    // Listing hidden files and filtering on the name catches any leftover temporary file whose
    // name contains kept.pdf. Only the target itself may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept.pdf")),
              QStringList{QStringLiteral("kept.pdf")})
        << "no temporary file is left behind";

    const auto textReport = Report(roText);
    TReportTextExport text(*textReport);
    // A missing folder is a failure, not a cancellation, so WasCancelled stays false.
    EXPECT_FALSE(text.Write(Path(QStringLiteral("no/such/folder/report.txt")), QStringLiteral("now")));
    EXPECT_FALSE(text.LastError().isEmpty());
    EXPECT_FALSE(text.WasCancelled());

    const QString textTarget = Path(QStringLiteral("kept.txt"));
    {
        QFile file(textTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the good old text");
    }
    // The same exporter is reused. Its progress callback refuses at the first call, so Write
    // reports a cancellation and the old text stays.
    text.SetProgress([](qint64, qint64) { return false; });
    EXPECT_FALSE(text.Write(textTarget, QStringLiteral("now"))) << "a cancelled export is no success";
    EXPECT_TRUE(text.WasCancelled());
    EXPECT_EQ(FileBytes(textTarget), QByteArray("the good old text"));
}

TEST_F(ReportOutputTest, PicturesAreDecodedByContentAndBadOnesGetAPlaceholder)
{
    // The three pictures test different paths. A .jpg name holding PNG bytes must still be shown.
    // The empty file and the oversized header each get the placeholder, giving two "No picture"
    // texts.
    batch->AddPicture(QStringLiteral("photo.jpg"), PngBytes(640, 480));   // named JPEG, bytes PNG
    batch->AddPicture(QStringLiteral("empty.bmp"), QByteArray());
    batch->AddPicture(QStringLiteral("huge.png"), HugePngHeader());
    const QString pdf = WritePdf(*Report(), QStringLiteral("pictures.pdf"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("photo.jpg")));
    EXPECT_EQ(text.count(QStringLiteral("No picture")), 2);
    const QString images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // pdfimages -list prints width and height columns. The 640 x 480 picture is expected embedded
    // at 1000 x 750, the same 4:3 proportion.
    EXPECT_TRUE(images.contains(QStringLiteral(" 1000   750 "))) << images.toStdString();
}

TEST_F(ReportOutputTest, CompactReportContinuesItsReadingsOnPageTwo)
{
    // Set before Report, which reads the settings when it builds the report.
    settings.Compact = true;
    for (int i = 0; i < 60; ++i)
        batch->Series(0).AddReading(100 + i % 10, true, 1);
    batch->CalcStatistics();
    const QString text = PdfText(WritePdf(*Report(), QStringLiteral("compact.pdf")));
    // 60 more readings make 65 rows in series 0. Rows 48 and 49 are found by their number at the
    // start of a line, and the first form feed after row 48 must come before row 49.
    const qsizetype last = text.indexOf(QRegularExpression(QStringLiteral("\\n\\s*48\\s")));
    const qsizetype continued = text.indexOf(QRegularExpression(QStringLiteral("\\n\\s*49\\s")));
    ASSERT_GT(last, 0);
    ASSERT_GT(continued, 0) << text.toStdString();
    EXPECT_GT(continued, text.indexOf(u'\f', last)) << "row 49 is on a later page than row 48";
}

} // namespace
