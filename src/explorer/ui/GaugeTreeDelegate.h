#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Draws a gauge-tree node with the image of its kind (gauge by transport,
// open or closed directory, batch, parameter set, unknown) and its overlay
// mark (cancelled reading, batch without data file).
class TGaugeTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The icon of a node image with an overlay (ovNone: none).
    static QIcon NodeIcon(int image, int overlay);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
