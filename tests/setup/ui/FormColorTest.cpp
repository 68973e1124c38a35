/*
 * Checks the colour-scheme window against a scheme store kept in a temporary folder, covering
 * picking, HLS editing, cancelling, restoring, saving and loading. TColorWindow builds the folder,
 * store, scripted dialog and window in that order. Its Saved() reads a second store from the same
 * folder, so the tests can tell what reached the file from what is only held in memory. The
 * store's Changed signal is counted to show that a single pick redraws once.
 */
#include "setup/ui/FormColor.h"
#include "setup/ui/AScanRenderer.h"

#include "support/ScriptedUserDialog.h"

#include <QApplication>
#include <QPixmap>
#include <QColorDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void EnsureApp()
{
    // argc and argv are static because QApplication keeps referring to them for its whole
    // lifetime. The application is created once and shared by every test in the process.
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

struct TColorWindow
{
    // Dir must come first because the store and window are built from its path, and members
    // initialise in declaration order.
    QTemporaryDir Dir;
    TZQColorSchemeStore Store{Dir.path()};
    ScriptedUserDialog Dialog;
    TFormColor Form{Store, Dialog, Dir.path()};

    TZQColorScheme Saved() const { return TZQColorSchemeStore(Dir.path()).Scheme(); }
};

} // namespace

TEST(FormColorTest, PickedColoursAreInUseAndWrittenAtOnce)
{
    EnsureApp();
    TColorWindow w;
    w.Form.Show();
    EXPECT_EQ(w.Form.SelectedEntry(), ceBackground);
    int redraws = 0;
    // Connected after Show, so only changes made by the test are counted.
    QObject::connect(&w.Store, &TZQColorSchemeStore::Changed, [&redraws] { ++redraws; });

    w.Form.findChild<QRadioButton *>(QStringLiteral("rbClipArea"))->click();
    // Teal 0,128,128 on the 0..240 HLS scale is hue 120, lightness 60 and saturation 240, and the
    // Lightness box shows the same 60.
    EXPECT_EQ(w.Form.Picker()->currentColor(), QColor(0, 128, 128));
    EXPECT_EQ(w.Form.PickedHls(), (THlsColor{120, 60, 240}));
    EXPECT_EQ(w.Form.findChild<QSpinBox *>(QStringLiteral("Lightness"))->value(), 60);

    w.Form.Picker()->setCurrentColor(QColor(0, 0, 200)); // as the person picks it
    // One pick emits one Changed. The file already carries the highlight derived from the new
    // colour, lifted by 60.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(w.Store.Scheme().ClipArea, ColorRef(0, 0, 200));
    EXPECT_EQ(w.Saved().ClipHighlight, AdjustLuma(ColorRef(0, 0, 200), 60));

    // Lightness typed on the 0..240 scale.
    w.Form.findChild<QSpinBox *>(QStringLiteral("Lightness"))->setValue(200);
    // The area colour is recomputed with lightness 200, and the picker follows it.
    EXPECT_EQ(RgbToHls(w.Store.Scheme().ClipArea).Lightness, 200);
    EXPECT_EQ(w.Form.Picker()->currentColor(), TAScanRenderer::Color(w.Store.Scheme().ClipArea));

    // The grid intensity shifts the white axis divider by -50 and is saved straight away.
    w.Form.SetGridIntensity(-50);
    EXPECT_EQ(w.Saved().AxisDivider, AdjustLuma(ColorRef(255, 255, 255), -50));

    // Five layer entries are offered, not six.
    EXPECT_TRUE(w.Form.findChild<QRadioButton *>(QStringLiteral("rbLayer5"))->isVisible());
    EXPECT_FALSE(w.Form.findChild<QRadioButton *>(QStringLiteral("rbLayer6"))->isVisible());

    // A screenshot is written only when the variable names a folder.
    const QString folder = qEnvironmentVariable("GAUGE_ASCAN_SAMPLE_DIR");
    if (!folder.isEmpty())
        w.Form.grab().save(folder + QStringLiteral("/form-color.png"));
}

TEST(FormColorTest, CancelAsksOnlyAfterAChangeAndPutsTheSchemeBack)
{
    EnsureApp();
    TColorWindow w;
    w.Form.Show();
    // Closing an unchanged window asks nothing.
    w.Form.reject();
    EXPECT_TRUE(w.Dialog.questions.isEmpty());
    EXPECT_FALSE(w.Form.isVisible());

    w.Form.Show();
    w.Form.SelectEntry(ceGraph);
    w.Form.PickColor(QColor(10, 20, 30));
    w.Dialog.answers = {IUserDialog::TAnswer::No};
    // With a change pending, No keeps the window open and the picked colour in use.
    w.Form.reject();
    EXPECT_EQ(w.Dialog.questions, QStringList{QStringLiteral("Discard changes?")});
    EXPECT_TRUE(w.Form.isVisible());
    EXPECT_EQ(w.Store.Scheme().Graph, ColorRef(10, 20, 30));

    w.Form.reject(); // Yes
    EXPECT_FALSE(w.Form.isVisible());
    // The scheme goes back to the one the window opened with, both in memory and in the file. In a
    // fresh folder that is the defaults.
    EXPECT_EQ(w.Store.Scheme(), TZQColorScheme::Defaults());
    EXPECT_EQ(w.Saved().Graph, TZQColorScheme::Defaults().Graph);
}

TEST(FormColorTest, LoadRestoresHighlightsFromTheFileAndRestoreAsksFirst)
{
    EnsureApp();
    TColorWindow w;
    w.Form.Show();
    w.Form.SelectEntry(ceRestArea);
    w.Form.PickColor(QColor(0, 90, 0));
    // Saved without an extension; the load below finds it as green.zqc.
    ASSERT_TRUE(w.Form.SaveScheme(w.Dir.filePath(QStringLiteral("green"))));

    w.Dialog.answers = {IUserDialog::TAnswer::No};
    // Restoring asks first. No leaves the picked colour, while the next call, with no scripted No
    // left, resets to the restored scheme.
    w.Form.RestoreColors();
    EXPECT_EQ(w.Dialog.questions.last(), QStringLiteral("Reset colors ?"));
    EXPECT_EQ(w.Store.Scheme().RestArea, ColorRef(0, 90, 0));
    w.Form.RestoreColors();
    EXPECT_EQ(w.Store.Scheme(), TZQColorScheme::Restored());

    // Loading brings back the saved area colour and derives its highlight with the +60 shift. The
    // picker shows it because the rest area is still the selected entry.
    ASSERT_TRUE(w.Form.LoadScheme(w.Dir.filePath(QStringLiteral("green.zqc"))));
    EXPECT_EQ(w.Store.Scheme().RestArea, ColorRef(0, 90, 0));
    EXPECT_EQ(w.Store.Scheme().RestHighlight, AdjustLuma(ColorRef(0, 90, 0), 60));
    EXPECT_EQ(w.Form.Picker()->currentColor(), QColor(0, 90, 0));

    // A missing file makes LoadScheme return false and report one message.
    EXPECT_FALSE(w.Form.LoadScheme(w.Dir.filePath(QStringLiteral("missing.zqc"))));
    EXPECT_EQ(w.Dialog.messages.size(), 1);
}
