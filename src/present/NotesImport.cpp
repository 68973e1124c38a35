/*
 * Reads the shown notes into rich text, appends a three-paragraph Courier frame around the import
 * text, then appends every paragraph read from the imported notes, and writes the result back as
 * RTF.
 */
#include "NotesImport.h"

#include "RtfReader.h"
#include "RtfWriter.h"

QByteArray NotesWithImport(const QByteArray &shown, const QString &importText, const QByteArray &imported)
{
    TRichText text = TRtfReader::Read(shown).Text;
    TRichCharFormat frame;
    frame.FontFamily = QStringLiteral("Courier New");
    frame.HalfPoints = 16;
    // The dashes match the middle line: "Batch A" has 7 characters, so each rule is 11 dashes, as
    // long as "| Batch A |".
    const QString rule(importText.size() + 4, u'-');
    for (const QString &line : {rule, QStringLiteral("| ") + importText + QStringLiteral(" |"), rule}) {
        TRichParagraph paragraph;
        paragraph.Append(line, frame);
        text.Paragraphs.push_back(std::move(paragraph));
    }
    for (TRichParagraph &paragraph : TRtfReader::Read(imported).Text.Paragraphs)
        text.Paragraphs.push_back(std::move(paragraph));
    return TRtfWriter::Write(text);
}
