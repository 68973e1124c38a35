/*
 * Builds and checks the path an export writes to. Choose assembles the save dialog's filters and
 * proposal from ProposedName and InitialFolder. It then passes the chosen name through
 * WithExtension and asks again when that completed name already exists. Problem and FolderProblem
 * are separate checks that return a message, or empty when writing may go ahead; Problem falls
 * back to FolderProblem when the target cannot be stat'ed.
 */
#include "ExportTarget.h"

#include "base/UserDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString TExportTarget::ProposedName(const QString &batchName, const QString &extension, const QString &batchFile)
{
    // A name of only spaces counts as none, so the file's base name is proposed: batch "  " with
    // file /d/run.12.bat gives "run.12", since completeBaseName drops only the last suffix.
    const QString name = batchName.trimmed().isEmpty() ? QFileInfo(batchFile).completeBaseName() : batchName;
    // A slash would make the proposal point into a subfolder, so batch "A/B" proposes "A_B.xlsx".
    return QString(name).replace(u'/', u'_') + extension;
}

namespace {

QString ExtensionOf(TExportTarget::TKind kind)
{
    switch (kind) {
    case TExportTarget::ekCsv: return QStringLiteral("csv");
    case TExportTarget::ekText: return QStringLiteral("txt");
    case TExportTarget::ekPdf: return QStringLiteral("pdf");
    // The workbook case and any value outside the enum both end at "xlsx" below.
    case TExportTarget::ekWorkbook: break;
    }
    return QStringLiteral("xlsx");
}

} // namespace

QString TExportTarget::Problem(const QString &target, const QString &input)
{
    // A failed stat, usually because the target does not exist yet, leaves only the folder to
    // check.
    struct stat targetStat {};
    // stat follows links: a link to the input or to a FIFO is what it points at.
    if (::stat(QFile::encodeName(target).constData(), &targetStat) != 0)
        return FolderProblem(QFileInfo(target).absolutePath());
    struct stat inputStat {};
    // The same device and inode mean the same file even under another path. An empty or unreadable
    // input skips this check.
    if (!input.isEmpty() && ::stat(QFile::encodeName(input).constData(), &inputStat) == 0
        && inputStat.st_dev == targetStat.st_dev && inputStat.st_ino == targetStat.st_ino)
        return QStringLiteral("%1 is the batch file itself; choose another file.").arg(target);
    // An existing folder, FIFO or device is refused here.
    if (!S_ISREG(targetStat.st_mode))
        return QStringLiteral("%1 is not a regular file; choose another file.").arg(target);
    return {};
}

QString TExportTarget::FolderProblem(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("No such folder: %1").arg(folder);
    return {};
}

QString TExportTarget::InitialFolder(const QString &exportDir, const QString &shownFolder)
{
    return !exportDir.isEmpty() && QFileInfo(exportDir).isDir() ? exportDir : shownFolder;
}

QString TExportTarget::WithExtension(const QString &chosen, TKind kind, bool legacyAllowed)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // The suffix is compared in lower case, so "A.TXT" is kept for ekText, while "report.csv"
    // becomes "report.csv.txt".
    if (kind != ekWorkbook)
        return suffix == ExtensionOf(kind) ? chosen : chosen + u'.' + ExtensionOf(kind);
    // "data.xls" without legacyAllowed becomes "data.xls.xlsx".
    if (suffix == u"xlsx" || (suffix == u"xls" && legacyAllowed))
        return chosen;
    return chosen + QStringLiteral(".xlsx");
}

QString TExportTarget::Choose(IUserDialog &dialog, TKind kind, const QString &batchName, const QString &exportDir,
                              const QString &shownFolder, bool legacyAllowed, const QString &batchFile)
{
    QStringList filters;
    QString extension;
    if (kind == ekCsv) {
        filters << QStringLiteral("CSV (*.csv)");
        extension = QStringLiteral(".csv");
    } else if (kind == ekText || kind == ekPdf) {
        extension = u'.' + ExtensionOf(kind);
        filters << QStringLiteral("(*%1)").arg(extension);
    } else {
        filters << QStringLiteral("Excel (*.xlsx)");
        if (legacyAllowed)
            filters << QStringLiteral("Excel (*.xls)");
        extension = QStringLiteral(".xlsx");
    }
    // Batch "Run 1", no export folder and shown folder /home/u propose /home/u/Run 1.xlsx for a
    // workbook.
    const QString proposal = QDir(InitialFolder(exportDir, shownFolder)).filePath(ProposedName(batchName, extension, batchFile));
    // The default suffix is passed without its dot, e.g. "csv".
    const QString chosen = dialog.ChooseSaveFile(QString(), proposal, filters, extension.mid(1));
    if (chosen.isEmpty())
        return {};
    // Only a name that WithExtension changed is asked about here, because the dialog never saw it.
    const QString target = WithExtension(chosen, kind, legacyAllowed);
    // The file dialog asked about the name it gave; a completed name is asked here.
    if (target != chosen && QFileInfo::exists(target)
        && dialog.AskQuestion(QStringLiteral("File already exists! Continue ?"), true) != IUserDialog::TAnswer::Yes)
        return {};
    return target;
}
