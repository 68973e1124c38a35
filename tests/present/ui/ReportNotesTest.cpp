// Notes as a report takes them: random RTF (formats, lists, damaged groups,
// code points XML and fonts do not like) through the text report and the
// PDF layout, and notes beyond the reader's limit refused with its message.

#include "app/ShellFixture.h"

#include "present/ReportData.h"
#include "present/ReportTextExport.h"
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"
#include "present/ui/ReportPdf.h"
#include "store/batch/BatchObject.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray RandomRtf(std::mt19937 &random)
{
    static const char *const pieces[] = {
        "{", "}", "\\par ", "\\pard ", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\strike ", "\\fs48 ", "\\fs0 ", "\\f1 ",
        "\\qc ", "\\qr ", "\\qj ", "\\li720 ", "\\ri-99999 ", "\\fi-360 ", "{\\pntext 1.\\tab}",
        "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta .}}", "{\\*\\pn\\pnlvlblt{\\pntxtb\\'95}}",
        "\\ls1\\ilvl3 ", "{\\listtext a)\\tab}", "\\u-1?", "\\u-2?", "\\u55296?", "\\u56320?", "\\uc0\\u8364 ",
        "\\'e4", "\\'ff", "\\'0", "\\tab ", "\\line ", "Coating ", "Fl\\'e4che ", "{\\fonttbl{\\f1\\fcharset238 Arial;}}",
        "{\\colortbl;\\red255\\green0\\blue0;}", "\\cf1 ", "\\cf99 ", "\\bin3 abc", "{\\*\\unknown skipped}",
        "\\\\", "\\{", "\\}", "\\ansicpg1250 ", "\\cpg932 ", "\x01", "\x7f", "\r\n", " ",
    };
    QByteArray rtf = random() % 8 ? QByteArray("{\\rtf1\\ansi ") : QByteArray();
    const int count = static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i)
        rtf += pieces[random() % std::size(pieces)];
    if (random() % 4)
        rtf += '}';
    return rtf;
}

class ReportNotesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    std::unique_ptr<TReportData> Report(const QByteArray &notes, TReportOutput output) const
    {
        TBatchObject batch{QString()};
        batch.SetNotes(notes);
        TReportSettings settings;
        settings.Selection = {false, false, false, true, false, false, false};
        return std::make_unique<TReportData>(batch, TBatchViewOptions(), settings, output);
    }

    QTemporaryDir FDir;
};

// Whatever the notes hold, both reports are written, and the text report
// carries every line the notes' plain text has.
TEST_F(ReportNotesTest, RandomNotesGoThroughTheTextAndThePdfReport)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 150; ++round) {
        const QByteArray notes = RandomRtf(random);
        SCOPED_TRACE(notes.toStdString());
        const auto text = Report(notes, roText);
        ASSERT_EQ(text->Problem(), QString());
        TReportTextExport exporter(*text);
        const QString textPath = FDir.filePath(QStringLiteral("notes.txt"));
        ASSERT_TRUE(exporter.Write(textPath, QStringLiteral("now"))) << exporter.LastError().toStdString();
        QFile written(textPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(written.readAll());
        // As the UTF-8 text stream writes them: an unpaired surrogate cannot be written as itself.
        for (const QString &line : RichTextLines(TRtfReader::Read(notes).Text)) {
            QStringEncoder utf8(QStringEncoder::Utf8);
            const QByteArray written = utf8(line.trimmed());
            EXPECT_TRUE(content.contains(QString::fromUtf8(written))) << line.toStdString();
        }
        if (round % 10 == 0) {
            const auto graphic = Report(notes, roGraphic);
            TReportPdf pdf(*graphic, QStringLiteral("now"));
            EXPECT_TRUE(pdf.Write(FDir.filePath(QStringLiteral("notes.pdf")))) << pdf.LastError().toStdString();
        }
    }
}

// Notes beyond what the notes reader takes are refused at once, with the
// message "batch notes" gives for them, and no file is written.
TEST_F(ReportNotesTest, NotesBeyondTheReadersLimitAreRefusedWithItsMessage)
{
    QByteArray notes("{\\rtf1\\ansi ");
    for (std::size_t i = 0; i < TRtfReader::MaxParagraphs; ++i)
        notes += "a\\par ";
    notes += '}';
    for (const TReportOutput output : {roText, roGraphic}) {
        const auto report = Report(notes, output);
        EXPECT_EQ(report->Problem(), TRtfReader::TooLargeMessage);
    }
    const auto report = Report(notes, roGraphic);
    TReportPdf pdf(*report, QStringLiteral("now"));
    EXPECT_FALSE(pdf.Write(FDir.filePath(QStringLiteral("large.pdf"))));
    EXPECT_EQ(pdf.LastError(), TRtfReader::TooLargeMessage);
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("large.pdf"))));
}

} // namespace
