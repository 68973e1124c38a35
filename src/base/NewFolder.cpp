/*
 * Checks a folder name typed by the person and creates that one folder inside a parent folder.
 * NameProblem refuses separators, "." and "..", and control characters. Create first refuses an
 * empty name, then uses NameProblem, then asks std::filesystem to make the folder. It turns a
 * system error or an existing folder into a translated message. Path joins parent and name with
 * QDir, and Exists and Create both use it.
 */
#include "base/NewFolder.h"

#include "base/FileNameCharacters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TNewFolder", text);
}

bool HasControlCharacter(const QString &name)
{
    // True as soon as IsControlCharacter accepts any one character of the name.
    return std::any_of(name.begin(), name.end(), IsControlCharacter);
}

} // namespace

TNewFolder::TNewFolder(const QString &parentFolder, const QString &name)
    : FParent(parentFolder)
    , FName(name)
{
}

QString TNewFolder::NameProblem() const
{
    if (FName.contains(u'/') || FName.contains(u'\\'))
        return Tr("A folder name cannot contain \"/\" or \"\\\".");
    if (FName == QLatin1String(".") || FName == QLatin1String(".."))
        return Tr("\".\" and \"..\" are not folder names.");
    if (HasControlCharacter(FName))
        return Tr("A folder name cannot contain control characters.");
    return {};
}

bool TNewFolder::Exists() const
{
    return QFileInfo(Path()).exists();
}

QString TNewFolder::Path() const
{
    return QDir(FParent).filePath(FName);
}

bool TNewFolder::Create(QString &error) const
{
    // Needed because NameProblem gives no reason for an empty name.
    if (FName.isEmpty()) {
        error = Tr("Please enter a folder name.");
        return false;
    }
    error = NameProblem();
    if (!error.isEmpty())
        return false;
    std::error_code code;
    // The error_code overload reports failure in code instead of throwing, and the UTF-16 path
    // avoids a local 8-bit conversion of the name.
    if (std::filesystem::create_directory(std::filesystem::path(Path().toStdU16String()), code))
        return true;
    // create_directory reports an existing folder as "nothing to do", not as an error.
    const QString reason = code ? QString::fromLocal8Bit(code.message()) : Tr("It exists already.");
    error = Tr("The folder \"%1\" could not be created: %2").arg(FName, reason);
    return false;
}
