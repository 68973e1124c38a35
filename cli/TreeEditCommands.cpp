// mkdir, rename and rm: changing the gauge's tree by gauge paths, names
// joined by "\" as `tree` prints them.

#include "ExplorerSession.h"
#include "GaugePathArgument.h"

#include "explorer/GaugeClassification.h"
#include "explorer/GaugeTreeEdit.h"

namespace {

// These usage texts are also the registrars' synopses, so the help and the error messages stay the
// same.
const QString MkdirUsage = QStringLiteral("--port PORT mkdir GPATH");
const QString RenameUsage = QStringLiteral("--port PORT rename GPATH NEWNAME");
const QString RmUsage = QStringLiteral("--port PORT rm GPATH... [--recursive] --yes");

// Prints the usage and returns cliUsage, so a caller can return its result directly.
int Usage(TCliContext &context, const QString &usage)
{
    context.err << "Usage: " << usage << Qt::endl;
    return cliUsage;
}

// The explorer's own messages went to stderr already; this is the exit code.
int Failed()
{
    // An interrupt gets its own exit code; every other failure is cliFailed.
    return InterruptRequested() ? cliInterrupted : cliFailed;
}

// The parent must already exist and be the gauge root or a directory. The name is checked before
// anything is written to the gauge.
int RunMkdir(TCliContext &context)
{
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (context.args.size() != 1)
        return Usage(context, MkdirUsage);
    const TGaugePathSplit split = SplitLastComponent(context.args.first());
    TExplorerSession session;
    if (!session.Open(context) || !session.ReadWholeTree(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    TGaugeTreeNode *parent = FindGaugePath(explorer, split.Parent);
    if (!parent || (parent->Data.ElementType != etGauge && parent->Data.ElementType != etDirectory)) {
        context.err << "No such directory on the gauge: " << PrintableText(split.Parent) << Qt::endl;
        return cliUsage;
    }
    TGaugeTreeEdit edit(explorer);
    if (const QString problem = TGaugeTreeEdit::NameProblem(split.Name, *parent); !problem.isEmpty()) {
        context.err << PrintableText(problem) << Qt::endl;
        return cliUsage;
    }
    const QString name = TGaugeTreeEdit::GaugeName(split.Name);
    // Only a warning: MakeDirectory still receives the uncut name, and the printed path shows the
    // name the node actually got.
    if (name != split.Name)
        context.err << "The name is cut to 15 characters: " << PrintableText(name) << Qt::endl;
    TGaugeTreeNode *made = edit.MakeDirectory(parent, split.Name);
    if (!made)
        return Failed();
    context.out << PrintableText(made->PathWithoutRoot()) << Qt::endl;
    return cliOk;
}

// The root cannot be renamed, and an unknown path is a usage error.
int RunRename(TCliContext &context)
{
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (context.args.size() != 2)
        return Usage(context, RenameUsage);
    TExplorerSession session;
    if (!session.Open(context) || !session.ReadWholeTree(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    TGaugeTreeNode *node = FindGaugePath(explorer, context.args[0]);
    if (!node || node == explorer.Root()) {
        context.err << "No such element on the gauge: " << PrintableText(context.args[0]) << Qt::endl;
        return cliUsage;
    }
    TGaugeTreeEdit edit(explorer);
    const QString newName = context.args[1];
    // Refusals that need no gauge: exit 2 like any other bad name.
    if (IsDirectMode(*node) || !TGaugeTreeEdit::NameProblem(newName, *node->Parent(), node).isEmpty()) {
        // The return value is not used; the exit code is cliUsage whatever Rename does.
        edit.Rename(node, newName);
        return cliUsage;
    }
    const QString parentPath = node->Parent()->PathWithoutRoot();
    if (!edit.Rename(node, newName))
        return Failed();
    const QString name = TGaugeTreeEdit::GaugeName(newName);
    // The printed path is the parent path joined to the cut name, or just the name when the parent
    // is the top level.
    context.out << PrintableText(parentPath.isEmpty() ? name : parentPath + u'\\' + name) << Qt::endl;
    return cliOk;
}

int RunRm(TCliContext &context)
{
    // The bitwise | makes both TakeFlag calls run, so "-r" and "--recursive" are both removed from
    // the arguments. With || the second call would be skipped when the first flag was found, and a
    // leftover "-r" would then fail NoUnknownOptions.
    const bool recursive = context.TakeFlag(QStringLiteral("--recursive")) | context.TakeFlag(QStringLiteral("-r"));
    const bool yes = context.TakeFlag(QStringLiteral("--yes"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (context.args.isEmpty())
        return Usage(context, RmUsage);
    TExplorerSession session;
    if (!session.Open(context) || !session.ReadWholeTree(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    std::vector<TGaugeTreeNode *> chosen;
    // Every path is checked before any change is made; the first bad one ends the command as a
    // usage error with nothing deleted.
    for (const QString &path : std::as_const(context.args)) {
        TGaugeTreeNode *node = FindGaugePath(explorer, path);
        if (!node || node == explorer.Root()) {
            context.err << "No such element on the gauge: " << PrintableText(path) << Qt::endl;
            return cliUsage;
        }
        if (IsDirectMode(*node)) {
            context.err << "DirectMode is never deleted." << Qt::endl;
            return cliUsage;
        }
        if (node->Data.ElementType == etDirectory && node->ChildCount() > 0 && !recursive) {
            context.err << PrintableText(path) << " is a directory that is not empty: add --recursive." << Qt::endl;
            return cliUsage;
        }
        chosen.push_back(node);
    }
    TGaugeTreeEdit edit(explorer);
    // The plan is worked out from all chosen nodes together. Its error text is checked before the
    // plan is used.
    const TGaugeTreeEdit::TDeletePlan plan = edit.PlanDelete(chosen);
    if (!edit.ErrorText().isEmpty()) {
        context.err << edit.ErrorText() << Qt::endl;
        return cliFailed;
    }
    if (plan.IsEmpty()) {
        context.err << "Nothing to delete: the entries are empty already." << Qt::endl;
        return cliOk;
    }
    // Without --yes this is a dry run. The planned paths go to out and the notice goes to err, and
    // the exit is still cliOk.
    if (!yes) {
        for (const TGaugeTreeEdit::TDeleteItem &item : plan.InOrder())
            context.out << PrintableText(item.Path) << '\n';
        context.out << Qt::flush;
        context.err << "Nothing was deleted: repeat with --yes to delete these." << Qt::endl;
        return cliOk;
    }
    // The deleted paths are only listed after Delete succeeded as a whole.
    if (!edit.Delete(plan))
        return Failed();
    for (const TGaugeTreeEdit::TDeleteItem &item : plan.InOrder())
        context.out << "deleted " << PrintableText(item.Path) << '\n';
    context.out << Qt::flush;
    return cliOk;
}

} // namespace

static TCliCommandRegistrar mkdirRegistrar(QStringLiteral("mkdir"), MkdirUsage,
                                           QStringLiteral("Make a directory on the gauge (name cut to 15 characters)"), RunMkdir);
static TCliCommandRegistrar renameRegistrar(QStringLiteral("rename"), RenameUsage,
                                            QStringLiteral("Rename a directory, batch or parameter set on the gauge"), RunRename);
static TCliCommandRegistrar rmRegistrar(QStringLiteral("rm"), RmUsage,
                                        QStringLiteral("Delete batches, parameter sets and directories on the gauge "
                                                       "(without --yes: list what would go)"),
                                        RunRm);
