#pragma once

#include "CliCommand.h"

#include "base/UserDialog.h"
#include "store/batch/BatchObject.h"

#include <QFileInfo>

#include <memory>

// Loads an existing batch file; nullptr (and a message) when it is missing or unreadable.
inline std::unique_ptr<TBatchObject> LoadBatch(TCliContext &context, const QString &path, IUserDialog &dialog)
{
    if (!QFileInfo(path).isFile()) {
        context.err << "No such batch file: " << path << Qt::endl;
        return nullptr;
    }
    auto batch = std::make_unique<TBatchObject>(path, &dialog);
    if (batch->FileRejected())
        return nullptr;
    return batch;
}
