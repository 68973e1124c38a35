#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Rich text as plain lines (the spreadsheet's notes sheet, the text export,
// the command line) and plain text as rich text (".txt" notes).

// One line per paragraph and line break; list items start with their
// marker ("\u2022 ", "1. ", "b) " ...), one tab deeper per level.
QStringList RichTextLines(const TRichText &text);
// The lines of RTF notes; what could be read when the notes are damaged.
QStringList RtfPlainLines(const QByteArray &rtf);
// Control characters other than the tab carry nothing a note shows.
QString WithoutControlCharacters(const QString &text);
// Paragraphs at CR LF, LF or CR, without formats or control characters.
TRichText PlainTextToRichText(const QString &text);

// The item number of every paragraph in its list (1, 2, ...; 0 outside
// lists). A list goes on across its deeper items and ends at a paragraph
// outside it.
std::vector<int> ListItemNumbers(const TRichText &text);
// The marker of a list item without the tab after it: "\u2022", "3.", "c." ...
QString ListMarker(TRichListStyle style, int number);
