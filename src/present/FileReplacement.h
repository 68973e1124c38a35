#pragma once

#include <QString>
#include <QTemporaryFile>

// A file written under a temporary name beside its target and renamed over
// it only when complete, for writers that need a path rather than a
// QIODevice. Until Commit the target stays as it was; an uncommitted
// temporary file is removed.
class TFileReplacement
{
public:
    explicit TFileReplacement(const QString &target);

    // Creates the temporary file; false with Error() when the folder
    // cannot take it.
    bool Reserve();
    QString TempPath() const { return FTemp.fileName(); }
    bool Commit();

    const QString &Error() const { return FError; }

private:
    QString FTarget;
    QTemporaryFile FTemp;
    QString FError;
};
