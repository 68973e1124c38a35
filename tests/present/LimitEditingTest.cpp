#include "present/LimitEditing.h"

#include "store/batch/StatData.h"

#include <gtest/gtest.h>

namespace {

TEST(LimitEditing, LimitsStayInOrder)
{
    struct Case { TLimitField left; TLimitValues in; TLimitValues out; };
    const Case cases[] = {
        {lfUpperLimit, {NoValue, 50, 80}, {NoValue, 50, 50}},
        {lfLowerLimit, {NoValue, 50, 80}, {NoValue, 80, 80}},
        {lfLowerLimit, {NoValue, 100, 80}, {NoValue, 100, 80}},
        {lfUpperLimit, {NoValue, 50, NoValue}, {NoValue, 50, NoValue}},
        {lfNDFT, {200, 10, 5}, {200, 200, 180}},
    };
    for (const Case &c : cases) {
        const TLimitValues out = TLimitEditing::Apply(c.left, c.in);
        EXPECT_EQ(IsNoValue(out.NDFT), IsNoValue(c.out.NDFT));
        EXPECT_DOUBLE_EQ(out.UpperLimit, c.out.UpperLimit) << c.left;
        if (IsNoValue(c.out.LowerLimit))
            EXPECT_TRUE(IsNoValue(out.LowerLimit));
        else
            EXPECT_DOUBLE_EQ(out.LowerLimit, c.out.LowerLimit) << c.left;
    }
}

TEST(LimitEditing, ClearedNDFTClearsTheLimitsAndParsingUsesTheBaseUnit)
{
    const TLimitValues cleared = TLimitEditing::Apply(lfNDFT, TLimitEditing::Parse(QString(), "100", "50", 0));
    EXPECT_TRUE(IsNoValue(cleared.UpperLimit));
    EXPECT_TRUE(IsNoValue(cleared.LowerLimit));

    TStatData series;
    TLimitEditing::Store(series, TLimitEditing::Apply(lfUpperLimit, TLimitEditing::Parse(QString(), "0.05", "0.08", 1)));
    EXPECT_DOUBLE_EQ(series.UpperLimit, 50);
    EXPECT_DOUBLE_EQ(series.LowerLimit, 50);
    EXPECT_TRUE(series.Modified);
}

TEST(LimitEditing, BlockSizeTakesOnlyWholeNumbersThatFitAByte)
{
    struct Case { const char *text; TBlockSizeState state; int value; };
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
