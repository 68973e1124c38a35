/*
 * Runs the "batch report" command. It reads --pdf, --text, --sections and --compact, loads the
 * batch file given as the single argument, and builds a report from the saved settings. It then
 * writes the report as text or, in builds with GAUGE_REPORT_PDF, as a PDF. Status and progress go
 * to a console dialog on stderr. The usage text and the widget check are plain functions, so other
 * code can call them at any time.
 */
#include "BatchReportCommand.h"
#include "ConsoleDialog.h"
#include "LoadBatch.h"
#include "SavedSettings.h"

#include "base/ProgramInfo.h"
#include "base/Settings.h"
#include "present/ReportData.h"
#include "present/ReportTextExport.h"
#include "store/batch/BatchObject.h"

#ifdef GAUGE_REPORT_PDF
#include "present/ui/ReportPdf.h"
#endif


QString BatchReportUsage()
{
    return QStringLiteral("batch report FILE (--pdf OUT | --text OUT) [--compact] "
                          "[--sections overview,stats,readings,notes,histogram,trend,pictures]");
}

// True only when the first argument is "report" and some argument starts with "--pdf", which
// matches both "--pdf OUT" and "--pdf=OUT". For example, {"report", "b.dat", "--text", "r.txt"}
// gives false.
bool BatchReportNeedsWidgets(const QStringList &arguments)
{
    return arguments.value(0) == u"report"
           && std::any_of(arguments.begin(), arguments.end(), [](const QString &arg) { return arg.startsWith(u"--pdf"); });
}

namespace {

// "--sections a,b": the parts named, none else.
bool TakeSections(const QString &list, TReportSelection &selection, QTextStream &err)
{
    // Every part starts off, so "stats,trend" turns on those two and leaves the other five off. A
    // list such as ",," splits into nothing, which leaves all parts off and still returns true.
    selection = {false, false, false, false, false, false, false};
    // Each section name maps to a member pointer of TReportSelection, so a match sets the field
    // through selection.* without a chain of ifs.
    const std::pair<const char *, bool TReportSelection::*> parts[] = {
        {"overview", &TReportSelection::Overview}, {"stats", &TReportSelection::Stats},
        {"readings", &TReportSelection::Readings}, {"notes", &TReportSelection::Notes},
        {"histogram", &TReportSelection::Histo},   {"trend", &TReportSelection::Trend},
        {"pictures", &TReportSelection::Pictures}};
    // Names are trimmed, so "stats, trend" works. The first unknown name stops with a usage error,
    // and the selection may already be partly set by then.
    for (const QString &section : list.split(u',', Qt::SkipEmptyParts)) {
        const auto found = std::find_if(std::begin(parts), std::end(parts),
                                        [&](const auto &part) { return section.trimmed() == QLatin1String(part.first); });
        if (found == std::end(parts)) {
            err << "Unknown section: " << section.trimmed()
                << " (overview, stats, readings, notes, histogram, trend, pictures)" << Qt::endl;
            return false;
        }
        selection.*(found->second) = true;
    }
    return true;
}

} // namespace

int RunBatchReport(TCliContext &context)
{
    const QString pdf = context.TakeOption(QStringLiteral("--pdf"));
    const QString text = context.TakeOption(QStringLiteral("--text"));
    const QString sections = context.TakeOption(QStringLiteral("--sections"));
    const bool compact = context.TakeFlag(QStringLiteral("--compact"));
    // Exactly one of --pdf and --text must be given; equal isEmpty results mean neither or both
    // were given. Exactly one positional argument, the batch file, may remain once the options are
    // taken.
    if (!context.NoUnknownOptions() || context.args.size() != 1 || pdf.isEmpty() == text.isEmpty()) {
        context.err << "Usage: " << BatchReportUsage() << Qt::endl;
        return cliUsage;
    }
    const TSettingsRecord record = SavedSettings();
    TReportSettings settings = TReportSettings::From(record);
    settings.Compact = compact;
    // Without --sections the selection comes from the saved settings; with it, only the named
    // parts are on.
    if (!sections.isEmpty() && !TakeSections(sections, settings.Selection, context.err))
        return cliUsage;
    const TProgramInfo &program = TProgramInfo::Current();
    const TBatchViewOptions options = TBatchViewOptions::From(program.Edition(), program.Brand(), record);

    TConsoleDialog dialog(context.err);
    // A null batch ends the run with cliFailed, and nothing more is printed here.
    auto batch = LoadBatch(context, context.args[0], dialog);
    if (!batch)
        return cliFailed;
    // Reporting reads the batch; its file stays as it is.
    batch->DiscardChanges();
    // roText when --text was given, roGraphic for the PDF path. The batch is released right after
    // the report is built, so from here on only the report is used.
    const TReportData report(*batch, options, settings, text.isEmpty() ? roGraphic : roText);
    batch.reset();
    if (const QString problem = report.Problem(); !problem.isEmpty()) {
        context.err << problem << Qt::endl;
        return cliFailed;
    }
    dialog.ShowStatus(QStringLiteral("Exporting data"));
    if (!text.isEmpty()) {
        TReportTextExport exporter(report);
        // The callback always returns true, so progress never stops the export. ShowProgress(0, 0)
        // afterwards erases the bar before any error is printed.
        exporter.SetProgress([&dialog](qint64 step, qint64 total) {
            dialog.ShowProgress(step, total);
            return true;
        });
        const bool written = exporter.Write(text, TReportData::PrintedNow());
        dialog.ShowProgress(0, 0);
        if (!written) {
            context.err << exporter.LastError() << Qt::endl;
            return cliFailed;
        }
        return cliOk;
    }
#ifdef GAUGE_REPORT_PDF
    // Same flow as the text path: progress feeds the bar, the bar is cleared, and a failure prints
    // the writer's own error.
    TReportPdf writer(report, TReportData::PrintedNow());
    writer.SetProgress([&dialog](int page, int pages) {
        dialog.ShowProgress(page, pages);
        return true;
    });
    const bool written = writer.Write(pdf);
    dialog.ShowProgress(0, 0);
    if (!written) {
        context.err << writer.LastError() << Qt::endl;
        return cliFailed;
    }
    return cliOk;
#else
    // Builds without PDF support still accept --pdf but fail here, after the batch has been
    // loaded.
    context.err << "This build has no PDF reports." << Qt::endl;
    return cliFailed;
#endif
}
