/*
 * Keeps the list of a folder's parameter-set files together with the Name, User and information
 * texts each one holds. Those texts can be changed in memory and then written back into the files.
 * Fill builds the list with the placeholder at index 0; Commit marks changed entries, WriteBack
 * stores them, and Delete writes pending changes before it removes a file and lists again. Index 0
 * never maps to a path, so committing or deleting it does nothing and it cannot be accepted.
 */
#include "ParameterSetList.h"

#include "base/IniFile.h"
#include "store/ultrasonic/ZQDiagramData.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QFile>

const QString TParameterSetList::Placeholder = QStringLiteral("-----");

namespace {
const QString kHead = QStringLiteral("HarmodeltaParameter");
const QString kInformation = QStringLiteral("Information");
} // namespace

void TParameterSetList::Fill(const QString &folder)
{
    FFolder = folder;
    FEntries.clear();
    FSelected = 0;
    FEntries.push_back({Placeholder, {}});
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.zqp")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        TIniFile ini;
        // Unreadable files are left out of the list, and so are files whose Version is missing
        // (read as 0) or not positive.
        if (!ini.Load(QDir(folder).filePath(file)) || ini.ReadInteger(kHead, QStringLiteral("Version"), 0) <= 0)
            continue;
        TParameterObject object;
        object.Name = ini.ReadString(kHead, QStringLiteral("Name")).left(kZQTextLength);
        object.User = ini.ReadString(kInformation, QStringLiteral("User")).left(kZQTextLength);
        TZQDiagramData remarks;
        remarks.Text = TZQParamFile::DecodeRemarks(ini.ReadString(kInformation, QStringLiteral("Text")));
        // The remarks are decoded and split into lines through a TZQDiagramData; an empty text
        // gives an empty list.
        object.Information = remarks.Text.isEmpty() ? QStringList() : remarks.TextLines();
        FEntries.push_back({file, object});
    }
}

QString TParameterSetList::PathOf(int index) const
{
    if (index <= 0 || index >= int(FEntries.size()))
        return {};
    return QDir(FFolder).filePath(FEntries[std::size_t(index)].FileName);
}

void TParameterSetList::Select(int index)
{
    FSelected = index > 0 && index < int(FEntries.size()) ? index : 0;
}

void TParameterSetList::Commit(int index, const QString &name, const QString &user, const QStringList &information,
                               bool informationEdited)
{
    if (index <= 0 || index >= int(FEntries.size()))
        return;
    TParameterObject &object = FEntries[std::size_t(index)].Object;
    // When name and user equal the stored ones and the information is untouched, the entry stays
    // unmarked, so WriteBack skips it.
    if (name == object.Name && user == object.User && !informationEdited)
        return;
    object.Name = name.left(kZQTextLength);
    object.User = user.left(kZQTextLength);
    object.Information = information;
    object.Modified = true;
}

bool TParameterSetList::WriteBack()
{
    bool all = true;
    for (TEntry &entry : FEntries) {
        if (!entry.Object.Modified)
            continue;
        // Each modified file is loaded first so that its other keys are written back unchanged. A
        // file that fails stays modified, so a later call tries it again, and FError holds the
        // last failure.
        const QString path = QDir(FFolder).filePath(entry.FileName);
        TIniFile ini;
        if (!ini.Load(path)) {
            FError = ini.ErrorString();
            all = false;
            continue;
        }
        ini.WriteString(kHead, QStringLiteral("Name"), entry.Object.Name);
        ini.WriteString(kInformation, QStringLiteral("User"), entry.Object.User);
        // The lines are joined with CRLF before encoding, the same join EncodeRemarks applies.
        ini.WriteString(kInformation, QStringLiteral("Text"),
                        TZQParamFile::EncodeRemarks(entry.Object.Information.join(QStringLiteral("\r\n"))));
        if (!ini.Save()) {
            FError = ini.ErrorString();
            all = false;
            continue;
        }
        entry.Object.Modified = false;
    }
    return all;
}

bool TParameterSetList::Delete(int index)
{
    const QString path = PathOf(index);
    if (path.isEmpty())
        return false;
    // Unmarked so that WriteBack does not write into the file about to be removed.
    FEntries[std::size_t(index)].Object.Modified = false;
    const bool othersWritten = WriteBack();
    QFile file(path);
    const bool removed = file.remove();
    if (!removed)
        FError = file.errorString();
    // When every other entry was written, listing again loses nothing, and Fill also selects the
    // placeholder. Otherwise the list is kept in memory and only the removed entry is dropped.
    if (othersWritten) {
        Fill(FFolder);
    } else {
        // Texts that could not be written stay in the list instead of being read again.
        if (removed)
            FEntries.erase(FEntries.begin() + index);
        FSelected = 0;
    }
    // The result tells only whether the file was removed; a failed write of another entry shows in
    // ErrorString.
    return removed;
}
