#pragma once

#include <QStyledItemDelegate>

// Draws the cells of a readings grid in the colours and fonts the grid
// model asks for through its tone and background roles; block rows get a
// black line along their bottom edge.
class TReadingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QColor ToneColor(int tone);
    static QColor BackgroundColor(int background, const QPalette &palette);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
