/*
 * Checks the HLS colour helpers, which work on a 0–240 scale, and the TZQColorScheme value type:
 * its table defaults, the colours it derives when one is picked, and how it reads and writes its
 * INI "Color" and "Intensity" sections. It also checks TZQColorSchemeStore, which holds the
 * current scheme in ZQDefault.zqc inside a folder, writes that file on each SetScheme, emits
 * Changed, and saves or loads named .zqc files. Each store test runs in its own QTemporaryDir, so
 * it starts from an empty folder.
 */
#include "setup/ZQColorSchemeStore.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing inside the helper.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fatal gtest assertion in a void helper only returns from the helper; the calling test goes on,
// with the file unwritten.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(HlsColorTest, ConvertsOnThe240Scale)
{
    // The triple is hue, luminance, saturation. Hueless greys report hue 160. Example: (0,128,128)
    // has max 128 and min 0, so luminance is 128*240/510 = 60.2, giving 60, and saturation is full
    // 240.
    struct TCase { TColorRef color; THlsColor hls; };
    const TCase cases[] = {
        {ColorRef(255, 255, 255), {160, 240, 0}},
        {ColorRef(0, 0, 0), {160, 0, 0}},
        {ColorRef(255, 0, 0), {0, 120, 240}},
        {ColorRef(0, 255, 0), {80, 120, 240}},
        {ColorRef(0, 0, 255), {160, 120, 240}},
        {ColorRef(0, 128, 128), {120, 60, 240}},
        {ColorRef(240, 240, 0), {40, 113, 240}},
    };
    for (const TCase &c : cases) {
        // Prints the colour with any failure, so the failing case can be told apart.
        SCOPED_TRACE(c.color);
        EXPECT_EQ(RgbToHls(c.color), c.hls);
    }
}

TEST(HlsColorTest, RoundTripStaysWithinRounding)
{
    // A step of 17 gives 16 values per channel and includes both 0 and 255 (15*17), so 4096
    // colours are tested. The first colour that is off by more than 2 in a channel stops the test
    // and prints r g b.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                const TColorRef back = HlsToRgb(RgbToHls(ColorRef(r, g, b)));
                ASSERT_LE(std::abs(RedOf(back) - r), 2) << r << ' ' << g << ' ' << b;
                ASSERT_LE(std::abs(GreenOf(back) - g), 2) << r << ' ' << g << ' ' << b;
                ASSERT_LE(std::abs(BlueOf(back) - b), 2) << r << ' ' << g << ' ' << b;
            }
}

TEST(HlsColorTest, LumaShiftIsClampedToTheScale)
{
    // The luminance shift is clamped to 0..240. White at 240 shifted by -128 gives 112, and
    // 112*255/240 = 119 grey. Shifts of -255 and +255 saturate to black and white whatever the
    // hue.
    EXPECT_EQ(AdjustLuma(ColorRef(255, 255, 255), -128), ColorRef(119, 119, 119));
    EXPECT_EQ(AdjustLuma(ColorRef(255, 0, 0), -60), ColorRef(128, 0, 0));
    EXPECT_EQ(AdjustLuma(ColorRef(0, 128, 128), 60), ColorRef(0, 255, 255));
    EXPECT_EQ(AdjustLuma(ColorRef(10, 20, 30), -255), ColorRef(0, 0, 0));
    EXPECT_EQ(AdjustLuma(ColorRef(10, 20, 30), 255), ColorRef(255, 255, 255));
}

TEST(ColorSchemeTest, DefaultsFollowTheTable)
{
    // Defaults returns the fixed table. Axis 16777215 is 0xFFFFFF, white.
    const TZQColorScheme s = TZQColorScheme::Defaults();
    EXPECT_EQ(s.Background, 0u);
    EXPECT_EQ(s.Axis, 16777215u);
    EXPECT_EQ(s.GridIntensity, -160);
    EXPECT_EQ(s.AxisDivider, ColorRef(119, 119, 119));
    EXPECT_EQ(s.Graph, ColorRef(0, 0, 255));
    EXPECT_EQ(s.ClipArea, ColorRef(0, 128, 128));
    EXPECT_EQ(s.ClipHighlight, ColorRef(0, 255, 255));
    EXPECT_EQ(s.ClipAlpha, 120);
    EXPECT_EQ(s.RestArea, ColorRef(128, 0, 0));
    EXPECT_EQ(s.RestHighlight, ColorRef(255, 0, 0));
    EXPECT_EQ(s.RestAlpha, 100);
    EXPECT_EQ(s.BlockedEcho, ColorRef(128, 128, 128));
    EXPECT_EQ(s.CouplingEcho, ColorRef(0, 128, 128));
    EXPECT_EQ(s.Layer[0], ColorRef(240, 240, 0));
    EXPECT_EQ(s.Layer[4], ColorRef(2, 120, 255));
    EXPECT_EQ(s.Layer[7], ColorRef(255, 251, 240));

    // Unlike Defaults, Restored derives AxisDivider from the axis colour and GridIntensity, and
    // frames selections in the axis colour.
    const TZQColorScheme restored = TZQColorScheme::Restored();
    EXPECT_EQ(restored.AxisDivider, AdjustLuma(ColorRef(255, 255, 255), -160));
    EXPECT_EQ(restored.SelectionFrame, ColorRef(255, 255, 255));
}

TEST(ColorSchemeTest, PickingADomainColourSetsItsHighlight)
{
    TZQColorScheme s = TZQColorScheme::Defaults();
    // Picking a clip or rest area colour also sets its highlight to that colour lightened by 60.
    // Picking the background sets SelectionFrame to its inverse: 255 minus each channel turns
    // (10,20,30) into (245,235,225). ceLayer1 + n addresses Layer[n] in both directions.
    s.SetEntryColor(ceClipArea, ColorRef(0, 0, 128));
    EXPECT_EQ(s.ClipArea, ColorRef(0, 0, 128));
    EXPECT_EQ(s.ClipHighlight, AdjustLuma(ColorRef(0, 0, 128), 60));
    s.SetEntryColor(ceRestArea, ColorRef(0, 100, 0));
    EXPECT_EQ(s.RestHighlight, AdjustLuma(ColorRef(0, 100, 0), 60));
    s.SetEntryColor(ceBackground, ColorRef(10, 20, 30));
    EXPECT_EQ(s.SelectionFrame, ColorRef(245, 235, 225));
    s.SetEntryColor(TZQColorEntry(ceLayer1 + 7), ColorRef(1, 2, 3));
    EXPECT_EQ(s.Layer[7], ColorRef(1, 2, 3));
    EXPECT_EQ(s.EntryColor(TZQColorEntry(ceLayer1 + 7)), ColorRef(1, 2, 3));

    // Assigning Axis directly derives nothing. SetGridIntensity clamps -400 to -255 and recomputes
    // AxisDivider from Axis; a shift of -255 takes luminance to 0, which is black.
    s.Axis = ColorRef(200, 200, 200);
    s.SetGridIntensity(-400);
    EXPECT_EQ(s.GridIntensity, -255);
    EXPECT_EQ(s.AxisDivider, ColorRef(0, 0, 0));
}

// "Axis" is a key of both sections: the colour in "Color", the grid
// intensity in "Intensity".
TEST(ColorSchemeTest, FileKeepsEachValueInItsSection)
{
    TZQColorScheme s = TZQColorScheme::Defaults();
    s.SetEntryColor(ceAxis, ColorRef(1, 2, 3));
    s.SetGridIntensity(-90);
    s.SetEntryColor(ceClipArea, ColorRef(0, 0, 200));
    // SetEntryColor has already derived a highlight; overwriting it checks that Write stores the
    // highlight as it is rather than recomputing it.
    s.ClipHighlight = ColorRef(9, 9, 9); // a file may hold any highlight
    s.RestAlpha = 7;
    TIniFile file;
    s.Write(file);
    // Colours are stored as integers with red in the low byte, so (1,2,3) becomes 0x030201. Alpha
    // values live only in "Intensity", and "Color" holds exactly 18 keys.
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Color"), QStringLiteral("Axis"), 0), 0x030201);
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Intensity"), QStringLiteral("Axis"), 0), -90);
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Intensity"), QStringLiteral("RestAlpha"), 0), 7);
    EXPECT_FALSE(file.KeyExists(QStringLiteral("Color"), QStringLiteral("ClipAlpha")));
    EXPECT_EQ(file.Keys(QStringLiteral("Color")).size(), 18);

    TZQColorScheme back = TZQColorScheme::Restored();
    // Read replaces every stored field, including the odd highlight, so the starting Restored
    // values do not leak through.
    back.Read(file);
    s.SelectionFrame = s.Axis; // loading frames selections in the axis colour
    EXPECT_EQ(back, s);
}

TEST(ColorSchemeTest, MissingAndUnusableValuesReadAsDefaults)
{
    TIniFile file;
    // Each bad value falls back by its own rule. Unparsable text (Graph), a negative colour
    // (Layer2, which is Layer[1]) and one above 24 bits (Layer3, which is Layer[2]) take the
    // default. Background=255 is accepted as pure red. Out-of-range intensities are clamped:
    // ClipAlpha 999 becomes 255 and Axis -1000 becomes -255.
    file.SetContent("[Color]\r\nGraph=banana\r\nLayer2=-5\r\nLayer3=2147483647\r\nBackground=255\r\n"
                    "[Intensity]\r\nClipAlpha=999\r\nAxis=-1000\r\n");
    TZQColorScheme s;
    s.Read(file);
    const TZQColorScheme d = TZQColorScheme::Defaults();
    EXPECT_EQ(s.Background, 255u);
    EXPECT_EQ(s.Graph, d.Graph);
    EXPECT_EQ(s.Layer[1], d.Layer[1]);
    EXPECT_EQ(s.Layer[2], d.Layer[2]);
    EXPECT_EQ(s.ClipAlpha, 255);
    EXPECT_EQ(s.GridIntensity, -255);
    EXPECT_EQ(s.RestAlpha, d.RestAlpha);
    // AxisDivider is read as a value of its own, so it keeps the default even though GridIntensity
    // was clamped to -255.
    EXPECT_EQ(s.AxisDivider, d.AxisDivider);
}

TEST(ColorSchemeStoreTest, MissingDefaultFileGivesDefaultsAndIsCreated)
{
    QTemporaryDir dir;
    // A store whose folder has no default file starts from Defaults and writes nothing until
    // Flush. A second store on the same folder then reads the file back.
    TZQColorSchemeStore store(dir.path());
    EXPECT_EQ(store.Scheme(), TZQColorScheme::Defaults());
    EXPECT_FALSE(QFile::exists(store.DefaultPath()));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.DefaultPath(), dir.filePath(QStringLiteral("ZQDefault.zqc")));
    const TZQColorSchemeStore again(dir.path());
    EXPECT_EQ(again.Scheme(), TZQColorScheme::Defaults());
}

TEST(ColorSchemeStoreTest, EveryChangeIsWrittenAtOnceKeepingOtherKeys)
{
    QTemporaryDir dir;
    // A file with a comment line and a foreign section. The store must keep both and rewrite only
    // its own keys. Graph=255 loads as red.
    WriteBytes(dir.filePath(QStringLiteral("ZQDefault.zqc")), "; kept\r\n[Other]\r\nA=1\r\n[Color]\r\nGraph=255\r\n");
    TZQColorSchemeStore store(dir.path());
    EXPECT_EQ(store.Scheme().Graph, 255u);
    int changes = 0;
    // Changed is emitted once for each accepted SetScheme.
    QObject::connect(&store, &TZQColorSchemeStore::Changed, [&changes] { ++changes; });

    TZQColorScheme s = store.Scheme();
    s.SetEntryColor(ceGraph, ColorRef(0, 200, 0));
    ASSERT_TRUE(store.SetScheme(s));
    EXPECT_EQ(changes, 1);
    const QByteArray bytes = FileBytes(store.DefaultPath());
    EXPECT_TRUE(bytes.startsWith("; kept\r\n[Other]\r\nA=1\r\n"));
    // (0,200,0) is stored as 200*256 = 51200.
    EXPECT_TRUE(bytes.contains("Graph=51200\r\n"));
    EXPECT_EQ(TZQColorSchemeStore(dir.path()).Scheme().Graph, ColorRef(0, 200, 0));
}

TEST(ColorSchemeStoreTest, FailedWriteIsReportedAndTheSchemeStaysInUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ZQDefault.zqc"))); // nothing can replace a folder
    TZQColorSchemeStore store(dir.path());
    TZQColorScheme s = store.Scheme();
    s.SetEntryColor(ceGraph, ColorRef(1, 1, 1));
    // On a failed write SetScheme returns false and fills Error, but the new scheme stays current
    // in memory. Flush fails the same way while the folder blocks the file.
    EXPECT_FALSE(store.SetScheme(s));
    EXPECT_FALSE(store.Error().isEmpty());
    EXPECT_EQ(store.Scheme().Graph, ColorRef(1, 1, 1));
    EXPECT_FALSE(store.Flush());
}

TEST(ColorSchemeStoreTest, SchemeFilesGetCleanNamesAndTheirExtension)
{
    struct TCase { const char *given; const char *expected; };
    // SchemeFileName forces a lower-case .zqc extension in place of any other, keeps inner dots,
    // drops ? * | and surrounding spaces, and returns an empty string when no name is left.
    const TCase cases[] = {
        {"/tmp/dark.txt", "/tmp/dark.zqc"},
        {"/tmp/dark", "/tmp/dark.zqc"},
        {"/tmp/my.dark.ZQC", "/tmp/my.dark.zqc"},
        {"/tmp/da?r*k|.zqc", "/tmp/dark.zqc"},
        {"/tmp/ night .zqc", "/tmp/night.zqc"},
        {"/tmp/??.zqc", ""},
        {"/tmp/..zqc", ""},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TZQColorSchemeStore::SchemeFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;
}

TEST(ColorSchemeStoreTest, SavedSchemeLoadsBackAndUnreadableFileChangesNothing)
{
    QTemporaryDir dir;
    TZQColorSchemeStore store(dir.path());
    TZQColorScheme s = store.Scheme();
    s.SetEntryColor(ceClipArea, ColorRef(50, 60, 70));
    ASSERT_TRUE(store.SetScheme(s));
    // SaveFile applies SchemeFileName, so mine.txt is written as mine.zqc.
    ASSERT_TRUE(store.SaveFile(dir.filePath(QStringLiteral("mine.txt"))));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mine.zqc"))));

    ASSERT_TRUE(store.SetScheme(TZQColorScheme::Restored()));
    // A file that cannot be read leaves the current scheme untouched.
    EXPECT_FALSE(store.LoadFile(dir.filePath(QStringLiteral("absent.zqc"))));
    EXPECT_EQ(store.Scheme(), TZQColorScheme::Restored());

    // A name without an extension finds mine.zqc. The loaded scheme becomes current and is written
    // to the default file, as the new store on the folder shows.
    ASSERT_TRUE(store.LoadFile(dir.filePath(QStringLiteral("mine"))));
    EXPECT_EQ(store.Scheme().ClipArea, ColorRef(50, 60, 70));
    EXPECT_EQ(store.Scheme().ClipHighlight, AdjustLuma(ColorRef(50, 60, 70), 60));
    EXPECT_EQ(store.Scheme().SelectionFrame, store.Scheme().Axis);
    EXPECT_EQ(TZQColorSchemeStore(dir.path()).Scheme().ClipArea, ColorRef(50, 60, 70));
}
