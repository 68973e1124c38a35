/*
 * Applies what the statistics frame's limit, NDFT and block-size fields take. Edit reads the
 * stored inputs, puts the parsed text into the field just left and runs Apply; Store writes a
 * result back to the series. ParseBlockSize stands alone and checks the block-size text.
 */
#include "LimitEditing.h"

#include "store/batch/StatData.h"
#include "store/batch/ThicknessUnits.h"

#include <algorithm>

TLimitValues TLimitEditing::Apply(TLimitField left, TLimitValues values)
{
    if (left == lfNDFT) {
        const bool hasNDFT = !IsNoValue(values.NDFT);
        // NDFT 100 gives an upper limit of 100 and a lower limit of 90; a missing NDFT clears both
        // limits.
        values.UpperLimit = hasNDFT ? values.NDFT : NoValue;
        values.LowerLimit = hasNDFT ? 0.9 * values.NDFT : NoValue;
    }
    // With one limit missing there is no pair to keep in order.
    if (IsNoValue(values.UpperLimit) || IsNoValue(values.LowerLimit))
        return values;
    // Leaving the upper limit at 50 while the lower limit is 60 moves the lower limit to 50.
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

TLimitValues TLimitEditing::Edit(const TStatData &series, TLimitField left, const QString &text, int baseUnit)
{
    TLimitValues values{series.Input(siNDFT), series.Input(siUpperLimit), series.Input(siLowerLimit)};
    const double typed = ParseThickness(text, baseUnit);
    switch (left) {
    case lfNDFT: values.NDFT = typed; break;
    case lfUpperLimit: values.UpperLimit = typed; break;
    case lfLowerLimit: values.LowerLimit = typed; break;
    case lfNone: break;
    }
    return Apply(left, values);
}

TBlockSizeEntry TLimitEditing::ParseBlockSize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // toInt alone also accepts a sign, so "+7" is refused by this digit check.
    const bool digitsOnly = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    // An empty text was already returned as bsEmpty, so only a non-empty wrong entry gets a
    // message.
    if (!ok || !digitsOnly || value < 1 || value > 255)
        return {bsRefused, 0, QStringLiteral("The block size must be a whole number from 1 to 255.")};
    return {bsValid, value, {}};
}
