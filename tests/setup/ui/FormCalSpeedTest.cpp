/*
 * Drives the speed-calibration window against an editor model whose sensor returns queued
 * readings. It checks how averaged readings turn into a layer velocity and when the window hands
 * that velocity to the model. ReadingSensor feeds each queued reading list into the model's
 * measurement. The fixture's Measure helper clicks the measure button and waits for the result.
 * The tests then read the window's labels and the model's working set. SetUp starts every test
 * from a one-layer set configured at 2375 m/s and 50 µm.
 */
#include "setup/ui/FormCalSpeed.h"

#include "UiTestSupport.h"
#include "setup/ZQEditorModel.h"
#include "support/ScriptedUserDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// A sensor configured at some velocity: each measurement reports the
// readings queued, as that sensor would compute them.
class ReadingSensor : public IZQParameterSensor
{
public:
    // Each Measure call takes the front list, so one list must be queued per measurement; the
    // fixture's Measure helper pushes exactly one before each click.
    std::deque<std::vector<double>> measurements;
    int ReadParameters(TZQDiagramData &) override { return 0; }
    int WriteParameters(const TZQDiagramData &, const TZQDiagramData *) override { return 0; }
    int Measure(TZQDiagramData &set, bool) override
    {
        const std::vector<double> readings = measurements.front();
        measurements.pop_front();
        // ReadingCounter carries how many readings came back; an empty list gives zero, which the
        // first test uses to trigger the wrong-count mark.
        set.ReadingCounter = qint32(readings.size());
        // Clears every slot first so values from an earlier measurement cannot linger past the new
        // count.
        set.Reading = {};
        for (std::size_t k = 0; k < readings.size(); ++k)
            set.Reading[k] = readings[k];
        return 0;
    }
    int LoadCurve(TZQDiagramData &) override { return 0; }
    bool ReadStatus(TZQSensorStatus &) override { return true; }
};

class FormCalSpeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        model.OnPause = [](int) {};
        model.SetAutoTransfer(false);
        model.SetSensorConnected(true, QStringLiteral("0.96B185"));
        TZQDiagramData set;
        set.Reset();
        // One layer at 2375 m/s and 50 µm. Every expected velocity follows from these two values:
        // a 47.5 µm reading gives 2375 × 50 / 47.5 = 2500 m/s.
        set.LayerMax = 1;
        set.Speed[0] = 2375;
        set.Thickness[0] = 50;
        model.ReplaceSet(set);
    }
    // Measures through the window; the result arrives as the queued message.
    void Measure(TFormCalSpeed &form, std::vector<double> readings)
    {
        sensor.measurements.push_back(std::move(readings));
        // Snapshots are taken before the click. An accepted reading then ends the wait by raising
        // the count, and a rejected one by the extra beep.
        const int before = form.Calibration().Count();
        const int beeps = dialog.beeps;
        QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("btnMeasure")), Qt::LeftButton);
        // The model beeps once per measurement; a rejection beeps again.
        SpinUntil([&] { return form.Calibration().Count() > before || dialog.beeps > beeps + 1; });
    }
    // Labels are found by object name. A mark counts as shown when its own label is not hidden.
    QString Text(TFormCalSpeed &form, const char *label) { return Child<QLabel>(form, QLatin1String(label))->text(); }
    bool Shown(TFormCalSpeed &form, const char *mark) { return !Child<QLabel>(form, QLatin1String(mark))->isHidden(); }

    // Declared before model so that the folder, sensor and dialog exist when model is constructed
    // from them, since members initialise in declaration order.
    QTemporaryDir dataDir;
    ReadingSensor sensor;
    ScriptedUserDialog dialog;
    TZQEditorModel model{sensor, dialog, dataDir.path()};
};

} // namespace

// A true 50 um layer of 2500 m/s, measured by a sensor set to 2375 m/s,
// reads 47.5 um.
TEST_F(FormCalSpeedTest, CalibratesALayerRejectsOutliersAndWritesTheVelocity)
{
    TFormCalSpeed form(model, dialog);
    form.show();
    // The thickness box starts from the set's 50 µm, and only one box shows because the set has
    // one layer. With no reading yet the velocity reads 0.
    EXPECT_EQ(Child<QDoubleSpinBox>(form, QStringLiteral("Thickness1"))->value(), 50.0);
    EXPECT_TRUE(Child<QDoubleSpinBox>(form, QStringLiteral("Thickness2"))->isHidden());
    EXPECT_EQ(Text(form, "Velocity1"), QStringLiteral("=>    0 m/s"));

    // 47 and 48 average to 47.5 µm, so 2375 × 50 / 47.5 = 2500 m/s.
    Measure(form, {47.0});
    Measure(form, {48.0});
    EXPECT_EQ(Text(form, "ReadingCount"), QStringLiteral("2"));
    EXPECT_EQ(Text(form, "Velocity1"), QStringLiteral("=> 2500 m/s"));
    EXPECT_FALSE(Shown(form, "Deviation1"));

    Measure(form, {60.0}); // above 1.2 x 47.5 + 1
    // 1.2 × 47.5 + 1 = 58, so 60 is rejected: the count stays 2 and the deviation mark names the
    // current mean.
    EXPECT_EQ(form.Calibration().Count(), 2);
    EXPECT_TRUE(Shown(form, "Deviation1"));
    EXPECT_EQ(Child<QLabel>(form, QStringLiteral("Deviation1"))->toolTip(),
              QStringLiteral("Deviation from mean value is too high (47.5µm)"));
    EXPECT_EQ(Text(form, "CheckHint"), QStringLiteral("Layer 1: Deviation from mean value is too high (47.5µm)"));

    Measure(form, {}); // no echo found: the layer count is wrong
    EXPECT_EQ(form.Calibration().Count(), 2);
    // The wrong-count mark replaces the deviation mark, and the velocity still rests on the two
    // accepted readings.
    EXPECT_FALSE(Shown(form, "Deviation1"));
    EXPECT_EQ(Child<QLabel>(form, QStringLiteral("WrongCount1"))->toolTip(),
              QStringLiteral("Number of readings differing from the preset value"));
    EXPECT_EQ(Text(form, "Velocity1"), QStringLiteral("=> 2500 m/s"));
    // 47.5 equals the mean, so it is accepted and the hint clears.
    Measure(form, {47.5});
    EXPECT_EQ(Text(form, "CheckHint"), QString());

    // OK with the graph update left on gives rsRefresh and writes 2500 m/s into the first layer.
    // The Speed1 binding is marked modified while the thickness stays.
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(form.result(), TFormCalSpeed::rsRefresh);
    EXPECT_EQ(model.Working().Speed[0], 2500.0);
    EXPECT_TRUE(model.IsModified(FindZQValueBinding(QStringLiteral("Speed1"))));
    EXPECT_EQ(model.Working().Thickness[0], 50.0);
    EXPECT_TRUE(dialog.messages.isEmpty()) << dialog.messages.join(QLatin1Char('|')).toStdString();
}

// A thickness typed ten times too large would give 25,000 m/s, more than
// the sensor's 16-bit field holds: it is shown as 0, refused on OK with a
// message, and the configured velocity stays. Cancel takes nothing.
TEST_F(FormCalSpeedTest, VelocityAbove9999IsRefusedAndCancelTakesNothing)
{
    // Both passes share the fixture's model, so the Cancel pass also shows that the refused OK
    // left 2375 m/s in place.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        dialog.messages.clear();
        TFormCalSpeed form(model, dialog);
        form.show();
        auto *thickness = Child<QDoubleSpinBox>(form, QStringLiteral("Thickness1"));
        // 500 µm gives 2375 × 500 / 47.5 = 25000 m/s, which is above 9999, so 0 is shown. 52 µm
        // gives 2600 m/s, which is valid but discarded by Cancel.
        thickness->setValue(ok ? 500.0 : 52.0);
        Measure(form, {47.5});
        EXPECT_EQ(Text(form, "Velocity1"), ok ? QStringLiteral("=>    0 m/s") : QStringLiteral("=> 2600 m/s"));
        // With the graph update unchecked, both buttons end in rsNoRefresh.
        Child<QCheckBox>(form, QStringLiteral("UpdateGraph"))->setChecked(false);
        QTest::mouseClick(Child<QPushButton>(form, ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")),
                          Qt::LeftButton);
        EXPECT_EQ(form.result(), TFormCalSpeed::rsNoRefresh);
        EXPECT_EQ(model.Working().Speed[0], 2375.0);
        // Only the refused OK reports a message, and that message names the computed 25000 m/s.
        EXPECT_EQ(dialog.messages.size(), ok ? 1 : 0);
        if (ok) {
            EXPECT_TRUE(dialog.messages.front().contains(QStringLiteral("25000 m/s")));
        }
    }
}
