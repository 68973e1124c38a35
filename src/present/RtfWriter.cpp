/*
 * Turns rich text into an RTF byte string. The constructor of TRtfOutput first gathers the
 * distinct font families and colours of all runs, because the header's font and colour tables must
 * exist before any run can refer to them by index. Write then emits the header, each paragraph
 * with its layout words, list marker and runs, and the closing brace. Every step appends to the
 * one buffer FOut, and WriteText escapes all text on the way.
 */
#include "RtfWriter.h"

#include "RtfPlainText.h"
#include "TextCodePage.h"

#include <QStringList>

#include <vector>

const QString TRtfWriter::DefaultFontFamily = QStringLiteral("Times New Roman");

namespace {

class TRtfOutput
{
public:
    explicit TRtfOutput(const TRichText &text) : FText(text) { CollectTables(); }

    QByteArray Write();

private:
    void CollectTables();
    void WriteHeader();
    void WriteParagraph(const TRichParagraph &paragraph, int number);
    void WriteListMarker(const TRichParagraph &paragraph, int number);
    void WriteRun(const TRichRun &run);
    void WriteText(const QString &text);
    // Appends a backslash, the word and a decimal parameter with no delimiter, so the caller must
    // end it with a space or another control word; for example Word("fs", 24) gives "\fs24".
    void Word(const char *word, int parameter) { FOut += '\\' + QByteArray(word) + QByteArray::number(parameter); }
    // An empty family maps to 0, the default font. Other families are found in the list that
    // CollectTables filled.
    int FontIndex(const QString &family) const { return family.isEmpty() ? 0 : static_cast<int>(FFonts.indexOf(family)); }
    int ColorIndex(std::uint32_t color) const;

    const TRichText &FText;
    QStringList FFonts;                  // index 0: the default font
    std::vector<std::uint32_t> FColors;  // table entry i + 1
    QByteArray FOut;
};

void TRtfOutput::CollectTables()
{
    FFonts << TRtfWriter::DefaultFontFamily;
    for (const TRichParagraph &p : FText.Paragraphs) {
        for (const TRichRun &run : p.Runs) {
            // Semicolons are removed because each font table entry ends with ';'. WriteRun strips
            // them the same way before the lookup, so the key matches.
            const QString family = QString(run.Format.FontFamily).remove(u';');
            if (!family.isEmpty() && !FFonts.contains(family))
                FFonts << family;
            // ColorIndex is 0 only for a colour not yet listed, which keeps the table free of
            // duplicates.
            if (run.Format.HasColor && ColorIndex(run.Format.Color) == 0)
                FColors.push_back(run.Format.Color);
        }
    }
}

// A linear search that returns position + 1, because the colour table opens with an empty entry
// for index 0; with colours {0xFF0000, 0x00FF00} they get 1 and 2, and an unlisted colour gets 0.
int TRtfOutput::ColorIndex(std::uint32_t color) const
{
    for (std::size_t i = 0; i < FColors.size(); ++i) {
        if (FColors[i] == color)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QByteArray TRtfOutput::Write()
{
    WriteHeader();
    // Expects one number per paragraph; numbers[i] is the item number passed on for paragraph i.
    const std::vector<int> numbers = ListItemNumbers(FText);
    for (std::size_t i = 0; i < FText.Paragraphs.size(); ++i)
        WriteParagraph(FText.Paragraphs[i], numbers[i]);
    FOut += "}\r\n";
    return FOut;
}

void TRtfOutput::WriteHeader()
{
    FOut += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < FFonts.size(); ++i) {
        FOut += "{";
        Word("f", i);
        FOut += "\\fnil\\fcharset0 ";
        // Font names go through WriteText so that braces and backslashes in them are escaped.
        WriteText(FFonts[i]);
        FOut += ";}";
    }
    FOut += "}\r\n";
    if (!FColors.empty()) {
        // The ';' right after \colortbl is the empty entry 0 that ColorIndex skips by adding 1.
        FOut += "{\\colortbl ;";
        for (const std::uint32_t color : FColors) {
            // Splits 0xRRGGBB into bytes; for example 0x336699 becomes \red51\green102\blue153.
            Word("red", int(color >> 16 & 0xFF));
            Word("green", int(color >> 8 & 0xFF));
            Word("blue", int(color & 0xFF));
            FOut += ';';
        }
        FOut += "}\r\n";
    }
    FOut += "\\viewkind4\\uc1\r\n";
}

void TRtfOutput::WriteParagraph(const TRichParagraph &paragraph, int number)
{
    // \pard resets paragraph properties, so a paragraph does not inherit indents or alignment from
    // the one before it.
    FOut += "\\pard";
    static const char *const alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    // Indexes the table by the Alignment value, in the order left, centre, right, justified.
    FOut += alignments[paragraph.Alignment];
    if (paragraph.LeftIndent != 0)
        Word("li", paragraph.LeftIndent);
    if (paragraph.RightIndent != 0)
        Word("ri", paragraph.RightIndent);
    if (paragraph.FirstIndent != 0)
        Word("fi", paragraph.FirstIndent);
    if (paragraph.ListLevel > 0 && paragraph.List != rlNone)
        Word("ilvl", paragraph.ListLevel);
    // Ends the last control word before the marker or the runs begin.
    FOut += ' ';
    if (paragraph.List != rlNone)
        WriteListMarker(paragraph, number);
    for (const TRichRun &run : paragraph.Runs)
        WriteRun(run);
    FOut += "\\par\r\n";
}

// The marker as text for readers without lists, and the list itself in
// the form rich-edit controls write.
void TRtfOutput::WriteListMarker(const TRichParagraph &paragraph, int number)
{
    FOut += "{\\pntext\\f0 ";
    WriteText(ListMarker(paragraph.List, number));
    // \tab separates the marker text from the content. The starred \pn group is one readers may
    // ignore.
    FOut += "\\tab}{\\*\\pn";
    switch (paragraph.List) {
    case rlBullet: FOut += "\\pnlvlblt"; break;
    case rlDecimal: FOut += "\\pnlvlbody\\pndec"; break;
    case rlLowerAlpha: FOut += "\\pnlvlbody\\pnlcltr"; break;
    case rlUpperAlpha: FOut += "\\pnlvlbody\\pnucltr"; break;
    case rlLowerRoman: FOut += "\\pnlvlbody\\pnlcrm"; break;
    case rlUpperRoman: FOut += "\\pnlvlbody\\pnucrm"; break;
    case rlNone: break;
    }
    FOut += "\\pnf0\\pnindent0";
    // Without a start number other readers count from 0.
    if (paragraph.List != rlBullet)
        FOut += "\\pnstart1";
    // Bullets carry their symbol as text before the marker; numbered lists get "." as text after
    // the number.
    if (paragraph.List == rlBullet)
        FOut += "{\\pntxtb\\'95}}";
    else
        FOut += "{\\pntxta .}}";
}

void TRtfOutput::WriteRun(const TRichRun &run)
{
    const TRichCharFormat &f = run.Format;
    // Each run gets its own group, so its bold, colour or size ends at the closing brace and does
    // not leak into the next run.
    FOut += '{';
    if (!f.FontFamily.isEmpty())
        Word("f", FontIndex(QString(f.FontFamily).remove(u';')));
    if (f.HalfPoints > 0)
        Word("fs", f.HalfPoints);
    if (f.Bold)
        FOut += "\\b";
    if (f.Italic)
        FOut += "\\i";
    if (f.Underline)
        FOut += "\\ul";
    if (f.Strike)
        FOut += "\\strike";
    if (f.HasColor)
        Word("cf", ColorIndex(f.Color));
    if (FOut.back() != '{')
        FOut += ' ';   // ends the last control word
    WriteText(run.Text);
    FOut += '}';
}

void TRtfOutput::WriteText(const QString &text)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Backslash and braces are RTF syntax and are escaped with a backslash.
        if (c == u'\\' || c == u'{' || c == u'}') {
            FOut += '\\';
            FOut += char(c);
        } else if (c == u'\t') {
            FOut += "\\tab ";
        } else if (c == RichLineBreak) {
            FOut += "\\line ";
        } else if (c == u'\u00A0') {
            FOut += "\\~";
        } else if (c < 0x20 || c == 0x7F) {
            continue;   // control characters carry nothing a note shows
        } else if (c < 0x80) {
            FOut += char(c);
        } else if (const int byte = Windows1252Byte(c); byte >= 0) {
            FOut += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            Word("u", static_cast<std::int16_t>(c));
            FOut += '?';
        }
    }
}

} // namespace

QByteArray TRtfWriter::Write(const TRichText &text)
{
    // A fresh TRtfOutput per call, so no tables or output are carried between documents.
    return TRtfOutput(text).Write();
}
