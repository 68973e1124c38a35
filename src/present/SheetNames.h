#pragma once

#include <QSet>
#include <QString>

// Sheet names a spreadsheet accepts: without []:*?/\, without an apostrophe
// at either end, at most 31 characters, never empty, and unique (ignoring
// case); a repeated name gets " (2)", " (3)" ... within the 31 characters.
class TSheetNames
{
public:
    QString Add(const QString &wanted);

private:
    QSet<QString> FTaken;   // upper-cased
};
