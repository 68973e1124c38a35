/*
 * Drives the settings dialog the way the ProgSetup action does, then checks what reaches the main
 * window's record, the saved settings file and the connection link. The dialog runs modally, so
 * each edit goes onto a zero-delay timer that fires inside the dialog's own event loop; it changes
 * controls there and then clicks a button. The deferred start step runs once more after the
 * dialog, whether it was accepted or cancelled. Other tests cover which pages each brand offers
 * and how the serial-port choice turns into one DeviceFound announcement.
 */
#include "ShellFixture.h"

#include "app/FormSetup.h"
#include "explorer/ui/GaugePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the settings dialog modally as the action does; edit changes the
// controls while it is open, then the button named is clicked.
void RunSetup(TMainScreen &main, const std::function<void(TFormSetup &)> &edit, const char *button)
{
    // The timer fires only once the action has entered the modal loop. Its button click ends that
    // loop, so trigger returns with the dialog closed and the edits either applied or dropped.
    TFormSetup *form = main.FormSetup();
    QTimer::singleShot(0, form, [form, edit, button] {
        edit(*form);
        form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
    main.Action(QStringLiteral("ProgSetup"))->trigger();
    // Lets events still pending after the dialog closed run before the caller checks the results.
    QCoreApplication::processEvents();
}

// Only name, port number and device path are set; every other field keeps the TDevice defaults
// that the found entry is compared against.
TDevice SerialDevice(int number, const QString &node)
{
    TDevice device;
    device.Name = QStringLiteral("COM%1").arg(number);
    device.PortNumber = number;
    device.DevicePath = node;
    return device;
}

template <class T>
T *Control(TFormSetup &form, const char *name)
{
    // A missing control is reported by its name with a non-fatal check, and the pointer is
    // returned either way.
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

} // namespace

using FormSetupTest = ShellFixture;

TEST_F(FormSetupTest, CancelDiscardsEditsButTheDeferredStepStillRuns)
{
    Start();
    // The whole record is copied before the dialog, so cancelling can be checked as leaving every
    // field equal.
    const TSettingsRecord before = main->Record();
    const int runs = main->DeferredStartRuns();
    RunSetup(*main, [](TFormSetup &form) {
        Control<QCheckBox>(form, "CheckQuickView")->setChecked(true);
        Control<QComboBox>(form, "ComboBaseUnit")->setCurrentIndex(3);
        Control<QComboBox>(form, "ComboSeparator")->setCurrentIndex(1);
        Control<QCheckBox>(form, "CheckStats")->setChecked(false);
    }, "btnCancel");

    EXPECT_TRUE(main->Record() == before);
    EXPECT_EQ(main->DeferredStartRuns(), runs + 1);
    EXPECT_FALSE(main->GaugePanel()->QuickInfoPanel()->isVisible());
    // Nothing was announced on the link either, so Cancel did not apply the port choice.
    EXPECT_TRUE(link.found.isEmpty());
}

TEST_F(FormSetupTest, OkHandsTheEditsToTheMainWindow)
{
    Start();
    RunSetup(*main, [](TFormSetup &form) {
        Control<QCheckBox>(form, "CheckQuickView")->setChecked(true);
        Control<QComboBox>(form, "ComboBaseUnit")->setCurrentIndex(3);
        Control<QComboBox>(form, "ComboSeparator")->setCurrentIndex(1);
        Control<QComboBox>(form, "ComboReportOutput")->setCurrentIndex(1);
    }, "btnOK");

    EXPECT_TRUE(main->Record().QuickView);
    EXPECT_EQ(main->Record().BaseUnit, 3);
    // Separator entry 1 is stored as the character code 44, both in the record and later in the
    // saved file.
    EXPECT_EQ(main->Record().DecimalSeparator, QChar(44));
    EXPECT_EQ(main->Record().ReportOutput, 1);
    // The deferred step after the dialog shows the quick-info panel.
    EXPECT_TRUE(main->GaugePanel()->QuickInfoPanel()->isVisible());
    const TIniFile saved = Close();
    EXPECT_EQ(saved.ReadInteger("Setup", "BaseUnit", -1), 3);
    EXPECT_EQ(saved.ReadInteger("Setup", "DecimalSeparator", -1), 44);
}

TEST_F(FormSetupTest, UnitChangeSurvivesOkFromAnotherPage)
{
    Start();
    // Each round changes the unit and then switches to another page before OK. Using 1 + page
    // gives every round a different unit, so a value left over from the previous round cannot
    // pass.
    for (TFormSetup::TPage page : {TFormSetup::tpInterface, TFormSetup::tpExport, TFormSetup::tpView}) {
        SCOPED_TRACE(int(page));
        const int unit = 1 + int(page);
        RunSetup(*main, [page, unit](TFormSetup &form) {
            Control<QComboBox>(form, "ComboBaseUnit")->setCurrentIndex(unit);
            form.ShowPage(page);
        }, "btnOK");
        EXPECT_EQ(main->Record().BaseUnit, unit);
    }
}

TEST_F(FormSetupTest, PortChoiceStoresItsNumberAndRaisesDeviceFound)
{
    const TDevice com3 = SerialDevice(3, QStringLiteral("/dev/ttyS3"));
    const TDevice com7 = SerialDevice(7, QStringLiteral("/dev/ttyUSB0"));
    const struct
    {
        const char *entry;
        int rs232;
        TDevice device;
    } cases[] = {{"None", 0, TDevice{}}, {"COM7", 7, com7}, {"COM3", 3, com3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Every round starts from the same stored port and device list and clears what the link
        // has recorded as found.
        WriteSettings("[Setup]\r\nRS232=3\r\n");
        link.devices = {com3, com7};
        link.found.clear();
        Start();
        EXPECT_EQ(main->FormSetup()->PortList()->currentText(), QStringLiteral("COM3"));
        TDevices signalled;
        // The receiver lives only in this loop body, so destroying it disconnects the lambda
        // before the captured list goes out of scope.
        QObject receiver;
        QObject::connect(&link, &TConnectionLink::DeviceFound, &receiver,
                         [&signalled](const TDevice &device) { signalled << device; });
        RunSetup(*main, [&c](TFormSetup &form) {
            QComboBox *ports = form.PortList();
            EXPECT_EQ(ports->itemText(0), QStringLiteral("None"));
            ports->setCurrentIndex(ports->findText(QString::fromLatin1(c.entry)));
        }, "btnOK");

        EXPECT_EQ(main->Record().RS232, c.rs232);
        ASSERT_EQ(link.found.size(), 1);
        ASSERT_EQ(signalled.size(), 1);
        EXPECT_TRUE(IsSameDevice(link.found.first(), c.device));
        if (c.rs232 == 0) {
            // The all-zero entry: no name, no port, handle 0.
            EXPECT_TRUE(link.found.first().Name.isEmpty());
            EXPECT_EQ(link.found.first().PortNumber, 0);
            EXPECT_EQ(link.found.first().Handle, 0);
        }
        EXPECT_EQ(Close().ReadInteger("Setup", "RS232", -1), c.rs232);
        // Dropping the window lets the next round's Start build a new one that reads the rewritten
        // settings.
        main.reset();
    }
}

TEST_F(FormSetupTest, PortListIsDisabledWithoutSerialPorts)
{
    link.portsAvailable = false;
    Start();
    bool enabled = true;
    // The enabled state is read while the dialog is open, and Cancel then leaves the settings
    // unchanged.
    RunSetup(*main, [&enabled](TFormSetup &form) { enabled = form.PortList()->isEnabled(); }, "btnCancel");
    EXPECT_FALSE(enabled);
}

TEST_F(FormSetupTest, TarvexKeepsOnlyTheViewPageAndItsUnit)
{
    // For this brand the buttons of the general, interface and export pages do not exist at all
    // (they return null), and the dialog opens on the view page.
    Start(QStringLiteral("Dalvo 7"), QStringLiteral("TARVEX"));
    TFormSetup *form = main->FormSetup();
    EXPECT_EQ(form->PageButton(TFormSetup::tpGeneral), nullptr);
    EXPECT_EQ(form->PageButton(TFormSetup::tpInterface), nullptr);
    EXPECT_EQ(form->PageButton(TFormSetup::tpExport), nullptr);
    ASSERT_NE(form->PageButton(TFormSetup::tpView), nullptr);
    EXPECT_EQ(form->CurrentPage(), TFormSetup::tpView);
    EXPECT_FALSE(form->findChild<QGroupBox *>(QStringLiteral("GroupUnit"))->isVisibleTo(form));

    // The brand's own unit, which the hidden drop-down cannot show, survives OK.
    ASSERT_EQ(main->Record().BaseUnit, 6);
    // Only the quick-view box changes; OK must not overwrite the brand's unit 6 with whatever the
    // hidden unit box holds.
    RunSetup(*main, [](TFormSetup &form) { Control<QCheckBox>(form, "CheckQuickView")->setChecked(true); }, "btnOK");
    EXPECT_EQ(main->Record().BaseUnit, 6);
    EXPECT_TRUE(main->Record().QuickView);
}

TEST_F(FormSetupTest, OtherBrandsOfferAllFourPages)
{
    Start();
    TFormSetup *form = main->FormSetup();
    // Every page has a button, and clicking it makes that page current.
    for (TFormSetup::TPage page : {TFormSetup::tpGeneral, TFormSetup::tpInterface, TFormSetup::tpExport,
                                   TFormSetup::tpView}) {
        ASSERT_NE(form->PageButton(page), nullptr);
        form->PageButton(page)->click();
        EXPECT_EQ(form->CurrentPage(), page);
    }
}
