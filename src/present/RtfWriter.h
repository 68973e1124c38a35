#pragma once

#include "RichText.h"

#include <QByteArray>

// Writes rich text as RTF that the reader, word processors and rich-edit
// controls read back with the same formats: a windows-1252 header, the
// fonts and colours in use, every paragraph with its layout and list
// marker, every run in a group of its own. Characters outside windows-1252
// go as \uN with "?" for readers that do not know them.
class TRtfWriter
{
public:
    // The font of runs that name none.
    static const QString DefaultFontFamily;   // "Times New Roman"

    static QByteArray Write(const TRichText &text);
};
