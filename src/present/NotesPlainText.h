#pragma once

#include <QByteArray>
#include <QStringList>

// The batch notes (rich text, or plain text from older files) as plain
// lines. A small reading of the rich-text syntax: the text of the body with
// its paragraph and line breaks, tabs, hexadecimal (windows-1252) and
// Unicode characters; font, colour and style tables, pictures and other
// destinations are skipped.
QStringList NotesPlainLines(const QByteArray &notes);
