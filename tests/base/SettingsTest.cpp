/*
 * Checks how TSettings reads and writes Settings.ini: defaults from TDefaults on a first start,
 * fallback to defaults for unreadable values, a fixed key order on save, and keeping sections and
 * keys it does not manage. Each test works on a fresh temp file via the fixture. Loaded builds a
 * TSettings from kDefaults and calls Load with a brand, since the brand changes how BaseUnit is
 * read. Window bounds, the brand-dependent base unit and creating a missing folder on save get
 * their own tests.
 */
#include "base/IniFile.h"
#include "base/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shell path, initial main-window bounds {1, 2, 3, 4}, and the system decimal separator used when
// the file gives none.
const TSettings::TDefaults kDefaults{QStringLiteral("/opt/gauge"), {1, 2, 3, 4}, u','};

class SettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared after dir, so dir is already constructed when this initializer calls filePath;
    // swapping the two members would read an unconstructed QTemporaryDir.
    QString file = dir.filePath(QStringLiteral("Settings.ini"));

    void WriteFile(const QByteArray &content)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QByteArray ReadFile()
    {
        QFile in(file);
        // A missing file reads as an empty array, so tests can compare without checking that the
        // file exists.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    TSettings Loaded(TBrand brand = brKorventhalium)
    {
        TSettings settings(kDefaults);
        settings.Load(file, brand);
        return settings;
    }
};

} // namespace

TEST_F(SettingsTest, FirstStartWithoutFileGivesDefaults)
{
    const TSettings settings = Loaded();

    TSettingsRecord expected;
    expected.DecimalSeparator = u','; // the system's separator
    // Apart from the system separator, the record equals a default-constructed TSettingsRecord;
    // the lines below spell out the values that matter.
    EXPECT_EQ(settings.Record, expected);
    EXPECT_EQ(settings.Record.Language, 2057);
    EXPECT_EQ(settings.Record.ViewStyle, 2);
    EXPECT_EQ(settings.Record.BaseUnit, 0);
    EXPECT_EQ(settings.Record.Decimal, 1);
    EXPECT_TRUE(settings.Record.AutoRange);
    EXPECT_FALSE(settings.Record.QuickView);
    EXPECT_TRUE(settings.Record.ExportOverview && settings.Record.ExportStats && settings.Record.ExportReadings
                && settings.Record.ExportNotes && settings.Record.ExportHisto && settings.Record.ExportTrend
                && settings.Record.ExportPicture);
    EXPECT_EQ(settings.ShellPath, QStringLiteral("/opt/gauge"));
    EXPECT_EQ(settings.MainWindow, (TWindowPlacement{wsNormal, {1, 2, 3, 4}}));
    // ParamForm does not come from kDefaults; it always starts at 40 for each edge.
    EXPECT_EQ(settings.ParamForm, (TWindowPlacement{wsNormal, {40, 40, 40, 40}}));
    EXPECT_EQ(settings.TreeWidth, 265);
    EXPECT_EQ(settings.ShellHeight, 83);
    EXPECT_FALSE(settings.LogFile || settings.RestoreReadings);
}

TEST_F(SettingsTest, GarbageValuesReadAsDefaults)
{
    // Section names are matched regardless of case. Text that is not a number falls back to the
    // default ("english", "two", "yes", "300px", "."). Any non-zero number counts as true.
    // Surrounding spaces are trimmed from " 1 " and from the user name.
    WriteFile("[setup]\r\n"
              "Language=english\r\n"
              "ViewStyle=\r\n"
              "Decimal=two\r\n"
              "AutoRange=yes\r\n"
              "DecimalSeparator=.\r\n"
              "FixDecimal=5\r\n"          // any non-zero number is true
              "ReportOutput= 1 \r\n"
              "user=  Inspector 7  \r\n"
              "[WINDOW]\r\n"
              "TreeWidth=300px\r\n"
              "ShellHeight=90\r\n");
    const TSettings settings = Loaded();

    EXPECT_EQ(settings.Record.Language, 2057);
    EXPECT_EQ(settings.Record.ViewStyle, 2);
    EXPECT_EQ(settings.Record.Decimal, 1);
    EXPECT_TRUE(settings.Record.AutoRange);
    EXPECT_EQ(settings.Record.DecimalSeparator, u',');
    EXPECT_TRUE(settings.Record.FixDecimal);
    EXPECT_EQ(settings.Record.ReportOutput, 1);
    EXPECT_EQ(settings.Record.User, QStringLiteral("Inspector 7"));
    EXPECT_EQ(settings.TreeWidth, 265);
    EXPECT_EQ(settings.ShellHeight, 90);
}

TEST_F(SettingsTest, SavesEveryKeyInLoadOrder)
{
    TSettings settings(kDefaults);
    settings.Record.DecimalSeparator = u'.';
    settings.Record.RS232 = 3;
    settings.LogFile = true; // never written
    ASSERT_TRUE(settings.Save(file));

    // The exact bytes written: five sections in this order with CRLF endings. [Window] writes
    // State before the bounds, while [ParamForm] writes it after. LogFile does not appear, because
    // no [Debug] section is written.
    EXPECT_EQ(ReadFile(), QByteArray(
        "[Setup]\r\nLanguage=2057\r\nLastDevice=\r\nUser=\r\nActivePort=0\r\nViewStyle=2\r\nBaseUnit=0\r\n"
        "FixDecimal=0\r\nDecimal=1\r\nAutoRange=1\r\nDecimalSeparator=46\r\nUseDefaultNotes=0\r\nPort=0\r\n"
        "RS232=3\r\nAutoSearch=0\r\nReportPreview=1\r\nExportOverview=1\r\nExportStats=1\r\n"
        "ExportReadings=1\r\nExportNotes=1\r\nExportHisto=1\r\nExportTrend=1\r\nExportPicture=1\r\n"
        "QuickView=0\r\nShowDeleteReadings=1\r\nReportOutput=0\r\n"
        "[Window]\r\nState=0\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nTreeWidth=265\r\nShellHeight=83\r\n"
        "[ParamForm]\r\nLeft=40\r\nTop=40\r\nWidth=40\r\nHeight=40\r\nState=0\r\n"
        "[Files]\r\nShellPath=/opt/gauge\r\nNotesDefaultDir=\r\nExportDir=\r\nCompanyLogo=\r\n"
        "[Special]\r\nReadingsOnOneTab=0\r\nCharBlockDescription=0\r\nShowDemoGauge=1\r\nCsvByteOrderMark=0\r\n"
        "CsvBlockRows=0\r\n"));

    // Everything written reads back the same.
    settings.Record.ExportDir = QStringLiteral("/home/qa/export");
    settings.Record.ExportTrend = false;
    settings.Record.CharBlockDescription = true;
    settings.Record.CsvBlockRows = true;
    ASSERT_TRUE(settings.Save(file));
    // Changed values, including ExportDir, read back equal after save and load.
    EXPECT_EQ(Loaded().Record, settings.Record);
}

TEST_F(SettingsTest, DebugUserAndUnknownKeysSurviveLoadAndSave)
{
    // These sections are kept byte for byte. Even after LogFile and RestoreReadings are set to
    // false and saved, [Debug] still says LogFile=1 and RestoreReadings=7.
    const QByteArray kept = "[Debug]\r\nLogFile=1\r\nRestoreReadings=7\r\n"
                            "[User]\r\nLine1=Paint Shop\r\nLine2=Hall 3\r\n"
                            "[Custom]\r\nNote=keep me\r\n";
    WriteFile("[Setup]\r\nLanguage=1031\r\nUnknownKey=42\r\n" + kept);

    TSettings settings = Loaded();
    EXPECT_TRUE(settings.LogFile);
    // RestoreReadings=7 reads as true because any non-zero number counts.
    EXPECT_TRUE(settings.RestoreReadings);
    settings.LogFile = false;
    settings.RestoreReadings = false;
    ASSERT_TRUE(settings.Save(file));

    const QByteArray saved = ReadFile();
    // Keys already in the file stay in place, an unknown key among them. Known keys missing from
    // the file are appended after them, so LastDevice follows UnknownKey.
    EXPECT_TRUE(saved.startsWith("[Setup]\r\nLanguage=1031\r\nUnknownKey=42\r\nLastDevice=\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains(kept)) << saved.constData();
}

TEST_F(SettingsTest, BoundsOnlyInNormalState)
{
    // State=2 is wsMaximized for both windows.
    WriteFile("[Window]\r\nState=2\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeight=400\r\n"
              "[ParamForm]\r\nState=2\r\nLeft=5\r\nTop=6\r\nWidth=7\r\nHeight=8\r\n");
    TSettings settings = Loaded();
    // Main-window bounds are read only in the normal state, so the kDefaults bounds remain.
    // ParamForm bounds are taken whatever its state.
    EXPECT_EQ(settings.MainWindow, (TWindowPlacement{wsMaximized, {1, 2, 3, 4}})); // initial bounds
    EXPECT_EQ(settings.ParamForm, (TWindowPlacement{wsMaximized, {5, 6, 7, 8}}));  // read in any state

    settings.MainWindow.Bounds = {0, 0, 1920, 1080};
    settings.ParamForm.Bounds = {0, 0, 1920, 1080};
    ASSERT_TRUE(settings.Save(file));
    TIniFile saved(file);
    // In the maximized state, Save writes State but leaves the old bounds. The new 1920 widths do
    // not appear; the stored 300 and 7 remain.
    EXPECT_EQ(saved.ReadInteger("Window", "State", -1), 2);
    EXPECT_EQ(saved.ReadInteger("Window", "Width", -1), 300);
    EXPECT_EQ(saved.ReadInteger("ParamForm", "Width", -1), 7);

    settings.MainWindow = {wsNormal, {11, 12, 13, 14}};
    ASSERT_TRUE(settings.Save(file));
    // Once the state is normal, the bounds are saved and read back.
    EXPECT_EQ(Loaded().MainWindow, (TWindowPlacement{wsNormal, {11, 12, 13, 14}}));
}

TEST_F(SettingsTest, BaseUnitFollowsBrand)
{
    struct Case { TBrand brand; const char *stored; int expected; };
    // Tarvex always gets 6, whatever is stored. Korventhalium and Vantrell turn the shown 6, 7 and
    // 200 into 0. Other and Belcaronis keep 5 and 3.
    const Case cases[] = {
        {brTarvex, nullptr, 6},        {brTarvex, "0", 6},   {brTarvex, "7", 6},   // never read for Tarvex
        {brKorventhalium, "6", 0},     {brVantrell, "7", 0}, {brOther, "5", 5},
        {brKorventhalium, "200", 0},   {brBelcaronis, "3", 3},
    };
    for (const Case &c : cases) {
        // A null entry writes an empty file, so no BaseUnit key exists.
        WriteFile(c.stored ? "[Setup]\r\nBaseUnit=" + QByteArray(c.stored) + "\r\n" : QByteArray());
        EXPECT_EQ(Loaded(c.brand).Record.BaseUnit, c.expected) << c.brand << ' ' << (c.stored ? c.stored : "-");
    }

    // A Tarvex installation saves unit 6; another brand reading that file gets 0.
    QFile::remove(file);
    // Removing the file first gives a clean Tarvex save, which writes 6. A Korventhalium load of
    // that same file then gives 0.
    ASSERT_TRUE(Loaded(brTarvex).Save(file));
    EXPECT_EQ(TIniFile(file).ReadInteger("Setup", "BaseUnit", -1), 6);
    EXPECT_EQ(Loaded(brKorventhalium).Record.BaseUnit, 0);
}

TEST_F(SettingsTest, SaveCreatesVanishedFolder)
{
    // Neither "gone" nor "Dalvo 7" exists; Save creates both before writing.
    const QString nested = dir.filePath(QStringLiteral("gone/Dalvo 7/Settings.ini"));
    TSettings settings(kDefaults);
    settings.Record.Language = 1036;
    ASSERT_TRUE(settings.Save(nested));
    TSettings reloaded(kDefaults);
    reloaded.Load(nested, brOther);
    EXPECT_EQ(reloaded.Record.Language, 1036);

    // A folder that cannot be made is reported, not hidden.
    const QString blocked = dir.filePath(QStringLiteral("plain-file"));
    // An ordinary file sits where the folder should be, so the folder cannot be created and Save
    // returns false.
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_FALSE(settings.Save(blocked + QStringLiteral("/Settings.ini")));
}
