// The remote-control window on the in-process demo gauge.

#include "setup/ui/FormGaugeControl.h"

#include "comm/commands/GaugeTestLink.h"
#include "sim/GaugeDisplay.h"
#include "support/ScriptedUserDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void EnsureWidgetApp()
{
    // argc and argv stay static because QApplication keeps referring to them while it lives.
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Holds the simulator, the comm item and the gauge built on the item. Gauge is declared after
// Item, so it is destroyed first.
struct TControlLink
{
    std::shared_ptr<TGaugeSimulator> Sim;
    TZYKComm2Item Item;
    std::unique_ptr<TGauge2> Gauge;
    ScriptedUserDialog Dialog;

    explicit TControlLink(const QString &scenario)
    {
        EnsureWidgetApp();
        Sim = TGaugeSimulator::FromScenario(scenario);
        // No send delay, a 100 ms receive timeout and a retry limit of 1 keep each exchange short.
        Item.SetCmdSendDelay(0);
        Item.SetReceiveTimeout(100);
        Item.SetRetryMax(1);
        // The transport is attached before Open, and the gauge is created only once the item is
        // open.
        Item.AttachTransport(TGaugeSimulator::Attach(Sim));
        Item.Open(true);
        Gauge = std::make_unique<TGauge2>(Item);
    }
};

// Renders the simulator's own display model into the image the window's mirror must equal pixel
// for pixel. Shades are one byte per pixel, row by row. A mono display turns any non-zero shade
// black, while other displays index four greys from white to black.
QImage SimulatorScreen(const TGaugeModel &model)
{
    const TGaugeDisplay display(model);
    const QByteArray shades = display.Pixels();
    static const QRgb grey[] = {qRgb(255, 255, 255), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 0)};
    QImage image(display.Width(), display.Lines(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int shade = shades[y * image.width() + x];
            image.setPixel(x, y, model.Display == sdkMono ? (shade ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) : grey[shade]);
        }
    return image;
}

// Waits for the read the window starts when it opens.
void WaitForFirstRead(TFormGaugeControl &form)
{
    // Polls at most 200 times with 10 ms waits, about two seconds, and returns as soon as one line
    // has been read.
    for (int i = 0; i < 200 && form.Remote().LinesRead() == 0; ++i)
        QTest::qWait(10);
}

} // namespace

TEST(FormGaugeControl, MirrorsTheDisplayPressesKeysAndSavesPictures)
{
    TControlLink link(TGaugeSimulator::DemoScenario(false));
    TFormGaugeControl form(*link.Gauge, 3, link.Dialog, QDir::tempPath());
    form.show();
    WaitForFirstRead(form);
    EXPECT_EQ(form.DisplayImage(), SimulatorScreen(link.Sim->Model()));
    EXPECT_EQ(form.KeyButton(QStringLiteral("O"))->geometry(), QRect(137, 313, 33, 29));
    EXPECT_EQ(form.findChild<QWidget *>(QStringLiteral("Display"))->geometry(), QRect(50, 50, 160, 160));

    const QImage before = form.DisplayImage();
    // Pressing F2 reaches the simulator as key 2, and the mirrored display changes to the
    // simulator's new screen.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnF2")), Qt::LeftButton);
    EXPECT_EQ(link.Sim->Model().KeysPressed, QStringList{QStringLiteral("2")});
    EXPECT_NE(form.DisplayImage(), before);
    EXPECT_EQ(form.DisplayImage(), SimulatorScreen(link.Sim->Model()));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Remote control"));

    QTemporaryDir dir;
    // Two scripted names serve the two saves. The name without an extension is written as
    // menu.bmp, the other keeps .png, and both files must match the displayed image.
    link.Dialog.saveFiles << dir.filePath(QStringLiteral("menu")) << dir.filePath(QStringLiteral("menu.png"));
    form.SaveAsClick();
    form.SaveAsClick();
    for (const char *name : {"menu.bmp", "menu.png"}) {
        QImage saved(dir.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(saved.isNull()) << name;
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form.DisplayImage()) << name;
    }
}

TEST(FormGaugeControl, AFailedFirstLineLeavesTheRedLineOnWhite)
{
    TControlLink link(QStringLiteral("compact-gauge"));
    // The fault is added before the window opens, so the window's opening read already meets it.
    ASSERT_TRUE(link.Sim->Faults().Add(QStringLiteral("mute=DL:1")));
    TFormGaugeControl form(*link.Gauge, 2, link.Dialog, QDir::tempPath());
    form.show();
    // Waits a fixed 600 ms for the opening read instead of polling the line count.
    QTest::qWait(600);
    const QImage image = form.DisplayImage();
    ASSERT_EQ(image.size(), QSize(128, 64));
    // The compact display is 128 × 64. The test expects the top row red and the row below it
    // white, and Save As stays enabled.
    EXPECT_EQ(image.pixel(64, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(64, 1), qRgb(255, 255, 255));
    EXPECT_EQ(form.KeyButton(QStringLiteral("1"))->geometry(), QRect(75, 121, 36, 18));
    EXPECT_TRUE(form.findChild<QPushButton *>(QStringLiteral("btnSaveAs"))->isEnabled());
}
