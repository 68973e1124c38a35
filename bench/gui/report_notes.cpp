// PDF reports whose notes are all there is: 200,000 short paragraphs (just
// within what the notes reader takes, and one more, which is refused at
// once) and one paragraph of 10 MB. Target: each finishes, or is refused,
// in under 10 s; the time of the layout grows with the size of the notes,
// not faster (100,000 against 50,000 paragraphs: about 2x).

#include "present/ReportData.h"
#include "present/RtfReader.h"
#include "present/ui/ReportPdf.h"
#include "store/batch/BatchObject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray Paragraphs(std::size_t count)
{
    QByteArray rtf("{\\rtf1\\ansi ");
    rtf.reserve(static_cast<qsizetype>(count * 6 + 16));
    for (std::size_t i = 0; i < count; ++i)
        rtf += "a\\par ";
    return rtf + '}';
}

QByteArray OneParagraph(qsizetype bytes)
{
    QByteArray words;
    words.reserve(bytes);
    while (words.size() < bytes)
        words += "coating ";
    return "{\\rtf1\\ansi " + words + "\\par}";
}

// Seconds for the report of notes (or its refusal); pages and message through the arguments.
double Report(const QByteArray &notes, const QString &path, int &pages, QString &error)
{
    TBatchObject batch{QString()};
    batch.SetNotes(notes);
    TReportSettings settings;
    settings.Selection = {false, false, false, true, false, false, false};
    QElapsedTimer timer;
    timer.start();
    const TReportData report(batch, TBatchViewOptions(), settings, roGraphic);
    TReportPdf writer(report, QStringLiteral("now"));
    const bool written = writer.Write(path);
    pages = written ? writer.PageCount() : 0;
    error = written ? QString() : writer.LastError();
    return timer.nsecsElapsed() / 1e9;
}

void Print(const char *what, const QByteArray &notes)
{
    const QTemporaryDir dir;
    int pages = 0;
    QString error;
    const double seconds = Report(notes, dir.filePath(QStringLiteral("notes.pdf")), pages, error);
    std::printf("%-44s %8.2f s  %s\n", what, seconds,
                error.isEmpty() ? qPrintable(QStringLiteral("%1 pages").arg(pages)) : qPrintable(error));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t limit = TRtfReader::MaxParagraphs;
    Print("notes of 50,000 paragraphs", Paragraphs(50000));
    Print("notes of 100,000 paragraphs", Paragraphs(100000));
    Print("notes of 199,999 paragraphs (within the limit)", Paragraphs(limit - 1));
    Print("notes of 200,000 paragraphs (refused)", Paragraphs(limit));
    Print("notes of one 10 MB paragraph", OneParagraph(10 * 1024 * 1024));
    return 0;
}
