#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Rich text as the notes use it, without any drawing: paragraphs of runs,
// each run with its character format. The RTF reader and writer, the
// word-processor import and the editor's document all meet here, so the
// formats survive every road between them.

struct TRichCharFormat
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    QString FontFamily;            // empty: the document's default font
    int HalfPoints = 0;            // font size in half points; 0: default
    bool HasColor = false;
    std::uint32_t Color = 0;       // 0xRRGGBB when HasColor

    bool operator==(const TRichCharFormat &) const = default;
};

struct TRichRun
{
    QString Text;                  // tabs as '\t', line breaks as U+2028
    TRichCharFormat Format;

    bool operator==(const TRichRun &) const = default;
};

enum TRichAlignment { raLeft, raCenter, raRight, raJustify };

enum TRichListStyle { rlNone, rlBullet, rlDecimal, rlLowerAlpha, rlUpperAlpha, rlLowerRoman, rlUpperRoman };

struct TRichParagraph
{
    TRichAlignment Alignment = raLeft;
    int LeftIndent = 0;            // twips (1/1440 inch)
    int RightIndent = 0;
    int FirstIndent = 0;           // relative to LeftIndent, negative for a hanging indent
    TRichListStyle List = rlNone;
    int ListLevel = 0;             // 0 = outermost
    std::vector<TRichRun> Runs;

    bool operator==(const TRichParagraph &) const = default;
    bool IsEmpty() const { return Runs.empty(); }
    bool SameLayout(const TRichParagraph &other) const
    {
        return Alignment == other.Alignment && LeftIndent == other.LeftIndent && RightIndent == other.RightIndent
            && FirstIndent == other.FirstIndent && List == other.List && ListLevel == other.ListLevel;
    }
    // Appends text, joining it to the last run when the format is the same.
    void Append(const QString &text, const TRichCharFormat &format)
    {
        if (text.isEmpty())
            return;
        if (!Runs.empty() && Runs.back().Format == format)
            Runs.back().Text += text;
        else
            Runs.push_back({text, format});
    }
};

struct TRichText
{
    std::vector<TRichParagraph> Paragraphs;

    bool operator==(const TRichText &) const = default;
    bool IsEmpty() const
    {
        for (const TRichParagraph &p : Paragraphs) {
            if (!p.IsEmpty())
                return false;
        }
        return true;
    }
};

// The line separator that stands for a line break inside a paragraph.
inline constexpr char16_t RichLineBreak = u'\u2028';
