/*
 * Checks TGaugeRemote, which copies a gauge's display line by line over a TGauge2 link into a
 * TDisplayPicture, optionally pressing a key first and reporting each line through OnLineRead. It
 * also checks TDisplayPicture's BMP and PNG output. TRemoteLink wires a simulator scenario through
 * a comm item to a gauge object. ExpectScreen compares the picture with the simulator's own
 * rendering of its model.
 */
#include "setup/GaugeRemote.h"

#include "comm/commands/GaugeTestLink.h"
#include "sim/GaugeDisplay.h"
#include "support/PictureDecode.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The display mirrored from the simulated gauge, keys pressed, pictures written.

namespace {

struct TRemoteLink
{
    std::shared_ptr<TGaugeSimulator> Sim;
    TZYKComm2Item Item;
    std::unique_ptr<TGauge2> Gauge;

    // No send delay, a short receive timeout and a single retry make injected faults fail quickly.
    // The gauge object is built last, on the already opened item.
    explicit TRemoteLink(const QString &scenario)
    {
        EnsureQtApp();
        Sim = TGaugeSimulator::FromScenario(scenario);
        Item.SetCmdSendDelay(0);
        Item.SetReceiveTimeout(100);
        Item.SetRetryMax(1);
        Item.AttachTransport(TGaugeSimulator::Attach(Sim));
        Item.Open(true);
        Gauge = std::make_unique<TGauge2>(Item);
    }
};

// The picture equals the simulator's screen, pixel for pixel.
void ExpectScreen(const TDisplayPicture &picture, const TGaugeModel &model)
{
    // Pixels holds one shade byte per pixel in row order, at index y*width+x. ShadeColour maps
    // each shade differently for mono displays.
    const TGaugeDisplay display(model);
    ASSERT_EQ(picture.Width(), display.Width());
    ASSERT_EQ(picture.Height(), display.Lines());
    const QByteArray shades = display.Pixels();
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            ASSERT_EQ(picture.Pixel(x, y), ShadeColour(shades[y * picture.Width() + x], model.Display == sdkMono))
                << x << "," << y;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GaugeRemote, TheSizeComesFromTheFirstLine)
{
    struct TCase { const char *scenario; int group; int width; int height; };
    // The group only sets the size shown before the first answer.
    for (const TCase c : {TCase{"full-gauge", 3, 160, 160}, TCase{"compact-gauge", 2, 128, 64}, TCase{"compact-gauge", 3, 128, 64}}) {
        SCOPED_TRACE(c.scenario);
        TRemoteLink link(QString::fromLatin1(c.scenario));
        // The picture size is taken from the first line read, so a compact scenario gives 128x64
        // even with group 3.
        TGaugeRemote remote(*link.Gauge, c.group);
        ASSERT_EQ(remote.Refresh(), TGaugeRemote::rfDone);
        EXPECT_EQ(remote.LinesRead(), c.height);
        ExpectScreen(remote.Picture(), link.Sim->Model());
    }
}

TEST(GaugeRemote, AKeyIsPressedBeforeTheDisplayIsRead)
{
    TRemoteLink link(QStringLiteral("full-gauge"));
    ScriptedUserDialog dialog;
    // The dialog receives the beep that follows an answered key press; the key is sent before any
    // line is read.
    TGaugeRemote remote(*link.Gauge, 3, &dialog);
    ASSERT_EQ(remote.Refresh(), TGaugeRemote::rfDone);
    const std::vector<uint32_t> before = remote.Picture().Pixels();
    ASSERT_EQ(remote.Refresh(QStringLiteral("3")), TGaugeRemote::rfDone);
    EXPECT_TRUE(remote.KeyAnswered());
    EXPECT_EQ(dialog.beeps, 1);
    EXPECT_EQ(link.Sim->Model().KeysPressed, QStringList{QStringLiteral("3")});
    EXPECT_NE(remote.Picture().Pixels(), before);
    ExpectScreen(remote.Picture(), link.Sim->Model());

    // A click while a refresh runs is ignored.
    TGaugeRemote::TRefresh nested = TGaugeRemote::rfDone;
    remote.OnLineRead = [&](int line) {
        if (line == 5)
            nested = remote.Refresh(QStringLiteral("E"));
    };
    ASSERT_EQ(remote.Refresh(), TGaugeRemote::rfDone);
    EXPECT_EQ(nested, TGaugeRemote::rfBusy);
    EXPECT_EQ(link.Sim->Model().KeysPressed.size(), 1);
}

TEST(GaugeRemote, AFailedLineEndsTheRefreshWithTheRestWhite)
{
    TRemoteLink link(QStringLiteral("full-gauge"));
    // The fault mutes the fourth display-line request. Three lines arrive, the failed line is
    // drawn red and every later line stays white.
    ASSERT_TRUE(link.Sim->Faults().Add(QStringLiteral("mute=DL:4")));
    TGaugeRemote remote(*link.Gauge, 3);
    EXPECT_EQ(remote.Refresh(), TGaugeRemote::rfFailed);
    EXPECT_EQ(remote.LinesRead(), 3);
    const TDisplayPicture &picture = remote.Picture();
    // Opaque black; the top of the alpha byte is set.
    EXPECT_EQ(picture.Pixel(0, 2), 0xFF000000u);  // read: the frame
    EXPECT_EQ(picture.Pixel(80, 3), TDisplayPicture::Red);
    EXPECT_EQ(picture.Pixel(80, 4), TDisplayPicture::White);
    EXPECT_EQ(picture.Pixel(0, 159), TDisplayPicture::White);
}

TEST(DisplayPicture, BitmapAndPngHoldThePixels)
{
    TDisplayPicture picture;
    picture.Reset(3, 2); // rows of 9 bytes padded to 12 in the bitmap
    const uint32_t row[] = {0xFF000000u, 0xFFC0C0C0u, 0xFF808080u};
    picture.SetRow(1, row);
    QTemporaryDir dir;
    // Save picks the format from the extension. No extension or an upper-case .BMP gives a .bmp
    // file, and FileNameFor reports the name that was actually written.
    for (const char *name : {"shot", "shot.png", "shot.BMP"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(picture.Save(path));
        const QString written = TDisplayPicture::FileNameFor(path);
        const QByteArray bytes = ReadAll(written);
        const TDecodedPicture decoded = written.endsWith(QLatin1String(".png")) ? DecodePng(bytes) : DecodeBmp(bytes);
        ASSERT_TRUE(decoded.Valid());
        EXPECT_EQ(decoded.Pixels, picture.Pixels());
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("shot.bmp"))));
    const QByteArray bmp = picture.ToBmp();
    // A 54-byte header plus two 12-byte rows. BMP stores rows bottom-up, so the first data bytes
    // belong to row 1, whose first pixel is black.
    EXPECT_EQ(bmp.size(), 54 + 2 * 12);
    EXPECT_EQ(bmp.mid(54, 3), QByteArray(3, '\0')); // bottom row first: black
    // A known chunk checksum: IEND's.
    EXPECT_EQ(picture.ToPng().right(4), QByteArray::fromHex("AE426082"));

    QString error;
    // Saving into a folder that does not exist fails and fills the error text.
    EXPECT_FALSE(picture.Save(dir.filePath(QStringLiteral("no/such/folder/x.png")), &error));
    EXPECT_FALSE(error.isEmpty());
}
