/*
 * Checks the thickness helpers that turn a value in micrometres into display text, read typed text
 * back into micrometres and filter key presses in a unit entry field. Format cases pair a value, a
 * count of extra decimals and a TThicknessFormat with the expected text and unit index. Parse
 * cases pair text and a base unit with the micrometre result. A fixture runs the parse table and
 * two format cases again under a locale whose decimal point is a comma, so neither direction may
 * follow the C library locale.
 */
#include "store/batch/StatData.h"
#include "store/batch/ThicknessUnits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// Only base unit and auto range are set here. The plain cases rely on the other fields keeping
// their defaults, since fixed decimals and the comma are set only on copies.
TThicknessFormat Format(int baseUnit, bool autoRange = true)
{
    TThicknessFormat format;
    format.BaseUnit = baseUnit;
    format.AutoRange = autoRange;
    return format;
}

} // namespace

TEST(ThicknessUnits, FormatsInEveryUnit)
{
    struct Case {
        double micrometres;
        int extra;
        TThicknessFormat format;
        const char *text;
        int unitIndex;
    };
    // With FixDecimal and two decimals, 250 um shows as "250.00 um" where the plain format gives
    // "250 um".
    TThicknessFormat fixed2 = Format(tuMicrometre);
    fixed2.FixDecimal = true;
    fixed2.Decimal = 2;
    TThicknessFormat comma = Format(tuMicrometre);
    comma.DecimalSeparator = QLatin1Char(',');
    // With AutoRange, 1500 um moves up to "1.500 mm", while 999 and even 1000 um stay in
    // micrometres, and 1500000 um becomes "150 cm". Without it, 1500 stays "1500 um". Mils use
    // 25.4 um each, so 254 um is "10 mils", and 30000 um (about 1181 mils) moves up to "1.18
    // inch". The extra argument adds decimals: 12.34 shows as "12.34 um" with 1 extra, but 12.34
    // in cm³/m² shows as "12.3" with none.
    const Case cases[] = {
        {1500, 0, Format(tuMicrometre), "1.500 mm", tuMillimetre},
        {2000, 0, Format(tuMicrometre), "2 mm", tuMillimetre},
        {999, 0, Format(tuMicrometre), "999 um", tuMicrometre},
        {1000, 0, Format(tuMicrometre), "1000 um", tuMicrometre},
        {1500000, 0, Format(tuMicrometre), "150 cm", tuCentimetre},
        {1500, 0, Format(tuMicrometre, false), "1500 um", tuMicrometre},
        {250, 0, Format(tuMicrometre), "250 um", tuMicrometre},
        {250, 0, fixed2, "250.00 um", tuMicrometre},
        {12.34, 1, Format(tuMicrometre), "12.34 um", tuMicrometre},
        {12.25, 0, Format(tuMicrometre), "12.2 um", tuMicrometre},    // half to even
        {12.35, 1, Format(tuMicrometre), "12.35 um", tuMicrometre},
        {-5.5, 0, Format(tuMicrometre), "-5.5 um", tuMicrometre},
        {-0.04, 0, Format(tuMicrometre), "0.0 um", tuMicrometre},     // no "-0.0"
        {12.5, 0, comma, "12,5 um", tuMicrometre},
        {1234, 0, Format(tuMillimetre), "1.234 mm", tuMillimetre},
        {2000000, 0, Format(tuMillimetre), "200 cm", tuCentimetre},
        {12345, 0, Format(tuCentimetre), "1.23 cm", tuCentimetre},
        {254, 0, Format(tuMils), "10 mils", tuMils},
        {100, 0, Format(tuMils), "3.937 mils", tuMils},
        {30000, 0, Format(tuMils), "1.18 inch", tuInch},
        {30000, 0, Format(tuMils, false), "1181.102 mils", tuMils},
        {254, 0, Format(tuInch), "0.01 inch", tuInch},
        {254, 0, Format(tuThou), "10 thou", tuThou},
        {100, 0, Format(tuBcmPerSquareInch), "64.5 BCM/in\u00B2", tuBcmPerSquareInch},
        {12.34, 0, Format(tuCubicCmPerSquareMetre), "12.3 cm\u00B3/m\u00B2", tuCubicCmPerSquareMetre},
    };
    for (const Case &c : cases) {
        const TFormattedThickness result = FormatThickness(c.micrometres, c.extra, c.format);
        EXPECT_EQ(result.Text, QString::fromUtf8(c.text)) << c.micrometres << " unit " << c.format.BaseUnit;
        EXPECT_EQ(result.UnitIndex, c.unitIndex) << c.micrometres;
    }
}

TEST(ThicknessUnits, FormatReportsRoundedValueAndDecimals)
{
    // Rounded and Decimals report what the text shows, not the raw value: -12.345 with one extra
    // decimal gives -12.34 and 2 decimals.
    const TFormattedThickness mean = FormatThickness(-12.345, 1, Format(tuMicrometre));
    EXPECT_DOUBLE_EQ(mean.Rounded, -12.34);
    EXPECT_EQ(mean.Decimals, 2);

    // A tiny negative value rounds to a zero without a sign bit, matching the unsigned "0.0" text.
    const TFormattedThickness zero = FormatThickness(-0.01, 0, Format(tuMicrometre));
    EXPECT_FALSE(std::signbit(zero.Rounded));

    // NoValue and both infinities count as missing. They give no text, NaN as the rounded value,
    // and zero decimals and unit index.
    for (double missing : {NoValue, double(INFINITY), double(-INFINITY)}) {
        const TFormattedThickness result = FormatThickness(missing, 0, Format(tuMicrometre));
        EXPECT_TRUE(result.Text.isEmpty());
        EXPECT_TRUE(std::isnan(result.Rounded));
        EXPECT_EQ(result.Decimals, 0);
        EXPECT_EQ(result.UnitIndex, 0);
    }
}

// Shared by the plain test and the comma locale fixture, so one table must hold in both.
static void ExpectParsesTypedValues()
{
    struct Case {
        const char *text;
        int baseUnit;
        double micrometres;
    };
    // A unit after the number wins over the base unit. A bare number is taken in the base unit, so
    // "100" with mils gives 2540 um and "4" with inch gives 101600. The space before the unit is
    // optional. "tho", "thou" and "mil" all give 254 um for 10. In "ca 7 MM" the leading text is
    // passed over.
    const Case cases[] = {
        {"2,5 mm", tuMicrometre, 2500},
        {"100", tuMils, 2540},
        {"12 um", tuMils, 12},
        {"12", tuMicrometre, 12},
        {"1.5cm", tuMicrometre, 15000},
        {"0.001 m", tuMicrometre, 1000},
        {"2 in", tuMicrometre, 50800},
        {"1 inch", tuMicrometre, 25400},
        {"10 tho", tuMicrometre, 254},
        {"10 thou", tuMicrometre, 254},
        {"10 mil", tuMicrometre, 254},
        {"  -3.5 mm", tuMicrometre, -3500},
        {"ca 7 MM", tuMicrometre, 7},                // unit match is case-sensitive
        {"50", tuBcmPerSquareInch, 50},               // volume units are not converted back
        {"4", tuInch, 101600},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ParseThickness(QString::fromUtf8(c.text), c.baseUnit), c.micrometres) << c.text;

    // Empty text, a unit alone, letters, two decimal points and a misplaced minus all give
    // NoValue, never a partial number.
    for (const char *bad : {"", "mm", "abc", "1.2.3 mm", "--5", "5-"})
        EXPECT_TRUE(IsNoValue(ParseThickness(QString::fromUtf8(bad), tuMicrometre))) << bad;
}

TEST(ThicknessUnits, ParsesTypedValues)
{
    ExpectParsesTypedValues();
}

// A process running with a comma locale (LC_ALL=de_DE.UTF-8) reads and shows
// the same values: the locale is compiled into a temporary folder, so the
// machine needs the locale sources but no generated German locale.
class CommaLocale : public ::testing::Test
{
protected:
    // Compiles de_DE into the temporary folder and sets LOCPATH to it before setlocale, so
    // setlocale finds the locale there and the machine needs no installed German locale.
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        const QByteArray folder = FFolder.path().toLocal8Bit();
        // The folder path is quoted for the shell and all output is discarded, so only the checks
        // that follow tell whether compiling worked.
        const QByteArray command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        // localedef answers 1 for mere warnings; the compiled locale decides.
        ASSERT_NE(std::system(command.constData()), -1);
        ASSERT_EQ(setenv("LOCPATH", folder.constData(), 1), 0);
        ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "localedef could not compile de_DE (package locales)";
        // Guards the premise: without a comma decimal point, the cases in the test would prove
        // nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override
    {
        // Restores the C locale and drops LOCPATH, so later tests in the same process see the
        // usual settings.
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }

private:
    QTemporaryDir FFolder;
};

// Formatting keeps "." unless the format asks for a comma, whatever the process locale says.
TEST_F(CommaLocale, ParsesAndFormatsAsInTheCLocale)
{
    ExpectParsesTypedValues();
    EXPECT_EQ(FormatThickness(12.5, 0, Format(tuMicrometre)).Text, QStringLiteral("12.5 um"));
    TThicknessFormat comma = Format(tuMillimetre);
    comma.DecimalSeparator = u',';
    EXPECT_EQ(FormatThickness(1234, 0, comma).Text, QStringLiteral("1,234 mm"));
}

TEST(ThicknessUnits, UnitEntryFiltersAndCompletes)
{
    struct Case {
        const char *text;
        int caret;
        char16_t key;
        bool accepted;
        const char *result;
        int resultCaret;
    };
    // A letter after digits inserts the whole unit it starts and puts the caret after that letter:
    // "12" plus 'm' gives "12mm" with caret 3. A letter typed at the caret inside a suggested unit
    // replaces the rest of it, so 'i' at caret 3 in "12mm" gives "12mils". Digits and "," insert
    // as typed. Unknown letters and capitals are refused and leave text and caret unchanged.
    // Backspace removes the character before the caret and does nothing on empty text.
    const Case cases[] = {
        {"12", 2, 'm', true, "12mm", 3},
        {"12", 2, 'c', true, "12cm", 3},
        {"12", 2, 'i', true, "12inch", 3},
        {"12", 2, 'u', true, "12um", 3},
        {"12 ", 3, 0x00B5, true, "12 um", 4},        // micro sign typed as "u"
        {"12mm", 3, 'i', true, "12mils", 4},
        {"12", 1, '5', true, "152", 2},
        {"12", 2, ',', true, "12,", 3},
        {"12", 2, 'x', false, "12", 2},
        {"12", 2, 'M', false, "12", 2},
        {"12mm", 4, '\b', true, "12m", 3},
        {"", 0, '\b', true, "", 0},
    };
    for (const Case &c : cases) {
        const TUnitEntryResult result = ApplyUnitEntryKey(QString::fromUtf8(c.text), c.caret, QChar(c.key));
        EXPECT_EQ(result.Accepted, c.accepted) << c.text << " + " << int(c.key);
        EXPECT_EQ(result.Text, QString::fromUtf8(c.result)) << c.text << " + " << int(c.key);
        EXPECT_EQ(result.Caret, c.resultCaret) << c.text << " + " << int(c.key);
        EXPECT_FALSE(result.MoveFocus);
    }
    // Enter asks to move focus and leaves the text as it is; in the cases above no key sets
    // MoveFocus.
    const TUnitEntryResult enter = ApplyUnitEntryKey(QStringLiteral("12 um"), 5, QLatin1Char('\r'));
    EXPECT_TRUE(enter.MoveFocus);
    EXPECT_EQ(enter.Text, "12 um");
}
