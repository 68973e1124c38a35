#pragma once

#include <QString>

class TBatchObject;

// "Save as...": the batch is written under the chosen name, which then is
// its file.
class TBatchSaveAs
{
public:
    // The chosen name with the batch extension appended unless it has it
    // (in any case).
    static QString TargetPath(const QString &chosen, const QString &extension);
    // Saves the batch under path; the message to show when it failed,
    // empty on success. A failed save leaves the batch with its own file.
    static QString Run(TBatchObject &batch, const QString &path);
};
