/*
 * Checks TNewBatchSetup, the model behind setting up a new batch. It is built from a
 * TNewBatchGauge and started with a batch name, a user name and a target-ball query. From the
 * gauge group and sensor flags it offers calibration and sensor modes. The chosen calibration mode
 * decides which points, limits and block size are shown. It also parses values with units, checks
 * names and values, builds the TBatchObject to write, and takes settings over from a compatible
 * saved batch. The helpers build a gauge per group and flag set, answer ball queries, and turn
 * choice lists and visibility into strings or bit masks.
 */
#include "setup/NewBatchSetup.h"

#include "store/batch/BatchObject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Bits for TNewBatchGauge::SensorFlags. P also switches to the ultrasonic sensor name and adds two
// parameter sets, with codes 0x21 and 0x22.
enum : quint8 { F = 1, N = 2, H = 4, P = 8 };

TNewBatchGauge Gauge(int group, quint8 flags, const QString &firmware = QStringLiteral("2.15A"))
{
    TNewBatchGauge g;
    g.GaugeName = QStringLiteral("Solvanta 7");
    g.GaugeSerial = QStringLiteral("00007");
    g.SensorName = flags & P ? QStringLiteral("ZQ 500") : QStringLiteral("FN 1.5");
    g.SensorSerial = QStringLiteral("51207");
    g.FirmwareVersion = firmware;
    g.GaugeGroup = group;
    g.SensorFlags = flags;
    if (flags & P)
        g.ParameterSets = {{QStringLiteral("Steel 5MHz"), 0x21}, {QStringLiteral("Glass"), 0x22}};
    return g;
}

// A gauge that knows three target balls.
TNewBatchSetup::TTargetBallQuery Balls(QStringList names = {QStringLiteral("Ball 1.5"), QStringLiteral("Ball 3"), QStringLiteral("Ball 6")})
{
    // Index i is asked in turn. Past the list the query answers "---" and still returns true,
    // which ends the list.
    return [names](int i, QString &name) {
        name = i < names.size() ? names[i] : QStringLiteral("---");
        return true;
    };
}

std::unique_ptr<TNewBatchSetup> Started(int group, quint8 flags, const QString &firmware = QStringLiteral("2.15A"))
{
    // EXPECT rather than ASSERT lets the helper return the setup even when Start fails.
    auto setup = std::make_unique<TNewBatchSetup>(Gauge(group, flags, firmware), TThicknessFormat{});
    EXPECT_TRUE(setup->Start(QStringLiteral("Bridge 4"), QStringLiteral("Anna"), Balls()));
    return setup;
}

// Renders each choice as Text:Code, comma-separated, for example "Ferrous:1,NonFerrous:2".
QString Entries(const std::vector<TCodedChoice> &list)
{
    QStringList texts;
    for (const TCodedChoice &choice : list)
        texts << choice.Text + u':' + QString::number(choice.Code);
    return texts.join(u',');
}

// Bit k is set when point k is visible, so 0b00111 means points 0 to 2.
unsigned PointMask(const TSystemState &system)
{
    unsigned mask = 0;
    for (int k = 0; k < NewBatchPointCount; ++k)
        mask |= system.Points[std::size_t(k)].Visible ? 1u << k : 0u;
    return mask;
}

// One character per limit, in TStatInput order, 1 for visible.
QString LimitMask(const TNewBatchSetup &setup)
{
    QString mask;
    for (int i = 0; i < NewBatchLimitCount; ++i)
        mask += setup.LimitVisible(TStatInput(i)) ? u'1' : u'0';
    return mask;
}

} // namespace

// What each gauge group and sensor offers when the dialog is shown.
TEST(NewBatchSetupTest, OffersByGaugeGroupAndSensor)
{
    struct TCase {
        const char *name; int group; quint8 flags; const char *calibrations; const char *sensorModes;
        int sensorMode; bool sensorModeEnabled; int measuringMode; bool measuringModeEnabled;
        bool system1, system2; bool graphics; bool compact;
    };
    // Codes stay fixed while positions move with what a gauge offers. The compact group 2 has no
    // PSPC and hides the batch name entry and the user name. Hall sensors list the target balls as
    // sensor modes, with measuring mode 1 fixed. Ultrasonic sensors list their parameter sets by
    // code and offer no sensor mode (-1).
    const TCase cases[] = {
        {"F full", 3, F, "Factory:1,Manual:2,Swedish:3,Australian:4,Rough:5,SSPC:6,ISO:7,PSPC:8", "Ferrous:1",
         0, false, 0, true, true, false, false, false},
        // PSPC stands at position 5 without SSPC and ISO, yet stays PSPC.
        {"N full", 3, N, "Factory:1,Manual:2,Swedish:3,Australian:4,Rough:5,PSPC:8", "NonFerrous:2",
         0, false, 0, true, false, true, false, false},
        {"FN full", 3, F | N, "Factory:1,Manual:2,Swedish:3,Australian:4,Rough:5,SSPC:6,ISO:7,PSPC:8",
         "Ferrous:1,NonFerrous:2,Auto:3", 0, true, 0, true, true, true, false, false},
        {"FN compact", 2, F | N, "Factory:1,Manual:2,Swedish:3,Australian:4,Rough:5,SSPC:6,ISO:7",
         "Ferrous:1,NonFerrous:2,Auto:3", 0, true, 0, true, true, true, false, true},
        {"H full", 3, H, "Factory:1,Zero only:2,Zero + 1 Point:3,Zero + 2 Points:4,Zero + 3 Points:5,Zero + 4 Points:6",
         "Ball 1.5:1,Ball 3:2,Ball 6:3", 0, true, 1, false, true, false, true, false},
        {"P full", 3, P, "Steel 5MHz:33,Glass:34", "", -1, false, 0, false, false, false, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto setup = Started(c.group, c.flags);
        EXPECT_EQ(Entries(setup->CalibrationModes()), QString::fromUtf8(c.calibrations));
        EXPECT_EQ(Entries(setup->SensorModes()), QString::fromUtf8(c.sensorModes));
        EXPECT_EQ(setup->SensorMode(), c.sensorMode);
        EXPECT_EQ(setup->SensorModeEnabled(), c.sensorModeEnabled);
        EXPECT_EQ(setup->MeasuringMode(), c.measuringMode);
        EXPECT_EQ(setup->MeasuringModeEnabled(), c.measuringModeEnabled);
        EXPECT_EQ(setup->System(1).Visible, c.system1);
        EXPECT_EQ(setup->System(2).Visible, c.system2);
        // The system parameter is shown for every sensor except P.
        EXPECT_EQ(setup->SystemParameterVisible(), !(c.flags & P));
        EXPECT_EQ(setup->GraphicsVisible(), c.graphics);
        EXPECT_EQ(setup->BatchNameEnabled(), !c.compact);
        EXPECT_EQ(setup->UserNameVisible(), !c.compact);
        EXPECT_EQ(setup->CalibrationLabel(), c.flags & P ? QStringLiteral("Parameter") : QStringLiteral("Calibration"));
    }
    EXPECT_EQ(Started(3, H)->System(1).Caption, QStringLiteral("Hall"));
}

TEST(NewBatchSetupTest, DataLoggingFollowsModelFirmwareAndMeasuringMode)
{
    struct TCase { int group; quint8 flags; const char *firmware; bool continuous; bool shown; };
    // With group 3 F, logging shows at 2.13E in continuous mode but not at 2.13D, and not at 2.14A
    // in single mode. Hall shows it at 2.13D. The compact group never shows it.
    const TCase cases[] = {
        {3, F, "2.13D", true, false}, {3, F, "2.13E", true, true}, {3, F, "2.14A", false, false},
        {3, H, "2.13D", true, true}, {2, F | N, "2.23", true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.firmware);
        const auto setup = Started(c.group, c.flags, QString::fromLatin1(c.firmware));
        setup->SetMeasuringMode(c.continuous ? 1 : 0);
        EXPECT_EQ(setup->DataLoggingVisible(), c.shown);
    }
    const auto hall = Started(3, H);
    // Hall offers four logging modes. The measuring rate is enabled only after choosing a mode
    // other than 0.
    EXPECT_EQ(hall->DataLoggingModes().size(), 4);
    EXPECT_FALSE(hall->MeasuringRateEnabled());
    hall->SetDataLoggingMode(1);
    EXPECT_TRUE(hall->MeasuringRateEnabled());
}

// What each calibration mode shows: points of system 1 and 2, the limit
// fields (upper, lower, offset, rough, NDFT), block size and its minimum.
TEST(NewBatchSetupTest, CalibrationModeScreens)
{
    struct TCase { int group; quint8 flags; const char *mode; unsigned points1; unsigned points2; const char *limits;
                   bool blockSize; int minimum; bool sensorModeEnabled; };
    // Minimum block sizes differ by mode: Swedish and ISO 5, Australian and SSPC 3, otherwise 1.
    // SSPC, ISO and PSPC lock the sensor mode. The compact Manual case limits the points to 0 to
    // 2. An ultrasonic set has no points or limits but does show a block size.
    const TCase cases[] = {
        {3, F | N, "Factory", 0b00000, 0b00000, "11000", false, 1, true},
        {3, F | N, "Manual", 0b11111, 0b11111, "11110", true, 1, true},
        {2, F | N, "Manual", 0b00111, 0b00111, "11110", true, 1, true},   // compact: never points 3 and 4
        {3, F | N, "Swedish", 0b00110, 0b00110, "11110", true, 5, true},
        {3, F | N, "Australian", 0b00011, 0b00011, "11110", true, 3, true},
        {3, F | N, "Rough", 0b00110, 0b00110, "11100", true, 1, true},
        {3, F | N, "SSPC", 0b00111, 0b00111, "11110", true, 3, false},
        {3, F | N, "ISO", 0b00111, 0b00111, "11110", true, 5, false},
        {3, F | N, "PSPC", 0b00111, 0b00111, "00111", false, 1, false},
        {3, N, "PSPC", 0b00111, 0b00111, "00111", false, 1, false},
        {3, H, "Zero only", 0b00001, 0b00001, "11100", false, 1, true},
        {3, H, "Zero + 2 Points", 0b00111, 0b00111, "11100", false, 1, true},
        {3, P, "Glass", 0, 0, "00000", true, 1, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " flags " + std::to_string(c.flags) + " group " + std::to_string(c.group));
        const auto setup = Started(c.group, c.flags);
        // FindCalibrationMode gives the position of a mode by its text, and ChooseCalibrationMode
        // takes that position, not the code.
        const int position = setup->FindCalibrationMode(QString::fromLatin1(c.mode));
        ASSERT_GE(position, 0);
        setup->ChooseCalibrationMode(position);
        EXPECT_EQ(PointMask(setup->System(1)), c.points1);
        EXPECT_EQ(PointMask(setup->System(2)), c.points2);
        EXPECT_EQ(LimitMask(*setup), QString::fromLatin1(c.limits));
        EXPECT_EQ(setup->BlockSizeVisible(), c.blockSize);
        EXPECT_EQ(setup->MinimumBlockSize(), c.minimum);
        EXPECT_EQ(setup->SensorModeEnabled(), c.sensorModeEnabled);
        EXPECT_TRUE(setup->Error().isEmpty());
    }
}

TEST(NewBatchSetupTest, FerrousMethodsFixTheSensorModeAndHideTheNonFerrousSystem)
{
    const auto dual = Started(3, F | N);
    // SSPC forces the sensor mode back to 0 and hides system 2 even after NonFerrous was picked;
    // choosing Manual shows system 2 again.
    dual->SetSensorMode(2);
    dual->ChooseCalibrationMode(dual->FindCalibrationMode(QStringLiteral("SSPC")));
    EXPECT_EQ(dual->SensorMode(), 0);
    EXPECT_FALSE(dual->System(2).Visible);
    dual->ChooseCalibrationMode(dual->FindCalibrationMode(QStringLiteral("Manual")));
    EXPECT_TRUE(dual->System(2).Visible);
    // A sensor with only the N system keeps it: PSPC would have nothing to enter.
    const auto nonFerrous = Started(3, N);
    nonFerrous->ChooseCalibrationMode(nonFerrous->FindCalibrationMode(QStringLiteral("PSPC")));
    EXPECT_TRUE(nonFerrous->System(2).Visible);
}

TEST(NewBatchSetupTest, AustralianBlockSizeDependsOnTheOffsets)
{
    // The Australian minimum is computed when the mode is chosen, hence the offsets are typed
    // under Manual first. Offsets of 5 and 7 raise the minimum to 5, and the block size follows
    // it. After the system 2 offset is cleared, re-choosing Australian gives the plain 3.
    // SetBlockSize accepts the minimum up to 100.
    const auto setup = Started(3, F | N);
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Manual")));
    setup->SetLimitText(1, siOffset, QStringLiteral("5 um"));
    setup->SetLimitText(2, siOffset, QStringLiteral("7"));
    setup->SetLimitText(1, siUpperLimit, QStringLiteral("200"));
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Australian")));
    EXPECT_EQ(setup->MinimumBlockSize(), 5);
    EXPECT_EQ(setup->BlockSize(), 5);
    // Limits keep their text when their visibility does not change.
    EXPECT_EQ(setup->System(1).Limits[siUpperLimit], QStringLiteral("200"));
    EXPECT_FALSE(setup->SetBlockSize(4));
    EXPECT_TRUE(setup->SetBlockSize(100));
    EXPECT_FALSE(setup->SetBlockSize(101));

    setup->SetLimitText(2, siOffset, QString());
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Manual")));
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Australian")));
    EXPECT_EQ(setup->MinimumBlockSize(), 3);
}

TEST(NewBatchSetupTest, FactoryToManualShowsOffsetAndRoughnessEmpty)
{
    const auto setup = Started(3, F);
    setup->SetLimitText(1, siUpperLimit, QStringLiteral("300"));
    setup->SetLimitText(1, siOffset, QStringLiteral("9"));   // hidden under "Factory"
    // A field that becomes visible starts empty, so the offset typed while it was hidden is
    // dropped.
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Manual")));
    EXPECT_EQ(setup->System(1).Limits[siUpperLimit], QStringLiteral("300"));
    EXPECT_EQ(setup->System(1).Limits[siOffset], QString());
}

TEST(NewBatchSetupTest, CompactModelsShareLimitsButNotNdft)
{
    // On the compact group, a limit typed for either system appears in both, except NDFT.
    const auto setup = Started(2, F | N);
    setup->SetLimitText(1, siUpperLimit, QStringLiteral("150 um"));
    setup->SetLimitText(2, siRough, QStringLiteral("3"));
    setup->SetLimitText(1, siNDFT, QStringLiteral("80"));
    EXPECT_EQ(setup->System(2).Limits[siUpperLimit], QStringLiteral("150 um"));
    EXPECT_EQ(setup->System(1).Limits[siRough], QStringLiteral("3"));
    EXPECT_EQ(setup->System(2).Limits[siNDFT], QString());
}

TEST(NewBatchSetupTest, TargetBallQuery)
{
    TNewBatchSetup setup(Gauge(3, H), {});
    // "---" as the first answer: nothing to choose, and no batch can be set up.
    ASSERT_TRUE(setup.Start(QStringLiteral("B"), {}, Balls({})));
    EXPECT_TRUE(setup.SensorModes().empty());
    EXPECT_EQ(setup.SensorMode(), -1);
    EXPECT_FALSE(setup.Check({}).isEmpty());

    // An empty answer ends the list as well.
    ASSERT_TRUE(setup.Start(QStringLiteral("B"), {}, Balls({QStringLiteral("Ball 2"), QString()})));
    EXPECT_EQ(Entries(setup.SensorModes()), QStringLiteral("Ball 2:1"));

    // A gauge that never says "---" is asked for 255 balls at most.
    int asked = 0;
    ASSERT_TRUE(setup.Start(QStringLiteral("B"), {}, [&asked](int i, QString &name) {
        ++asked;
        name = QStringLiteral("Ball %1").arg(i);
        return true;
    }));
    EXPECT_EQ(asked, TNewBatchSetup::MaxTargetBalls);
    EXPECT_EQ(setup.SensorModes().size(), std::size_t(TNewBatchSetup::MaxTargetBalls));

    // A query that reports failure makes Start fail with TargetBallErrorText.
    EXPECT_FALSE(setup.Start(QStringLiteral("B"), {}, [](int, QString &) { return false; }));
    EXPECT_EQ(setup.Error(), TNewBatchSetup::TargetBallErrorText);
}

TEST(NewBatchSetupTest, ValuesWithUnits)
{
    struct TCase { const char *text; int baseUnit; std::optional<double> micrometres; };
    // Results are micrometres. Base unit 0 reads a bare number as micrometres, while base unit 3
    // turns 100 into 2540, that is 25.4 each. A comma is a decimal separator, µm and a leading +
    // are accepted, mil and mils are 25.4, and an inch is 25400. An unknown unit, two dots or a
    // leading letter gives nullopt.
    const TCase cases[] = {
        {"150 um", 0, 150}, {"6 mils", 0, 152.4}, {"6mil", 0, 152.4}, {"2,5 mm", 0, 2500}, {"100", 3, 2540},
        {"0 µm", 0, 0}, {"+5", 0, 5}, {"0.1 inch", 0, 2540}, {"abc", 0, std::nullopt}, {"12 ft", 0, std::nullopt},
        {"1.2.3", 0, std::nullopt}, {"x12", 0, std::nullopt},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> value = TNewBatchSetup::ParseValue(QString::fromUtf8(c.text), c.baseUnit);
        ASSERT_EQ(value.has_value(), c.micrometres.has_value());
        if (value) {
            EXPECT_NEAR(*value, *c.micrometres, 1e-9);
        }
    }
    // Blank, spaces only or "---" parse to the no-value marker, not to nullopt.
    for (const char *unset : {"", "  ", "---"})
        EXPECT_TRUE(IsNoValue(*TNewBatchSetup::ParseValue(QString::fromLatin1(unset), 0)));
}

TEST(NewBatchSetupTest, ChecksBeforeAnythingIsWritten)
{
    struct TCase { const char *name; const char *batchName; const char *user; bool ok; };
    // Batch names must be 1 to 15 characters, with no slash or backslash, only characters of the
    // gauge alphabet, and must not match a sibling regardless of case. A user name may be empty
    // but is held to the same length and alphabet.
    const TCase cases[] = {
        {"fine", "Bridge 4", "Anna", true},
        {"empty", "", "Anna", false},
        {"16 characters", "ABCDEFGHIJKLMNOP", "", false},
        {"15 characters", "ABCDEFGHIJKLMNO", "", true},
        {"slash", "Pier/2", "", false},
        {"backslash", "Pier\\2", "", false},
        {"outside the alphabet", "Brücke", "", false},
        {"sibling, other case", "existing", "", false},
        {"user too long", "Bridge 5", "Annabelle Smithers", false},
        {"user outside the alphabet", "Bridge 5", "Zoë", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto setup = Started(3, F);
        setup->BatchName = QString::fromUtf8(c.batchName);
        setup->UserName = QString::fromUtf8(c.user);
        const QString error = setup->Check({QStringLiteral("EXISTING")});
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    }
    // A compact gauge fills its own entry: the entry's name is no collision.
    const auto compact = Started(2, F | N);
    compact->BatchName = QStringLiteral("EXISTING");
    EXPECT_TRUE(compact->Check({QStringLiteral("EXISTING")}).isEmpty());

    const auto setup = Started(3, F);
    // An unparsable limit makes Check name the field in its message.
    setup->SetLimitText(1, siUpperLimit, QStringLiteral("12 ft"));
    EXPECT_TRUE(setup->Check({}).contains(QStringLiteral("Upper limit")));

    TNewBatchGauge noSets = Gauge(3, P);
    // An ultrasonic gauge without parameter sets starts without any query, hides the calibration
    // choice and is refused by Check.
    noSets.ParameterSets.clear();
    TNewBatchSetup ultrasonic(noSets, {});
    ASSERT_TRUE(ultrasonic.Start(QStringLiteral("Tank"), {}, {}));
    EXPECT_FALSE(ultrasonic.CalibrationVisible());
    EXPECT_TRUE(ultrasonic.Check({}).contains(QStringLiteral("no parameter set")));
}

TEST(NewBatchSetupTest, BuildsTheBatchForTheWrite)
{
    // Manual is code 2. Sensor mode 2 becomes target number 3, and measuring mode 1 becomes
    // MeasMode 2, so each is written as its position plus one. The creation date passes through
    // unchanged. 6 mils gives 152.4 and 0,01 mm gives 10. Limits left empty become the no-value
    // marker.
    const auto setup = Started(3, F | N);
    setup->ChooseCalibrationMode(setup->FindCalibrationMode(QStringLiteral("Manual")));
    setup->SetSensorMode(2);
    setup->SetMeasuringMode(1);
    setup->SetBlockSize(7);
    setup->SetLimitText(1, siUpperLimit, QStringLiteral("6 mils"));
    setup->SetLimitText(1, siLowerLimit, QStringLiteral("100"));
    setup->SetLimitText(2, siOffset, QStringLiteral("0,01 mm"));
    setup->SetPointText(1, 1, QStringLiteral("50 um"));
    ASSERT_EQ(setup->Check({}), QString());
    const auto batch = setup->BuildBatch(46000.5);
    EXPECT_EQ(batch->SeriesCount(), 2);
    EXPECT_EQ(batch->ProbeClass(), pcFN);
    EXPECT_EQ(batch->BatchName(), QStringLiteral("Bridge 4"));
    EXPECT_EQ(batch->User(), QStringLiteral("Anna"));
    EXPECT_EQ(batch->CalTypeNumber(), 2);
    EXPECT_EQ(batch->CalTypeText(), QStringLiteral("Manual"));
    EXPECT_EQ(batch->TargetNumber(), 3);
    EXPECT_EQ(batch->MeasMode(), 2);
    EXPECT_EQ(batch->BlockSize(), 7);
    EXPECT_DOUBLE_EQ(batch->CreateDate(), 46000.5);
    EXPECT_NEAR(batch->Series(0).UpperLimit, 152.4, 1e-9);
    EXPECT_DOUBLE_EQ(batch->Series(0).LowerLimit, 100);
    EXPECT_TRUE(IsNoValue(batch->Series(0).Offset));
    EXPECT_DOUBLE_EQ(batch->Series(1).Offset, 10);
    EXPECT_TRUE(IsNoValue(batch->Series(1).UpperLimit));
    // Point 0 is the zero point at 0. The typed point 1 is written as 50 with raw -1 and state 1.
    // The untyped system 2 point stays NaN. Type(1) carries the Manual code.
    const TCalibrationData &cal = batch->CalibrationData();
    EXPECT_FLOAT_EQ(cal.PointThickness(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(cal.PointThickness(0, 1), 50.0f);
    EXPECT_EQ(cal.PointRaw(0, 1), -1);
    EXPECT_EQ(cal.PointState(0, 1), 1);
    EXPECT_TRUE(std::isnan(cal.PointThickness(1, 1)));
    EXPECT_EQ(cal.Type(1), 2);
}

TEST(NewBatchSetupTest, ModeCodesReachTheBatch)
{
    // N only: PSPC is written as PSPC, the sensor mode as NonFerrous.
    const auto nonFerrous = Started(3, N);
    nonFerrous->ChooseCalibrationMode(nonFerrous->FindCalibrationMode(QStringLiteral("PSPC")));
    // With only the N system, its single series is series 0, so the system 2 NDFT lands there.
    nonFerrous->SetLimitText(2, siNDFT, QStringLiteral("120"));
    const auto n = nonFerrous->BuildBatch(0);
    EXPECT_EQ(n->CalTypeNumber(), 8);
    EXPECT_EQ(n->TargetNumber(), 2);
    EXPECT_DOUBLE_EQ(n->Series(0).NDFT, 120);

    // Hall: target ball 3 uses calibration record 4.
    const auto hall = Started(3, H);
    hall->SetSensorMode(2);
    // The third ball is sensor mode 2, written as target 3 and calibration record 4, so its points
    // sit at index 3. 1 mm is stored as 1000.
    hall->ChooseCalibrationMode(hall->FindCalibrationMode(QStringLiteral("Zero + 1 Point")));
    hall->SetPointText(1, 1, QStringLiteral("1 mm"));
    const auto h = hall->BuildBatch(0);
    EXPECT_EQ(h->TargetNumber(), 3);
    EXPECT_EQ(h->CalTypeNumber(), 3);
    EXPECT_EQ(h->MeasMode(), 2);
    EXPECT_FLOAT_EQ(h->CalibrationData().PointThickness(3, 1), 1000.0f);

    // Ultrasonic: the handle of the chosen set, six series.
    const auto ultrasonic = Started(3, P);
    // Position 1 is the Glass set, whose code 0x22 becomes the calibration type.
    ultrasonic->ChooseCalibrationMode(1);
    const auto p = ultrasonic->BuildBatch(0);
    EXPECT_EQ(p->CalTypeNumber(), 0x22);
    EXPECT_EQ(p->CalTypeText(), QStringLiteral("Glass"));
    EXPECT_EQ(p->SeriesCount(), 6);
}

// A source batch with a calibration point that has a raw reading: the point
// is taken over as it is until the user types into it.
TEST(NewBatchSetupTest, CopiesFromACompatibleBatch)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("source.dv7"));
    {
        // The scope ends the source setup before the saved file is read back. The point given a
        // raw reading stands for one measured on the gauge.
        const auto source = Started(3, F | N);
        source->ChooseCalibrationMode(source->FindCalibrationMode(QStringLiteral("Swedish")));
        source->SetLimitText(1, siUpperLimit, QStringLiteral("250"));
        source->SetLimitText(2, siRough, QStringLiteral("4"));
        source->SetSensorMode(1);
        source->SetBlockSize(6);
        auto batch = source->BuildBatch(0);
        batch->SetInteger(TBatchObject::ifSeriesCount, 3);   // total + two layers, as the gauge gives them
        batch->Series(1).SetInput(siUpperLimit, 250);
        batch->Series(2).SetInput(siRough, 4);
        batch->CalibrationData().SetPointRaw(0, 1, 123456);
        batch->CalibrationData().SetPointThickness(0, 1, 75.0f);
        batch->CalibrationData().SetPointState(0, 1, 2);
        ASSERT_TRUE(batch->SaveAs(file));
    }
    const TBatchObject source(file);
    const auto setup = Started(3, F | N);
    // CopyFromBatch shows limits with the unit "um" and unset limits as "---". The point that has
    // a raw reading stays active, but its text is locked and CantModifyCalVisible is set.
    ASSERT_TRUE(setup->IsCompatible(source));
    ASSERT_TRUE(setup->CopyFromBatch(QStringLiteral("source.dv7"), &source)) << setup->Error().toStdString();
    EXPECT_EQ(setup->CalibrationModes()[std::size_t(setup->CalibrationMode())].Text, QStringLiteral("Swedish"));
    EXPECT_EQ(setup->System(1).Limits[siUpperLimit], QStringLiteral("250 um"));
    EXPECT_EQ(setup->System(1).Limits[siLowerLimit], QStringLiteral("---"));
    EXPECT_EQ(setup->System(2).Limits[siRough], QStringLiteral("4 um"));
    EXPECT_EQ(setup->SensorMode(), 1);
    EXPECT_EQ(setup->BlockSize(), 6);
    EXPECT_TRUE(setup->CantModifyCalVisible());
    const TCalPointState &point = setup->System(1).Points[1];
    EXPECT_EQ(point.Text, QStringLiteral("75 um"));
    EXPECT_TRUE(point.Active);
    EXPECT_TRUE(point.ActiveEnabled);
    EXPECT_FALSE(point.Enabled);

    // Unticking the point unlocks its text, and ticking it again keeps the raw reading in the
    // built batch. Typing new text locks the tick and writes raw -1 with state 1.
    setup->SetPointActive(1, 1, false);
    EXPECT_TRUE(setup->System(1).Points[1].Enabled);
    setup->SetPointActive(1, 1, true);
    EXPECT_EQ(setup->BuildBatch(0)->CalibrationData().PointRaw(0, 1), 123456);
    setup->SetPointText(1, 1, QStringLiteral("80"));
    EXPECT_FALSE(setup->System(1).Points[1].ActiveEnabled);
    const auto written = setup->BuildBatch(0);
    EXPECT_EQ(written->CalibrationData().PointRaw(0, 1), -1);
    EXPECT_EQ(written->CalibrationData().PointState(0, 1), 1);

    // "------": every limit field empty again.
    ASSERT_TRUE(setup->CopyFromBatch(QString(), nullptr));
    for (int s = 1; s <= 2; ++s) {
        for (const QString &text : setup->System(s).Limits)
            EXPECT_TRUE(text.isEmpty());
    }
}

TEST(NewBatchSetupTest, RefusesSourcesItCannotTakeOver)
{
    TBatchObject other((QString()));
    other.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
    other.SetText(TBatchObject::tfProbeSerial, QStringLiteral("99999"));
    const auto setup = Started(3, F | N);
    // Same sensor type, different serial: not compatible.
    EXPECT_FALSE(setup->IsCompatible(other));

    // A compact gauge has no PSPC.
    other.SetInteger(TBatchObject::ifCalTypeNumber, 8);
    const auto compact = Started(2, F | N);
    EXPECT_FALSE(compact->CopyFromBatch(QStringLiteral("x.dv7"), &other));
    EXPECT_EQ(compact->Error(), QStringLiteral("Calibration out of range (7) !"));

    // A parameter set whose name the gauge does not hold (also not once cut to 15).
    TBatchObject ultrasonicBatch((QString()));
    ultrasonicBatch.SetText(TBatchObject::tfProbeType, QStringLiteral("ZQ 500"));
    // Cut to 15 characters this name reads "Steel 5MHz long", which is still not a set on the
    // gauge.
    ultrasonicBatch.SetText(TBatchObject::tfCalTypeText, QStringLiteral("Steel 5MHz long name"));
    const auto ultrasonic = Started(3, P);
    EXPECT_FALSE(ultrasonic->CopyFromBatch(QStringLiteral("u.zq7"), &ultrasonicBatch));
    EXPECT_TRUE(ultrasonic->Error().contains(QStringLiteral("not on the gauge")));
    ultrasonicBatch.SetText(TBatchObject::tfCalTypeText, QStringLiteral("Glass"));
    EXPECT_TRUE(ultrasonic->CopyFromBatch(QStringLiteral("u.zq7"), &ultrasonicBatch));
    EXPECT_EQ(ultrasonic->CalibrationMode(), 1);
}
