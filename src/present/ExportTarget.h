#pragma once

#include <QString>
#include <QStringList>

class IUserDialog;

// Choosing the file an export writes: the save dialog with the batch name
// as proposal (every "/" made "_"), the export folder when it exists (else
// the folder shown), the extension forced, and the question before an
// existing file is replaced.
class TExportTarget
{
public:
    enum TKind { ekWorkbook, ekCsv, ekText, ekPdf };

    // A batch without a name proposes the base name of its file.
    static QString ProposedName(const QString &batchName, const QString &extension,
                                const QString &batchFile = QString());
    static QString InitialFolder(const QString &exportDir, const QString &shownFolder);
    // The chosen name with the kind's extension appended when it has
    // another (a dotted part of the name stays): a workbook keeps ".xls"
    // only when legacy files can be written, anything else gets ".xlsx".
    static QString WithExtension(const QString &chosen, TKind kind, bool legacyAllowed);
    // Why an output may not be written to target, or empty when it may: the
    // target is the input file itself (also through a link), exists as
    // something other than a regular file (a folder, FIFO, device), or its
    // folder is missing. Asked before any work starts.
    static QString Problem(const QString &target, const QString &input = QString());
    // Why files cannot be written into folder, or empty.
    static QString FolderProblem(const QString &folder);
    // Empty when the person cancels the dialog or does not want an
    // existing file replaced.
    static QString Choose(IUserDialog &dialog, TKind kind, const QString &batchName, const QString &exportDir,
                          const QString &shownFolder, bool legacyAllowed, const QString &batchFile = QString());
};
