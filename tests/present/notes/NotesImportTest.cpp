/*
 * Checks that NotesWithImport puts the imported notes after the shown ones, behind a framed line
 * that names the source, and that each part keeps its own formats once the merged RTF is read
 * back.
 */
#include "NotesFixture.h"

#include "present/NotesImport.h"
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"

#include <gtest/gtest.h>

namespace {

// The shown notes, the framed import text in Courier 8 and the imported
// notes, each with its own formats.
TEST(NotesImport, ImportedNotesFollowTheShownOnesBehindAFramedImportText)
{
    const QByteArray shown = "{\\rtf1 {\\b Eigene} Notizen\\par}";
    const QByteArray merged = NotesWithImport(shown, QStringLiteral("Import from: B.dv7"), NotesFixture(QStringLiteral("wordpad.rtf")));
    const TRichText text = TRtfReader::Read(merged).Text;
    const QStringList lines = RichTextLines(text);
    ASSERT_GE(lines.size(), 5);
    // The dash lines are as wide as the framed line: "| Import from: B.dv7 |" has 22 characters,
    // and so does each line of dashes.
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"Eigene Notizen", "----------------------", "| Import from: B.dv7 |",
                                           "----------------------", QStringLiteral("Oberfläche gestrahlt, Sa 2½, Preis 12 €.")}));
    EXPECT_TRUE(FormatOf(text, QStringLiteral("Eigene")).Bold);
    EXPECT_EQ(FormatOf(text, QStringLiteral("| Import")), Format(false, false, false, false, "Courier New", 16));
    EXPECT_TRUE(FormatOf(text, QStringLiteral("Sa 2½")).Bold);
    // The last paragraph is the fixture's centered closing line, so the paragraph formats of the
    // import survive the merge too.
    EXPECT_EQ(text.Paragraphs.back().Alignment, raCenter);
}

} // namespace
