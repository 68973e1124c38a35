/*
 * Writes a TReportData as a plain-text file. The public Write checks the report's own problem and
 * then the target, writes through a QSaveFile, and commits only when the stream and the file
 * report no error, so a failed or cancelled export leaves the target as it was. The stream Write
 * puts out a header, then walks the report's pages in their chained order; cover, overview,
 * statistics and readings pages produce text and every other page produces nothing. Only the
 * readings loop calls the optional progress callback, and a false from it stops the export.
 */
#include "ReportTextExport.h"

#include "ExportTarget.h"
#include "ReportData.h"
#include "RtfPlainText.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Widths of the readings table. Column pads without cutting and adds one blank, so a row's fixed
// part is 9+15+17+6 = 47 characters before the notes, and a longer value pushes the later columns
// right.
constexpr int NumberWidth = 8;
constexpr int ValueWidth = 14;
constexpr int SystemWidth = 16;
constexpr int LimitWidth = 5;
// Progress is reported after row 0 and after each 4096th row, counted across all series.
constexpr int ProgressEvery = 4096;

// Strips the padding a row keeps when its last columns are empty.
const QRegularExpression TrailingBlanks(QStringLiteral("\\s+$"));

QString Rule(int width = 78)
{
    return QString(width, u'-');
}

QString Column(const QString &text, int width)
{
    return text.leftJustified(width) + u' ';
}

} // namespace

bool TReportTextExport::Write(const QString &fileName, const QString &printed)
{
    FCancelled = false;
    // The report's problem is checked first, so the target is never examined for a report that
    // cannot be made.
    FError = FReport.Problem();
    if (FError.isEmpty())
        FError = TExportTarget::Problem(fileName, FReport.SourceFile());
    if (!FError.isEmpty())
        return false;
    // Until commit the text goes to a temporary file; returning without commit drops it and keeps
    // the target unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    QTextStream out(&file);
    // The stream writer fails only when the progress callback stopped it, which is why this path
    // sets FCancelled.
    if (!Write(out, printed)) {
        FCancelled = true;
        FError = QStringLiteral("The export to %1 was cancelled.").arg(fileName);
        return false;
    }
    out.flush();
    // QTextStream buffers, so write errors show in its status only after the flush.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool TReportTextExport::Write(QTextStream &out, const QString &printed)
{
    WriteHeader(out, printed);
    for (TReportPage page : FReport.Pages()) {
        switch (page) {
        case rpCover: WriteCover(out); break;
        case rpOverview: WriteOverview(out); break;
        case rpStatistics: WriteStatistics(out); break;
        case rpReadings:
            if (!WriteReadings(out))
                return false;
            break;
        // Chart and picture pages are skipped: text output carries no charts or pictures.
        default: break;
        }
    }
    return true;
}

QString TReportTextExport::Line(const QString &labelParameter, const QString &value) const
{
    // The label is padded to LabelWidth and not cut: a four-letter label is followed by 24 blanks,
    // one more, then the value.
    return QStringLiteral("  ") + FReport.Parameter(labelParameter).leftJustified(LabelWidth) + u' ' + value;
}

void TReportTextExport::WriteHeader(QTextStream &out, const QString &printed) const
{
    const auto p = [this](const char *name) { return FReport.Parameter(QString::fromLatin1(name)); };
    out << p("ReportTitle");
    if (FReport.SectionVisible(QStringLiteral("SectionUser")))
        out << u' ' << p("ReportUser");
    out << '\n' << Rule() << '\n';
    out << p("ReportGlobalBatch") << ": " << p("ReportGlobalBatchName") << '\n';
    out << p("ReportGlobalFilePath") << '\n';
    out << p("ReportGlobalPrint") << u' ' << printed << '\n' << Rule() << "\n\n";
}

void TReportTextExport::WriteCover(QTextStream &out) const
{
    out << FReport.Parameter(QStringLiteral("ReportCovers")) << ":\n" << FReport.Content() << "\n\n";
    if (!FReport.SectionVisible(QStringLiteral("SectionNotes")))
        return;
    out << FReport.Parameter(QStringLiteral("ReportNotesTitle")) << '\n';
    for (const QString &line : RichTextLines(FReport.Notes()))
        out << "  " << line << '\n';
    out << '\n';
}

void TReportTextExport::WriteOverview(QTextStream &out) const
{
    out << FReport.Parameter(QStringLiteral("ReportOverview")) << '\n';
    const auto p = [this](const char *name) { return FReport.Parameter(QString::fromLatin1(name)); };
    // Each pair is a label parameter and the parameter holding its value.
    for (const auto &[label, value] : {std::pair{"ReportOVLabelBatchName", "ReportOVBatchName"},
                                       {"ReportOVLabelUser", "ReportOVUser"},
                                       {"ReportOVLabelCreate", "ReportOVCreate"},
                                       {"ReportOVLabelChanged", "ReportOVChanged"}})
        out << Line(QString::fromLatin1(label), p(value)) << '\n';
    out << '\n' << p("ReportOVSystem") << '\n';
    for (const auto &[label, value] : {std::pair{"ReportOVLabelGaugeTyp", "ReportOVGaugeTyp"},
                                       {"ReportOVLabelGaugeSerial", "ReportOVGaugeSerial"},
                                       {"ReportOVLabelSensorTyp", "ReportOVSensorTyp"},
                                       {"ReportOVLabelSensorSerial", "ReportOVSensorSerial"}})
        out << Line(QString::fromLatin1(label), p(value)) << '\n';
    if (FReport.SectionVisible(QStringLiteral("SectionCalibration"))) {
        out << '\n' << p("ReportOVCal") << '\n' << Line(QStringLiteral("ReportOVLabelCalTyp"), p("ReportOVCalTyp")) << '\n';
        const QStringList points = RichTextLines(FReport.CalPoints());
        // The points heading and list appear only when both the label parameter and the points are
        // non-empty.
        if (!p("ReportOVLabelCalPoint").isEmpty() && !FReport.CalPoints().IsEmpty()) {
            out << "  " << p("ReportOVLabelCalPoint") << '\n';
            for (const QString &point : points)
                out << "    " << point << '\n';
        }
    }
    out << '\n';
}

void TReportTextExport::WriteStatistics(QTextStream &out) const
{
    // One block per row of the statistics connection, each under its row title.
    for (int series = 0; series < FReport.RowCount(rcStatistic); ++series) {
        const TReportStatisticsRow &row = FReport.StatisticRow(series);
        out << row.Title << '\n';
        for (const TReportStatisticsSection &section : TReportData::StatisticsSections()) {
            if (!FReport.SectionVisible(QString::fromLatin1(section.Section)))
                continue;
            out << "  " << FReport.StatisticsSectionTitle(row, section) << '\n';
            for (const TReportStatisticsLine &line : section.Lines) {
                const QString label = FReport.Parameter(QString::fromLatin1(line.Label));
                // A line whose label parameter is empty is dropped, while its section heading is
                // still written.
                if (label.isEmpty())
                    continue;
                // Line adds two blanks of its own, so these lines are indented four.
                out << "  " << Line(QString::fromLatin1(line.Label), row.Fields.value(QString::fromLatin1(line.Field)))
                    << '\n';
            }
        }
        out << '\n';
    }
}

bool TReportTextExport::WriteReadings(QTextStream &out)
{
    const auto p = [this](const char *name) { return FReport.Parameter(QString::fromLatin1(name)); };
    // The total counts the connection-1 rows of every series and is the denominator handed to the
    // callback.
    qint64 total = 0;
    for (int series = 0; series < FReport.SeriesCount(); ++series)
        total += FReport.RowCount(rcReadings1, series);
    qint64 done = 0;
    for (int series = 0; series < FReport.RowCount(rcBatches); ++series) {
        out << FReport.BatchesRow(series) << '\n';
        out << Column(p("ReportReadingNumber"), NumberWidth) << Column(p("ReportReadingValue"), ValueWidth)
            << Column(p("ReportReadingSystem"), SystemWidth) << Column(p("ReportReadingLimit"), LimitWidth)
            << p("ReportReadingNotes") << '\n'
            << Rule() << '\n';
        const int rows = FReport.RowCount(rcReadings1, series);
        // done grows in the increment, after the check: with 10000 rows the callback sees 0, 4096
        // and 8192, then 10000 of 10000 at the end.
        for (int r = 0; r < rows; ++r, ++done) {
            const TReportReadingRow row = FReport.ReadingRow(series, 1, r);
            QString line = Column(row.Number, NumberWidth) + Column(row.Value, ValueWidth)
                           + Column(row.System, SystemWidth) + Column(row.Limit, LimitWidth) + row.Notes;
            out << line.remove(TrailingBlanks) << '\n';
            if (FProgress && done % ProgressEvery == 0 && !FProgress(done, total))
                return false;
        }
        out << '\n';
    }
    // The closing call reports completion; a false here also counts as cancelled, though every row
    // was written.
    return !FProgress || FProgress(total, total);
}
