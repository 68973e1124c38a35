/*
 * Converts the notes' paragraphs and runs to a QTextDocument and back. Loading turns each
 * paragraph into a block. The block's alignment and indents are set both as pixel margins and as
 * twip properties. List paragraphs are joined to QTextLists that are tracked per level while items
 * follow each other. Runs are inserted with their character formats. Reading walks the blocks and
 * maps alignment and list style back. It takes indents from the stored twips while the visible
 * margin still matches them, and turns each fragment into a run.
 */
#include "present/ui/RichTextDocument.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <map>

namespace {

// Block properties with the indents in twips.
constexpr int LeftTwipsProperty = QTextFormat::UserProperty + 1;
constexpr int RightTwipsProperty = QTextFormat::UserProperty + 2;
constexpr int FirstTwipsProperty = QTextFormat::UserProperty + 3;
// Twips per pixel of the document (96 per inch).
constexpr double TwipsPerPixel = 15.0;

// Any style without its own case, rlBullet included, becomes a disc.
QTextListFormat::Style ListFormatStyle(TRichListStyle style)
{
    switch (style) {
    case rlDecimal: return QTextListFormat::ListDecimal;
    case rlLowerAlpha: return QTextListFormat::ListLowerAlpha;
    case rlUpperAlpha: return QTextListFormat::ListUpperAlpha;
    case rlLowerRoman: return QTextListFormat::ListLowerRoman;
    case rlUpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Qt styles without a case here, such as circle or square, come back as rlBullet.
TRichListStyle RichListStyle(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return rlDecimal;
    case QTextListFormat::ListLowerAlpha: return rlLowerAlpha;
    case QTextListFormat::ListUpperAlpha: return rlUpperAlpha;
    case QTextListFormat::ListLowerRoman: return rlLowerRoman;
    case QTextListFormat::ListUpperRoman: return rlUpperRoman;
    default: return rlBullet;
    }
}

// Twips become pixels at 15 per pixel: 1440 twips give 96 px. List items get only the right
// margin, because the list's indent places them; their left and first indents live only in the
// properties.
QTextBlockFormat BlockFormat(const TRichParagraph &p)
{
    QTextBlockFormat format;
    format.setAlignment(AlignmentOf(p.Alignment));
    format.setProperty(LeftTwipsProperty, p.LeftIndent);
    format.setProperty(RightTwipsProperty, p.RightIndent);
    format.setProperty(FirstTwipsProperty, p.FirstIndent);
    format.setRightMargin(p.RightIndent / TwipsPerPixel);
    if (p.List == rlNone) {
        format.setLeftMargin(p.LeftIndent / TwipsPerPixel);
        format.setTextIndent(p.FirstIndent / TwipsPerPixel);
    }
    return format;
}

TRichCharFormat RichCharFormat(const QTextCharFormat &format)
{
    TRichCharFormat f;
    // DemiBold and heavier count as bold.
    f.Bold = format.fontWeight() > QFont::Medium;
    f.Italic = format.fontItalic();
    f.Underline = format.fontUnderline();
    f.Strike = format.fontStrikeOut();
    // Only the first font family is kept.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        f.FontFamily = families.front();
    // Point size becomes half points: 10.5 pt gives 21. An unset size reads as 0, which
    // TextCharFormatOf treats as no size.
    f.HalfPoints = std::clamp(static_cast<int>(std::lround(format.fontPointSize() * 2)), 0, 3276);
    // Colour is taken only from an explicit brush; the mask drops alpha and keeps 24-bit RGB.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        f.HasColor = true;
        f.Color = format.foreground().color().rgb() & 0xFFFFFF;
    }
    return f;
}

// The twips a block property holds, unless the visible margin was changed since.
int Twips(const QTextBlockFormat &format, int property, double pixels, bool fromProperty)
{
    // Example: a property of 720 twips is 48 px. While the margin is still 48 px, 720 is returned;
    // after the margin is edited to 60 px, 900 is returned. List items pass fromProperty, so their
    // stored twips always win.
    if (format.hasProperty(property)
        && (fromProperty || std::abs(format.intProperty(property) / TwipsPerPixel - pixels) < 0.01))
        return format.intProperty(property);
    // Without a property, the pixel value is converted: 48 px gives 720 twips.
    return static_cast<int>(std::lround(pixels * TwipsPerPixel));
}

} // namespace

// Indexes the table directly, so TRichAlignment values must run from 0 to 3 in the order left,
// center, right, justify.
Qt::Alignment AlignmentOf(TRichAlignment alignment)
{
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    return alignments[alignment];
}

QTextCharFormat TextCharFormatOf(const TRichCharFormat &f)
{
    QTextCharFormat format;
    // The weight is always set, so a non-bold run does not take the weight of the text before it.
    format.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.Italic);
    format.setFontUnderline(f.Underline);
    format.setFontStrikeOut(f.Strike);
    if (!f.FontFamily.isEmpty())
        format.setFontFamilies({f.FontFamily});
    // A size of 0 leaves the point size unset; 21 gives 10.5 pt.
    if (f.HalfPoints > 0)
        format.setFontPointSize(f.HalfPoints / 2.0);
    if (f.HasColor)
        format.setForeground(QColor::fromRgb(f.Color));
    return format;
}

void LoadRichTextDocument(QTextDocument &document, const TRichText &text)
{
    document.clear();
    QTextCursor cursor(&document);
    // The whole load is one undo step.
    cursor.beginEditBlock();
    std::map<int, QTextList *> openLists;   // by level, while items follow each other
    for (std::size_t i = 0; i < text.Paragraphs.size(); ++i) {
        const TRichParagraph &p = text.Paragraphs[i];
        // The first paragraph reuses the block left after clear, so no empty leading block
        // appears.
        if (i == 0)
            cursor.setBlockFormat(BlockFormat(p));
        else
            cursor.insertBlock(BlockFormat(p), QTextCharFormat());
        if (p.List == rlNone) {
            // A plain paragraph ends every open list, so a later item starts its numbering again.
            openLists.clear();
        } else {
            // Drops lists deeper than this level: going from level 2 back to level 1 forgets level
            // 2, so the next level-2 item starts a new list.
            openLists.erase(openLists.upper_bound(p.ListLevel), openLists.end());
            // The reference is null on first use at a level and is filled by the createList
            // assignment below.
            QTextList *&list = openLists[p.ListLevel];
            // The same style continues the list; a different style at that level starts a new one.
            if (list && list->format().style() == ListFormatStyle(p.List)) {
                list->add(cursor.block());
            } else {
                QTextListFormat format;
                format.setStyle(ListFormatStyle(p.List));
                // The Qt indent is level plus one; reading subtracts one again.
                format.setIndent(p.ListLevel + 1);
                // createList turns the current block into the new list's first item.
                list = cursor.createList(format);
            }
        }
        for (const TRichRun &run : p.Runs)
            cursor.insertText(run.Text, TextCharFormatOf(run.Format));
    }
    cursor.endEditBlock();
}

TRichText RichTextOfDocument(const QTextDocument &document)
{
    TRichText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        TRichParagraph p;
        // Only the horizontal bits are kept, and center, right and justify are tested in that
        // order; left or no flag gives raLeft.
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        p.Alignment = alignment & Qt::AlignHCenter ? raCenter
                    : alignment & Qt::AlignRight   ? raRight
                    : alignment & Qt::AlignJustify ? raJustify
                                                   : raLeft;
        const QTextList *list = block.textList();
        if (list) {
            p.List = RichListStyle(list->format().style());
            // The level is clamped to 0 through 8.
            p.ListLevel = std::clamp(list->format().indent() - 1, 0, 8);
        }
        p.LeftIndent = Twips(format, LeftTwipsProperty, format.leftMargin(), list != nullptr);
        // The right indent is always a plain margin, so it is compared even for list items.
        p.RightIndent = Twips(format, RightTwipsProperty, format.rightMargin(), false);
        p.FirstIndent = Twips(format, FirstTwipsProperty, format.textIndent(), list != nullptr);
        // Each fragment is appended as a run with its own character format.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QString runText = fragment.fragment().text();
            runText.remove(QChar::ObjectReplacementCharacter);   // pasted pictures the notes cannot keep
            p.Append(runText, RichCharFormat(fragment.fragment().charFormat()));
        }
        text.Paragraphs.push_back(std::move(p));
    }
    // A document always has a block: an empty one is no notes at all.
    if (text.Paragraphs.size() == 1 && text.Paragraphs.front() == TRichParagraph())
        text.Paragraphs.clear();
    return text;
}
