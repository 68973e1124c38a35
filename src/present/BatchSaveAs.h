#pragma once

#include <QString>

// "Save as...": the batch is written under the chosen name, which then is
// its file.
class TBatchSaveAs
{
public:
    // The chosen name with the batch extension appended unless it has it
    // (in any case).
    static QString TargetPath(const QString &chosen, const QString &extension);
};
