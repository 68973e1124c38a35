#pragma once

#include "RichText.h"

#include <QString>

struct TDocxReadResult
{
    TRichText Text;
    QString Error;         // empty when the document was read

    bool Ok() const { return Error.isEmpty(); }
};

// Reads the text of a word-processor document in the Office Open XML
// format (".docx"): word/document.xml from the zip archive, with
// paragraphs, alignment, indents, runs in bold, italic, underline, strike,
// font, size and colour, tabs and line breaks, and lists, whose kind
// word/numbering.xml tells.
class TDocxReader
{
public:
    // A larger part is refused rather than unpacked.
    static constexpr qint64 MaxPartSize = 64 * 1024 * 1024;

    static TDocxReadResult Read(const QString &path);
};
