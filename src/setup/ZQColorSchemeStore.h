#pragma once

#include "setup/ZQColorScheme.h"

#include <QObject>
#include <QString>

// The colour scheme in use, kept in "ZQDefault.zqc" in the application-data
// folder. Every change is written at once (through a temporary file renamed
// over the old one), so a crash loses nothing and never leaves half a file.
class TZQColorSchemeStore : public QObject
{
    Q_OBJECT

public:
    static const QString DefaultFileName;   // "ZQDefault.zqc"
    static const QString Extension;         // ".zqc"

    // appDataDir: the folder of "ZQDefault.zqc". Reads it; a missing file
    // gives the defaults.
    explicit TZQColorSchemeStore(const QString &appDataDir, QObject *parent = nullptr);

    const TZQColorScheme &Scheme() const { return FScheme; }
    QString DefaultPath() const { return FDefaultPath; }

    // Takes scheme into use and writes "ZQDefault.zqc". False (see Error())
    // when the file could not be written; the scheme is in use all the same.
    bool SetScheme(const TZQColorScheme &scheme);
    // Writes "ZQDefault.zqc" when it is missing or differs (program end).
    bool Flush();

    // A scheme file: the name's extension becomes ".zqc". Loading takes the
    // scheme into use; a file that cannot be read leaves it unchanged.
    bool LoadFile(const QString &fileName);
    bool SaveFile(const QString &fileName);

    // fileName with characters no file name may hold removed from its base
    // name and the extension replaced by ".zqc"; empty when no name is left.
    static QString SchemeFileName(const QString &fileName);

    QString Error() const { return FError; }

signals:
    void Changed();

private:
    bool Write(const QString &path, const TZQColorScheme &scheme);

    QString FDefaultPath;
    TZQColorScheme FScheme;
    QString FError;
};
