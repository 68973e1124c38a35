#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

// Images of the file list: folders, batch files, parameter-set files and
// any other file, from the program's own image set.
class TFileIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;

private:
    static QIcon Image(const char *name);
};
