#pragma once

#include "BatchViewOptions.h"

#include <QString>

class TBatchObject;
class TSheetNames;
class TXlsxWriter;

// The ultrasonic edition's readings sheet of all series ("ReadingsOnOneTab"):
// the series stand side by side, so the layers of one measurement share a
// row. The series are walked together, which keeps the rows in order; a full
// sheet continues on the next one as the readings sheets do.
class TAllSeriesSheet
{
public:
    TAllSeriesSheet(TXlsxWriter &writer, TSheetNames &names, const TBatchObject &batch,
                    const TBatchViewOptions &options, int maxRows);

    void Write(const QString &sheetName);

private:
    void StartSheet();

    TXlsxWriter &FWriter;
    TSheetNames &FNames;
    const TBatchObject &FBatch;
    const TBatchViewOptions &FOptions;
    const int FMaxRows;
    QString FSheetName;
    int FSheetCount = 0;
};
