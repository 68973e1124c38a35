#pragma once

#include "CliCommand.h"

// batch export FILE (--xlsx OUT | --csv OUT) [--sheets LIST] [--deleted]
int RunBatchExport(TCliContext &context);
// batch pictures FILE --to DIR
int RunBatchPictures(TCliContext &context);

// Functions, not objects: the batch command's registrar reads them while
// static objects are being made.
QString BatchExportUsage();
QString BatchPicturesUsage();
