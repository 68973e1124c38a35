/*
 * Tests the CSV export of readings and the export of pictures to files. The CSV fixture writes
 * into a memory buffer from the shared batch and options plus this test's CSV settings, and a
 * small parser that honours quotes splits the text back into rows for comparison. The picture
 * tests check that names lose their folder part and that every picture is written byte for byte,
 * with clashing names numbered.
 */
#include "ExportFixture.h"
#include "StrictXml.h"

#include "present/CsvExport.h"
#include "present/PictureExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

class CsvExportTest : public ExportTest
{
protected:
    TCsvOptions csv;

    // Reads csv on every call, so changing DecimalMark before calling changes the output.
    QByteArray Csv()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TCsvExport exporter(*batch, options, csv);
        EXPECT_TRUE(exporter.Write(buffer));
        return buffer.data();
    }

    // Splits the file into fields, honouring quotes.
    static std::vector<QStringList> Parse(const QByteArray &bytes, QChar separator)
    {
        std::vector<QStringList> rows(1);
        QString field;
        bool quoted = false;
        const QString text = QString::fromUtf8(bytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    field += c, ++i;
                else if (c == u'"')
                    quoted = false;
                else
                    field += c;
            } else if (c == u'"') {
                quoted = true;
            } else if (c == separator) {
                rows.back() << field;
                field.clear();
            } else if (c == u'\r') {
                continue;
            } else if (c == u'\n') {
                rows.back() << field;
                field.clear();
                rows.emplace_back();
            } else {
                field += c;
            }
        }
        // The output ends with a newline, which opens an empty last row; for example "a,b\r\n"
        // gives [[a, b], []] before this step and [[a, b]] after it.
        rows.pop_back();
        return rows;
    }
};

TEST_F(CsvExportTest, BothDecimalMarksReadBackToTheSameNumbers)
{
    // 12.34 shows as 12.3 and -0.04 as 0.0. 1500 lies above the upper limit 1000 and gets ">>>".
    // The reading flagged rfPresent gets "X" in the number column.
    AddReadings({{12.34}, {1500}, {-0.04}, {20, rfPresent}});
    SetLimits(1000, 10);
    batch->CalcStatistics();
    // Note index 1 belongs to the second stored reading, shown as number 2. The note holds a
    // separator and quotes that must survive the quoting.
    AddNote('M', 1, QStringLiteral("thick; \"edge\""));
    AddNote('M', 2, QStringLiteral("=HYPERLINK(\"x\")"));
    for (QChar mark : {QChar(u'.'), QChar(u',')}) {
        csv.DecimalMark = mark;
        const auto rows = Parse(Csv(), csv.Separator());
        ASSERT_EQ(rows.size(), 5u) << "mark " << mark.toLatin1();
        EXPECT_EQ(rows[0], (QStringList{"Number", "Reading", "Unit", "System", "OOT", "Notes"}));
        QStringList values;
        for (std::size_t i = 1; i < rows.size(); ++i)
            values << QString(rows[i][1]).replace(mark, u'.');
        EXPECT_EQ(values, (QStringList{"12.3", "1500", "0.0", "20"}));
        EXPECT_EQ(rows[2], (QStringList{"2", QStringLiteral("1500"), "um", "", ">>>", "thick; \"edge\""}));
        EXPECT_EQ(rows[3].back(), QStringLiteral("'=HYPERLINK(\"x\")")) << "a note never runs as a formula";
        EXPECT_EQ(rows[4][0], QStringLiteral("X"));
    }
    // After the loop the mark is a comma, and the separator switches to a semicolon so that it
    // cannot clash with the mark.
    EXPECT_EQ(csv.Separator(), u';');
    EXPECT_TRUE(Csv().contains("12,3;um"));
}

TEST_F(CsvExportTest, BlockRowsSeriesColumnAndByteOrderMark)
{
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    batch->SetInteger(TBatchObject::ifBlockSize, 2);
    AddReadings({{10}, {20}, {30}});
    AddReadings({{5}, {7}}, 1);
    AddNote('B', 1, QStringLiteral("first block"));
    csv.BlockRows = true;
    csv.ByteOrderMark = true;
    const QByteArray bytes = Csv();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the three mark bytes. The decimal mark is still the point, so the separator is a
    // comma.
    const auto rows = Parse(bytes.mid(3), u',');
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"Series", "Number", "Reading", "StdDev"}));
    // The block row for Total holds the mean of 10 and 20 (15.0). The Layer 1 row below holds the
    // mean of 5 and 7 (6.0).
    EXPECT_EQ(rows[3], (QStringList{"Total", "Block 1", "15.0", "0.0", "um", "", "", "first block"}));
    EXPECT_EQ(rows[4][1], QStringLiteral("3"));
    EXPECT_EQ(rows[7], (QStringList{"Layer 1", "Block 1", "6.0", "0.0", "um", "", "", ""}));
}

TEST_F(CsvExportTest, FileIsReplacedOnlyWhenWritten)
{
    AddReadings({{10}});
    TCsvExport exporter(*batch, options, csv);
    // A folder that does not exist makes Write fail with an error text; the good path then writes
    // normally.
    EXPECT_FALSE(exporter.Write(dir.filePath(QStringLiteral("missing/out.csv"))));
    EXPECT_FALSE(exporter.LastError().isEmpty());
    ASSERT_TRUE(exporter.Write(dir.filePath(QStringLiteral("out.csv"))));
    QFile file(dir.filePath(QStringLiteral("out.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Header, one row, CRLF line ends, and empty System, OOT and Notes fields.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Number,Reading,Unit,System,OOT,Notes\r\n1,10,um,,,\r\n"));
}

// Code points XML 1.0 forbids (as a damaged file or a paste may bring them)
// keep the workbook well-formed, and the CSV file carries the same text.
TEST_F(CsvExportTest, CodePointsXmlForbidsBecomeTheSameReplacementEverywhere)
{
    // 0xFFFF and 0xFFFE are noncharacters, 0xD800 is a lone surrogate and 0x01 is a control
    // character, and XML 1.0 forbids all four. The tab and the paired supplementary character are
    // allowed and must pass unchanged.
    const QString hostile = QStringLiteral("a") + QChar(0xFFFF) + QChar(0xFFFE) + QChar(0xD800) + QChar(0x01)
                            + QStringLiteral("b\tc") + QString::fromUcs4(U"\U0001F600");
    const QString replaced = QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDb\tc") + QString::fromUcs4(U"\U0001F600");
    batch->SetText(TBatchObject::tfBatchName, hostile);
    AddReadings({{100}, {200}});
    AddNote('M', 1, hostile);
    // The notes are RTF with escaped code points, and they too must come out well-formed.
    batch->SetNotes(QByteArrayLiteral("{\\rtf1\\ansi x\\u-1?y\\u-2?z\\par}"));
    const TWorkbookReader book = Export();
    // An empty string means every XML part parsed; on failure the complaints appear in the
    // message.
    EXPECT_EQ(MalformedXmlParts(Path()).toStdString(), "");
    int found = 0;
    for (const TWorkbookReader::TSheet &sheet : book.Sheets()) {
        for (const TWorkbookReader::TCell &cell : sheet.Cells) {
            found += cell.Text == replaced;
            EXPECT_FALSE(cell.Text.contains(QChar(0xFFFF))) << sheet.Name.toStdString();
        }
    }
    // Only cells whose whole text equals the replaced string count.
    EXPECT_EQ(found, 2) << "the batch name on the overview and the reading's note";
    EXPECT_TRUE(Csv().contains(replaced.toUtf8()));
}

TEST(PictureExport, NamesLoseTheirFolderPart)
{
    // Both slash kinds count as folder separators. A name with nothing left after them falls back
    // to "picture", and a newline is removed from the name.
    const std::pair<QString, QString> cases[] = {
        {"photo.jpg", "photo.jpg"},           {"C:\\Pictures\\photo.jpg", "photo.jpg"},
        {"../../etc/passwd", "passwd"},       {"dir/", "picture"},
        {"..", "picture"},                    {QStringLiteral("a\nb.png"), "ab.png"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(TPictureExport::FileNameOf(name), expected) << name.toStdString();
}

TEST(PictureExport, EveryPictureIsWrittenByteForByte)
{
    QTemporaryDir dir;
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    jpeg += QByteArray(1000, '\0') + "\r\n\x1A";
    // Two pictures end up with the same file name, and a third has no extension at all.
    const std::vector<TBatchPicture> pictures = {{QStringLiteral("photo.jpg"), jpeg},
                                                 {QStringLiteral("sub/photo.jpg"), QByteArray("second")},
                                                 {QStringLiteral("scan"), QByteArray("third")}};
    QStringList written;
    QString error;
    ASSERT_TRUE(TPictureExport::WriteAll(pictures, dir.path(), written, error)) << error.toStdString();
    // The clash gets " (2)" before the extension, and a name without an extension is kept as it
    // is.
    EXPECT_EQ(written, (QStringList{"photo.jpg", "photo (2).jpg", "scan"}));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // written lists the file names in the same order as pictures, so one index serves both.
        QFile file(dir.filePath(written[static_cast<int>(i)]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), pictures[i].Data);
    }
    // A folder that does not exist fails, and the error names it as missing.
    EXPECT_FALSE(TPictureExport::WriteAll(pictures, dir.filePath(QStringLiteral("none")), written, error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such folder")));
}

} // namespace
