#pragma once

#include <QString>

class TStatData;

// The field of the statistics frame the user just left.
enum TLimitField { lfNone, lfUpperLimit, lfLowerLimit, lfNDFT };

struct TLimitValues
{
    double NDFT;
    double UpperLimit;
    double LowerLimit;
};

enum TBlockSizeState { bsEmpty, bsValid, bsRefused };

struct TBlockSizeEntry
{
    TBlockSizeState State = bsEmpty;
    int Value = 0;
    QString Message;     // why a refused entry was refused
};

// Limit, NDFT and block-size entry of the statistics frame.
class TLimitEditing
{
public:
    // Leaving NDFT sets the limits to NDFT and 0.9 x NDFT; leaving a limit
    // keeps the pair in order by moving the other limit to it.
    static TLimitValues Apply(TLimitField left, TLimitValues values);
    static void Store(TStatData &series, const TLimitValues &values);
    // The series' values after the person typed text into the field and
    // left it: the other fields keep their stored values, not the rounded
    // texts they show.
    static TLimitValues Edit(const TStatData &series, TLimitField left, const QString &text, int baseUnit);
    // The block size is stored as one byte: only whole numbers 1..255.
    static TBlockSizeEntry ParseBlockSize(const QString &text);
};
