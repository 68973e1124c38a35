#pragma once

#include <QByteArray>
#include <QString>

struct TNotesFileContent
{
    QByteArray Rtf;        // the notes as they are stored in a batch
    QString Error;         // empty when the file was read

    bool Ok() const { return Error.isEmpty(); }
};

// A notes document on disk, as the notes editor's "Open", the default notes
// of a download and the command line read it: ".rtf" keeps its bytes,
// ".txt" (UTF-8 or windows-1252) and ".docx" become RTF, ".doc" is
// converted by an office suite's headless converter on PATH ("soffice"),
// with a time-out. Anything else, and ".doc" without a converter, is
// "File type not supported!".
class TNotesFile
{
public:
    static const QString NotSupportedMessage;   // "File type not supported!"
    static inline int ConverterTimeoutMs = 60000;

    static TNotesFileContent Load(const QString &path);
    // True when ".doc" files can be converted here.
    static bool CanConvertDoc();
    // The file dialog's filters, ".doc" only with a converter.
    static QString DialogFilter();

private:
    static TNotesFileContent LoadDoc(const QString &path);
};
