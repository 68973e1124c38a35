#include "NotesFile.h"

#include "DocxReader.h"
#include "RtfPlainText.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TextCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

const QString TNotesFile::NotSupportedMessage = QStringLiteral("File type not supported!");

namespace {

QString ConverterProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool ReadWhole(const QString &path, QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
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
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16).decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);   // a cut-off sequence at the end is an error too
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeCodePage(bytes, 1252) : text;
}

// An RTF file keeps its bytes; a file named .rtf that holds plain text
// becomes RTF, so the batch never stores anything else.
TNotesFileContent FromRtfFile(const QByteArray &bytes)
{
    if (TRtfReader::IsRtf(bytes))
        return {bytes, {}};
    return {TRtfWriter::Write(PlainTextToRichText(DecodeText(bytes))), {}};
}

} // namespace

TNotesFileContent TNotesFile::Load(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix != QLatin1String("RTF") && suffix != QLatin1String("TXT") && suffix != QLatin1String("DOCX")
        && suffix != QLatin1String("DOC"))
        return {{}, NotSupportedMessage};
    if (suffix == QLatin1String("DOC"))
        return LoadDoc(path);
    if (suffix == QLatin1String("DOCX")) {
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
    return !ConverterProgram().isEmpty();
}

QString TNotesFile::DialogFilter()
{
    return CanConvertDoc() ? QStringLiteral("Text document (*.doc *.docx *.rtf *.txt);;Alle (*)")
                           : QStringLiteral("Text document (*.docx *.rtf *.txt);;Alle (*)");
}

// The converter writes NAME.rtf into a folder of our own; it runs with a
// profile of its own too, so a running instance of the suite does not
// take the job over.
TNotesFileContent TNotesFile::LoadDoc(const QString &path)
{
    const QString program = ConverterProgram();
    if (program.isEmpty())
        return {{}, NotSupportedMessage};
    if (!QFileInfo(path).isFile())
        return {{}, QStringLiteral("Cannot open %1: no such file").arg(QDir::toNativeSeparators(path))};
    QTemporaryDir work;
    if (!work.isValid())
        return {{}, QStringLiteral("No temporary folder for the conversion: %1").arg(work.errorString())};
    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(program, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                              QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"),
                              work.path(), QFileInfo(path).absoluteFilePath()});
    if (!converter.waitForStarted(ConverterTimeoutMs))
        return {{}, QStringLiteral("The document converter did not start: %1").arg(converter.errorString())};
    if (!converter.waitForFinished(ConverterTimeoutMs)) {
        converter.kill();
        converter.waitForFinished(5000);
        return {{}, QStringLiteral("The document converter did not finish in %1 s.").arg(ConverterTimeoutMs / 1000)};
    }
    const QString converted = work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".rtf"));
    QByteArray bytes;
    QString error;
    if (converter.exitStatus() != QProcess::NormalExit || converter.exitCode() != 0 || !QFileInfo(converted).isFile()
        || !ReadWhole(converted, bytes, error))
        return {{}, QStringLiteral("The document could not be converted: %1")
                        .arg(QString::fromLocal8Bit(converter.readAll()).trimmed().left(300))};
    return FromRtfFile(bytes);
}
