/*
 * Replaces a file in one step by way of a hidden temporary file beside it. The constructor names
 * it ".NAME.XXXXXX" in the target's folder, so the rename stays within one folder. Reserve must
 * come first: it creates the file and closes it, so a writer can open TempPath. Commit sets
 * permissions, flushes the file to disk and renames it over the target; without Commit the
 * QTemporaryFile removes it.
 */
#include "FileReplacement.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool SyncToDisk(const QString &path)
{
    // fsync needs a descriptor, and the data was written through the path by another writer, so
    // the file is reopened read-only.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

TFileReplacement::TFileReplacement(const QString &target)
    : FTarget(target), FTemp(QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName()
                             + QStringLiteral(".XXXXXX"))
{
}

bool TFileReplacement::Reserve()
{
    if (!FTemp.open()) {
        FError = QStringLiteral("Cannot write into %1: %2").arg(QFileInfo(FTarget).absolutePath(), FTemp.errorString());
        return false;
    }
    // Closing keeps the name reserved while the file is free for the writer that opens TempPath.
    FTemp.close();
    return true;
}

bool TFileReplacement::Commit()
{
    // An export is a document like any other, not a private file.
    FTemp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    // On disk before it takes the target's name, so a crash cannot leave an empty target.
    if (!SyncToDisk(FTemp.fileName())) {
        FError = QStringLiteral("Cannot write %1: %2").arg(FTarget, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // On POSIX, rename replaces an existing target in one step, so readers see either the old file
    // or the new one.
    if (std::rename(QFile::encodeName(FTemp.fileName()).constData(), QFile::encodeName(FTarget).constData()) != 0) {
        FError = QStringLiteral("Cannot replace %1: %2").arg(FTarget, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The temporary name no longer exists after the rename, so auto-removal is turned off.
    FTemp.setAutoRemove(false);
    return true;
}
