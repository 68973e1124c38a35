/*
 * Tests TRtfWriter through round trips with TRtfReader. EveryFormat builds a document that uses
 * every character format, paragraph layout and list style, and the written RTF must read back
 * equal to it. Further tests check the list start numbers, the windows-1252 header with its
 * escapes for other characters, the fixtures surviving a rewrite, and how PlainTextToRichText
 * splits lines.
 */
#include "NotesFixture.h"

#include "present/RtfPlainText.h"
#include "present/RtfReader.h"
#include "present/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

TRichText EveryFormat()
{
    TRichText text;
    TRichParagraph first;
    first.Alignment = raCenter;
    first.Append(QStringLiteral("Fläche {A}\\B "), Format(true, false, false, false, "Arial", 28));
    // Ł lies outside windows-1252, and the emoji is a surrogate pair; this run has no family and 0
    // half-points.
    first.Append(QStringLiteral("Łódź € \U0001F600"), Format(false, true, true, true, {}, 0, 0x123456));
    first.Append(QStringLiteral("\tTab\u2028Zeile\u00A0x"), Format(false, false, false, false, "Times New Roman", 20));
    text.Paragraphs.push_back(first);
    TRichParagraph empty;
    empty.Alignment = raJustify;
    empty.LeftIndent = 1440;
    empty.RightIndent = 360;
    empty.FirstIndent = -720;
    text.Paragraphs.push_back(empty);
    for (const TRichListStyle style : {rlBullet, rlBullet, rlDecimal, rlLowerAlpha, rlUpperAlpha, rlLowerRoman, rlUpperRoman}) {
        TRichParagraph item;
        item.List = style;
        // Only the lower-alpha item is on level 1, so RichTextLines prefixes it with a tab.
        item.ListLevel = style == rlLowerAlpha ? 1 : 0;
        item.LeftIndent = 720;
        item.FirstIndent = -360;
        item.Append(QStringLiteral("Punkt"), Format(false, false, false, false, "Courier New", 16, 0xFF0000));
        text.Paragraphs.push_back(item);
    }
    TRichParagraph last;
    last.Alignment = raRight;
    last.Append(QStringLiteral("Ende"), TRichCharFormat());
    text.Paragraphs.push_back(last);
    return text;
}

// What the writer writes reads back as it was: every character and
// paragraph format, list style and level, also characters outside
// windows-1252 and RTF's own special characters.
TEST(RtfWriter, WrittenNotesReadBackUnchanged)
{
    const TRichText text = EveryFormat();
    const TRtfReadResult back = TRtfReader::Read(TRtfWriter::Write(text));
    EXPECT_TRUE(back.Ok()) << back.Error.toStdString();
    EXPECT_EQ(back.Text, text);
    EXPECT_EQ(RichTextLines(back.Text).mid(4, 5),
              (QStringList{"\u2022 Punkt", "1. Punkt", "\ta. Punkt", "A. Punkt", "i. Punkt"}));
}

// Numbered lists carry their start number; readers that lack it count from 0.
TEST(RtfWriter, NumberedListsSayWhereTheyStart)
{
    const QByteArray rtf = TRtfWriter::Write(EveryFormat());
    EXPECT_EQ(rtf.count("\\pnstart1"), 5) << "the five numbered items, not the bullets";
    EXPECT_EQ(rtf.count("\\pnlvlblt\\pnf0\\pnindent0{"), 2) << rtf.toStdString();
}

TEST(RtfWriter, WritesAWindows1252DocumentWithUnicodeFallbacks)
{
    TRichText text;
    TRichParagraph p;
    p.Append(QStringLiteral("ä€Ł{"), TRichCharFormat());
    text.Paragraphs.push_back(p);
    const QByteArray rtf = TRtfWriter::Write(text);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}"));
    EXPECT_TRUE(rtf.contains("{\\'e4\\'80\\u321?\\{}")) << rtf.toStdString();
    for (const char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// The notes of every word processor survive a write and a read: the writer
// covers everything the reader understands.
TEST(RtfWriter, WordProcessorNotesSurviveRewriting)
{
    for (const char *file : {"wordpad.rtf", "libreoffice.rtf", "word.rtf"}) {
        const TRichText read = TRtfReader::Read(NotesFixture(QString::fromLatin1(file))).Text;
        EXPECT_EQ(TRtfReader::Read(TRtfWriter::Write(read)).Text, read) << file;
    }
}

TEST(RtfPlainText, PlainTextBecomesParagraphsAtEveryLineEnd)
{
    // CRLF, LF and CR each end a line, and the final line end adds no empty paragraph: four lines,
    // not five.
    const TRichText rich = PlainTextToRichText(QStringLiteral("a\r\nb\nc\rd\r\n"));
    EXPECT_EQ(RichTextLines(rich), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(PlainTextToRichText(QString()).Paragraphs.empty());
    EXPECT_EQ(RichTextLines(PlainTextToRichText(QStringLiteral("\n\n"))), (QStringList{"", ""}));
}

} // namespace
