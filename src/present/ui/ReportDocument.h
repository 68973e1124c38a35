#pragma once

#include "present/RichText.h"

#include <QFont>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPointF;
class QTextLayout;

// Rich text (the notes, the calibration points) laid out for a report:
// each paragraph in a text layout of its own, placed one below the other,
// so the cost grows with the text alone (a whole document's layout grew far
// faster with many paragraphs). Every line knows its place; the report
// splits the lines between pages and draws only those of a page.
class TReportDocument
{
public:
    struct TLine
    {
        qreal Top = 0;
        qreal Height = 0;
    };

    // width: of the text in the device's pixels.
    TReportDocument(const TRichText &text, const QFont &font, QPaintDevice *device, qreal width);
    ~TReportDocument();

    const std::vector<TLine> &Lines() const { return FLines; }
    // Draws lines first .. first + count - 1, with the document's origin at origin.
    void Draw(QPainter &painter, const QPointF &origin, int first, int count) const;

private:
    struct TParagraph
    {
        std::unique_ptr<QTextLayout> Layout;
        qreal Top = 0;
    };
    struct TLineOwner
    {
        int Paragraph = 0;
        int Line = 0;
    };

    void AddParagraph(const TRichParagraph &paragraph, int number, const QFont &font, QPaintDevice *device,
                      qreal width);

    std::vector<TParagraph> FParagraphs;
    std::vector<TLine> FLines;
    std::vector<TLineOwner> FOwners;
    qreal FDpi = 96;
    qreal FHeight = 0;
};
