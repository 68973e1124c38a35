/*
 * Implements the export and pictures subcommands of "batch" together with their usage lines.
 * Export needs exactly one of --xlsx or --csv and can also take a sheet list and --deleted. It
 * builds the workbook content and view options from the saved settings, opens the batch with its
 * changes discarded, and writes a workbook or a CSV file, printing the exporter's last error on
 * failure. Pictures writes the batch's pictures into a folder and prints the name of each file
 * written.
 */
#include "BatchExportCommand.h"
#include "ConsoleDialog.h"
#include "LoadBatch.h"
#include "SavedSettings.h"

#include "base/ProgramInfo.h"
#include "base/Settings.h"
#include "base/UserDialog.h"
#include "present/CsvExport.h"
#include "present/PictureExport.h"
#include "present/WorkbookExport.h"
#include "store/batch/BatchObject.h"

#include <QFileInfo>

#include <memory>

QString BatchExportUsage()
{
    return QStringLiteral("batch export FILE (--xlsx OUT | --csv OUT) [--sheets overview,stats,readings,notes] [--deleted]");
}

QString BatchPicturesUsage()
{
    return QStringLiteral("batch pictures FILE --to DIR");
}

namespace {

std::unique_ptr<TBatchObject> OpenBatch(TCliContext &context, const QString &path, IUserDialog &dialog)
{
    // Both export and pictures open the batch here. A null batch passes straight through to the
    // caller.
    auto batch = LoadBatch(context, path, dialog);
    // Exporting reads the batch; its file stays as it is.
    if (batch)
        batch->DiscardChanges();
    return batch;
}

// "--sheets overview,stats,readings,notes": the sheets named, none else.
bool TakeSheets(const QString &list, TWorkbookContent &content, QTextStream &err)
{
    // All four sheets are cleared first, so only the sheets named are written. A list of nothing
    // but commas, such as ",", leaves every sheet off and still succeeds.
    content.Overview = content.Statistics = content.Readings = content.Notes = false;
    for (const QString &sheet : list.split(u',', Qt::SkipEmptyParts)) {
        // Names are trimmed, so "stats, notes" works, but they must match in lower case exactly.
        const QString name = sheet.trimmed();
        if (name == u"overview")
            content.Overview = true;
        else if (name == u"stats")
            content.Statistics = true;
        else if (name == u"readings")
            content.Readings = true;
        else if (name == u"notes")
            content.Notes = true;
        else {
            err << "Unknown sheet: " << name << " (overview, stats, readings, notes)" << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace

int RunBatchExport(TCliContext &context)
{
    const QString xlsx = context.TakeOption(QStringLiteral("--xlsx"));
    const QString csv = context.TakeOption(QStringLiteral("--csv"));
    const QString sheets = context.TakeOption(QStringLiteral("--sheets"));
    const bool deleted = context.TakeFlag(QStringLiteral("--deleted"));
    // Comparing the two empty tests rejects both --xlsx and --csv given together, as well as
    // neither given.
    if (!context.NoUnknownOptions() || context.args.size() != 1 || xlsx.isEmpty() == csv.isEmpty()) {
        context.err << "Usage: " << BatchExportUsage() << Qt::endl;
        return cliUsage;
    }
    // The saved settings are read once and feed the sheet choice, the view options and the CSV
    // options.
    const TSettingsRecord settings = SavedSettings();
    TWorkbookContent content = TWorkbookContent::From(settings);
    // Without --sheets the saved sheet choice stands. With it, only the listed sheets are written.
    if (!sheets.isEmpty() && !TakeSheets(sheets, content, context.err))
        return cliUsage;
    const TProgramInfo &program = TProgramInfo::Current();
    TBatchViewOptions options = TBatchViewOptions::From(program.Edition(), program.Brand(), settings);
    // Whatever the settings say, deleted readings are shown exactly when --deleted is given.
    options.ShowDeleteReadings = deleted;

    TConsoleDialog dialog(context.err);
    const auto batch = OpenBatch(context, context.args[0], dialog);
    if (!batch)
        return cliFailed;
    bool written = false;
    QString error;
    if (!xlsx.isEmpty()) {
        TWorkbookExport exporter(*batch, options, content);
        written = exporter.Write(xlsx);
        error = exporter.LastError();
    } else {
        TCsvExport exporter(*batch, options, TCsvOptions::From(settings));
        written = exporter.Write(csv);
        error = exporter.LastError();
    }
    if (!written) {
        context.err << error << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

int RunBatchPictures(TCliContext &context)
{
    const QString folder = context.TakeOption(QStringLiteral("--to"));
    if (!context.NoUnknownOptions() || context.args.size() != 1 || folder.isEmpty()) {
        context.err << "Usage: " << BatchPicturesUsage() << Qt::endl;
        return cliUsage;
    }
    TConsoleDialog dialog(context.err);
    const auto batch = OpenBatch(context, context.args[0], dialog);
    if (!batch)
        return cliFailed;
    QStringList written;
    QString error;
    const bool ok = TPictureExport::WriteAll(batch->Pictures(), folder, written, error, context.args[0]);
    // The names written are printed before success is checked, so a partial run still lists the
    // files it created ahead of the error.
    for (const QString &name : written)
        context.out << name << '\n';
    if (!ok) {
        context.err << error << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}
