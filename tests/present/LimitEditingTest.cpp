/*
 * Tests the limit-editing rules that keep NDFT, upper and lower limit consistent, parse typed
 * text, store results into a series and validate block sizes. Apply orders the limits according to
 * which field was left. Edit parses one field and keeps the stored values of the others. Store
 * writes the result and marks the series modified. ParseBlockSize classifies text as valid, empty
 * or refused.
 */
#include "present/LimitEditing.h"

#include "store/batch/StatData.h"

#include <gtest/gtest.h>

namespace {

TEST(LimitEditing, LimitsStayInOrder)
{
    struct Case { TLimitField left; TLimitValues in; TLimitValues out; };
    // Values are NDFT, upper, lower. An upper of 50 typed below a lower of 80 pulls the lower down
    // to 50, and a lower of 80 above an upper of 50 raises the upper. Ordered limits and a missing
    // lower stay unchanged, and an NDFT of 200 gives upper 200 and lower 180.
    const Case cases[] = {
        {lfUpperLimit, {NoValue, 50, 80}, {NoValue, 50, 50}},
        {lfLowerLimit, {NoValue, 50, 80}, {NoValue, 80, 80}},
        {lfLowerLimit, {NoValue, 100, 80}, {NoValue, 100, 80}},
        {lfUpperLimit, {NoValue, 50, NoValue}, {NoValue, 50, NoValue}},
        {lfNDFT, {200, 10, 5}, {200, 200, 180}},
    };
    for (const Case &c : cases) {
        const TLimitValues out = TLimitEditing::Apply(c.left, c.in);
        // For NDFT only the presence of a value is compared.
        EXPECT_EQ(IsNoValue(out.NDFT), IsNoValue(c.out.NDFT));
        EXPECT_DOUBLE_EQ(out.UpperLimit, c.out.UpperLimit) << c.left;
        if (IsNoValue(c.out.LowerLimit))
            EXPECT_TRUE(IsNoValue(out.LowerLimit));
        else
            EXPECT_DOUBLE_EQ(out.LowerLimit, c.out.LowerLimit) << c.left;
    }
}

TEST(LimitEditing, TypedFieldIsParsedInTheBaseUnitAndTheOthersKeepTheirStoredValues)
{
    TStatData series;
    series.SetInput(siUpperLimit, 100.04);    // shown rounded as "100.0"
    series.SetInput(siLowerLimit, 80);

    // "0.09" becomes 90, while the untouched upper keeps its stored 100.04, not the rounded text
    // the user sees.
    TLimitValues edited = TLimitEditing::Edit(series, lfLowerLimit, "0.09", 1);
    EXPECT_DOUBLE_EQ(edited.LowerLimit, 90);
    EXPECT_DOUBLE_EQ(edited.UpperLimit, 100.04);

    edited = TLimitEditing::Edit(series, lfUpperLimit, "50 um", 1);
    EXPECT_DOUBLE_EQ(edited.UpperLimit, 50);
    EXPECT_DOUBLE_EQ(edited.LowerLimit, 50) << "the lower limit follows an upper limit typed below it";

    series.Modified = false;
    // Store writes the NDFT-derived 200 and 180 and sets Modified, which was cleared just before.
    TLimitEditing::Store(series, TLimitEditing::Edit(series, lfNDFT, "200", 0));
    EXPECT_DOUBLE_EQ(series.UpperLimit, 200);
    EXPECT_DOUBLE_EQ(series.LowerLimit, 180);
    EXPECT_TRUE(series.Modified);

    // Empty NDFT text clears both limits.
    const TLimitValues cleared = TLimitEditing::Edit(series, lfNDFT, QString(), 0);
    EXPECT_TRUE(IsNoValue(cleared.UpperLimit));
    EXPECT_TRUE(IsNoValue(cleared.LowerLimit));
}

TEST(LimitEditing, BlockSizeTakesOnlyWholeNumbersThatFitAByte)
{
    struct Case { const char *text; TBlockSizeState state; int value; };
    // Surrounding blanks are trimmed, and only 1 to 255 without a sign or decimals is valid. Blank
    // text is empty, not refused, and anything else is refused with value 0 and a message.
    const Case cases[] = {
        {" 3 ", bsValid, 3}, {"1", bsValid, 1}, {"255", bsValid, 255}, {"", bsEmpty, 0}, {"  ", bsEmpty, 0},
        {"0", bsRefused, 0}, {"256", bsRefused, 0}, {"-2", bsRefused, 0}, {"2.5", bsRefused, 0},
        {"+4", bsRefused, 0}, {"abc", bsRefused, 0}, {"99999999999", bsRefused, 0},
    };
    for (const Case &c : cases) {
        const TBlockSizeEntry entry = TLimitEditing::ParseBlockSize(QString::fromLatin1(c.text));
        EXPECT_EQ(entry.State, c.state) << c.text;
        EXPECT_EQ(entry.Value, c.value) << c.text;
        EXPECT_EQ(entry.Message.isEmpty(), c.state != bsRefused) << c.text;
    }
}

} // namespace
