/*
 * Uploads batch files to the gauge, and in the ultrasonic edition also .zqp parameter sets.
 * RunUpload first checks every file with LoadFiles before the gauge is opened, then reads the
 * whole tree and picks the target. On a compact gauge without --to that is the first empty batch
 * entry; otherwise it is the node at --to, or the root. After the names are checked against the
 * target and each other, the gauge enters PC mode, the files are written in order, and PC mode is
 * left again. The accumulated transfer log is saved last when one was asked for. TUploadFile
 * carries each file's path, kind, parsed batch and name from LoadFiles into the write loop.
 */
#include "ExplorerSession.h"

#include "base/Settings.h"
#include "explorer/BatchUpload.h"
#include "store/batch/BatchObject.h"

#include <QFileInfo>

#include <memory>

namespace {

const QString UsageText = QStringLiteral("--port PORT upload FILE... [--to GPATH] [--name NAME] [--log FILE]");

struct TUploadFile
{
    QString Path;
    bool ParameterSet = false;
    // Set only for batch files; a parameter set is written from its path alone.
    std::unique_ptr<TBatchObject> Batch;
    QString Name;
};

// Reads the files before the gauge is touched; false (with the reason on
// stderr) for a file that cannot be uploaded.
bool LoadFiles(TCliContext &context, IUserDialog &dialog, const QString &name, std::vector<TUploadFile> &files)
{
    const bool ultrasonic = TProgramInfo::Current().Edition() == edUltrasonic;
    // The batch extension depends on the edition. A .zqp outside the ultrasonic edition falls into
    // the rejection branch below.
    const QString batchExtension = ultrasonic ? QStringLiteral("zq7") : QStringLiteral("dv7");
    for (const QString &path : std::as_const(context.args)) {
        const QFileInfo info(path);
        TUploadFile file;
        file.Path = info.absoluteFilePath();
        // Lower-cased, so "A.ZQ7" is accepted like "a.zq7".
        const QString extension = info.suffix().toLower();
        if (!info.isFile()) {
            context.err << "No such file: " << path << Qt::endl;
            return false;
        }
        QString ownName;
        if (extension == QLatin1String("zqp") && ultrasonic) {
            file.ParameterSet = true;
            if (!TBatchUpload::IsParameterSetFile(file.Path)) {
                context.err << "Not a parameter-set file: " << path << Qt::endl;
                return false;
            }
            ownName = TBatchUpload::ParameterSetFileName(file.Path);
        } else if (extension == batchExtension) {
            file.Batch = std::make_unique<TBatchObject>(file.Path, &dialog);
            if (file.Batch->FileRejected())
                return false;
            ownName = file.Batch->BatchName();
        } else {
            context.err << "Not a file for the gauge: " << path << " (." << batchExtension
                        << (ultrasonic ? " or .zqp" : "") << ")" << Qt::endl;
            return false;
        }
        // --name replaces the default name; RunUpload allows it only with a single file.
        file.Name = name.isEmpty() ? TBatchUpload::DefaultName(ownName, file.Path) : name;
        // With no node given, only the name itself is checked here; the check against the target
        // directory follows after the tree is read.
        if (const QString problem = TBatchUpload::NameProblem(file.Name, nullptr); !problem.isEmpty()) {
            context.err << PrintableText(problem) << Qt::endl;
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

// Accepts "/" as well as "\" and drops trailing separators, so "Data/Old/" looks up "Data\Old". An
// empty path or a lone "/" gives the root.
TGaugeTreeNode *FindTarget(TGaugeExplorer &explorer, QString path)
{
    path.replace(u'/', u'\\');
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path.isEmpty() ? explorer.Root() : explorer.FindNode(path);
}

// A compact gauge without --to: its first empty entry.
TGaugeTreeNode *FirstEmptyEntry(TGaugeExplorer &explorer)
{
    // Takes the first empty batch in Flatten's order.
    for (TGaugeTreeNode *node : explorer.Root()->Flatten())
        if (node->Data.ElementType == etBatch && node->Overlay == ovNoDataFile)
            return node;
    return nullptr;
}

int RunUpload(TCliContext &context)
{
    const QString to = context.TakeOption(QStringLiteral("--to"));
    const QString name = context.TakeOption(QStringLiteral("--name"));
    const QString logFile = context.TakeOption(QStringLiteral("--log"));
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (context.args.isEmpty() || (!name.isEmpty() && context.args.size() > 1)) {
        context.err << "Usage: " << UsageText << Qt::endl;
        if (context.args.size() > 1)
            context.err << "--name names one file only." << Qt::endl;
        return cliUsage;
    }
    TConsoleDialog fileDialog(context.err);
    std::vector<TUploadFile> files;
    // A file that cannot be used is a usage error, and the gauge is not yet opened.
    if (!LoadFiles(context, fileDialog, name, files))
        return cliUsage;

    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    if (!session.ReadWholeTree(context))
        return cliFailed;
    const TTreeData &root = explorer.Root()->Data;
    // Gauge groups 1 and 2 count as compact.
    const bool compact = root.GaugeGroup == 1 || root.GaugeGroup == 2;
    TGaugeTreeNode *target = compact && to.isEmpty() ? FirstEmptyEntry(explorer) : FindTarget(explorer, to);
    if (!target) {
        context.err << (to.isEmpty() ? QStringLiteral("The gauge has no empty batch entry.")
                                     : QStringLiteral("No such element on the gauge: ") + PrintableText(to))
                    << Qt::endl;
        // A gauge without an empty entry is a failure, while a wrong --to path is a usage error.
        return to.isEmpty() ? cliFailed : cliUsage;
    }
    if (compact && files.size() > 1) {
        context.err << "A compact gauge takes one batch into one entry: upload one file with --to ENTRY." << Qt::endl;
        return cliUsage;
    }
    const bool directories = target->Data.ElementType == etGauge || target->Data.ElementType == etDirectory;
    // A compact gauge needs a batch entry as target; otherwise the target must be the root or a
    // directory.
    if (compact ? target->Data.ElementType != etBatch : !directories) {
        context.err << (compact ? "GPATH must name an empty batch entry of the gauge."
                                : "GPATH must name a directory of the gauge (or be left out for the top level).")
                    << Qt::endl;
        return cliUsage;
    }

    // Defaults are loaded first and the settings file over them; only RestoreReadings is taken
    // from the result.
    TSettings settings(TSettings::SystemDefaults());
    settings.Load(TProgramInfo::Current().SettingsFile(), TProgramInfo::Current().Brand());
    TBatchUpload upload(explorer);
    upload.RestoreReadings = settings.RestoreReadings;
    // Every name is checked against the directory (as just read) and the
    // other files before the first write.
    QStringList names;
    for (const TUploadFile &file : files) {
        // Compact gauges skip the directory check. Duplicates are compared without case, so "Run"
        // and "run" collide.
        QString problem = compact ? QString() : TBatchUpload::NameProblem(file.Name, target);
        if (problem.isEmpty() && names.contains(file.Name, Qt::CaseInsensitive))
            problem = QStringLiteral("Two files would get the same name.");
        if (!problem.isEmpty()) {
            context.err << PrintableText(problem) << " (" << PrintableText(file.Name) << ")" << Qt::endl;
            return cliUsage;
        }
        names << file.Name;
    }

    // The transfer log starts afresh with every write; the file gets them all.
    TTransferLog log;
    int result = cliOk;
    TGaugeFileSteps &steps = explorer.Steps();
    // The log is restarted before each gauge step, and its text is appended to the combined log
    // right after.
    explorer.Log().Start();
    if (!steps.EnterPCMode(true)) {
        context.err << "The gauge could not be put into PC mode." << Qt::endl;
        // PC mode is left even after entering it failed.
        steps.LeavePCMode();
        return cliFailed;
    }
    log.Append(explorer.Log().Text());
    for (const TUploadFile &file : files) {
        const bool written = file.ParameterSet ? upload.WriteParameterSet(file.Path, target, file.Name)
                                               : upload.WriteBatch(*file.Batch, target, file.Name);
        log.Append(explorer.Log().Text());
        if (!written) {
            result = InterruptRequested() ? cliInterrupted : cliFailed;
            break;
        }
        // On a compact gauge the entry itself is the written path; otherwise the name is joined
        // under the target directory.
        const QString path = compact ? target->Path() : target->Path() + u'\\' + file.Name;
        context.out << PrintableText(path) << '\n' << Qt::flush;
        // The target's children are read again after each write, so the explorer's tree holds the
        // entries written so far.
        if (!compact && !explorer.ReadChildren(target, false)) {
            context.err << "The gauge's tree could not be read again." << Qt::endl;
            result = cliFailed;
            break;
        }
    }
    // The batch that was active before is active again.
    explorer.Log().Start();
    const bool left = steps.LeavePCMode();
    explorer.CheckTimer().stop();
    // Failing to leave PC mode changes the result only when nothing failed before, so an earlier
    // error code is kept.
    if (!left && result == cliOk) {
        context.err << "The gauge did not leave PC mode." << Qt::endl;
        result = cliFailed;
    }
    log.Append(explorer.Log().Text());
    if (!logFile.isEmpty()) {
        QString error;
        // A log that cannot be saved turns success into failure but leaves an earlier failure code
        // as it is.
        if (!log.SaveToFile(logFile, &error)) {
            context.err << "The log could not be written: " << error << Qt::endl;
            if (result == cliOk)
                result = cliFailed;
        }
    }
    return result;
}

} // namespace

// Registers the command under "upload", with UsageText as its synopsis.
static TCliCommandRegistrar registrar(QStringLiteral("upload"), UsageText,
                                      QStringLiteral("Write batch files (and .zqp parameter sets) to the gauge"), RunUpload);
