#include "ExportTarget.h"

#include "app/UserDialog.h"

#include <QDir>
#include <QFileInfo>

QString TExportTarget::ProposedName(const QString &batchName, const QString &extension)
{
    return QString(batchName).replace(u'/', u'_') + extension;
}

QString TExportTarget::InitialFolder(const QString &exportDir, const QString &shownFolder)
{
    return !exportDir.isEmpty() && QFileInfo(exportDir).isDir() ? exportDir : shownFolder;
}

QString TExportTarget::WithExtension(const QString &chosen, TKind kind, bool legacyAllowed)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (kind == ekCsv)
        return suffix == u"csv" ? chosen : chosen + QStringLiteral(".csv");
    if (suffix == u"xlsx" || (suffix == u"xls" && legacyAllowed))
        return chosen;
    return chosen + QStringLiteral(".xlsx");
}

QString TExportTarget::Choose(IUserDialog &dialog, TKind kind, const QString &batchName, const QString &exportDir,
                              const QString &shownFolder, bool legacyAllowed)
{
    QStringList filters;
    QString extension;
    if (kind == ekCsv) {
        filters << QStringLiteral("CSV (*.csv)");
        extension = QStringLiteral(".csv");
    } else {
        filters << QStringLiteral("Excel (*.xlsx)");
        if (legacyAllowed)
            filters << QStringLiteral("Excel (*.xls)");
        extension = QStringLiteral(".xlsx");
    }
    const QString proposal = QDir(InitialFolder(exportDir, shownFolder)).filePath(ProposedName(batchName, extension));
    const QString chosen = dialog.ChooseSaveFile(QString(), proposal, filters, extension.mid(1));
    if (chosen.isEmpty())
        return {};
    const QString target = WithExtension(chosen, kind, legacyAllowed);
    // The file dialog asked about the name it gave; a completed name is asked here.
    if (target != chosen && QFileInfo::exists(target)
        && dialog.AskQuestion(QStringLiteral("File already exists! Continue ?"), true) != IUserDialog::TAnswer::Yes)
        return {};
    return target;
}
