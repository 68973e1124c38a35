/*
 * Tests TRtfReader against the fixture documents and against damaged input. FixtureCases lists the
 * expected text lines for each fixture, together with one layout per paragraph and sample
 * character formats. The first test reads each fixture and compares all three. The other tests
 * feed hand-made byte strings and check the lines read, the error message, and the size and
 * paragraph limits.
 */
#include "NotesFixture.h"

#include "present/RtfPlainText.h"
#include "present/RtfReader.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Expected paragraph layout; right indent and list level are not compared here.
struct TParagraphLayout
{
    TRichAlignment Alignment;
    TRichListStyle List;
    int LeftIndent;
    int FirstIndent;
};

struct TFixtureCase
{
    const char *File;
    // Lines as RichTextLines gives them. They can outnumber paragraphs: wordpad.rtf gives six
    // lines from five paragraphs, because one paragraph holds a line break.
    QStringList Lines;
    std::vector<TParagraphLayout> Layouts;
    // Pairs of a text fragment and the format that FormatOf must find for it, which is the format
    // of the first run that contains the fragment.
    std::vector<std::pair<QString, TRichCharFormat>> Formats;
};

std::vector<TFixtureCase> FixtureCases()
{
    // An entry built with an empty family and 0 half-points, as for Kontrola, expects a run that
    // sets neither a font nor a size.
    return {
        {"wordpad.rtf",
         {QStringLiteral("Oberfläche gestrahlt, Sa 2½, Preis 12 €."), QStringLiteral("Klima: 18 °C, rot blau"),
          QStringLiteral("zweite Zeile\tEnde"), QStringLiteral("\u2022 Grundierung"),
          QStringLiteral("\u2022 Deckschicht {2}"), QStringLiteral("Schluss")},
         {{raLeft, rlNone, 0, 0}, {raLeft, rlNone, 0, 0}, {raLeft, rlBullet, 720, -360},
          {raLeft, rlBullet, 720, -360}, {raCenter, rlNone, 0, 0}},
         {{QStringLiteral("Oberfläche"), Format(false, false, false, false, "Calibri", 22)},
          {QStringLiteral("Sa 2½"), Format(true, false, false, false, "Calibri", 22)},
          {QStringLiteral("Klima:"), Format(false, true, false, false, "Calibri", 22)},
          {QStringLiteral("18 °C"), Format(false, false, true, false, "Calibri", 22)},
          {QStringLiteral("rot"), Format(false, false, false, false, "Calibri", 22, 0xFF0000)},
          {QStringLiteral(" blau"), Format(false, false, false, false, "Calibri", 22, 0x0000FF)},
          {QStringLiteral("zweite Zeile"), Format(false, false, false, false, "Calibri", 22)},
          {QStringLiteral("Schluss"), Format(false, false, false, false, "Calibri", 32)}}},
        {"libreoffice.rtf",
         {QStringLiteral("Próbka šlachetného nátěru"), QStringLiteral("zelená"), QStringLiteral("Zeile 2"),
          QStringLiteral("1. Vrstva"), QStringLiteral("2. Kontrola")},
         {{raLeft, rlNone, 0, 0}, {raRight, rlNone, 0, 0}, {raLeft, rlDecimal, 720, -360},
          {raLeft, rlDecimal, 720, -360}},
         {{QStringLiteral("Próbka"), Format(true, false, false, false, "Liberation Sans", 28)},
          {QStringLiteral("zelená"), Format(false, true, false, false, "Liberation Serif", 24, 0x008000)},
          {QStringLiteral("Zeile 2"), Format(false, false, false, false, "Liberation Serif", 24)},
          {QStringLiteral("Kontrola"), Format(false, false, false, false, {}, 0)}}},
        {"word.rtf",
         {QStringLiteral("Powłoka źrebię stara € 5"), QStringLiteral("link"), QStringLiteral("\u2022 grunt"),
          QStringLiteral("\u2022 farba")},
         {{raJustify, rlNone, 0, 0}, {raJustify, rlNone, 0, 0}, {raLeft, rlBullet, 720, -360},
          {raLeft, rlBullet, 720, -360}},
         {{QStringLiteral("Powłoka"), Format(true, false, false, false, "Calibri", 22)},
          {QStringLiteral("źrebię"), Format(false, false, false, false, "Calibri", 22)},
          {QStringLiteral("stara"), Format(false, false, false, true, "Calibri", 22, 0xC00000)},
          {QStringLiteral("link"), Format(false, false, true, false, "Calibri", 22, 0x0000FF)},
          {QStringLiteral("grunt"), Format(false, false, false, false, "Calibri", 28)}}},
    };
}

// Each word processor's notes load with their text (windows-1252, -1250 and
// Unicode characters), paragraph layout, lists and character formats.
TEST(RtfReader, WordProcessorNotesLoadWithTheirTextAndFormats)
{
    for (const TFixtureCase &c : FixtureCases()) {
        // Names the fixture in every failure of this iteration.
        SCOPED_TRACE(c.File);
        const TRtfReadResult result = TRtfReader::Read(NotesFixture(QString::fromLatin1(c.File)));
        EXPECT_TRUE(result.Ok()) << result.Error.toStdString();
        EXPECT_EQ(RichTextLines(result.Text), c.Lines);
        // ASSERT ends this case when the paragraph count differs, since the loop below indexes
        // both vectors with the same i.
        ASSERT_EQ(result.Text.Paragraphs.size(), c.Layouts.size());
        for (std::size_t i = 0; i < c.Layouts.size(); ++i) {
            const TRichParagraph &p = result.Text.Paragraphs[i];
            EXPECT_EQ(p.Alignment, c.Layouts[i].Alignment) << i;
            EXPECT_EQ(p.List, c.Layouts[i].List) << i;
            EXPECT_EQ(p.LeftIndent, c.Layouts[i].LeftIndent) << i;
            EXPECT_EQ(p.FirstIndent, c.Layouts[i].FirstIndent) << i;
        }
        for (const auto &[text, format] : c.Formats)
            EXPECT_EQ(FormatOf(result.Text, text), format) << text.toStdString();
    }
}

// Damaged or hostile input never crashes: it gives the text that could be
// read and, where reading stopped early, a reason.
TEST(RtfReader, DamagedInputGivesWhatCouldBeReadAndAReason)
{
    struct Case { QByteArray Input; QStringList Lines; QString Error; };
    const Case cases[] = {
        {"{\\rtf1 Anfang\\par Rest", {"Anfang", "Rest"}, TRtfReader::UnclosedMessage},
        {"{\\rtf1 x\\'", {"x"}, TRtfReader::UnclosedMessage},
        {"{\\rtf1 x\\'4", {"x4"}, TRtfReader::UnclosedMessage},
        {"{\\rtf1 a\\'zzb}", {"azzb"}, {}},
        {"{\\rtf1 a\\u99999999999999999999 ?b}", {QStringLiteral("a\uFFFF") + "b"}, {}},
        {"{\\rtf1 a\\u-1?b}", {QStringLiteral("a\uFFFF") + "b"}, {}},
        {"{\\rtf1\\uc5 a\\u228 bcdefg}", {QStringLiteral("aä") + "g"}, {}},
        {"{\\rtf1 a\\bin999999999 never}", {"a"}, TRtfReader::UnclosedMessage},
        {"{\\rtf1 a\\bin3 xyzb}", {"ab"}, {}},
        {"{\\rtf1 a}} trailing {\\b x}", {"a"}, {}},
        {"{\\rtf1 \\fs-5 \\li999999999 \\cf77 \\f99 a}", {"a"}, {}},
        {"{\\rtf1 {\\*\\unknown skipped {nested}} shown}", {" shown"}, {}},
        {"{\\rtf1 " + QByteArray(300, '{') + "deep", {}, TRtfReader::TooDeepMessage},
        {"plain text\r\nzweite Zeile \xe4", {"plain text", QStringLiteral("zweite Zeile ä")}, {}},
        {"", {}, {}},
    };
    // Text after the closing brace of the outer group is dropped. Out-of-range size, indent, color
    // and font values leave the text as it is. An ignorable \* destination is skipped together
    // with its nested group, and 300 open groups stop reading before any text. Input without an
    // RTF header is plain text split at its line ends, with the byte e4 read as ä; empty input
    // gives no lines and no error.
    for (const Case &c : cases) {
        const TRtfReadResult result = TRtfReader::Read(c.Input);
        EXPECT_EQ(RichTextLines(result.Text), c.Lines) << c.Input.left(60).toStdString();
        EXPECT_EQ(result.Error, c.Error) << c.Input.left(60).toStdString();
    }
}

// Input one byte over MaxSize is refused before any paragraph is read. A document with
// MaxParagraphs + 10 paragraphs is read up to MaxParagraphs and then reported with the same
// TooLargeMessage.
TEST(RtfReader, InputAboveTheLimitsIsRefusedOrCutShort)
{
    QByteArray huge("{\\rtf1 ");
    huge.resize(TRtfReader::MaxSize + 1, 'x');
    const TRtfReadResult result = TRtfReader::Read(huge);
    EXPECT_EQ(result.Error, TRtfReader::TooLargeMessage);
    EXPECT_TRUE(result.Text.Paragraphs.empty());

    // A few bytes a paragraph: reading stops at the paragraph limit.
    QByteArray paragraphs("{\\rtf1 ");
    for (std::size_t i = 0; i < TRtfReader::MaxParagraphs + 10; ++i)
        paragraphs += "x\\par ";
    const TRtfReadResult many = TRtfReader::Read(paragraphs);
    EXPECT_EQ(many.Error, TRtfReader::TooLargeMessage);
    EXPECT_EQ(many.Text.Paragraphs.size(), TRtfReader::MaxParagraphs);
}

} // namespace
