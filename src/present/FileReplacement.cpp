#include "FileReplacement.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    FTemp.close();
    return true;
}

bool TFileReplacement::Commit()
{
    // An export is a document like any other, not a private file.
    FTemp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(FTemp.fileName()).constData(), QFile::encodeName(FTarget).constData()) != 0) {
        FError = QStringLiteral("Cannot replace %1: %2").arg(FTarget, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    FTemp.setAutoRemove(false);
    return true;
}
