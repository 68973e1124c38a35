/*
 * Picks the file list's images by icon type or by file. Roots get the drive image, other folders
 * the folder image, and files are chosen by suffix. Every image is an SVG loaded by name from the
 * program's resources.
 */
#include "base/ui/FileIconProvider.h"

#include <QFileInfo>

QIcon TFileIconProvider::icon(IconType type) const
{
    switch (type) {
    case Folder:
        return Image("folder");
    case Drive:
    case Computer:
        return Image("drive");
    default:
        return Image("file");
    }
}

QIcon TFileIconProvider::icon(const QFileInfo &info) const
{
    if (info.isDir())
        return info.isRoot() ? Image("drive") : Image("folder");
    // Lowercased, so "A.DV7" and "a.dv7" get the same image.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("dv7") || suffix == QLatin1String("zq7"))
        return Image("batchfile");
    if (suffix == QLatin1String("zqp"))
        return Image("paramfile");
    return Image("file");
}

QIcon TFileIconProvider::Image(const char *name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}
