/*
 * Writes a report to a PDF file in one pass. Write first checks the report and the target for
 * problems, then opens a QSaveFile and sets up a QPdfWriter on it: title, creator, XMP metadata,
 * resolution, and an A4 portrait page with millimetre margins. TReportPainter lays out the pages
 * on the writer and then paints them through a QPainter. The target is replaced only when
 * painting, ending and the file all succeeded. FError keeps the reason for the last failure, and
 * FPageCount keeps the laid-out page count.
 */
#include "present/ui/ReportPdf.h"

#include "present/ExportTarget.h"
#include "present/ReportData.h"
#include "store/batch/BatchObject.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// Dots per inch given to the PDF writer.
constexpr int Resolution = 600;

// Escapes &, <, > and double quotes, so that a title or user name can sit as element text inside
// the XMP packet.
QString XmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

const QString TReportPdf::Creator = QStringLiteral("Self");
const QString TReportPdf::Producer = QStringLiteral("Korventhalium");

TReportPdf::TReportPdf(const TReportData &report, const QString &printed) : FReport(report), FPrinted(printed) {}

QString TReportPdf::Title(const QString &batchName)
{
    return QStringLiteral("Batch - ") + batchName;
}

// All four placeholders are filled in one arg call, so a "%1" typed into a batch name stays
// literal and is not substituted again.
QByteArray TReportPdf::XmpMetadata(const QString &title, const QString &author)
{
    const QString xmp = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
        "<pdf:Producer>%4</pdf:Producer>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
                            .arg(XmlEscaped(title), XmlEscaped(author), XmlEscaped(Creator), XmlEscaped(Producer));
    return xmp.toUtf8();
}

bool TReportPdf::Write(const QString &fileName)
{
    // The report's own problem wins; the target is checked only when the report has none.
    FError = FReport.Problem();
    if (FError.isEmpty())
        FError = TExportTarget::Problem(fileName, FReport.SourceFile());
    if (!FError.isEmpty())
        return false;
    // The PDF engine writes into the open device and leaves it open, so the
    // save file sees every failed write and replaces the target only on commit.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    QPdfWriter writer(&file);
    const QString title = Title(FReport.Batch().BatchName());
    writer.setTitle(title);
    writer.setCreator(Creator);
    writer.setDocumentXmpMetadata(XmpMetadata(title, FReport.Batch().User()));
    writer.setResolution(Resolution);
    // QMarginsF takes left, top, right and bottom, so here that is 18, 14, 14 and 12 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 14, 14, 12),
                                     QPageLayout::Millimeter));
    TReportPainter painter(FReport, FPrinted);
    painter.SetCharts(FCharts);
    // Layout runs on the writer before any painter begins on it, and the page count is stored even
    // if a later step fails.
    FPageCount = painter.Layout(writer);
    QPainter device;
    if (!device.begin(&writer)) {
        FError = QStringLiteral("Cannot write %1.").arg(fileName);
        return false;
    }
    const bool painted = painter.Paint(device, writer, FProgress);
    // The painter is ended in every case before returning, so the writer finishes with the device.
    const bool ended = device.end();
    // Returning without commit leaves the target untouched, because an uncommitted QSaveFile
    // discards its temporary file.
    if (!painted) {
        FError = QStringLiteral("The report to %1 was not finished.").arg(fileName);
        return false;
    }
    // Commit comes last, so it is reached only after the painter ended cleanly and no write error
    // was recorded.
    if (!ended || file.error() != QFileDevice::NoError || !file.commit()) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
