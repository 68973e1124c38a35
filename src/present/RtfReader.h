#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

struct TRtfReadResult
{
    TRichText Text;        // what could be read, also after an error
    QString Error;         // empty when the whole input was read

    bool Ok() const { return Error.isEmpty(); }
};

// Reads the RTF that word processors and rich-edit controls write for
// notes: groups, control words, hexadecimal and Unicode characters, the
// font and colour tables with their code pages, character and paragraph
// formats, bullets and numbering; ignorable and unknown destinations are
// skipped. Bytes that are not RTF at all are taken as windows-1252 text,
// as a rich-edit control shows them. Input beyond MaxSize or nested deeper
// than MaxDepth, or with more than MaxParagraphs, ends reading with an error.
class TRtfReader
{
public:
    static constexpr qsizetype MaxSize = 64 * 1024 * 1024;
    static constexpr int MaxDepth = 256;
    // Paragraphs are the one thing a few bytes ("\par") make large.
    static constexpr std::size_t MaxParagraphs = 200000;

    static const QString TooLargeMessage;
    static const QString TooDeepMessage;
    static const QString UnclosedMessage;

    static TRtfReadResult Read(const QByteArray &rtf);
    // True when the bytes begin like an RTF document ("{\rtf", leading blanks allowed).
    static bool IsRtf(const QByteArray &bytes);
};
