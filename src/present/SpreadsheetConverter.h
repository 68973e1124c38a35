#pragma once

#include <QString>

#include <functional>

// Converts spreadsheet files with an office suite's headless converter
// ("soffice --headless --convert-to"), when one is installed.
class TSpreadsheetConverter
{
public:
    static constexpr int DefaultTimeoutMs = 120000;

    // The converter program found on PATH; empty when there is none.
    static QString Program();
    // Converts source into outDir as format ("xls", "csv"...); the path of
    // the new file, or empty with error set. It runs as a TConverterProcess:
    // a private profile keeps it apart from an office suite the person has
    // open, and nothing of it outlives a time-out.
    static QString Convert(const QString &source, const QString &format, const QString &outDir, QString &error,
                           int timeoutMs = DefaultTimeoutMs, const std::function<bool()> &cancelled = {});
};
