/*
 * Keeps the colour scheme in use and mirrors it into the default scheme file in the
 * application-data folder. The constructor reads that file over the defaults. SetScheme and
 * LoadFile take a new scheme, emit Changed only when it differs, and always rewrite the default
 * file; Flush rewrites it only when the stored content differs from the scheme in use. Every write
 * goes through Write, which loads an existing file first and sets or clears FError, so Error()
 * describes the last failure.
 */
#include "setup/ZQColorSchemeStore.h"

#include "base/FileNameCharacters.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFileInfo>

const QString TZQColorSchemeStore::DefaultFileName = QStringLiteral("ZQDefault.zqc");
const QString TZQColorSchemeStore::Extension = QStringLiteral(".zqc");

TZQColorSchemeStore::TZQColorSchemeStore(const QString &appDataDir, QObject *parent)
    : QObject(parent)
    , FDefaultPath(QDir(appDataDir).filePath(DefaultFileName))
    , FScheme(TZQColorScheme::Defaults())
{
    TIniFile file;
    // A missing or unreadable file leaves the defaults set in the initialiser list.
    if (file.Load(FDefaultPath))
        FScheme.Read(file);
}

bool TZQColorSchemeStore::SetScheme(const TZQColorScheme &scheme)
{
    // Changed goes out only on a real difference, but the file is written either way, so a call
    // with the current scheme still recreates a missing default file.
    if (!(scheme == FScheme)) {
        FScheme = scheme;
        emit Changed();
    }
    return Write(FDefaultPath, FScheme);
}

bool TZQColorSchemeStore::Flush()
{
    TIniFile file;
    if (file.Load(FDefaultPath)) {
        TZQColorScheme stored;
        stored.Read(file);
        // SelectionFrame is not stored and Read sets it to Axis, so it is copied from the scheme
        // in use before comparing; otherwise a frame that differs from Axis would force a write at
        // every Flush.
        stored.SelectionFrame = FScheme.SelectionFrame;
        if (stored == FScheme)
            return true;
    }
    return Write(FDefaultPath, FScheme);
}

bool TZQColorSchemeStore::LoadFile(const QString &fileName)
{
    const QString path = SchemeFileName(fileName);
    TIniFile file;
    // An empty path means no usable characters were left in the name; the message then shows the
    // name as it was given.
    if (path.isEmpty() || !file.Load(path)) {
        FError = tr("Cannot read the colour scheme %1.").arg(QDir::toNativeSeparators(path.isEmpty() ? fileName : path));
        return false;
    }
    TZQColorScheme scheme;
    scheme.Read(file);
    return SetScheme(scheme);
}

bool TZQColorSchemeStore::SaveFile(const QString &fileName)
{
    const QString path = SchemeFileName(fileName);
    if (path.isEmpty()) {
        FError = tr("The name %1 cannot be used for a colour scheme.").arg(QFileInfo(fileName).fileName());
        return false;
    }
    return Write(path, FScheme);
}

QString TZQColorSchemeStore::SchemeFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    QString base;
    // Only characters that IsFileNameCharacter accepts are kept, then surrounding spaces and
    // trailing dots go: a base name " Blue. " whose characters all pass becomes "Blue", giving
    // "Blue.zqc" in the same folder.
    for (QChar c : info.completeBaseName())
        if (IsFileNameCharacter(c))
            base += c;
    base = base.trimmed();
    while (base.endsWith(u'.'))
        base.chop(1);
    if (base.isEmpty())
        return {};
    return QDir(info.path()).filePath(base + Extension);
}

bool TZQColorSchemeStore::Write(const QString &path, const TZQColorScheme &scheme)
{
    // Keys of other programs in an existing file stay.
    TIniFile file;
    // Loading the existing file first keeps any keys the scheme itself does not write.
    if (QFileInfo::exists(path))
        file.Load(path);
    scheme.Write(file);
    // Success clears an older message, so Error() is empty after a good write.
    if (file.Save(path)) {
        FError.clear();
        return true;
    }
    FError = tr("Cannot write the colour scheme %1: %2").arg(QDir::toNativeSeparators(path), file.ErrorString());
    return false;
}
