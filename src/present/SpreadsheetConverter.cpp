/*
 * Passes through to TConverterProcess: Program reports the converter found, and Convert runs one
 * conversion and copies its error text into the caller's string.
 */
#include "SpreadsheetConverter.h"

#include "ConverterProcess.h"

QString TSpreadsheetConverter::Program()
{
    return TConverterProcess::Program();
}

QString TSpreadsheetConverter::Convert(const QString &source, const QString &format, const QString &outDir,
                                       QString &error, int timeoutMs, const std::function<bool()> &cancelled)
{
    TConverterProcess converter;
    const QString target = converter.Convert(source, format, outDir, timeoutMs, cancelled);
    error = converter.Error();
    return target;
}
