/*
 * Writes stored picture bytes to disk. FileNameOf reduces a stored picture name to a bare file
 * name. Write checks the target with TExportTarget and writes through QSaveFile. WriteAll checks
 * the folder once, makes each name unique without regard to case, and writes every picture,
 * gathering all failures instead of stopping at the first.
 */
#include "PictureExport.h"

#include "ExportTarget.h"

#include "store/batch/BatchObject.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// The suffix goes before the last dot: "scan.png" with 3 gives "scan (3).png", and "a.tar.gz"
// gives "a.tar (3).gz". A name with no dot, or one whose only dot is first, gets it at the end, so
// ".hidden" gives ".hidden (3)".
QString NumberedName(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

} // namespace

QString TPictureExport::FileNameOf(const QString &pictureName)
{
    // With neither separator present both calls give -1, so mid(0) keeps the whole name.
    const qsizetype separator = std::max(pictureName.lastIndexOf(u'/'), pictureName.lastIndexOf(u'\\'));
    QString name;
    for (QChar c : pictureName.mid(separator + 1)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            name += c;
    }
    name = name.trimmed();
    // "." and ".." would name a folder rather than a file.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("picture");
    return name;
}

bool TPictureExport::Write(const TBatchPicture &picture, const QString &fileName, QString &error,
                           const QString &input)
{
    error = TExportTarget::Problem(fileName, input);
    if (!error.isEmpty())
        return false;
    QSaveFile file(fileName);
    // QSaveFile replaces the target only at commit, so a short write or a failed commit leaves any
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.Data) != picture.Data.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool TPictureExport::WriteAll(const std::vector<TBatchPicture> &pictures, const QString &folder, QStringList &written,
                              QString &error, const QString &input)
{
    error = TExportTarget::FolderProblem(folder);
    if (!error.isEmpty())
        return false;
    QStringList failures;
    QSet<QString> taken;
    for (const TBatchPicture &picture : pictures) {
        const QString base = FileNameOf(picture.Name);
        QString name = base;
        // Names are compared in lower case, so three pictures named "A.png", "a.png" and "a.PNG"
        // become "A.png", "a (2).png" and "a (3).PNG".
        for (int number = 2; taken.contains(name.toLower()); ++number)
            name = NumberedName(base, number);
        taken.insert(name.toLower());
        QString failure;
        if (Write(picture, QDir(folder).filePath(name), failure, input))
            written << name;
        else
            failures << failure;
    }
    error = failures.join(u'\n');
    return failures.isEmpty();
}
