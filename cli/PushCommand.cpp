// push: copies a PC folder structure onto the gauge, like `cp -r`.

#include "ExplorerSession.h"
#include "GaugePathArgument.h"

#include "explorer/StructureInsert.h"

#include <QFileInfo>

namespace {

const QString UsageText = QStringLiteral("--port PORT push DIR [--to GPATH] [--contents-only] [--dry-run]");

int RunPush(TCliContext &context)
{
    // The options are taken before the argument count is checked, so they may appear anywhere on
    // the line.
    const QString to = context.TakeOption(QStringLiteral("--to"));
    const bool contentsOnly = context.TakeFlag(QStringLiteral("--contents-only"));
    const bool dryRun = context.TakeFlag(QStringLiteral("--dry-run"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (context.args.size() != 1) {
        context.err << "Usage: " << UsageText << Qt::endl;
        return cliUsage;
    }
    const QString folder = context.args.first();
    if (!QFileInfo(folder).isDir()) {
        context.err << "No such folder: " << folder << Qt::endl;
        return cliUsage;
    }

    TExplorerSession session;
    if (!session.Open(context) || !session.ReadWholeTree(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    TGaugeTreeNode *target = FindGaugePath(explorer, to);
    // The target must be found and be either the gauge root or a directory; a batch cannot take a
    // folder.
    if (!target || (target->Data.ElementType != etGauge && target->Data.ElementType != etDirectory)) {
        context.err << "No such directory on the gauge: " << PrintableText(to) << Qt::endl;
        return cliUsage;
    }
    TStructureInsert insert(explorer);
    // The folder itself becomes a directory on the gauge unless --contents-only asks for only what
    // it contains.
    const bool scanned = insert.Scan(folder, !contentsOnly, target);
    // Warnings are always printed; problems are printed only when the scan fails, and then nothing
    // is written.
    for (const QString &warning : insert.Warnings())
        context.err << PrintableText(warning.trimmed()) << Qt::endl;
    if (!scanned) {
        for (const QString &problem : insert.Problems())
            context.err << PrintableText(problem.trimmed()) << Qt::endl;
        context.err << "Nothing was written to the gauge." << Qt::endl;
        return cliUsage;
    }
    // A dry run prints each planned path: the target's path without the root, followed by the
    // entry's gauge path, joined with backslashes, and marked "(exists)" where it is already
    // there. When the base is empty there is no leading backslash.
    if (dryRun) {
        const QString base = target->PathWithoutRoot();
        for (const TStructureInsert::TEntry &entry : insert.Entries()) {
            QStringList parts = base.isEmpty() ? QStringList() : QStringList{base};
            parts += entry.GaugePath;
            context.out << PrintableText(parts.join(u'\\')) << (entry.Exists ? " (exists)" : "") << '\n';
        }
        context.out << Qt::flush;
        return cliOk;
    }
    const bool done = insert.Insert();
    // Created paths are printed even when the insert stops partway, so the output shows what
    // reached the gauge.
    for (const QString &path : insert.Created())
        context.out << PrintableText(path) << '\n';
    context.out << Qt::flush;
    if (done)
        return cliOk;
    context.err << PrintableText(insert.ErrorText()) << Qt::endl;
    // A failure caused by Ctrl+C returns cliInterrupted.
    return InterruptRequested() ? cliInterrupted : cliFailed;
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("push"), UsageText,
                                      QStringLiteral("Copy a folder of batch files (and .zqp parameter sets) onto the gauge as "
                                                     "directories; --contents-only leaves the folder itself out"),
                                      RunPush);
