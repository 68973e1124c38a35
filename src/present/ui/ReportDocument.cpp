/*
 * Lays out rich text one QTextLayout per paragraph and stacks the paragraphs, with FHeight
 * tracking the running bottom. The constructor numbers list items once and hands each paragraph
 * its number to AddParagraph. AddParagraph appends each wrapped line's document position to FLines
 * and its paragraph and line index to FOwners. The two vectors share indices, so Draw can map a
 * range of document lines back to the layouts.
 */
#include "present/ui/ReportDocument.h"

#include "present/RtfPlainText.h"
#include "present/ui/RichTextDocument.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr qreal TwipsPerInch = 1440;
// Each list level indents its items by this much, as the notes editor shows them.
constexpr qreal ListIndentInches = 0.4;

} // namespace

TReportDocument::TReportDocument(const TRichText &text, const QFont &font, QPaintDevice *device, qreal width)
    : FDpi(device ? device->logicalDpiX() : 96)
{
    // The numbers are read in step with the paragraphs, at the same index.
    const std::vector<int> numbers = ListItemNumbers(text);
    FParagraphs.reserve(text.Paragraphs.size());
    for (std::size_t i = 0; i < text.Paragraphs.size(); ++i)
        AddParagraph(text.Paragraphs[i], numbers[i], font, device, width);
}

TReportDocument::~TReportDocument() = default;

// Lines as wide as the indents leave; a list item starts with its marker.
void TReportDocument::AddParagraph(const TRichParagraph &paragraph, int number, const QFont &font,
                                   QPaintDevice *device, qreal width)
{
    // Converts twips to pixels. For example, 720 twips at 96 dpi gives 720 x 96 / 1440 = 48
    // pixels.
    const auto pixels = [this](qreal twips) { return twips * FDpi / TwipsPerInch; };
    const bool listItem = paragraph.List != rlNone;
    // List items ignore the paragraph's own indents and step 0.4 inch per level. At 96 dpi, level
    // 0 indents 38.4 pixels and level 1 indents 76.8.
    const qreal left = listItem ? (paragraph.ListLevel + 1) * ListIndentInches * FDpi : pixels(paragraph.LeftIndent);
    const qreal first = listItem ? 0 : pixels(paragraph.FirstIndent);
    const qreal right = pixels(paragraph.RightIndent);

    QString content = listItem ? ListMarker(paragraph.List, number) + u' ' : QString();
    QList<QTextLayout::FormatRange> formats;
    for (const TRichRun &run : paragraph.Runs) {
        // Each run's format range starts at the current length of content, so the offsets already
        // account for the marker and its space.
        formats.append({static_cast<int>(content.size()), static_cast<int>(run.Text.size()), TextCharFormatOf(run.Format)});
        content += run.Text;
    }
    auto layout = std::make_unique<QTextLayout>(content, font, device);
    layout->setFormats(formats);
    QTextOption option(AlignmentOf(paragraph.Alignment));
    // Words longer than the line are broken anywhere instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // After the first createLine, lineCount is 1, so the first-line indent applies only to
        // that line. A negative total is clamped to 0.
        const qreal indent = std::max<qreal>(0, left + (layout->lineCount() == 1 ? first : 0));
        // The line is kept at least 1 pixel wide when the indents take up the whole width.
        line.setLineWidth(std::max<qreal>(1, width - indent - right));
        line.setPosition(QPointF(indent, y));
        // Tops are recorded in document coordinates, that is, the paragraph's start plus the
        // line's offset within it.
        FLines.push_back({FHeight + y, line.height()});
        FOwners.push_back({static_cast<int>(FParagraphs.size()), line.lineNumber()});
        y += line.height();
    }
    layout->endLayout();
    // The paragraph's Top is FHeight before this paragraph's height is added.
    FParagraphs.push_back({std::move(layout), FHeight});
    FHeight += y;
}

void TReportDocument::Draw(QPainter &painter, const QPointF &origin, int first, int count) const
{
    // The requested range is clamped to the lines that exist, so an out-of-range first or count
    // draws fewer lines or none.
    const int end = std::min(first + count, static_cast<int>(FOwners.size()));
    for (int index = std::max(first, 0); index < end; ++index) {
        const TLineOwner &owner = FOwners[static_cast<std::size_t>(index)];
        const TParagraph &paragraph = FParagraphs[static_cast<std::size_t>(owner.Paragraph)];
        // Lines are placed relative to their paragraph, so the paragraph's Top is added to the
        // origin.
        paragraph.Layout->lineAt(owner.Line).draw(&painter, origin + QPointF(0, paragraph.Top));
    }
}
