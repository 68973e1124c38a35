/*
 * Turns names from the gauge into single path components and keeps every folder and file it makes
 * below one target folder. The constructor takes the folder's canonical path once, and every check
 * compares canonical paths against it through IsBelow; an empty one, for a missing folder, makes
 * every check fail. MakeFolder yields the folder path that FreeFileName then builds a file name
 * in, and Contains is the check before a write.
 */
#include "DownloadTarget.h"

#include "base/FileNameCharacters.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString FileReserved = FileNameReservedCharacters.toString();
const QString FolderReserved = QStringLiteral("\"*/<>?\\|");
const QString OutsideText = QStringLiteral("The path %1 lies outside the target folder %2; nothing was written there.");
const QString NoFolderText = QStringLiteral("The folder %1 could not be created.");

bool OnlyDots(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'.'; });
}

} // namespace

QString TDownloadTarget::SafeComponent(const QString &name, TComponentKind kind)
{
    const QString &reserved = kind == ckFile ? FileReserved : FolderReserved;
    // The name is cut to length first, so the result never exceeds MaxComponentLength; a folder
    // name "a/b" becomes "a_b".
    QString safe = name.left(MaxComponentLength);
    for (QChar &c : safe) {
        if (IsControlCharacter(c) || reserved.contains(c))
            c = u'_';
    }
    // "." and ".." name the folder itself and its parent; a leading "-"
    // reads as an option to the tools that later get the file.
    if (safe.isEmpty())
        return QStringLiteral("_");
    // A name of dots keeps its length: ".." becomes "__".
    if (OnlyDots(safe))
        return QString(safe.size(), u'_');
    if (safe.startsWith(u'-'))
        safe[0] = u'_';
    return safe;
}

TDownloadTarget::TDownloadTarget(const QString &folder)
    : FFolder(QFileInfo(folder).canonicalFilePath()), FGivenFolder(folder)
{
}

bool TDownloadTarget::IsBelow(const QString &canonicalPath) const
{
    // The added "/" keeps "/data/outer" from passing as below "/data/out"; for the root "/" that
    // prefix test would look for "//", hence its own case.
    return !FFolder.isEmpty() && !canonicalPath.isEmpty()
        && (canonicalPath == FFolder || canonicalPath.startsWith(FFolder + u'/') || FFolder == u'/');
}

bool TDownloadTarget::MakeFolder(const QStringList &directoryNames, QString &path, QString &error) const
{
    path = FFolder;
    if (FFolder.isEmpty()) {
        error = NoFolderText.arg(QDir::toNativeSeparators(FGivenFolder));
        return false;
    }
    // One component at a time, so a link already standing in the target
    // folder never leads the creation of the next one outside.
    for (const QString &name : directoryNames) {
        path += u'/' + SafeComponent(name, ckFolder);
        if (!QFileInfo(path).isDir() && !QDir().mkdir(path)) {
            error = NoFolderText.arg(QDir::toNativeSeparators(path));
            return false;
        }
        if (!IsBelow(QFileInfo(path).canonicalFilePath())) {
            error = OutsideText.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(FFolder));
            return false;
        }
    }
    // The path is built from the safe names, not from the canonical one, and ends in "/" so that
    // FreeFileName can append a file name directly.
    path += u'/';
    return true;
}

bool TDownloadTarget::Contains(const QString &file) const
{
    const QFileInfo info(file);
    // Only the file's folder is made canonical, so the file itself need not exist yet.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A link in the file's place would be followed by the write.
    if (info.isSymLink())
        return false;
    return IsBelow(folder);
}

QString TDownloadTarget::FreeFileName(const QString &folder, const QString &name, const QString &extension)
{
    const QString base = folder + SafeComponent(name, ckFile);
    QString candidate = base + u'.' + extension;
    // exists() follows links, so a link pointing nowhere is counted as taken only through
    // isSymLink; with "x.dv7" taken the next candidates are "x(1).dv7", then "x(2).dv7".
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + u'(' + QString::number(n) + QStringLiteral(").") + extension;
    return candidate;
}
