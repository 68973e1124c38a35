#pragma once

#include <QString>

// A folder the person names, to be created inside a parent folder. The name
// must stay one plain entry of that parent: a separator, "." or "..", or a
// control character would put the folder elsewhere or make it unusable.
class TNewFolder
{
public:
    TNewFolder(const QString &parentFolder, const QString &name);

    // Why the name cannot be used; empty when it can. An empty name has no
    // reason: there is nothing to refuse yet.
    QString NameProblem() const;
    bool IsNameUsable() const { return !FName.isEmpty() && NameProblem().isEmpty(); }
    bool Exists() const;
    QString Path() const;

    // Creates the folder (not its parents). False with the reason in error
    // when the name is refused or the system could not create it.
    bool Create(QString &error) const;

private:
    QString FParent;
    QString FName;
};
