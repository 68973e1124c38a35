/*
 * Holds the Pictures tab's editable copy of a batch's pictures, the selected index and a modified
 * flag. Assign loads the copy, AddFiles/Add and RemoveSelected change it and set the flag, and
 * StoreInto copies the list into the batch only when the flag is set. IUserDialog is used to ask
 * about large files and to report unreadable ones.
 */
#include "PictureList.h"

#include "base/UserDialog.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

TPictureList::TPictureList(IUserDialog &dialog) : FDialog(dialog) {}

void TPictureList::Assign(const std::vector<TBatchPicture> &pictures)
{
    FPictures = pictures;
    // -1 stands for no selection; SelectedPicture returns null for it.
    FSelected = FPictures.empty() ? -1 : 0;
    FModified = false;
}

int TPictureList::AddFiles(const QStringList &paths)
{
    int added = 0;
    for (const QString &path : paths)
        if (AddFile(path))
            ++added;
    return added;
}

bool TPictureList::AddFile(const QString &path)
{
    const QFileInfo info(path);
    // Only regular files are asked about. The size in the question is rounded down: 100.5 MiB is
    // shown as 100.
    if (info.isFile() && info.size() > AskAboveBytes) {
        const QString question = QStringLiteral("The file \"%1\" is larger than 64 MiB (%2 MiB).\n\nAdd it anyway?")
                                     .arg(info.fileName())
                                     .arg(info.size() / (1024 * 1024));
        if (FDialog.AskQuestion(question) != IUserDialog::TAnswer::Yes)
            return false;
    }
    QFile file(path);
    QByteArray data;
    if (info.isFile() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // Comparing the bytes read against the file size also catches a file that changed while it was
    // read. A path that is not a regular file, such as a folder, is reported as "no such file".
    if (!info.isFile() || file.error() != QFileDevice::NoError || data.size() != info.size()) {
        FDialog.ShowMessage(QStringLiteral("The picture \"%1\" could not be read: %2")
                                .arg(QDir::toNativeSeparators(path),
                                     info.isFile() ? file.errorString() : QStringLiteral("no such file")));
        return false;
    }
    Add(info.fileName(), data);
    return true;
}

void TPictureList::Add(const QString &name, const QByteArray &data)
{
    FPictures.push_back({name, data});
    // The first picture added to an empty list becomes selected; an existing selection is kept.
    if (FSelected < 0)
        FSelected = 0;
    FModified = true;
}

void TPictureList::RemoveSelected()
{
    if (FSelected < 0 || FSelected >= static_cast<int>(FPictures.size()))
        return;
    FPictures.erase(FPictures.begin() + FSelected);
    // Removing the last of three (index 2) selects index 1. Removing the only picture gives size -
    // 1 = -1, so nothing is selected.
    FSelected = std::min(FSelected, static_cast<int>(FPictures.size()) - 1);
    FModified = true;
}

void TPictureList::Select(int index)
{
    // An out-of-range index clears the selection instead of being clamped, which keeps
    // SelectedPicture's index always valid.
    FSelected = index >= 0 && index < static_cast<int>(FPictures.size()) ? index : -1;
}

const TBatchPicture *TPictureList::SelectedPicture() const
{
    return FSelected >= 0 ? &FPictures[static_cast<std::size_t>(FSelected)] : nullptr;
}

void TPictureList::StoreInto(TBatchObject &batch)
{
    if (!FModified)
        return;
    // The batch's pictures are replaced as a whole, in list order, not merged.
    batch.ClearPictures();
    for (const TBatchPicture &picture : FPictures)
        batch.AddPicture(picture.Name, picture.Data);
    FModified = false;
}
