// The parameter editor window against the simulated ultrasonic sensor, in
// process: what it shows on opening, what one edited field sends, and a
// domain dragged on the graph.

#include "setup/ui/FormParameter.h"
#include "setup/ui/ParameterEditorEntry.h"

#include "app/ShellFixture.h"

#include "comm/ZYKComm2Item.h"
#include "setup/ZQSensor.h"
#include "setup/ui/AScanDisplay.h"
#include "setup/ui/FormCalSpeed.h"
#include "sim/GaugeSimulator.h"
#include "sim/UltrasonicSensor.h"
#include "support/ScriptedUserDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Creates the one QApplication the widgets need, only when none exists yet. argc and argv are
// static because QApplication must be able to use them for its whole life. The object is never
// deleted, so later tests in the process reuse it.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// The simulated ultrasonic gauge on an open connection.
struct TSimulatedGauge
{
    // Sim is declared before Item, so at destruction the connection goes before the simulator it
    // is attached to. It is a shared pointer because TGaugeSimulator::Attach takes it to build the
    // transport.
    std::shared_ptr<TGaugeSimulator> Sim;
    TZYKComm2Item Item;

    TSimulatedGauge()
    {
        EnsureApp();
        QString error;
        Sim = TGaugeSimulator::FromScenario(QStringLiteral("ultrasonic-gauge"), &error);
        // EXPECT_TRUE only records a failed scenario load and the load error. It does not stop the
        // constructor, so the tests check the fixture's results with ASSERT where it matters.
        EXPECT_TRUE(Sim) << error.toStdString();
        Item.SetCmdSendDelay(0);
        Item.SetReceiveTimeout(150);
        Item.SetRetryMax(1);
        Item.AttachTransport(TGaugeSimulator::Attach(Sim));
        Item.Open(true);
    }
};

// Adds the editor window on the already opened connection. The temporary folder is passed for both
// folder arguments, and Dialog's messages list is what the tests read back. Form is declared last,
// so it is destroyed before the folder and the dialog it was given.
struct TEditorFixture : TSimulatedGauge
{
    ScriptedUserDialog Dialog;
    QTemporaryDir Folder;
    std::unique_ptr<TFormParameter> Form;

    TEditorFixture() { Form = std::make_unique<TFormParameter>(&Item, Dialog, Folder.path(), Folder.path()); }
    TUltrasonicSensor &Device() { return *Sim->UltrasonicSensor(); }
    TZQEditorModel &Model() { return Form->Model(); }

    // Shown, the parameters read and measured once.
    bool Open()
    {
        Form->show();
        // Two readings match the scenario's two layers, which the first test checks as 60 and 40.
        // qWaitFor returns false after 10 s, so ASSERT_TRUE(Open()) ends a test whose sensor never
        // answered.
        return QTest::qWaitFor([this] { return Model().SensorConnected() && Model().Working().ReadingCounter == 2; },
                               10000);
    }
    // The automatic transfer of the last change has run.
    bool Transferred()
    {
        return QTest::qWaitFor([this] { return !Model().TransferPending() && !Model().Busy() && !Model().AnyModified(); },
                               10000);
    }
    // Keeps only the commands with the "*PW" prefix from the sensor's log. Tests clear Received
    // before a step, so this lists just the writes that step caused.
    QStringList Writes() const
    {
        QStringList writes;
        for (const QString &command : Sim->UltrasonicSensor()->Received)
            if (command.startsWith(QLatin1String("*PW")))
                writes << command;
        return writes;
    }
    // qobject_cast gives null when the named control is not a QLineEdit.
    QLineEdit *Field(const QString &name) const { return qobject_cast<QLineEdit *>(Form->Control(name)); }
    // setText does not emit editingFinished. The signal is emitted by hand so the form takes the
    // text as a finished edit, as if the user had left the field.
    void Type(const QString &name, const QString &text)
    {
        QLineEdit *edit = Field(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
};

// The event carries both the local and the global position. sendEvent delivers it synchronously,
// so the display's state can be checked right after each call.
void SendMouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(FormParameterTest, OpeningShowsTheSensorsValuesAndItsMeasurement)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open()) << f.Dialog.messages.join(" | ").toStdString();

    // These are the values the simulated sensor holds. A field that was only read carries no
    // "modified" mark.
    EXPECT_EQ(f.Field(QStringLiteral("Speed1"))->text(), QStringLiteral("2375"));
    EXPECT_EQ(f.Field(QStringLiteral("Speed2"))->text(), QStringLiteral("2500"));
    EXPECT_FALSE(f.Form->Control(QStringLiteral("Speed1"))->property("modified").toBool());
    const TZQDiagramData &shown = f.Form->Display()->Data();
    EXPECT_NEAR(shown.Reading[0], 60, 0.5);
    EXPECT_NEAR(shown.Reading[1], 40, 0.5);
    // The curve is loaded and laid out on the sensor's own range length.
    EXPECT_GT(shown.DiagramCounter, 2000);
    EXPECT_EQ(shown.SensorSWVersion, f.Form->Sensor().Version());
    // The displayed range end must equal the one derived from the range code and the sensor's
    // version. This shows the curve is scaled for this sensor and not a default.
    EXPECT_NEAR(shown.RangeEnd(), TZQDiagramData::RangeEnd(shown.Range, f.Form->Sensor().Version()), 1e-9);
    EXPECT_TRUE(f.Dialog.messages.isEmpty()) << f.Dialog.messages.join(" | ").toStdString();
    // For looking at: the window and its whole parameter column.
    if (const QByteArray dir = qgetenv("GAUGE_EDITOR_SAMPLE_DIR"); !dir.isEmpty()) {
        f.Form->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor.png")));
        if (auto *scroll = f.Form->findChild<QScrollArea *>())
            scroll->widget()->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor-fields.png")));
    }

    // Hiding leaves the service mode: the gauge answers at its own address again.
    f.Form->hide();
    EXPECT_EQ(f.Item.ReceiveAdr(), TZQSensor::GaugeAddress);
    // Hiding also drops the model's sensor connection and stops its poll.
    EXPECT_FALSE(f.Model().SensorConnected());
    EXPECT_FALSE(f.Model().PollRunning());
}

TEST(FormParameterTest, AnEditedFieldIsRedUntilItsOneWriteWasSent)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    // Clearing the log here keeps the reads from opening out of Writes().
    f.Device().Received.clear();

    // The comma is accepted as a decimal separator. The field then reads "5.5", and the sensor
    // stores 0.055, so the sensor's value is the shown one divided by 100.
    f.Type(QStringLiteral("PosGlobalClip"), QStringLiteral("5,5"));
    EXPECT_TRUE(f.Form->Control(QStringLiteral("PosGlobalClip"))->property("modified").toBool());
    EXPECT_TRUE(f.Model().TransferPending());

    ASSERT_TRUE(f.Transferred());
    // A single edited field produces exactly one write command.
    EXPECT_EQ(f.Writes(), QStringList{"*PWE1AO"});
    EXPECT_NEAR(f.Device().Params.PosClip, 0.055, 1e-6);
    EXPECT_FALSE(f.Form->Control(QStringLiteral("PosGlobalClip"))->property("modified").toBool());
    EXPECT_FALSE(f.Form->InputBlocked());

    // Text that is no number changes nothing and sends nothing.
    f.Device().Received.clear();
    f.Type(QStringLiteral("PosGlobalClip"), QStringLiteral("abc"));
    // Text that is not a number is replaced by the last accepted value, here 5.5.
    EXPECT_EQ(f.Field(QStringLiteral("PosGlobalClip"))->text(), QStringLiteral("5.5"));
    EXPECT_FALSE(f.Model().TransferPending());
    EXPECT_TRUE(f.Writes().isEmpty());
}

// A write the sensor refuses: its code is shown, the field stays red, and
// the input block of the automatic transfer is released all the same.
TEST(FormParameterTest, ARefusedAutomaticTransferShowsItsCodeAndReleasesTheInput)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    // The rule makes the simulator refuse every write of PWE1AO. The refusal reaches the dialog as
    // the code "-1040".
    ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("nakpc=PWE1AO:*")));
    QList<bool> blockedWhileSet;
    // The original callback is kept and still called, so the form blocks and unblocks as usual.
    // After each call the wrapper records the form's state: {true, false} proves one block and one
    // release.
    const auto block = f.Model().OnInputBlock;
    f.Model().OnInputBlock = [&](bool blocked) {
        block(blocked);
        blockedWhileSet << f.Form->InputBlocked();
    };
    f.Dialog.messages.clear();

    f.Type(QStringLiteral("PosGlobalClip"), QStringLiteral("6"));
    // This waits for the message rather than for Transferred(), because the refused field stays
    // modified (checked below). Transferred() would therefore time out.
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.Dialog.messages.isEmpty(); }, 10000));
    EXPECT_EQ(f.Dialog.messages, QStringList{"-1040"});
    EXPECT_FALSE(f.Form->InputBlocked());
    EXPECT_EQ(blockedWhileSet, QList<bool>({true, false}));
    EXPECT_TRUE(f.Form->Control(QStringLiteral("PosGlobalClip"))->property("modified").toBool());
}

TEST(FormParameterTest, DraggingABlockedDomainEdgeWritesItsNewStart)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    TAScanDisplay &graph = *f.Form->Display();
    // A blocked domain starting at 100 with level 40 is set and transferred first, so the drag
    // starts from a known sensor state.
    ASSERT_TRUE(f.Model().SetValue(QStringLiteral("RestStart1"), 100.0));
    ASSERT_TRUE(f.Model().SetValue(QStringLiteral("RestLevel1"), 40.0));
    ASSERT_TRUE(f.Model().SetValue(QStringLiteral("RestEnable1"), true));
    ASSERT_TRUE(f.Transferred());
    f.Device().Received.clear();
    graph.ViewAction(3);

    const TZQDiagramData &set = f.Model().Working();
    const QSize area = graph.size();
    // Domain starts are measured from the coupling echo, so the edge of the domain at 100 lies at
    // CouplingEcho + 100 on the graph's time axis.
    const int x = graph.View().TimeToX(set.CouplingEcho + 100, area);
    const int y = graph.View().AmplitudeToY(-20, area);
    // A move with no button held comes first, as with a real mouse, before the press on the same
    // point.
    SendMouse(graph, QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
    SendMouse(graph, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(f.Model().Busy()); // the poll and the transfer wait for the drag
    // The drag goes 30 pixels to the right with the left button still held.
    SendMouse(graph, QEvent::MouseMove, {x + 30, y}, Qt::NoButton, Qt::LeftButton);
    SendMouse(graph, QEvent::MouseButtonRelease, {x + 30, y}, Qt::LeftButton, Qt::NoButton);

    // The expected start is the time under the release point minus the coupling echo. The
    // tolerance of 2 below allows for the pixel grid; greater than 110 proves the edge moved from
    // 100.
    const double moved = graph.View().XToTime(x + 30, area) - set.CouplingEcho;
    EXPECT_GT(f.Model().Working().Rest[0].RestStart, 110);
    EXPECT_NEAR(f.Model().Working().Rest[0].RestStart, moved, 2);
    // The field shows the new start with one decimal, updated before any transfer.
    EXPECT_EQ(f.Field(QStringLiteral("RestStart1"))->text(),
              QString::number(f.Model().Working().Rest[0].RestStart, 'f', 1));

    ASSERT_TRUE(f.Transferred());
    // One drag yields exactly these two writes once the transfer has run.
    EXPECT_EQ(f.Writes(), QStringList({"*PWP1SA1", "*PWP1FS"}));
    EXPECT_NEAR(f.Device().Params.Rest[0].Start, f.Model().Working().Rest[0].RestStart, 1e-3);
}

// Saving with the raw signals: a signal block the sensor refuses makes the
// save fail with a message, although every file could be written.
TEST(FormParameterTest, SavingWithSignalsReportsAnIncompleteSignal)
{
    // Each pass builds a fresh fixture, so the fault rule of the refused pass cannot reach the
    // other.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a signal block refused" : "all blocks");
        TEditorFixture f;
        ASSERT_TRUE(f.Open());
        if (refused) {
            // As with "V:2" in the fault rules, ":3" names the third XTRMT request only.
            ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("nakpc=XTRMT:3")));
        }
        f.Dialog.messages.clear();
        const QString file = f.Folder.filePath(QStringLiteral("layers.full"));

        EXPECT_EQ(f.Form->SaveSet(file), !refused);
        // The ".amdat" file beside "layers.full" is written in both passes, even when the save as
        // a whole fails.
        EXPECT_TRUE(QFile::exists(f.Folder.filePath(QStringLiteral("layers.amdat"))));
        EXPECT_EQ(f.Dialog.messages.join(" | ").contains(QLatin1String("incomplete")), refused)
            << f.Dialog.messages.join(" | ").toStdString();
        // The window title takes the file name only after a successful save.
        EXPECT_EQ(f.Form->windowTitle().endsWith(QLatin1String("layers.full")), !refused)
            << f.Form->windowTitle().toStdString();
    }
}

class ParameterEditorEntryTest : public ShellFixture
{
};

// "A-scan image" shows the editor modally on the gauge's connection, inside
// the main window's busy section, and keeps its place in the settings.
TEST_F(ParameterEditorEntryTest, AScanImageOpensTheEditorOnTheGauge)
{
    Start(QStringLiteral("Kavra 7"));
    TSimulatedGauge gauge;
    // The first callback hands the entry the gauge's connection; the other two are left empty.
    TParameterEditorEntry entry(*main, {[&gauge] { return &gauge.Item; }, {}, {}});
    QAction *action = Action("ActionShowAPicture");
    ASSERT_TRUE(action->isEnabled());

    bool measured = false;
    bool busyMeanwhile = false;
    // trigger() runs the editor modally and returns only when it closes. This zero-delay timer
    // fires inside that modal loop, records the busy state and waits for the measurement. It then
    // sets the size that the settings should keep, and closes the editor.
    QTimer::singleShot(0, main.get(), [&] {
        auto *editor = qobject_cast<TFormParameter *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        busyMeanwhile = main->IsBusy();
        measured = QTest::qWaitFor(
            [editor] { return editor->Model().SensorConnected() && editor->Model().Working().ReadingCounter == 2; },
            10000);
        editor->setGeometry(60, 50, 1200, 700);
        editor->close();
    });
    action->trigger();

    EXPECT_TRUE(measured);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(main->IsBusy());
    // After the modal editor closes, the gauge answers at its own address again, as when the form
    // is hidden.
    EXPECT_EQ(gauge.Item.ReceiveAdr(), TZQSensor::GaugeAddress);
    EXPECT_EQ(main->Settings().ParamForm.Bounds.Width, 1200);
    EXPECT_EQ(main->Settings().ParamForm.Bounds.Height, 700);
}

TEST(ParameterEditorEntry, OpenEditorArgument)
{
    const struct
    {
        QStringList arguments;
        bool taken;
        QString file;
        QStringList rest;
    } cases[] = {
        {{"--open-editor"}, true, {}, {}},
        {{"--open-editor", "a.ZQP", "b.qel"}, true, "a.ZQP", {"b.qel"}},
        {{"b.qel", "--open-editor"}, true, {}, {"b.qel"}},
        {{"--open-editor", "b.qel"}, true, {}, {"b.qel"}},
        {{"b.qel"}, false, {}, {"b.qel"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QStringList arguments = c.arguments;
        // Seeding file with "stale" shows that a case without a file argument clears it to empty.
        QString file = QStringLiteral("stale");
        EXPECT_EQ(TParameterEditorEntry::TakeOpenEditorArgument(arguments, file), c.taken);
        // The file is only checked when the option was taken. The cases show "a.ZQP" after the
        // option taken as the file, while "b.qel" is left among the remaining arguments.
        if (c.taken) {
            EXPECT_EQ(file, c.file);
        }
        EXPECT_EQ(arguments, c.rest);
    }
}

// A loaded set replaces the sensor's parameters as a whole.
TEST(FormParameterTest, LoadingASetWritesItWhole)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    const QString file = f.Folder.filePath(QStringLiteral("thin coat.zqp"));
    // The set is saved as the sensor holds it, with Speed1 at 2375. Speed1 is then written as
    // 3000, so loading has a difference to undo.
    ASSERT_TRUE(f.Form->SaveSet(file));
    f.Type(QStringLiteral("Speed1"), QStringLiteral("3000"));
    ASSERT_TRUE(f.Transferred());
    ASSERT_EQ(f.Device().Params.Speed[0], 3000);
    f.Device().Received.clear();

    ASSERT_TRUE(f.Form->LoadSet(file));
    ASSERT_TRUE(f.Transferred());
    EXPECT_EQ(f.Device().Params.Speed[0], 2375);
    EXPECT_EQ(f.Field(QStringLiteral("Speed1"))->text(), QStringLiteral("2375"));
    // Besides the changed speed, the load also writes parameters that did not change, so the whole
    // set reaches the sensor.
    EXPECT_TRUE(f.Writes().contains(QStringLiteral("*PWDGM")));
    EXPECT_TRUE(f.Writes().contains(QStringLiteral("*PWE1AO")));
    // The title shows the set's file name without its ".zqp" extension.
    EXPECT_TRUE(f.Form->windowTitle().endsWith(QLatin1String(" - thin coat"))) << f.Form->windowTitle().toStdString();
}

// The sound-velocity window opened from the editor, against the simulated
// sensor: layer 2 is a true 40 um at 2500 m/s; configured at 2375 m/s it
// reads 38 um. Two measurements give "=> 2500 m/s", and OK writes 2500 into
// the sensor through the automatic transfer.
TEST(FormParameterTest, SoundVelocityWindowCalibratesALayerAgainstTheSensor)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    // Layer 2 is set to 2375 m/s instead of its true 2500. The reading then becomes 40 * 2375 /
    // 2500 = 38, which the wait below expects.
    f.Type(QStringLiteral("Speed2"), QStringLiteral("2375"));
    ASSERT_TRUE(f.Transferred());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(f.Model().Working().Reading[1] - 38.0) < 0.2; }, 5000));

    QString velocity;
    // As in the entry test, this timer fires inside the modal calibration window's loop. A failed
    // ASSERT_NE returns only from this lambda.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TFormCalSpeed *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        // With the true 40 entered against a reading of 38, the velocity becomes 2375 * 40 / 38 =
        // 2500.
        window->findChild<QDoubleSpinBox *>(QStringLiteral("Thickness2"))->setValue(40.0);
        for (int i = 1; i <= 2; ++i) {
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnMeasure")), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->Calibration().Count() == i; }, 5000));
        }
        velocity = window->findChild<QLabel *>(QStringLiteral("Velocity2"))->text();
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // The click opens the modal window and returns after its OK button closes it.
    QTest::mouseClick(f.Form->findChild<QPushButton *>(QStringLiteral("SpeedCalibration")), Qt::LeftButton);

    EXPECT_EQ(velocity, QStringLiteral("=> 2500 m/s"));
    EXPECT_EQ(f.Model().Working().Speed[1], 2500.0);
    ASSERT_TRUE(f.Transferred());
    // The calibrated speed goes to the sensor through the automatic transfer, as a "*PWP1V2"
    // write.
    EXPECT_TRUE(f.Writes().contains(QStringLiteral("*PWP1V2"))) << f.Writes().join(' ').toStdString();
    EXPECT_TRUE(f.Dialog.messages.isEmpty()) << f.Dialog.messages.join(" | ").toStdString();
}

// Ctrl+R loads the sensor's reference curve into the graph and hides it on
// the second press.
TEST(FormParameterTest, CtrlRShowsAndHidesTheReferenceCurve)
{
    TEditorFixture f;
    ASSERT_TRUE(f.Open());
    // The window must be active for the Ctrl+R key click to reach its shortcut.
    f.Form->activateWindow();
    ASSERT_EQ(f.Form->Display()->Data().ReferenceCounter, 0);
    QTest::keyClick(f.Form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_GT(f.Form->Display()->Data().ReferenceCounter, 2000);
    QTest::keyClick(f.Form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.Form->Display()->Data().ReferenceCounter, 0);
    EXPECT_TRUE(f.Dialog.messages.isEmpty()) << f.Dialog.messages.join(" | ").toStdString();
}
