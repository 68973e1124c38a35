/*
 * Turns a node's image and overlay codes, read from the model's roles, into an icon. Each kind
 * gets a resource picture, and an optional mark is painted on a 32-pixel copy of it. Each image
 * and overlay pair is cached in a static hash, so each combination is built once.
 */
#include "explorer/ui/GaugeTreeDelegate.h"

#include "explorer/ExplorerModel.h"
#include "explorer/GaugeTreeNode.h"

#include <QHash>
#include <QPainter>

namespace {

QString ImageFile(int image)
{
    // The four transports share the gauge picture; unknown codes get the plain file picture.
    switch (image) {
    case niSerial:
    case niUsb:
    case niIrDA:
    case niBluetooth: return QStringLiteral(":/icons/gauge.svg");
    case niDirectoryClosed: return QStringLiteral(":/icons/folder.svg");
    case niDirectoryOpen: return QStringLiteral(":/icons/dirtree.svg");
    case niBatch: return QStringLiteral(":/icons/batchfile.svg");
    case niParameterSet: return QStringLiteral(":/icons/paramfile.svg");
    default: return QStringLiteral(":/icons/file.svg");
    }
}

// A cancelled reading is marked with an orange bar, a batch without data
// file with a red cross, both in the lower right corner.
void PaintOverlay(QPainter &painter, int overlay, int size)
{
    // For size 32 the corner is the 16-by-16 square at (16,16); the cancelled bar trims 5 pixels
    // top and bottom, leaving a bar 16 wide and 6 high.
    const int mark = size / 2;
    const QRect corner(size - mark, size - mark, mark, mark);
    painter.setRenderHint(QPainter::Antialiasing);
    if (overlay == ovCancelled) {
        painter.fillRect(corner.adjusted(0, mark / 3, 0, -mark / 3), QColor(230, 140, 0));
        return;
    }
    // Any overlay value other than ovCancelled falls through to the cross.
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    painter.drawLine(corner.topLeft(), corner.bottomRight());
    painter.drawLine(corner.topRight(), corner.bottomLeft());
}

} // namespace

QIcon TGaugeTreeDelegate::NodeIcon(int image, int overlay)
{
    static QHash<QPair<int, int>, QIcon> cache;
    const QPair<int, int> key(image, overlay);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QIcon icon(ImageFile(image));
    // With no overlay the resource icon stays as loaded; a marked icon is a single 32-pixel
    // pixmap.
    if (overlay != ovNone) {
        constexpr int Size = 32;
        QPixmap pixmap = icon.pixmap(Size, Size);
        QPainter painter(&pixmap);
        PaintOverlay(painter, overlay, Size);
        painter.end();
        icon = QIcon(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}

void TGaugeTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->icon = NodeIcon(index.data(TExplorerModel::ImageRole).toInt(), index.data(TExplorerModel::OverlayRole).toInt());
    // The flag makes the view draw the icon even when the model gives no decoration role.
    option->features |= QStyleOptionViewItem::HasDecoration;
}
