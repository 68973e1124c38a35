/*
 * Tests the curve stream decoder on hand-built byte streams. DecodeCurveStream turns a whole
 * stream into gain-scaled samples, markers and an overflow flag, while TZQCurveStreamDecoder
 * accepts the stream in pieces through repeated Feed calls. The cases cover absolute and relative
 * values, invalid samples, steps that add without advancing, and full sample and marker tables.
 */
#include "setup/ZQCurveStream.h"

#include "support/QtTestApp.h"

#include <gtest/gtest.h>

TEST(ZQCurveStream, AbsoluteAndRelativeSamples)
{
    // 0x23: valid, advance, absolute 1000 -> 0 %; 0x07: valid, advance, subtract 10 -> R 990
    const TZQDecodedCurve curve = DecodeCurveStream(Bytes({0x23, 0x03, 0xE8, 0x07, 0x0A}), 2.0);
    ASSERT_EQ(curve.Samples.size(), 2);
    EXPECT_DOUBLE_EQ(curve.Samples[0], 0.0);
    EXPECT_DOUBLE_EQ(curve.Samples[1], 0.5); // 1 % divided by the gain
    EXPECT_FALSE(curve.Overflow);
}

TEST(ZQCurveStream, InvalidSamplesWideValuesAndSamplesWithoutAdvance)
{
    const TZQDecodedCurve curve = DecodeCurveStream(
        Bytes({0x22, 0x03, 0xE8,   // absolute 1000, not valid
               0x1B, 0x01, 0x2C,   // add 300 as two bytes -> R 1300
               0x09, 0x05,         // add 5, no advance: sample 2 is overwritten next
               0x0B, 0x05}),       // add 5 -> R 1310
        1.0);
    // The overwritten step leaves three samples. With gain 1, R 1300 and R 1310 against 1000 give
    // -30 and -31, and the invalid absolute sample becomes MissingSample.
    ASSERT_EQ(curve.Samples.size(), 3);
    EXPECT_EQ(curve.Samples[0], TZQCurveStreamDecoder::MissingSample);
    EXPECT_DOUBLE_EQ(curve.Samples[1], -30.0);
    EXPECT_DOUBLE_EQ(curve.Samples[2], -31.0);
}

TEST(ZQCurveStream, MarkersGiveEchoSampleIndicesAcrossPieces)
{
    const QByteArray stream = Bytes({0x23, 0x03, 0xE8,                       // sample 0
                                     0x4B, 0x01, 0x81, 0, 0, 0x02, 0, 0,     // sample 1, two markers
                                     0x0B, 0x01,                              // sample 2
                                     0x4B, 0x01, 0x03, 0, 0});                // sample 3, one marker
    // Feeding one byte at a time must give the same count, samples and markers as one Feed, so the
    // decoder keeps partial values and markers between calls.
    TZQCurveStreamDecoder whole;
    whole.Feed(stream);
    TZQCurveStreamDecoder bytewise;
    for (char c : stream)
        bytewise.Feed(QByteArray(1, c));
    // Sample 1 carries two markers and sample 3 one, so index 1 appears twice.
    EXPECT_EQ(whole.Markers(), QVector<int>({1, 1, 3}));
    EXPECT_EQ(bytewise.Markers(), whole.Markers());
    EXPECT_EQ(bytewise.Count(), 4);
    EXPECT_EQ(bytewise.Samples(), whole.Samples());
}

TEST(ZQCurveStream, MoreSamplesOrMarkersThanTheTablesHold)
{
    QByteArray samples;
    for (int i = 0; i < 5000; ++i)
        samples.append(Bytes({0x0B, 0x00}));
    // 5000 samples are kept only up to the 2048-entry table, and the rest set Overflow.
    const TZQDecodedCurve longCurve = DecodeCurveStream(samples, 1.0);
    EXPECT_EQ(longCurve.Samples.size(), 2048);
    EXPECT_TRUE(longCurve.Overflow);
    // Exactly 2048 two-byte samples fill the table without overflowing it.
    EXPECT_FALSE(DecodeCurveStream(samples.left(2 * 2048), 1.0).Overflow);

    // One sample followed by twelve markers, of which the table keeps ten and flags the rest as
    // overflow.
    QByteArray markers = Bytes({0x4B, 0x00});
    for (int m = 0; m < 12; ++m)
        markers.append(Bytes({m < 11 ? 0x80 : 0x00, 0, 0}));
    const TZQDecodedCurve marked = DecodeCurveStream(markers, 1.0);
    EXPECT_EQ(marked.Markers.size(), 10);
    EXPECT_TRUE(marked.Overflow);
}
