#pragma once

#include <QByteArray>
#include <QString>

// "Import batch" appends the notes of the imported batch to the shown ones:
// a frame of three lines around the import text in Courier, 8 points
// ("-" line, "| " + text + " |", "-" line, each "-" line as long as the
// text plus 4), then the imported notes with their formats.
QByteArray NotesWithImport(const QByteArray &shown, const QString &importText, const QByteArray &imported);
