#pragma once

#include <QString>
#include <QStringList>

// Where downloaded elements land on the PC. Names on the gauge are outside
// input (a gauge, a Bluetooth device or a network serial server may send any
// bytes), so every name turns into exactly one harmless path component, and
// nothing is created or written unless its canonical path lies below the
// target folder.
class TDownloadTarget
{
public:
    enum TComponentKind { ckFile, ckFolder };

    // The characters a folder or a file name on the PC does not keep become
    // "_" (file names also lose ":"), as do control characters; an empty
    // name, a name of dots only and a leading "-" are replaced too. The
    // result is never longer than MaxComponentLength characters.
    static QString SafeComponent(const QString &name, TComponentKind kind);
    static constexpr int MaxComponentLength = 80;

    // folder must exist; everything is made below it.
    explicit TDownloadTarget(const QString &folder);

    // The target folder itself, canonical, without a trailing "/"; empty
    // when it does not exist.
    const QString &Folder() const { return FFolder; }
    // Creates folder + the gauge's directory names (each one component) as
    // far as missing and sets path to it, ending in "/". False with a
    // message when a part lies outside the target folder or cannot be made.
    bool MakeFolder(const QStringList &directoryNames, QString &path, QString &error) const;
    // True when file (its folder existing) lies below the target folder.
    bool Contains(const QString &file) const;

    // The first of folder + name, then name(1), name(2) ... with the
    // extension that does not exist yet; name is made one safe component.
    static QString FreeFileName(const QString &folder, const QString &name, const QString &extension);

private:
    bool IsBelow(const QString &canonicalPath) const;

    QString FFolder;
    QString FGivenFolder;
};
