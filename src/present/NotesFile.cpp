/*
 * Loads a notes file into RTF bytes, the only form the batch stores. Load chooses by suffix, in
 * any letter case. DOCX is read by TDocxReader and written as RTF, DOC goes through LoadDoc and an
 * external converter, and RTF keeps its bytes when they are RTF. TXT, and an RTF-named file
 * holding plain text, is decoded and wrapped as RTF. Each return gives either content with an
 * empty error or an error with no content.
 */
#include "NotesFile.h"

#include "ConverterProcess.h"
#include "DocxReader.h"
#include "RtfPlainText.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TextCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

const QString TNotesFile::NotSupportedMessage = QStringLiteral("File type not supported!");

namespace {

bool ReadWhole(const QString &path, QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversized file is never read into memory; the RTF
    // size limit applies to every kind read here.
    if (file.size() > TRtfReader::MaxSize) {
        error = QStringLiteral("%1 is too large for notes.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    bytes = file.readAll();
    return true;
}

// UTF-8 (with or without byte-order mark) when the bytes are valid UTF-8,
// UTF-16 with its byte-order mark, windows-1252 otherwise.
QString DecodeText(const QByteArray &bytes)
{
    // Either byte-order mark means UTF-16.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16).decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);   // a cut-off sequence at the end is an error too
    const QString text = utf8.decode(bytes);
    // A lone byte 0xE9, "é" in windows-1252, is invalid UTF-8, so such a file is decoded as
    // windows-1252.
    return utf8.hasError() ? DecodeCodePage(bytes, 1252) : text;
}

// An RTF file keeps its bytes; a file named .rtf that holds plain text
// becomes RTF, so the batch never stores anything else.
TNotesFileContent FromRtfFile(const QByteArray &bytes)
{
    // Anything else is treated as plain text and wrapped as RTF.
    if (TRtfReader::IsRtf(bytes))
        return {bytes, {}};
    return {TRtfWriter::Write(PlainTextToRichText(DecodeText(bytes))), {}};
}

} // namespace

TNotesFileContent TNotesFile::Load(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    // Any other suffix, including none, is refused.
    if (suffix != QLatin1String("RTF") && suffix != QLatin1String("TXT") && suffix != QLatin1String("DOCX")
        && suffix != QLatin1String("DOC"))
        return {{}, NotSupportedMessage};
    if (suffix == QLatin1String("DOC"))
        return LoadDoc(path);
    if (suffix == QLatin1String("DOCX")) {
        // The file's existence is checked first, so the message names a missing file rather than a
        // reader error.
        if (!QFileInfo(path).isFile())
            return {{}, QStringLiteral("Cannot open %1: no such file").arg(QDir::toNativeSeparators(path))};
        const TDocxReadResult docx = TDocxReader::Read(path);
        if (!docx.Ok())
            return {{}, docx.Error};
        return {TRtfWriter::Write(docx.Text), {}};
    }
    QByteArray bytes;
    QString error;
    if (!ReadWhole(path, bytes, error))
        return {{}, error};
    if (suffix == QLatin1String("RTF"))
        return FromRtfFile(bytes);
    return {TRtfWriter::Write(PlainTextToRichText(DecodeText(bytes))), {}};
}

bool TNotesFile::CanConvertDoc()
{
    return !TConverterProcess::Program().isEmpty();
}

QString TNotesFile::DialogFilter()
{
    // ".doc" is offered only when a converter program was found.
    return CanConvertDoc() ? QStringLiteral("Text document (*.doc *.docx *.rtf *.txt);;Alle (*)")
                           : QStringLiteral("Text document (*.docx *.rtf *.txt);;Alle (*)");
}

// The converter writes NAME.rtf into a folder of our own.
TNotesFileContent TNotesFile::LoadDoc(const QString &path)
{
    if (!CanConvertDoc())
        return {{}, NotSupportedMessage};
    if (!QFileInfo(path).isFile())
        return {{}, QStringLiteral("Cannot open %1: no such file").arg(QDir::toNativeSeparators(path))};
    // The folder and the converted file are removed when the function returns, after the bytes
    // have been read.
    QTemporaryDir work;
    if (!work.isValid())
        return {{}, QStringLiteral("No temporary folder for the conversion: %1").arg(work.errorString())};
    TConverterProcess converter;
    // An empty result means the conversion failed, and converter.Error() tells why.
    const QString converted = converter.Convert(path, QStringLiteral("rtf"), work.path(), ConverterTimeoutMs);
    if (converted.isEmpty())
        return {{}, converter.Error()};
    QByteArray bytes;
    QString error;
    if (!ReadWhole(converted, bytes, error))
        return {{}, error};
    // The converter's output still goes through the RTF check like a file the person chose.
    return FromRtfFile(bytes);
}
