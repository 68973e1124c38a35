#pragma once

#include "store/batch/BatchObject.h"

#include <QByteArray>
#include <QString>

#include <vector>

// "Import batch": appends the readings of a second batch file to the shown
// batch. Every check runs before anything changes, so a refused import
// leaves the shown batch as it was. The imported readings keep their flags
// (a deleted reading stays deleted, it does not become "not present").
class TBatchImport
{
public:
    static const QString NoBatchMessage;       // "No batch has been opened !"
    static const QString SameFileMessage;      // "Same file !"
    static const QString BadBlockSizeMessage;  // "Bad block size !"

    // What the window adds to its own lists after a successful import.
    struct TResult
    {
        bool Imported = false;
        QString Error;                          // why nothing was imported
        QString ImportText;                     // "Import from: " + file name
        std::vector<TBatchPicture> Pictures;
        QByteArray Notes;                       // the imported rich text
    };

    // target: the shown batch, with the view's edits already collected
    // (may be null). Appends series by series, adds the "Import from" note
    // to the first appended reading of series 0 and recalculates.
    static TResult Run(TBatchObject *target, const QString &path);

    // Note kind of a reading by its flags: "M" counted, "m" present but
    // deleted, "g" not present.
    static char NoteKindOf(std::uint8_t flags);

private:
    static QString CheckSource(const TBatchObject &target, const TBatchObject &source, const QString &path);
    static void Append(TBatchObject &target, const TBatchObject &source, const QString &importText);
};
