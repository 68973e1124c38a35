/*
 * Turns the grid model's tone and background role values into colours and paints each cell in
 * three steps. First the background is filled, then the standard item text is drawn with selection
 * and focus removed, then a rule is drawn under block rows. A selection shows only as a yellow
 * first column, so the other columns keep the row's own background.
 */
#include "present/ui/ReadingCellDelegate.h"

#include "present/ReadingGridModel.h"
#include "present/ReadingRows.h"

#include <QPainter>

QColor TReadingCellDelegate::ToneColor(int tone)
{
    switch (tone) {
    // Any tone value not listed falls to black.
    case TReadingGridModel::ctGrey:
        return QColor(128, 128, 128);
    case TReadingGridModel::ctRed:
        return QColor(Qt::red);
    case TReadingGridModel::ctBlue:
        return QColor(Qt::blue);
    default:
        return QColor(Qt::black);
    }
}

QColor TReadingCellDelegate::BackgroundColor(int background, const QPalette &palette)
{
    switch (background) {
    case TReadingGridModel::cbAlternate:
        // A light shade of the window colour, as light as the 3-D light of a classic theme.
        return palette.color(QPalette::Window).lighter(104);
    case TReadingGridModel::cbGrey:
        return QColor(220, 220, 220);
    case TReadingGridModel::cbGreen:
        return QColor(192, 220, 192);
    // Any background value not listed, including none, is white.
    default:
        return QColor(Qt::white);
    }
}

void TReadingCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor text = ToneColor(index.data(TReadingGridModel::ToneRole).toInt());
    option->palette.setColor(QPalette::Text, text);
    // HighlightedText is set as well, so a selected cell keeps its tone colour.
    option->palette.setColor(QPalette::HighlightedText, text);
    // Bold is switched off whatever font the model's data asks for.
    option->font.setBold(false);
}

void TReadingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = BackgroundColor(index.data(TReadingGridModel::BackgroundRole).toInt(), option.palette);
    // The marked range shows in the row's first column, the row keeps its colours.
    if (selected && index.column() == 0)
        background = QColor(Qt::yellow);
    painter->fillRect(option.rect, background);

    // The copy has selection and focus cleared, so the base class draws no highlight or focus
    // frame over the background just filled.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);

    // The rule lies along the bottom edge of every cell in a block row, so together the cells draw
    // one line across the row.
    if (index.data(TReadingGridModel::RowKindRole).toInt() == rkBlock) {
        painter->save();
        painter->setPen(Qt::black);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}
