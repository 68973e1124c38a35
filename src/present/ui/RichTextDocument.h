#pragma once

#include "present/RichText.h"

#include <Qt>

class QTextCharFormat;
class QTextDocument;

// The notes' rich text in a QTextDocument, the editor's model, and back.
// Lists become QTextLists; indents of list items, which the list draws
// itself, travel in block properties so that they are written back as read.

// Replaces the document's content; its undo history and modified flag are
// left to the caller.
void LoadRichTextDocument(QTextDocument &document, const TRichText &text);
TRichText RichTextOfDocument(const QTextDocument &document);
// A paragraph's alignment and a run's character format as Qt's text classes take them.
Qt::Alignment AlignmentOf(TRichAlignment alignment);
QTextCharFormat TextCharFormatOf(const TRichCharFormat &format);
