/*
 * Reads RTF bytes into the rich-text model. TRtfReader::Read checks the size, falls back to
 * windows-1252 plain text when the bytes don't begin like RTF, and otherwise runs a TRtfParser
 * over them once. Braces push and pop a stack of TGroupState, each a copy of the enclosing
 * group's. Control words are looked up in Keywords and handed to a handler by kind. Plain bytes
 * collect in a pending buffer that is decoded for one code page whenever a keyword, a group
 * boundary or a change of code page flushes it. Decoded text goes, by the group's destination, to
 * the current paragraph, the font table, the colour table or the list marker. Reading stops when
 * the outermost group closes or a limit is hit, and the error message is kept beside what was
 * read.
 */
#include "RtfReader.h"

#include "RtfPlainText.h"
#include "TextCodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>

const QString TRtfReader::TooLargeMessage = QStringLiteral("The notes are too large to be read.");
const QString TRtfReader::TooDeepMessage = QStringLiteral("The notes are nested too deeply; the rest was not read.");
const QString TRtfReader::UnclosedMessage = QStringLiteral("The notes end before all their groups are closed.");

namespace {

// Where decoded text of the current group goes; a nested group starts with its parent's
// destination because the state is copied.
enum TDestination {
    dsText,          // the document's text
    dsSkip,          // read over
    dsFontTable,
    dsColorTable,
    dsListMarker,    // \pntext, \listtext: the marker of a list item
    dsListLevel      // \pn: list properties of the paragraph
};

// The kinds that HandleKeyword's switch hands, in ranges, to one handler each.
enum TKeyword {
    kwUnknown,
    // destinations
    kwFontTable, kwColorTable, kwSkipDestination, kwListMarker, kwListLevel,
    // document
    kwAnsi, kwMac, kwPc, kwPca, kwAnsiCodePage, kwDefaultFont, kwUnicode, kwUnicodeSkip, kwBinary,
    // font table
    kwFont, kwFontCharset, kwFontCodePage,
    // colour table
    kwRed, kwGreen, kwBlue,
    // character format
    kwPlain, kwBold, kwItalic, kwUnderline, kwUnderlineNone, kwStrike, kwFontSize, kwColor,
    // paragraph format
    kwParagraphDefault, kwAlignLeft, kwAlignCenter, kwAlignRight, kwAlignJustify,
    kwLeftIndent, kwRightIndent, kwFirstIndent, kwListOverride, kwListLevelIndex,
    // old-style list properties (inside \pn)
    kwPnBullet, kwPnBody, kwPnLevel, kwPnDecimal, kwPnLowerAlpha, kwPnUpperAlpha, kwPnLowerRoman, kwPnUpperRoman,
    // breaks and special characters
    kwParagraph, kwLine, kwTab, kwCell, kwCharacter
};

struct TKeywordInfo
{
    TKeyword Kind;
    char16_t Character = 0;   // for kwCharacter
};

// Built once on first use; the keys view string literals, so they stay valid for the program's
// life. Several words share a kind, so "sect", "page" and "row" end a paragraph just like "par".
const std::unordered_map<std::string_view, TKeywordInfo> &Keywords()
{
    static const std::unordered_map<std::string_view, TKeywordInfo> table = {
        {"fonttbl", {kwFontTable}}, {"colortbl", {kwColorTable}},
        {"stylesheet", {kwSkipDestination}}, {"info", {kwSkipDestination}}, {"pict", {kwSkipDestination}},
        {"object", {kwSkipDestination}}, {"header", {kwSkipDestination}}, {"headerl", {kwSkipDestination}},
        {"headerr", {kwSkipDestination}}, {"headerf", {kwSkipDestination}}, {"footer", {kwSkipDestination}},
        {"footerl", {kwSkipDestination}}, {"footerr", {kwSkipDestination}}, {"footerf", {kwSkipDestination}},
        {"footnote", {kwSkipDestination}}, {"listtable", {kwSkipDestination}},
        {"listoverridetable", {kwSkipDestination}}, {"revtbl", {kwSkipDestination}},
        {"rsidtbl", {kwSkipDestination}}, {"generator", {kwSkipDestination}}, {"fldinst", {kwSkipDestination}},
        {"author", {kwSkipDestination}}, {"operator", {kwSkipDestination}}, {"title", {kwSkipDestination}},
        {"subject", {kwSkipDestination}}, {"keywords", {kwSkipDestination}}, {"comment", {kwSkipDestination}},
        {"doccomm", {kwSkipDestination}}, {"company", {kwSkipDestination}}, {"nonshppict", {kwSkipDestination}},
        {"themedata", {kwSkipDestination}}, {"colorschememapping", {kwSkipDestination}},
        {"latentstyles", {kwSkipDestination}}, {"datastore", {kwSkipDestination}},
        {"xmlnstbl", {kwSkipDestination}}, {"mmathPr", {kwSkipDestination}}, {"pntxta", {kwSkipDestination}},
        {"pntxtb", {kwSkipDestination}}, {"falt", {kwSkipDestination}}, {"panose", {kwSkipDestination}},
        {"pntext", {kwListMarker}}, {"listtext", {kwListMarker}}, {"pn", {kwListLevel}},
        {"ansi", {kwAnsi}}, {"mac", {kwMac}}, {"pc", {kwPc}}, {"pca", {kwPca}}, {"ansicpg", {kwAnsiCodePage}},
        {"deff", {kwDefaultFont}}, {"u", {kwUnicode}}, {"uc", {kwUnicodeSkip}}, {"bin", {kwBinary}},
        {"f", {kwFont}}, {"fcharset", {kwFontCharset}}, {"cpg", {kwFontCodePage}},
        {"red", {kwRed}}, {"green", {kwGreen}}, {"blue", {kwBlue}},
        {"plain", {kwPlain}}, {"b", {kwBold}}, {"i", {kwItalic}},
        {"ul", {kwUnderline}}, {"uld", {kwUnderline}}, {"uldb", {kwUnderline}}, {"ulw", {kwUnderline}},
        {"ulth", {kwUnderline}}, {"ulwave", {kwUnderline}}, {"uldash", {kwUnderline}},
        {"uldashd", {kwUnderline}}, {"uldashdd", {kwUnderline}}, {"ulhwave", {kwUnderline}},
        {"ulldash", {kwUnderline}}, {"ulthd", {kwUnderline}}, {"ulthdash", {kwUnderline}},
        {"ulnone", {kwUnderlineNone}}, {"strike", {kwStrike}}, {"striked", {kwStrike}},
        {"fs", {kwFontSize}}, {"cf", {kwColor}},
        {"pard", {kwParagraphDefault}}, {"ql", {kwAlignLeft}}, {"qc", {kwAlignCenter}}, {"qr", {kwAlignRight}},
        {"qj", {kwAlignJustify}}, {"li", {kwLeftIndent}}, {"lin", {kwLeftIndent}}, {"ri", {kwRightIndent}},
        {"rin", {kwRightIndent}}, {"fi", {kwFirstIndent}}, {"ls", {kwListOverride}}, {"ilvl", {kwListLevelIndex}},
        {"pnlvlblt", {kwPnBullet}}, {"pnlvlbody", {kwPnBody}}, {"pnlvl", {kwPnLevel}}, {"pndec", {kwPnDecimal}},
        {"pnlcltr", {kwPnLowerAlpha}}, {"pnucltr", {kwPnUpperAlpha}}, {"pnlcrm", {kwPnLowerRoman}},
        {"pnucrm", {kwPnUpperRoman}},
        {"par", {kwParagraph}}, {"sect", {kwParagraph}}, {"page", {kwParagraph}}, {"row", {kwParagraph}},
        {"line", {kwLine}}, {"tab", {kwTab}}, {"cell", {kwCell}}, {"nestcell", {kwCell}},
        {"emdash", {kwCharacter, u'\u2014'}}, {"endash", {kwCharacter, u'\u2013'}},
        {"bullet", {kwCharacter, u'\u2022'}}, {"lquote", {kwCharacter, u'\u2018'}},
        {"rquote", {kwCharacter, u'\u2019'}}, {"ldblquote", {kwCharacter, u'\u201C'}},
        {"rdblquote", {kwCharacter, u'\u201D'}}, {"emspace", {kwCharacter, u'\u2003'}},
        {"enspace", {kwCharacter, u'\u2002'}}, {"qmspace", {kwCharacter, u'\u2005'}},
    };
    return table;
}

// Pushed as a copy of the enclosing state at "{" and popped at "}", so formats, font and
// destination set inside a group end with it.
struct TGroupState
{
    TDestination Destination = dsText;
    TRichCharFormat Format;       // FontFamily is filled when text is emitted
    int Font = -1;                // -1: the default font
    int UnicodeSkip = 1;
};

struct TFontEntry
{
    QString Name;
    int CodePage = 0;             // 0: the document's
};

// Limits on values that only a broken or hostile document exceeds.
constexpr int MaxIndentTwips = 31680;     // 22 inches
constexpr int MaxHalfPoints = 3276;
constexpr int MaxListLevel = 8;
constexpr std::size_t MaxTableEntries = 32768;

// RTF's letters and digits are ASCII whatever the process locale says.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything but a hexadecimal digit; the caller then drops the \' escape.
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The list style a marker text such as "\u2022", "3." or "b)" stands for.
TRichListStyle ListStyleOfMarker(const QString &marker)
{
    const QString text = marker.trimmed();
    if (text.isEmpty())
        return rlNone;
    const QChar first = text.front();
    // Only a text of at least two characters ending in "." or ")" counts as numbered; anything
    // else non-empty is a bullet.
    const bool numbered = text.size() >= 2 && (text.back() == u'.' || text.back() == u')');
    if (!numbered)
        return rlBullet;
    const QString body = text.chopped(1);
    const auto all = [&body](auto test) { return std::all_of(body.begin(), body.end(), test); };
    if (all([](QChar c) { return c.isDigit(); }))
        return rlDecimal;
    // Roman needs at least two letters, so "iv." is lower Roman, while "i." and "c." fall through
    // to the single-letter alphabetic cases below.
    if (body.size() > 1 && all([](QChar c) { return QStringLiteral("ivxlc").contains(c); }))
        return rlLowerRoman;
    if (body.size() > 1 && all([](QChar c) { return QStringLiteral("IVXLC").contains(c); }))
        return rlUpperRoman;
    if (body.size() == 1 && first.isLower())
        return rlLowerAlpha;
    if (body.size() == 1 && first.isUpper())
        return rlUpperAlpha;
    // A longer body that is neither digits nor Roman, such as "ab.", is taken as a bullet.
    return rlBullet;
}

// A single-use parser: construct it, call Run once, and take the result.
class TRtfParser
{
public:
    explicit TRtfParser(const QByteArray &rtf) : FData(rtf) {}

    TRtfReadResult Run();

private:
    void ParseControl();
    void HandleKeyword(std::string_view word, bool hasParameter, int parameter);
    void HandleDestination(TKeyword kind);
    void HandleText(TKeyword kind, char16_t character);
    void HandleCharacterFormat(TKeyword kind, bool hasParameter, int parameter);
    void HandleParagraphFormat(TKeyword kind, int parameter);
    void HandleListLevel(TKeyword kind, int parameter);
    void HandleTables(TKeyword kind, int parameter);
    void OpenGroup();
    void CloseGroup();
    void AddByte(char byte);
    void FlushBytes();
    void Emit(const QString &text);
    void EmitCharacter(char16_t character);
    void EndParagraph();
    void EndListMarker();
    void EndFontName();
    int CodePageOf(int font) const;
    QString FontFamilyOf(int font) const;
    TGroupState &State() { return FStack.back(); }

    // Only a reference, so the input must outlive the parser; Read builds the parser and runs it
    // in one expression.
    const QByteArray &FData;
    qsizetype FPos = 0;
    std::vector<TGroupState> FStack;
    QString FError;
    bool FDone = false;
    // Set by "\*" and used by the very next control word, or cleared at a group boundary.
    bool FIgnorableNext = false;
    // Raw bytes, \'hh escapes, control symbols and control words each count as one skipped
    // character.
    int FSkipCount = 0;            // characters still to skip after \uN

    // All pending bytes share one code page and one destination, recorded in the two fields below.
    QByteArray FPendingBytes;
    int FPendingCodePage = 1252;
    TDestination FPendingDestination = dsText;
    // One decoder per code page, created when first needed.
    std::map<int, QStringDecoder> FDecoders;

    int FDocumentCodePage = 1252;
    int FDefaultFont = 0;
    std::map<int, TFontEntry> FFonts;
    // Number of the font entry being read in the font table; -1 until an \f inside it.
    int FFontEntry = -1;
    QString FFontName;
    std::vector<TRichCharFormat> FColors;   // HasColor false: "auto"
    int FRed = 0, FGreen = 0, FBlue = 0;
    // Whether any component was set since the last ";", so an entry without components records
    // "auto".
    bool FColorGiven = false;

    TRichParagraph FParagraph;     // layout of the current paragraph and its runs
    // Marker text collected inside \pntext or \listtext; its style is stored in FMarkerStyle for
    // the next EndParagraph.
    QString FMarker;
    TRichListStyle FMarkerStyle = rlNone;
    // A positive \ls seen since the last \pard; it makes the paragraph a bullet item when no
    // marker style is known.
    bool FListOverride = false;
    TRichText FResult;
};

TRtfReadResult TRtfParser::Run()
{
    // Stops at the end of input or once FDone is set by closing the outermost group, by the depth
    // limit or by the paragraph limit.
    while (FPos < FData.size() && !FDone) {
        const char c = FData[FPos++];
        switch (c) {
        case '{':
            OpenGroup();
            break;
        case '}':
            CloseGroup();
            break;
        case '\\':
            ParseControl();
            break;
        // Raw line ends are layout in RTF; they are neither text nor skipped fallback characters.
        case '\r':
        case '\n':
            break;
        default:
            if (FStack.empty())
                break;   // text outside the document
            if (FSkipCount > 0)
                --FSkipCount;
            else
                AddByte(c);
        }
    }
    // Decodes the trailing bytes and keeps an unfinished paragraph, so text without a final \par
    // is not lost.
    FlushBytes();
    if (!FParagraph.IsEmpty())
        EndParagraph();
    // Running out of input before the outermost group closes is reported, unless another error was
    // set first.
    if (FError.isEmpty() && !FDone)
        FError = TRtfReader::UnclosedMessage;
    return {std::move(FResult), FError};
}

void TRtfParser::OpenGroup()
{
    // Pending bytes are decoded before the push, under the state they were collected with.
    FlushBytes();
    FSkipCount = 0;
    FIgnorableNext = false;
    // At MaxDepth reading stops for good; the paragraphs read so far stay in the result.
    if (FStack.size() >= static_cast<std::size_t>(TRtfReader::MaxDepth)) {
        FError = TRtfReader::TooDeepMessage;
        FDone = true;
        return;
    }
    // The document's first group starts from defaults; every nested group copies its parent.
    FStack.push_back(FStack.empty() ? TGroupState() : FStack.back());
}

void TRtfParser::CloseGroup()
{
    FlushBytes();
    FSkipCount = 0;
    FIgnorableNext = false;
    // A stray "}" with no open group is ignored.
    if (FStack.empty())
        return;
    const TDestination closing = State().Destination;
    FStack.pop_back();
    const TDestination outer = FStack.empty() ? dsText : State().Destination;
    // The marker ends only when the outermost marker group closes, so nested groups inside \pntext
    // don't cut it short.
    if (closing == dsListMarker && outer != dsListMarker)
        EndListMarker();
    if (closing == dsFontTable)
        EndFontName();    // the last font entry may lack its ";"
    // Closing the outermost group ends the document; anything after it is not read.
    if (FStack.empty())
        FDone = true;
}

void TRtfParser::ParseControl()
{
    if (FPos >= FData.size() || FStack.empty())
        return;
    const char first = FData[FPos];
    // A backslash followed by a non-letter is a control symbol of one character.
    if (!IsLetter(first)) {
        ++FPos;
        // During a fallback skip a control symbol counts as one character; \' is left to its case
        // below so its two hex digits are consumed first.
        if (FSkipCount > 0 && first != '\'') {
            --FSkipCount;
            return;
        }
        switch (first) {
        case '\'': {
            // Reading past the end counts as an invalid digit.
            const auto hex = [this](qsizetype at) { return at < FData.size() ? HexValue(FData[at]) : -1; };
            const int high = hex(FPos), low = hex(FPos + 1);
            // With a bad digit the position stays after the quote, and the following characters
            // are read as ordinary text.
            if (high < 0 || low < 0)
                return;
            FPos += 2;
            if (FSkipCount > 0)
                --FSkipCount;
            else
                AddByte(static_cast<char>(high * 16 + low));
            return;
        }
        case '*':
            FIgnorableNext = true;
            return;
        // A backslash before a line end acts as \par.
        case '\r':
        case '\n':
            HandleText(kwParagraph, 0);
            return;
        default:
            break;
        }
        // Escaped braces and backslashes are literal bytes; "~" is a non-breaking space and "_" a
        // non-breaking hyphen.
        if (first == '\\' || first == '{' || first == '}')
            AddByte(first);
        else if (first == '~')
            EmitCharacter(u'\u00A0');
        else if (first == '_')
            EmitCharacter(u'\u2011');
        else if (first == '\t')
            HandleText(kwTab, 0);
        return;   // \- and the rest carry no text
    }

    const qsizetype start = FPos;
    while (FPos < FData.size() && IsLetter(FData[FPos]))
        ++FPos;
    // The lookup uses at most the first 32 letters; the scan above has already moved past the
    // whole word.
    const std::string_view word(FData.constData() + start, static_cast<std::size_t>(std::min<qsizetype>(FPos - start, 32)));
    bool negative = false;
    if (FPos < FData.size() && FData[FPos] == '-') {
        negative = true;
        ++FPos;
    }
    bool hasParameter = false;
    long long value = 0;
    while (FPos < FData.size() && IsDigit(FData[FPos])) {
        hasParameter = true;
        // The value saturates at 2^31, so a long run of digits can't overflow; the clamp below
        // then gives 2147483647 for "\fs99999999999".
        value = std::min(value * 10 + (FData[FPos] - '0'), 1LL << 31);
        ++FPos;
    }
    // One space after a control word is its delimiter and belongs to it.
    if (FPos < FData.size() && FData[FPos] == ' ')
        ++FPos;
    const int parameter = static_cast<int>(std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL));
    // A whole control word, parameter included, counts as one skipped fallback character.
    if (FSkipCount > 0) {
        --FSkipCount;
        return;
    }
    HandleKeyword(word, hasParameter, parameter);
}

void TRtfParser::HandleKeyword(std::string_view word, bool hasParameter, int parameter)
{
    if (FStack.empty())
        return;
    const auto found = Keywords().find(word);
    const TKeywordInfo info = found == Keywords().end() ? TKeywordInfo{kwUnknown} : found->second;
    const bool ignorable = FIgnorableNext;
    FIgnorableNext = false;
    // Bytes before a keyword are decoded now, because the keyword may change the font, code page
    // or destination for what follows.
    FlushBytes();

    switch (info.Kind) {
    case kwUnknown:
        // An unknown word after "\*" skips its whole group; an unknown word without it is ignored
        // and its group's text is still read.
        if (ignorable)
            State().Destination = dsSkip;
        return;
    case kwFontTable: case kwColorTable: case kwSkipDestination: case kwListMarker: case kwListLevel:
        HandleDestination(info.Kind);
        return;
    case kwBinary:
        // \binN steps over N raw bytes, limited to what is left; a negative N steps over none.
        FPos += std::clamp<qsizetype>(parameter, 0, FData.size() - FPos);
        return;
    case kwUnicode:
        // A negative parameter stands for a code unit above 0x7FFF: -4064 wraps through 16 bits to
        // 0xF020.
        EmitCharacter(static_cast<char16_t>(static_cast<std::uint16_t>(parameter)));
        // The next UnicodeSkip characters are the fallback for readers without Unicode and are
        // dropped.
        FSkipCount = State().UnicodeSkip;
        return;
    case kwUnicodeSkip:
        State().UnicodeSkip = std::clamp(parameter, 0, 16);
        return;
    case kwAnsi: FDocumentCodePage = 1252; return;
    case kwMac: FDocumentCodePage = 10000; return;
    case kwPc: FDocumentCodePage = 437; return;
    case kwPca: FDocumentCodePage = 850; return;
    case kwAnsiCodePage:
        if (parameter > 0)
            FDocumentCodePage = parameter;
        return;
    case kwDefaultFont:
        FDefaultFont = parameter;
        return;
    case kwFont: case kwFontCharset: case kwFontCodePage: case kwRed: case kwGreen: case kwBlue:
        HandleTables(info.Kind, parameter);
        return;
    case kwPlain: case kwBold: case kwItalic: case kwUnderline: case kwUnderlineNone: case kwStrike:
    case kwFontSize: case kwColor:
        HandleCharacterFormat(info.Kind, hasParameter, parameter);
        return;
    case kwParagraphDefault: case kwAlignLeft: case kwAlignCenter: case kwAlignRight: case kwAlignJustify:
    case kwLeftIndent: case kwRightIndent: case kwFirstIndent: case kwListOverride: case kwListLevelIndex:
        // Paragraph properties count only in the text destination, so those in other destinations
        // leave the current paragraph alone.
        if (State().Destination == dsText)
            HandleParagraphFormat(info.Kind, parameter);
        return;
    case kwPnBullet: case kwPnBody: case kwPnLevel: case kwPnDecimal: case kwPnLowerAlpha: case kwPnUpperAlpha:
    case kwPnLowerRoman: case kwPnUpperRoman:
        // List properties count only inside a \pn group.
        if (State().Destination == dsListLevel)
            HandleListLevel(info.Kind, parameter);
        return;
    case kwParagraph: case kwLine: case kwTab: case kwCell: case kwCharacter:
        HandleText(info.Kind, info.Character);
        return;
    }
}

void TRtfParser::HandleDestination(TKeyword kind)
{
    TGroupState &state = State();
    // Once a group is skipped, every destination word nested in it stays skipped.
    if (state.Destination == dsSkip)
        return;
    switch (kind) {
    case kwFontTable:
        state.Destination = dsFontTable;
        FFontEntry = -1;
        FFontName.clear();
        break;
    case kwColorTable:
        state.Destination = dsColorTable;
        break;
    case kwListMarker:
        state.Destination = dsListMarker;
        FMarker.clear();
        break;
    case kwListLevel:
        // \pn is read only directly within text; anywhere else its group is skipped.
        state.Destination = state.Destination == dsText ? dsListLevel : dsSkip;
        break;
    default:
        state.Destination = dsSkip;
    }
}

void TRtfParser::HandleText(TKeyword kind, char16_t character)
{
    const TDestination destination = State().Destination;
    switch (kind) {
    case kwParagraph:
        // \par outside text ends no paragraph; the other breaks go through EmitCharacter, which
        // routes them by destination.
        if (destination == dsText)
            EndParagraph();
        break;
    case kwLine:
        EmitCharacter(RichLineBreak);
        break;
    case kwTab:
    case kwCell:
        EmitCharacter(u'\t');
        break;
    default:
        EmitCharacter(character);
    }
}

void TRtfParser::HandleCharacterFormat(TKeyword kind, bool hasParameter, int parameter)
{
    TGroupState &state = State();
    TRichCharFormat &format = state.Format;
    // A word with no parameter or a non-zero one turns the format on, so "\b" sets bold and "\b0"
    // clears it.
    const bool on = !hasParameter || parameter != 0;
    switch (kind) {
    case kwPlain:
        // \plain resets the character format and returns to the default font.
        format = TRichCharFormat();
        state.Font = -1;
        break;
    case kwBold: format.Bold = on; break;
    case kwItalic: format.Italic = on; break;
    case kwUnderline: format.Underline = on; break;
    case kwUnderlineNone: format.Underline = false; break;
    case kwStrike: format.Strike = on; break;
    case kwFontSize:
        // Zero or a negative size means no size; larger sizes are capped at MaxHalfPoints.
        format.HalfPoints = parameter > 0 ? std::min(parameter, MaxHalfPoints) : 0;
        break;
    case kwColor:
        // \cf0 and any index past the colour table leave the text without a colour.
        if (parameter > 0 && static_cast<std::size_t>(parameter) < FColors.size()) {
            format.HasColor = FColors[static_cast<std::size_t>(parameter)].HasColor;
            format.Color = FColors[static_cast<std::size_t>(parameter)].Color;
        } else {
            format.HasColor = false;
            format.Color = 0;
        }
        break;
    default:
        break;
    }
}

void TRtfParser::HandleParagraphFormat(TKeyword kind, int parameter)
{
    // Indents are limited to plus or minus MaxIndentTwips; e.g. \li40000 becomes 31680.
    const int twips = std::clamp(parameter, -MaxIndentTwips, MaxIndentTwips);
    switch (kind) {
    case kwParagraphDefault: {
        // \pard resets the layout but keeps the runs this paragraph has collected so far.
        std::vector<TRichRun> runs = std::move(FParagraph.Runs);
        FParagraph = TRichParagraph();
        FParagraph.Runs = std::move(runs);
        FListOverride = false;
        break;
    }
    case kwAlignLeft: FParagraph.Alignment = raLeft; break;
    case kwAlignCenter: FParagraph.Alignment = raCenter; break;
    case kwAlignRight: FParagraph.Alignment = raRight; break;
    case kwAlignJustify: FParagraph.Alignment = raJustify; break;
    case kwLeftIndent: FParagraph.LeftIndent = twips; break;
    case kwRightIndent: FParagraph.RightIndent = twips; break;
    case kwFirstIndent: FParagraph.FirstIndent = twips; break;
    case kwListOverride:
        FListOverride = parameter > 0;
        break;
    case kwListLevelIndex:
        // \ilvl is already 0-based; levels above MaxListLevel are clamped.
        FParagraph.ListLevel = std::clamp(parameter, 0, MaxListLevel);
        break;
    default:
        break;
    }
}

void TRtfParser::HandleListLevel(TKeyword kind, int parameter)
{
    switch (kind) {
    case kwPnBullet: FParagraph.List = rlBullet; break;
    case kwPnBody:
        // \pnlvlbody makes a numbered item unless a numbering style has already been chosen.
        if (FParagraph.List == rlNone || FParagraph.List == rlBullet)
            FParagraph.List = rlDecimal;
        break;
    case kwPnLevel:
        // \pnlvlN counts from 1, so \pnlvl3 is stored as level 2; it also makes the item numbered
        // if no style is set.
        FParagraph.ListLevel = std::clamp(parameter - 1, 0, MaxListLevel);
        if (FParagraph.List == rlNone)
            FParagraph.List = rlDecimal;
        break;
    case kwPnDecimal: FParagraph.List = rlDecimal; break;
    case kwPnLowerAlpha: FParagraph.List = rlLowerAlpha; break;
    case kwPnUpperAlpha: FParagraph.List = rlUpperAlpha; break;
    case kwPnLowerRoman: FParagraph.List = rlLowerRoman; break;
    case kwPnUpperRoman: FParagraph.List = rlUpperRoman; break;
    default: break;
    }
}

void TRtfParser::HandleTables(TKeyword kind, int parameter)
{
    TGroupState &state = State();
    // Colour components are limited to 0..255.
    const int component = std::clamp(parameter, 0, 255);
    switch (kind) {
    case kwFont:
        if (state.Destination == dsFontTable) {
            // A new \f in the font table ends the previous entry's name in case its ";" is
            // missing.
            EndFontName();
            FFontEntry = parameter;
            // Creates the entry; past MaxTableEntries no entry exists, so the later charset and
            // name of that number are dropped.
            if (FFonts.size() < MaxTableEntries)
                FFonts[parameter];
        } else {
            // Outside the font table, \fN selects the font for the rest of the group.
            state.Font = parameter;
        }
        break;
    case kwFontCharset:
        if (state.Destination == dsFontTable && FFonts.count(FFontEntry))
            FFonts[FFontEntry].CodePage = CodePageOfCharset(parameter);
        break;
    case kwFontCodePage:
        if (state.Destination == dsFontTable && FFonts.count(FFontEntry) && parameter > 0)
            FFonts[FFontEntry].CodePage = parameter;
        break;
    default:
        break;
    }
    // Components only matter in the colour table; the flag below records that one was given.
    if (state.Destination != dsColorTable)
        return;
    if (kind == kwRed)
        FRed = component;
    else if (kind == kwGreen)
        FGreen = component;
    else if (kind == kwBlue)
        FBlue = component;
    FColorGiven = FColorGiven || kind == kwRed || kind == kwGreen || kind == kwBlue;
}

void TRtfParser::AddByte(char byte)
{
    const TDestination destination = State().Destination;
    // Bytes in skipped groups and in \pn groups are dropped before decoding.
    if (destination == dsSkip || destination == dsListLevel)
        return;
    // Font names are decoded with the document's code page; text uses the code page of the group's
    // font.
    const int codePage = destination == dsFontTable ? FDocumentCodePage : CodePageOf(State().Font);
    // A change of code page or destination first decodes the bytes collected so far, so each batch
    // has one encoding and one target.
    if (!FPendingBytes.isEmpty() && (codePage != FPendingCodePage || destination != FPendingDestination))
        FlushBytes();
    FPendingCodePage = codePage;
    FPendingDestination = destination;
    FPendingBytes.append(byte);
}

void TRtfParser::FlushBytes()
{
    if (FPendingBytes.isEmpty())
        return;
    auto decoder = FDecoders.find(FPendingCodePage);
    if (decoder == FDecoders.end())
        decoder = FDecoders.emplace(FPendingCodePage, DecoderForCodePage(FPendingCodePage)).first;
    QString text;
    if (decoder->second.isValid()) {
        // The reset keeps a multibyte sequence cut off in one batch from joining the next batch.
        decoder->second.resetState();
        text = decoder->second.decode(FPendingBytes);
    } else {
        // A code page without a decoder falls back to Latin-1, one character per byte.
        text = QString::fromLatin1(FPendingBytes);
    }
    // Cleared before Emit, so the bytes are never emitted twice.
    FPendingBytes.clear();
    Emit(text);
}

void TRtfParser::EmitCharacter(char16_t character)
{
    FlushBytes();
    Emit(QString(QChar(character)));
}

void TRtfParser::Emit(const QString &rawText)
{
    if (FStack.empty())
        return;
    // Control characters other than the tab are stripped here, whatever the destination.
    const QString text = WithoutControlCharacters(rawText);
    switch (State().Destination) {
    case dsText: {
        TRichCharFormat format = State().Format;
        // The family is looked up when the text is emitted, so only fonts already in the font
        // table get their names.
        format.FontFamily = FontFamilyOf(State().Font);
        FParagraph.Append(text, format);
        break;
    }
    case dsFontTable:
        for (const QChar c : text) {
            if (c == u';')
                EndFontName();
            else
                FFontName += c;
        }
        break;
    case dsColorTable:
        for (const QChar c : text) {
            // Each ";" closes one colour entry: "\red255\green0\blue0;" records 0xFF0000, while a
            // bare ";" records "auto". Entries beyond MaxTableEntries are dropped.
            if (c != u';' || FColors.size() >= MaxTableEntries)
                continue;
            TRichCharFormat color;
            color.HasColor = FColorGiven;
            color.Color = color.HasColor ? (std::uint32_t(FRed) << 16 | std::uint32_t(FGreen) << 8 | std::uint32_t(FBlue)) : 0;
            FColors.push_back(color);
            FRed = FGreen = FBlue = 0;
            FColorGiven = false;
        }
        break;
    case dsListMarker:
        // Appending stops once the marker reaches 64 characters; a single text can still push it
        // past that.
        if (FMarker.size() < 64)
            FMarker += text;
        break;
    default:
        break;
    }
}

void TRtfParser::EndFontName()
{
    const QString name = FFontName.trimmed();
    FFontName.clear();
    const auto entry = FFonts.find(FFontEntry);
    // The first name given for a font number wins; blank names are ignored.
    if (entry != FFonts.end() && !name.isEmpty() && entry->second.Name.isEmpty())
        entry->second.Name = name;
}

void TRtfParser::EndListMarker()
{
    FMarkerStyle = ListStyleOfMarker(FMarker);
    FMarker.clear();
}

void TRtfParser::EndParagraph()
{
    FlushBytes();
    TRichParagraph paragraph = FParagraph;
    // A paragraph without \pn list properties takes the style of its \pntext or \listtext marker,
    // or a bullet when only \ls was seen.
    if (paragraph.List == rlNone && (FMarkerStyle != rlNone || FListOverride))
        paragraph.List = FMarkerStyle != rlNone ? FMarkerStyle : rlBullet;
    if (paragraph.List == rlNone)
        paragraph.ListLevel = 0;
    FResult.Paragraphs.push_back(std::move(paragraph));
    // Only the runs are cleared; the layout carries into the next paragraph until a \pard resets
    // it.
    FParagraph.Runs.clear();
    FMarkerStyle = rlNone;
    // Reaching MaxParagraphs stops reading, with the paragraphs up to the limit kept.
    if (FResult.Paragraphs.size() >= TRtfReader::MaxParagraphs) {
        FError = TRtfReader::TooLargeMessage;
        FDone = true;
    }
}

int TRtfParser::CodePageOf(int font) const
{
    // Font -1 means the \deff font; an unknown font, or one with no code page, falls back to the
    // document's code page.
    const auto entry = FFonts.find(font < 0 ? FDefaultFont : font);
    if (entry != FFonts.end() && entry->second.CodePage > 0)
        return entry->second.CodePage;
    return FDocumentCodePage;
}

QString TRtfParser::FontFamilyOf(int font) const
{
    // The default font has no family name.
    if (font < 0)
        return {};
    const auto entry = FFonts.find(font);
    return entry == FFonts.end() ? QString() : entry->second.Name;
}

} // namespace

bool TRtfReader::IsRtf(const QByteArray &bytes)
{
    qsizetype at = 0;
    // Leading spaces, tabs and line ends are skipped before the check.
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == '\t'))
        ++at;
    return QByteArrayView(bytes).sliced(at).startsWith("{\\rtf");
}

TRtfReadResult TRtfReader::Read(const QByteArray &rtf)
{
    // The size is checked before anything is parsed or decoded.
    if (rtf.size() > MaxSize)
        return {{}, TooLargeMessage};
    // Bytes that aren't RTF are decoded as windows-1252 and split into plain paragraphs, without
    // an error.
    if (!IsRtf(rtf))
        return {PlainTextToRichText(DecodeCodePage(rtf, 1252)), {}};
    return TRtfParser(rtf).Run();
}
