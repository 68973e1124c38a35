/*
 * Reads the text and formatting of a .docx file into rich text. Read unpacks the document part
 * and, when present, the numbering part, each within a size limit. ReadNumbering turns the
 * numbering into a list kind per (numId, level). TDocumentXml then walks the document XML once as
 * a small state machine, collecting paragraphs with alignment, indents and list level, and text
 * with its run format. A damaged XML stream still yields the paragraphs read so far, together with
 * an error text.
 */
#include "DocxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>

#include <memory>

namespace {

struct TZipCloser
{
    // Lets the unique_ptr close the archive on every return path of Read.
    void operator()(void *zip) const { unzClose(zip); }
};
using TZipFile = std::unique_ptr<void, TZipCloser>;

// One part of the archive; false when it is missing, damaged or too large.
bool ReadPart(const TZipFile &zip, const char *name, QByteArray &bytes)
{
    // The third argument asks for a case-sensitive name match.
    if (unzLocateFile(zip.get(), name, 1) != UNZ_OK)
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || info.uncompressed_size > static_cast<ZPOS64_T>(TDocxReader::MaxPartSize)
        || unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return false;
    bytes.clear();
    char buffer[65536];
    int count = 0;
    // The size in the directory may lie: the limit holds for what is unpacked.
    while ((count = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0 && bytes.size() <= TDocxReader::MaxPartSize)
        bytes.append(buffer, count);
    const bool complete = unzCloseCurrentFile(zip.get()) == UNZ_OK && count == 0;
    return complete && bytes.size() <= TDocxReader::MaxPartSize;
}

bool IsOn(const QXmlStreamAttributes &attributes)
{
    const QStringView value = attributes.value(QLatin1String("w:val"));
    // A property without a value is on: <w:b/> sets bold, and <w:b w:val="0"/> clears it.
    return value.isEmpty() || !(value == u"0" || value == u"false" || value == u"off" || value == u"none");
}

int Twips(const QXmlStreamAttributes &attributes, const char *name, const char *other = nullptr)
{
    QStringView value = attributes.value(QLatin1String(name));
    if (value.isEmpty() && other)
        value = attributes.value(QLatin1String(other));
    // Falls back to the second attribute name, for example w:start when w:left is absent; missing
    // or non-numeric text gives 0, and the result is clamped.
    return std::clamp(value.toInt(), -31680, 31680);
}

TRichListStyle ListStyleOfFormat(QStringView format)
{
    if (format == u"decimal" || format == u"decimalZero")
        return rlDecimal;
    if (format == u"lowerLetter")
        return rlLowerAlpha;
    if (format == u"upperLetter")
        return rlUpperAlpha;
    if (format == u"lowerRoman")
        return rlLowerRoman;
    if (format == u"upperRoman")
        return rlUpperRoman;
    // Any other number format, including none, is shown as a bullet.
    return rlBullet;
}

// numbering.xml: the list kind of every (numId, level).
QHash<QPair<int, int>, TRichListStyle> ReadNumbering(const QByteArray &xmlBytes)
{
    QHash<QPair<int, int>, TRichListStyle> abstractLevels;   // (abstractNumId, level)
    QHash<int, int> numToAbstract;
    QXmlStreamReader xml(xmlBytes);
    int abstractId = -1, level = 0, numId = -1;
    // Stops at the first malformed token; empty input, as when the numbering part is missing,
    // yields an empty map.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.qualifiedName();
        const QXmlStreamAttributes a = xml.attributes();
        // A numFmt is stored under the last abstractNum and the last lvl seen before it.
        if (name == u"w:abstractNum")
            abstractId = a.value(QLatin1String("w:abstractNumId")).toInt();
        else if (name == u"w:lvl")
            level = a.value(QLatin1String("w:ilvl")).toInt();
        else if (name == u"w:numFmt" && abstractId >= 0)
            abstractLevels.insert({abstractId, level}, ListStyleOfFormat(a.value(QLatin1String("w:val"))));
        else if (name == u"w:num")
            numId = a.value(QLatin1String("w:numId")).toInt();
        else if (name == u"w:abstractNumId" && numId >= 0)
            numToAbstract.insert(numId, a.value(QLatin1String("w:val")).toInt());
    }
    QHash<QPair<int, int>, TRichListStyle> styles;
    for (auto num = numToAbstract.cbegin(); num != numToAbstract.cend(); ++num) {
        // Expands each numId to levels 0 to 8, the range ListLevel is clamped to; a level that its
        // abstract list does not define becomes a bullet.
        for (int l = 0; l <= 8; ++l)
            styles.insert({num.key(), l}, abstractLevels.value({num.value(), l}, rlBullet));
    }
    return styles;
}

class TDocumentXml
{
public:
    TDocumentXml(const QByteArray &bytes, const QHash<QPair<int, int>, TRichListStyle> &numbering)
        : FXml(bytes), FNumbering(numbering) {}

    TDocxReadResult Read();

private:
    void Start();
    void End();
    void ParagraphProperty(QStringView name, const QXmlStreamAttributes &a);
    void RunProperty(QStringView name, const QXmlStreamAttributes &a);

    QXmlStreamReader FXml;
    const QHash<QPair<int, int>, TRichListStyle> &FNumbering;
    TRichText FText;
    TRichParagraph FParagraph;
    TRichCharFormat FRunFormat;
    // Counts the open w:p elements, so that a paragraph nested in another adds its text to the
    // outer one instead of starting a paragraph.
    int FParagraphDepth = 0;
    bool FInParagraphProperties = false;
    bool FInRun = false;
    bool FInRunProperties = false;
    // The list of the current paragraph; 0 means the paragraph is not a list item.
    int FNumId = 0;
};

TDocxReadResult TDocumentXml::Read()
{
    while (!FXml.atEnd()) {
        FXml.readNext();
        if (FXml.isStartElement())
            Start();
        else if (FXml.isEndElement())
            End();
    }
    if (FXml.hasError())
        return {std::move(FText), QStringLiteral("The document is damaged: %1").arg(FXml.errorString())};
    return {std::move(FText), {}};
}

void TDocumentXml::Start()
{
    const QStringView name = FXml.qualifiedName();
    const QXmlStreamAttributes a = FXml.attributes();
    if (name == u"w:p") {
        if (FParagraphDepth++ == 0) {
            FParagraph = TRichParagraph();
            FNumId = 0;
        }
    } else if (name == u"w:pPr") {
        FInParagraphProperties = true;
    } else if (name == u"w:r") {
        FInRun = true;
        FRunFormat = TRichCharFormat();
    } else if (name == u"w:rPr") {
        // A w:rPr outside a run, as in the paragraph properties, changes no run format.
        FInRunProperties = FInRun;
    } else if (FInRunProperties) {
        RunProperty(name, a);
    } else if (FInParagraphProperties) {
        ParagraphProperty(name, a);
    } else if (FInRun && FParagraphDepth > 0) {
        if (name == u"w:t")
            FParagraph.Append(FXml.readElementText(), FRunFormat);
        else if (name == u"w:tab")
            FParagraph.Append(QStringLiteral("\t"), FRunFormat);
        else if (name == u"w:br" || name == u"w:cr")
            FParagraph.Append(QString(QChar(RichLineBreak)), FRunFormat);
        else if (name == u"w:noBreakHyphen")
            FParagraph.Append(QStringLiteral("\u2011"), FRunFormat);
    }
}

void TDocumentXml::End()
{
    const QStringView name = FXml.qualifiedName();
    if (name == u"w:p" && FParagraphDepth > 0 && --FParagraphDepth == 0) {
        // A list paragraph takes its kind from the numbering by numId and level, or a bullet when
        // none is known; any other paragraph drops a level it may have read.
        if (FNumId > 0)
            FParagraph.List = FNumbering.value({FNumId, FParagraph.ListLevel}, rlBullet);
        else
            FParagraph.ListLevel = 0;
        FText.Paragraphs.push_back(std::move(FParagraph));
        FParagraph = TRichParagraph();
    } else if (name == u"w:pPr") {
        FInParagraphProperties = false;
    } else if (name == u"w:r") {
        FInRun = false;
    } else if (name == u"w:rPr") {
        FInRunProperties = false;
    }
}

void TDocumentXml::ParagraphProperty(QStringView name, const QXmlStreamAttributes &a)
{
    if (name == u"w:jc") {
        const QStringView value = a.value(QLatin1String("w:val"));
        // Both and distribute justify, and end maps to right; any other value, start included, is
        // left.
        FParagraph.Alignment = value == u"center" ? raCenter
                             : (value == u"right" || value == u"end") ? raRight
                             : (value == u"both" || value == u"distribute") ? raJustify
                                                                           : raLeft;
    } else if (name == u"w:ind") {
        FParagraph.LeftIndent = Twips(a, "w:left", "w:start");
        FParagraph.RightIndent = Twips(a, "w:right", "w:end");
        // A hanging indent becomes a negative first-line indent: w:left=720 with w:hanging=360
        // gives LeftIndent 720 and FirstIndent -360.
        FParagraph.FirstIndent = a.hasAttribute(QLatin1String("w:hanging")) ? -Twips(a, "w:hanging") : Twips(a, "w:firstLine");
    } else if (name == u"w:ilvl") {
        FParagraph.ListLevel = std::clamp(a.value(QLatin1String("w:val")).toInt(), 0, 8);
    } else if (name == u"w:numId") {
        FNumId = a.value(QLatin1String("w:val")).toInt();
    }
}

void TDocumentXml::RunProperty(QStringView name, const QXmlStreamAttributes &a)
{
    if (name == u"w:b")
        FRunFormat.Bold = IsOn(a);
    else if (name == u"w:i")
        FRunFormat.Italic = IsOn(a);
    else if (name == u"w:u")
        FRunFormat.Underline = IsOn(a);
    else if (name == u"w:strike")
        FRunFormat.Strike = IsOn(a);
    else if (name == u"w:sz")
        FRunFormat.HalfPoints = std::clamp(a.value(QLatin1String("w:val")).toInt(), 0, 3276);
    else if (name == u"w:rFonts") {
        const QStringView ascii = a.value(QLatin1String("w:ascii"));
        FRunFormat.FontFamily = (ascii.isEmpty() ? a.value(QLatin1String("w:hAnsi")) : ascii).toString();
    } else if (name == u"w:color") {
        bool ok = false;
        const uint rgb = a.value(QLatin1String("w:val")).toUInt(&ok, 16);
        // A value that is not hex, such as auto, or that is above 0xFFFFFF clears the colour;
        // FF0000 gives 0xFF0000.
        FRunFormat.HasColor = ok && rgb <= 0xFFFFFF;
        FRunFormat.Color = FRunFormat.HasColor ? rgb : 0;
    }
}

} // namespace

TDocxReadResult TDocxReader::Read(const QString &path)
{
    // The path is passed in the local file-name encoding to the C unzip API.
    const TZipFile zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        return {{}, QStringLiteral("The document is not a readable word-processor file.")};
    QByteArray document, numbering;
    if (!ReadPart(zip, "word/document.xml", document))
        return {{}, QStringLiteral("The document has no readable text part.")};
    // The numbering part is optional: when it is missing or unreadable, the numbering stays empty
    // and every list is shown as bullets.
    ReadPart(zip, "word/numbering.xml", numbering);
    return TDocumentXml(document, ReadNumbering(numbering)).Read();
}
