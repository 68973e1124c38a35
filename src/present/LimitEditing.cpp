#include "LimitEditing.h"

#include "store/batch/StatData.h"
#include "store/batch/ThicknessUnits.h"

#include <algorithm>

TLimitValues TLimitEditing::Parse(const QString &ndft, const QString &upperLimit, const QString &lowerLimit,
                                  int baseUnit)
{
    return {ParseThickness(ndft, baseUnit), ParseThickness(upperLimit, baseUnit), ParseThickness(lowerLimit, baseUnit)};
}

TLimitValues TLimitEditing::Apply(TLimitField left, TLimitValues values)
{
    if (left == lfNDFT) {
        const bool hasNDFT = !IsNoValue(values.NDFT);
        values.UpperLimit = hasNDFT ? values.NDFT : NoValue;
        values.LowerLimit = hasNDFT ? 0.9 * values.NDFT : NoValue;
    }
    if (IsNoValue(values.UpperLimit) || IsNoValue(values.LowerLimit))
        return values;
    if (left == lfUpperLimit && values.UpperLimit < values.LowerLimit)
        values.LowerLimit = values.UpperLimit;
    else if (left == lfLowerLimit && values.LowerLimit > values.UpperLimit)
        values.UpperLimit = values.LowerLimit;
    return values;
}

void TLimitEditing::Store(TStatData &series, const TLimitValues &values)
{
    series.SetInput(siNDFT, values.NDFT);
    series.SetInput(siUpperLimit, values.UpperLimit);
    series.SetInput(siLowerLimit, values.LowerLimit);
}

TBlockSizeEntry TLimitEditing::ParseBlockSize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    const bool digitsOnly = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || value < 1 || value > 255)
        return {bsRefused, 0, QStringLiteral("The block size must be a whole number from 1 to 255.")};
    return {bsValid, value, {}};
}
