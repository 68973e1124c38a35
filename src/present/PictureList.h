#pragma once

#include "store/batch/BatchObject.h"

#include <QString>
#include <QStringList>

#include <vector>

class IUserDialog;

// The pictures of a shown batch as the Pictures tab edits them: the bytes of
// each file, by name, and the selected entry. Decoding for the preview is the
// window's job; bytes that do not decode are kept as they are.
class TPictureList
{
public:
    // Adding a larger file asks first.
    static constexpr qint64 AskAboveBytes = qint64{64} * 1024 * 1024;

    explicit TPictureList(IUserDialog &dialog);

    // A copy of the batch's pictures; the first is selected; not modified.
    void Assign(const std::vector<TBatchPicture> &pictures);
    // Reads each file whole and adds it under its name without folder. A file
    // that cannot be read gives a message and is left out; a file above
    // AskAboveBytes is added only when the person agrees. Returns how many were added.
    int AddFiles(const QStringList &paths);
    void Add(const QString &name, const QByteArray &data);
    // Removes the selected entry and selects the one now at its place (or the
    // new last one). Nothing selected: nothing happens.
    void RemoveSelected();
    void Select(int index);

    int Selected() const { return FSelected; }
    const TBatchPicture *SelectedPicture() const;
    const std::vector<TBatchPicture> &Pictures() const { return FPictures; }
    bool Modified() const { return FModified; }
    // Replaces the batch's pictures when the list was changed; an unchanged
    // list leaves the batch untouched (viewing never modifies it).
    void StoreInto(TBatchObject &batch);

private:
    bool AddFile(const QString &path);

    IUserDialog &FDialog;
    std::vector<TBatchPicture> FPictures;
    int FSelected = -1;
    bool FModified = false;
};
