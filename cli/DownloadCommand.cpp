/*
 * Runs the "download" command. It opens a gauge session on --port, reads the whole tree, and marks
 * the named elements, or all of them with --all. TBatchDownload then writes them into the --to
 * folder and prints each file on stdout. Incomplete or skipped elements are listed on stderr, and
 * an interrupted run returns 130 instead of 1.
 */
#include "ExplorerSession.h"

#include "base/ProgramInfo.h"
#include "base/Settings.h"
#include "explorer/BatchDownload.h"

#include <QDir>

namespace {

// A gauge path as the explorer shows it, with or without the gauge's own
// name in front; "/" may stand for "\".
TGaugeTreeNode *FindElement(TGaugeExplorer &explorer, QString path)
{
    // Both separators are accepted: "Bridge A/Deck/" becomes "Bridge A\Deck" before the lookup.
    path.replace(u'/', u'\\');
    while (path.endsWith(u'\\'))
        path.chop(1);
    return explorer.FindNode(path);
}

// The default notes document of the settings file, empty when off.
QString DefaultNotesFile()
{
    const TProgramInfo &program = TProgramInfo::Current();
    TSettings settings(TSettings::SystemDefaults());
    settings.Load(program.SettingsFile(), program.Brand());
    return settings.Record.UseDefaultNotes ? settings.Record.NotesDefaultDir : QString();
}

int RunDownload(TCliContext &context)
{
    const bool all = context.TakeFlag(QStringLiteral("--all"));
    const bool mirror = context.TakeFlag(QStringLiteral("--mirror"));
    // --to defaults to the current directory.
    const QString folder = context.TakeOption(QStringLiteral("--to"), QStringLiteral("."));
    const QString timeout = context.TakeOption(QStringLiteral("--timeout"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    // Exactly one of PATH arguments and --all is allowed; both or neither is a usage error.
    if (context.args.isEmpty() == !all) {
        context.err << "Usage: --port PORT download [PATH ...] [--all] [--to DIR] [--mirror] [--timeout MS]" << Qt::endl;
        return cliUsage;
    }
    // The folder and its parents are made before connecting, so a folder that cannot be made fails
    // without touching the gauge.
    if (!QDir().mkpath(folder)) {
        context.err << "Cannot create the folder " << folder << Qt::endl;
        return cliFailed;
    }
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    if (!timeout.isEmpty())
        session.Item->SetReceiveTimeout(timeout.toUInt());
    if (!session.ReadWholeTree(context))
        return cliFailed;
    bool found = true;
    // Named elements are downloaded also without a check box (DirectMode).
    std::vector<TGaugeTreeNode *> named;
    // With --all every node is checked, and every node is also passed as named.
    if (all) {
        explorer.Root()->SetCheckedDeep(true);
        named = explorer.Root()->Flatten();
    } else {
        for (const QString &path : std::as_const(context.args)) {
            TGaugeTreeNode *node = FindElement(explorer, path);
            if (!node) {
                context.err << "No such element on the gauge: " << path << Qt::endl;
                // Every unknown path is reported before the command fails, not just the first one.
                found = false;
                continue;
            }
            node->SetCheckedDeep(true);
            named.push_back(node);
            // The directories above a named element are mirrored too.
            for (TGaugeTreeNode *up = node->Parent(); mirror && up && up->Parent(); up = up->Parent())
                up->Checked = up->Checked || up->Data.ElementType == etDirectory;
        }
        if (!found)
            return cliFailed;
    }
    TBatchDownload download(explorer);
    download.DefaultNotesFile = DefaultNotesFile();
    download.OnFileWritten = [&context](const QString &file) {
        // Each file name is flushed as soon as it is written, so a reader of stdout sees the files
        // one by one.
        context.out << QDir::cleanPath(file) << '\n' << Qt::flush;
    };
    const bool complete = download.DownloadChecked(QDir(folder).absolutePath(), mirror, named);
    // InterruptRequested tells an interrupt apart from a failure, giving cliInterrupted (130)
    // instead of cliFailed.
    if (!complete && InterruptRequested()) {
        context.err << "Download interrupted." << Qt::endl;
        if (!download.IncompleteElements.isEmpty())
            context.err << "Incomplete: " << PrintableText(download.IncompleteElements.join(QStringLiteral(", "))) << Qt::endl;
        if (!download.NotDownloaded.isEmpty())
            context.err << "Not downloaded: " << PrintableText(download.NotDownloaded.join(QStringLiteral(", "))) << Qt::endl;
        return cliInterrupted;
    }
    if (!complete) {
        // With no incomplete elements, the dialog's status text is the only clue to why the
        // download stopped.
        if (download.IncompleteElements.isEmpty())
            context.err << PrintableText(session.Dialog->Status()) << Qt::endl;
        if (!download.IncompleteElements.isEmpty())
            context.err << "Download failed, incomplete: " << PrintableText(download.IncompleteElements.join(QStringLiteral(", "))) << Qt::endl;
        if (!download.NotDownloaded.isEmpty())
            context.err << "Not downloaded: " << PrintableText(download.NotDownloaded.join(QStringLiteral(", "))) << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("download"),
                                      QStringLiteral("--port PORT download [PATH ...] [--all] [--to DIR] [--mirror] [--timeout MS]"),
                                      QStringLiteral("Download batches and parameter sets from the gauge into files"),
                                      RunDownload);
