#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// Windows code pages as rich text and word-processor files name them.

// The code page an RTF font character set stands for (0 ANSI: 1252,
// 238 Eastern European: 1250, ...); 0 when the set names none.
int CodePageOfCharset(int charset);
// A decoder for a Windows code page number; invalid when Qt knows none.
QStringDecoder DecoderForCodePage(int codePage);
// Bytes of a code page as text (Latin-1 when the code page is unknown).
QString DecodeCodePage(const QByteArray &bytes, int codePage);
// The windows-1252 byte of a character, or -1 when the code page lacks it.
int Windows1252Byte(char16_t character);
