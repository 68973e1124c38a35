/*
 * Tests the workbook export by writing it and reading the file back. It covers which sheets appear
 * and how they are named, rounded numbers with their number formats, unit conversion, section
 * frames, readings, block readings, one-tab layouts, continuation sheets, notes, and failed
 * writes. Every test starts from the fixture's batch and options, changes some settings and reads
 * cells by reference.
 */
#include "ExportFixture.h"

#include "present/SheetNames.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

using WorkbookExportTest = ExportTest;

// An empty numberFormat means the cell must carry no number format at all.
void ExpectNumber(const TWorkbookReader &book, const TWorkbookReader::TSheet &sheet, const QString &reference,
                  double number, const QString &numberFormat = {})
{
    const TWorkbookReader::TCell cell = sheet.Cells.value(reference);
    EXPECT_TRUE(cell.IsNumber) << reference.toStdString() << " holds " << cell.Text.toStdString();
    EXPECT_DOUBLE_EQ(cell.Number, number) << reference.toStdString();
    EXPECT_EQ(book.StyleOf(cell).NumberFormat, numberFormat) << reference.toStdString();
}

TEST_F(WorkbookExportTest, SheetsFollowTheSettingsInOrder)
{
    AddReadings({{10}, {20}});
    // By default there are four sheets, in this order; switching parts off drops their sheets.
    EXPECT_EQ(Export().SheetNames(),
              (QStringList{QStringLiteral("Overview"), QStringLiteral("Statistics"), QStringLiteral("Readings"),
                           QStringLiteral("Notes")}));

    content.Overview = false;
    content.Notes = false;
    EXPECT_EQ(Export().SheetNames(), (QStringList{QStringLiteral("Statistics"), QStringLiteral("Readings")}));

    // The Tarvex brand gets only the sheets it fills: no empty ones.
    content = {};
    options.Brand = brTarvex;
    EXPECT_EQ(Export().SheetNames(), (QStringList{QStringLiteral("Measurement values"), QStringLiteral("Notes")}));
}

TEST_F(WorkbookExportTest, SeveralSeriesGiveSheetNamesWithTheSeries)
{
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    AddReadings({{10}});
    AddReadings({{11}}, 1);
    content.Overview = false;
    content.Notes = false;
    // With two series each sheet kind repeats once per series, and the series name follows in
    // brackets.
    EXPECT_EQ(Export().SheetNames(),
              (QStringList{QStringLiteral("Statistics (Total)"), QStringLiteral("Statistics (Layer 1)"),
                           QStringLiteral("Readings (Total)"), QStringLiteral("Readings (Layer 1)")}));
}

TEST(SheetNames, AreCleanedCutAndUnique)
{
    // Names clash without regard to case, and each clash gets the next number for that name:
    // "readings" is the second and the next "Readings" the third.
    TSheetNames names;
    EXPECT_EQ(names.Add(QStringLiteral("Readings")), QStringLiteral("Readings"));
    EXPECT_EQ(names.Add(QStringLiteral("readings")), QStringLiteral("readings (2)"));
    EXPECT_EQ(names.Add(QStringLiteral("Readings")), QStringLiteral("Readings (3)"));
    EXPECT_EQ(names.Add(QStringLiteral("a[b]c:d*e?f/g\\h")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(names.Add(QStringLiteral("'quoted'")), QStringLiteral("quoted"));
    EXPECT_EQ(names.Add(QStringLiteral("[]")), QStringLiteral("Sheet"));
    const QString longName(40, u'x');
    // Names are cut to 31 characters. A numbered duplicate shortens the base to 27 so that " (2)"
    // still fits in the 31.
    EXPECT_EQ(names.Add(longName), QString(31, u'x'));
    EXPECT_EQ(names.Add(longName), QString(27, u'x') + QStringLiteral(" (2)"));
}

TEST_F(WorkbookExportTest, StatisticsValuesAreRoundedNumbersWithTheirFormat)
{
    AddReadings({{12.344}});
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
    batch->Series(0).Cp = 1.3333;
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Statistics"));

    EXPECT_EQ(Text(sheet, QStringLiteral("B12")), QStringLiteral("Mean:"));
    // The mean 12.344 is stored as 12.34 with two decimals, one more than the readings' 12.3.
    ExpectNumber(book, sheet, QStringLiteral("C12"), 12.34, QStringLiteral("0.00_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D12")), QStringLiteral("um"));
    // Cp 1.3333 becomes 1.333 with three decimals.
    ExpectNumber(book, sheet, QStringLiteral("C20"), 1.333, QStringLiteral("0.000_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D20")), QStringLiteral("*"));
    // Cpk is missing without limits, and so are the limits themselves.
    EXPECT_EQ(Text(sheet, QStringLiteral("C21")), QStringLiteral("---"));
    EXPECT_EQ(Text(sheet, QStringLiteral("G4")), QStringLiteral("---"));
    EXPECT_EQ(Text(sheet, QStringLiteral("H4")), QStringLiteral("um"));
    // Readings and extremes have no extra decimals and no number format.
    ExpectNumber(book, sheet, QStringLiteral("G11"), 12.3);
}

TEST_F(WorkbookExportTest, MilsConvertThicknessesButNotRatios)
{
    // At 25.4 µm per mil, 254, 508 and 762 µm are 10, 20 and 30 mils, so the mean is 20.
    AddReadings({{254}, {508}, {762}});
    SetLimits(1016, 0);
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
    batch->CalcStatistics();
    options.Format.BaseUnit = tuMils;
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Statistics"));

    ExpectNumber(book, sheet, QStringLiteral("C12"), 20, QStringLiteral("0.0_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D12")), QStringLiteral("mils"));
    // The spread over the mean (254/508 = 50%) is a ratio and stays unconverted.
    ExpectNumber(book, sheet, QStringLiteral("C14"), 50, QStringLiteral("0.0_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D14")), QStringLiteral("%"));
    // (1016 - 0) / (6 × 254) = 0.667 is unitless too, and the upper limit of 1016 µm appears as 40
    // mils.
    ExpectNumber(book, sheet, QStringLiteral("C20"), 0.667, QStringLiteral("0.000_)"));
    ExpectNumber(book, sheet, QStringLiteral("G4"), 40);
    EXPECT_EQ(Text(sheet, QStringLiteral("H4")), QStringLiteral("mils"));
}

TEST_F(WorkbookExportTest, AutomaticRangeNeverSwitchesTheSheetsUnit)
{
    AddReadings({{1500}});
    options.Format.AutoRange = true;
    const TWorkbookReader book = Export();
    const auto &readings = book.Sheet(QStringLiteral("Readings"));
    // 1500 µm stays 1500 in um on the Readings sheet and on the Statistics sheet, even with
    // automatic range switched on.
    ExpectNumber(book, readings, QStringLiteral("B4"), 1500);
    EXPECT_EQ(Text(readings, QStringLiteral("C4")), QStringLiteral("um"));
    ExpectNumber(book, book.Sheet(QStringLiteral("Statistics")), QStringLiteral("G11"), 1500);
}

TEST_F(WorkbookExportTest, EmptySeriesShowsMissingExtremes)
{
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Statistics"));
    // Without readings the extremes show "---", but the unit column is still filled.
    for (const char *reference : {"G11", "G12", "G13"})
        EXPECT_EQ(Text(sheet, QString::fromLatin1(reference)), QStringLiteral("---")) << reference;
    EXPECT_EQ(Text(sheet, QStringLiteral("H11")), QStringLiteral("um"));
}

TEST_F(WorkbookExportTest, SectionsAreTitledMergedAndFramed)
{
    AddReadings({{10}});
    const TWorkbookReader book = Export();
    const auto &overview = book.Sheet(QStringLiteral("Overview"));
    const auto title = overview.Cells.value(QStringLiteral("B2"));
    EXPECT_EQ(title.Text, QStringLiteral("Batch"));
    EXPECT_TRUE(book.StyleOf(title).Bold);
    EXPECT_EQ(book.StyleOf(title).Size, 12);
    // Borders list the sides as letters. The title is the frame's top-left corner, C7 its
    // bottom-right and B5 lies on the left edge only.
    EXPECT_TRUE(overview.Merges.contains(QStringLiteral("B2:C2")));
    EXPECT_EQ(book.StyleOf(title).Borders, QStringLiteral("lt"));
    EXPECT_EQ(book.StyleOf(overview.Cells.value(QStringLiteral("C7"))).Borders, QStringLiteral("rb"));
    EXPECT_EQ(book.StyleOf(overview.Cells.value(QStringLiteral("B5"))).Borders, QStringLiteral("l"));
    EXPECT_EQ(Text(overview, QStringLiteral("B4")), QStringLiteral("Batch name:"));
    // Without calibrations the calibration frame ends at row 21.
    EXPECT_EQ(book.StyleOf(overview.Cells.value(QStringLiteral("C21"))).Borders, QStringLiteral("rb"));
    EXPECT_EQ(std::floor(overview.Widths.value(2)), 40);

    const auto &statistics = book.Sheet(QStringLiteral("Statistics"));
    EXPECT_TRUE(statistics.Merges.contains(QStringLiteral("B10:D10")));
    EXPECT_TRUE(statistics.Merges.contains(QStringLiteral("F16:H16")));
    EXPECT_EQ(book.StyleOf(statistics.Cells.value(QStringLiteral("H20"))).Borders, QStringLiteral("rb"));
}

TEST_F(WorkbookExportTest, OverviewListsCalibrationsAndTheirPoints)
{
    TCalibrationData &calibrations = batch->CalibrationData();
    calibrations.SetAvailable(0, 1);
    calibrations.SetName(0, QStringLiteral("Steel"));
    calibrations.SetPointThickness(0, 0, 50);
    // Point state 2 is listed and state 1 is not, so C23 stays empty but still closes the frame.
    calibrations.SetPointState(0, 0, 2);
    calibrations.SetPointThickness(0, 1, 70);
    calibrations.SetPointState(0, 1, 1);
    batch->SetText(TBatchObject::tfCalTypeText, QStringLiteral("Two point"));
    const TWorkbookReader book = Export();
    const auto &overview = book.Sheet(QStringLiteral("Overview"));
    EXPECT_EQ(Text(overview, QStringLiteral("B20")), QStringLiteral("Calibration mode:"));
    EXPECT_EQ(Text(overview, QStringLiteral("C20")), QStringLiteral("Two point"));
    EXPECT_EQ(Text(overview, QStringLiteral("C21")), QStringLiteral("Steel"));
    EXPECT_EQ(Text(overview, QStringLiteral("C22")), QStringLiteral("50 um"));
    EXPECT_FALSE(overview.Cells.value(QStringLiteral("C23")).Text.size());
    EXPECT_EQ(book.StyleOf(overview.Cells.value(QStringLiteral("C23"))).Borders, QStringLiteral("rb"));
}

TEST_F(WorkbookExportTest, ReadingsListCountedAndDeletedReadings)
{
    // 10 lies below 15 and is reading 1. The rfPresent reading shows "X" and takes no number, so
    // 30 becomes number 2 and lies above 25. The last reading has no value.
    AddReadings({{10}, {20, rfPresent}, {30}, {NoValue, 0}});
    SetLimits(25, 15);
    batch->CalcStatistics();
    // Note index 2 is the third stored reading, shown as number 2. The vertical tab splits the
    // note across F6 and G6.
    AddNote('M', 2, QStringLiteral("abc") + QChar(0x0B) + QStringLiteral("def"));

    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Readings"));
    EXPECT_EQ(Text(sheet, QStringLiteral("A1")), QStringLiteral("Single readings"));
    EXPECT_TRUE(sheet.Merges.contains(QStringLiteral("A1:F1")));
    EXPECT_EQ(Text(sheet, QStringLiteral("E3")), QStringLiteral("OOT"));
    EXPECT_TRUE(book.StyleOf(sheet.Cells.value(QStringLiteral("F3"))).Bold);
    ExpectNumber(book, sheet, QStringLiteral("A4"), 1);
    EXPECT_EQ(Text(sheet, QStringLiteral("E4")), QStringLiteral("<<<"));
    EXPECT_EQ(Text(sheet, QStringLiteral("A5")), QStringLiteral("X"));
    ExpectNumber(book, sheet, QStringLiteral("A6"), 2);
    EXPECT_EQ(Text(sheet, QStringLiteral("E6")), QStringLiteral(">>>"));
    EXPECT_EQ(Text(sheet, QStringLiteral("F6")), QStringLiteral("abc"));
    EXPECT_EQ(Text(sheet, QStringLiteral("G6")), QStringLiteral("def"));
    // The reading that was never present has no value and no limit sign.
    EXPECT_EQ(Text(sheet, QStringLiteral("A7")), QStringLiteral("X"));
    EXPECT_EQ(Text(sheet, QStringLiteral("B7")), QStringLiteral("---"));
    EXPECT_EQ(Text(sheet, QStringLiteral("C7")), QStringLiteral("um"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("E7")));

    // With the X rows hidden, 10 and 30 fill rows 4 and 5, and nothing follows.
    options.ShowDeleteReadings = false;
    const TWorkbookReader hidden = Export();
    const auto &shown = hidden.Sheet(QStringLiteral("Readings"));
    ExpectNumber(hidden, shown, QStringLiteral("A5"), 2);
    EXPECT_EQ(shown.LastRow, 5);
}

TEST_F(WorkbookExportTest, TarvexReadingsPutNotesFromColumnE)
{
    options.Brand = brTarvex;
    AddReadings({{10}});
    // In this layout the note starts in column E and its second part goes to F.
    AddNote('M', 0, QStringLiteral("abc") + QChar(0x0B) + QStringLiteral("def"));
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Measurement values"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D3")), QStringLiteral("Base material"));
    EXPECT_EQ(Text(sheet, QStringLiteral("E3")), QStringLiteral("Roll id number"));
    EXPECT_EQ(Text(sheet, QStringLiteral("J3")), QStringLiteral("Site"));
    EXPECT_TRUE(sheet.Merges.contains(QStringLiteral("A1:J1")));
    EXPECT_EQ(Text(sheet, QStringLiteral("D4")), QStringLiteral("steel"));
    EXPECT_EQ(Text(sheet, QStringLiteral("E4")), QStringLiteral("abc"));
    EXPECT_EQ(Text(sheet, QStringLiteral("F4")), QStringLiteral("def"));
}

TEST_F(WorkbookExportTest, UltrasonicReadingWithoutValueIsNumberedWithoutSign)
{
    options.Edition = edUltrasonic;
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("UT"));
    // The reading without a value is numbered 1 but gets no limit sign, while 10, below the lower
    // limit 50, gets "<<<". This edition names the sheets with (Total) even for one series.
    AddReadings({{NoValue, 0}, {10}});
    SetLimits(100, 50);
    batch->CalcStatistics();
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Readings (Total)"));
    ExpectNumber(book, sheet, QStringLiteral("A4"), 1);
    EXPECT_EQ(Text(sheet, QStringLiteral("B4")), QStringLiteral("---"));
    EXPECT_EQ(Text(sheet, QStringLiteral("C4")), QStringLiteral("um"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("E4")));
    EXPECT_EQ(Text(sheet, QStringLiteral("E5")), QStringLiteral("<<<"));
    EXPECT_TRUE(book.Sheet(QStringLiteral("Statistics (Total)")).Cells.size() > 0);
}

TEST_F(WorkbookExportTest, BlockReadingsFollowThreeRowsBelow)
{
    batch->SetInteger(TBatchObject::ifBlockSize, 3);
    // Blocks of three give means 20 and 50, each with a sample standard deviation of 10.
    AddReadings({{10}, {20}, {30}, {40}, {50}, {60}});
    AddNote('B', 2, QStringLiteral("second block"));
    const TWorkbookReader book = Export();
    const auto &sheet = book.Sheet(QStringLiteral("Readings"));
    // Readings in rows 4 to 9, so R = 10.
    EXPECT_EQ(Text(sheet, QStringLiteral("A13")), QStringLiteral("Block readings"));
    EXPECT_TRUE(sheet.Merges.contains(QStringLiteral("A13:F13")));
    EXPECT_EQ(Text(sheet, QStringLiteral("C15")), QStringLiteral("StdDev"));
    ExpectNumber(book, sheet, QStringLiteral("A16"), 1);
    ExpectNumber(book, sheet, QStringLiteral("B16"), 20, QStringLiteral("0.0_)"));
    ExpectNumber(book, sheet, QStringLiteral("C16"), 10, QStringLiteral("0.0_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D16")), QStringLiteral("um"));
    ExpectNumber(book, sheet, QStringLiteral("B17"), 50, QStringLiteral("0.0_)"));
    EXPECT_EQ(Text(sheet, QStringLiteral("F17")), QStringLiteral("second block"));
}

TEST_F(WorkbookExportTest, AllSeriesSheetLabelsLayersSideBySide)
{
    options.Edition = edUltrasonic;
    content.ReadingsOnOneTab = true;
    content.Overview = content.Statistics = content.Notes = false;
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    batch->SetInteger(TBatchObject::ifBlockSize, 3);
    // On one tab the series stand side by side. Labels read block/reading, and a blank row follows
    // each block.
    AddReadings({{10}, {20}, {30}, {40}, {50}, {60}});
    AddReadings({{1}, {2}, {3}, {4}, {5}, {6}}, 1);
    AddNote('M', 3, QStringLiteral("fourth"));
    AddNote('B', 2, QStringLiteral("block two"));
    const TWorkbookReader book = Export();
    ASSERT_EQ(book.SheetNames(), QStringList{QStringLiteral("Readings (Total)")});
    const auto &sheet = book.Sheet(QStringLiteral("Readings (Total)"));

    EXPECT_EQ(Text(sheet, QStringLiteral("C3")), QStringLiteral("Layer 1"));
    EXPECT_EQ(Text(sheet, QStringLiteral("D3")), QStringLiteral("Unit"));
    EXPECT_EQ(Text(sheet, QStringLiteral("E3")), QStringLiteral("Notes"));
    const QStringList labels = {"1/1", "1/2", "1/3", "", "2/1", "2/2", "2/3", ""};
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(Text(sheet, QStringLiteral("A%1").arg(i + 4)), labels[i]) << "row " << i + 4;
    // Row 8 is the fourth reading: 40 in Total and 4 in Layer 1. Note index 3 lands there too.
    ExpectNumber(book, sheet, QStringLiteral("B8"), 40);
    ExpectNumber(book, sheet, QStringLiteral("C8"), 4);
    EXPECT_EQ(Text(sheet, QStringLiteral("D8")), QStringLiteral("um/um"));
    EXPECT_EQ(Text(sheet, QStringLiteral("E8")), QStringLiteral("fourth"));
    // The note for block 2 goes into the blank row after that block (row 11).
    EXPECT_EQ(Text(sheet, QStringLiteral("E11")), QStringLiteral("block two"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("B7")));
}

TEST_F(WorkbookExportTest, LongSeriesContinuesOnFurtherSheets)
{
    maxRows = 8;   // rows 4 to 8: five readings a sheet
    batch->SetInteger(TBatchObject::ifBlockSize, 2);
    std::initializer_list<TReadingEntry> twelve = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}};
    // At five readings a sheet, 1–5, 6–10 and 11–12 fill three sheets, each repeating the header
    // row.
    AddReadings(twelve);
    content.Overview = content.Statistics = content.Notes = false;
    const TWorkbookReader book = Export();
    ASSERT_EQ(book.SheetNames(), (QStringList{QStringLiteral("Readings"), QStringLiteral("Readings (2)"),
                                              QStringLiteral("Readings (3)"), QStringLiteral("Readings (4)"),
                                              QStringLiteral("Readings (5)")}));
    const auto &second = book.Sheet(QStringLiteral("Readings (2)"));
    EXPECT_EQ(Text(second, QStringLiteral("A3")), QStringLiteral("Number"));
    ExpectNumber(book, second, QStringLiteral("A4"), 6);
    ExpectNumber(book, book.Sheet(QStringLiteral("Readings (3)")), QStringLiteral("A5"), 12);
    // Six blocks: the section needs a sheet of its own, then one more.
    const auto &blocks = book.Sheet(QStringLiteral("Readings (4)"));
    EXPECT_EQ(Text(blocks, QStringLiteral("A1")), QStringLiteral("Block readings"));
    ExpectNumber(book, blocks, QStringLiteral("A8"), 5);
    // The six blocks start on a fresh sheet with their title; blocks 1–5 fill rows 4–8 and block 6
    // moves on to the next sheet.
    ExpectNumber(book, book.Sheet(QStringLiteral("Readings (5)")), QStringLiteral("A4"), 6);
}

TEST_F(WorkbookExportTest, AllSeriesSheetContinuesOnFurtherSheets)
{
    maxRows = 6;   // rows 4 to 6
    options.Edition = edUltrasonic;
    content = {false, false, true, false, true};
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    // With three rows a sheet, readings 1–3 fill the first sheet and 4–5 the second, whose last
    // row is therefore 5.
    AddReadings({{10}, {20}, {30}, {40}, {50}});
    AddReadings({{1}, {2}, {3}, {4}, {5}}, 1);
    const TWorkbookReader book = Export();
    ASSERT_EQ(book.SheetNames(), (QStringList{"Readings (Total)", "Readings (Total) (2)"}));
    const auto &second = book.Sheet(QStringLiteral("Readings (Total) (2)"));
    EXPECT_EQ(Text(second, QStringLiteral("A3")), QStringLiteral("Number"));
    // The label on the one-tab layout is text, so it is compared as text and not as a number.
    EXPECT_EQ(Text(second, QStringLiteral("A4")), QStringLiteral("4"));
    ExpectNumber(book, second, QStringLiteral("C5"), 5);
    EXPECT_EQ(second.LastRow, 5);
}

TEST_F(WorkbookExportTest, NotesSheetHoldsThePlainLines)
{
    // Formatting commands and the font table drop out, each paragraph becomes one row in column B,
    // and escaped characters become their characters.
    batch->SetNotes(QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First \\b line\\b0\\par Gr\\'fc\\'dfe\\par\\u8364?}"));
    const TWorkbookReader book = Export();
    const auto &notes = book.Sheet(QStringLiteral("Notes"));
    EXPECT_EQ(Text(notes, QStringLiteral("B1")), QStringLiteral("First line"));
    EXPECT_EQ(Text(notes, QStringLiteral("B2")), QString::fromUtf8("Grüße"));
    EXPECT_EQ(Text(notes, QStringLiteral("B3")), QString::fromUtf8("€"));
    EXPECT_EQ(std::floor(notes.Widths.value(2)), 100);
}

TEST_F(WorkbookExportTest, FailedWriteKeepsTheExistingFile)
{
    {
        QFile old(Path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    AddReadings({{10}});
    // A cell holds at most 32767 characters; the writer refuses more.
    AddNote('M', 0, QString(40000, u'n'));
    TWorkbookExport exporter(*batch, options, content);
    EXPECT_FALSE(exporter.Write(Path()));
    EXPECT_FALSE(exporter.LastError().isEmpty());
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("out.xlsx")}));

    // The same exporter succeeds once the over-long note is gone, so a failure does not spoil it.
    batch->Series(0).Notes.clear();
    EXPECT_TRUE(exporter.Write(Path())) << exporter.LastError().toStdString();
    EXPECT_TRUE(TWorkbookReader(Path()).Valid());
}

TEST_F(WorkbookExportTest, LegacyFormatNeedsLibreOffice)
{
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at an empty folder no converter can be found, so the .xls export fails
    // and names the office suite it needs.
    qputenv("PATH", dir.path().toUtf8());
    TWorkbookExport exporter(*batch, options, content);
    EXPECT_FALSE(exporter.Write(Path(QStringLiteral("out.xls"))));
    qputenv("PATH", path);
    EXPECT_TRUE(exporter.LastError().contains(QStringLiteral("LibreOffice")));
    // The failed export creates no target file.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.xls"))));
}

} // namespace
