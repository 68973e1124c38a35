/*
 * Shared setup for the presentation tests. Each test gets a batch named view.dv7 in its own
 * temporary folder, default view options, and helpers that fill readings and limits through the
 * batch's own API. The PrintTo overloads let gtest print QStrings and reading notes in failure
 * messages.
 */
#pragma once

#include "present/BatchViewOptions.h"
#include "store/batch/BatchObject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const TReadingNote &note, std::ostream *out)
{
    *out << note.Kind << note.Index << ":" << note.Text.toStdString();
}

// A batch in a temporary folder, filled through the batch's own API.
class BatchViewTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared after dir so the folder exists before the batch takes a path inside it.
    std::unique_ptr<TBatchObject> batch = std::make_unique<TBatchObject>(dir.filePath(QStringLiteral("view.dv7")));
    TBatchViewOptions options;

    struct TReadingEntry
    {
        double Value;
        std::uint8_t Flags = rfCounted;
    };

    void AddReadings(std::initializer_list<TReadingEntry> readings, int series = 0)
    {
        TStatData &data = batch->Series(series);
        for (const TReadingEntry &reading : readings) {
            TReadingRecord record;
            record.Value = reading.Value;
            record.Flags = reading.Flags;
            record.CalNumber = 1;
            data.Readings.push_back(record);
        }
        data.Modified = true;
        // Marks the series modified and then recalculates, so the statistics include the readings
        // just added.
        batch->CalcStatistics();
    }

    // Without an ndft argument the NDFT input is set to NoValue, clearing any earlier one.
    void SetLimits(double upper, double lower, double ndft = NoValue)
    {
        TStatData &series = batch->Series(0);
        series.SetInput(siUpperLimit, upper);
        series.SetInput(siLowerLimit, lower);
        series.SetInput(siNDFT, ndft);
    }

    static QString Thickness(double micrometres, int extraDecimals = 0)
    {
        // Formats with a default TThicknessFormat, the text tests compare against.
        return FormatThickness(micrometres, extraDecimals, TThicknessFormat{}).Text;
    }
};
