/*
 * Presents the TGaugeTreeNode tree to Qt views as a one-column item model. Each index carries its
 * node as the internal pointer, and the root is fetched through the FRoot callback on every call,
 * so a replaced or removed root shows after the next reset. Changes are announced only as
 * whole-model resets, counted by BeginChange and EndChange; dragging elements produces their paths
 * under ElementMimeType.
 */
#include "ExplorerModel.h"

#include "GaugeTreeNode.h"

#include <QMimeData>

TExplorerModel::TExplorerModel(std::function<TGaugeTreeNode *()> root, QObject *parent)
    : QAbstractItemModel(parent), FRoot(std::move(root))
{
}

TGaugeTreeNode *TExplorerModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TGaugeTreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TExplorerModel::IndexOf(TGaugeTreeNode *node) const
{
    if (!node)
        return {};
    // The root has no parent row, so it always sits at row 0; every other node takes its row among
    // its siblings.
    return createIndex(node->Parent() ? node->Row() : 0, 0, node);
}

QModelIndex TExplorerModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invisible top level holds at most the one root row.
    if (!parent.isValid()) {
        TGaugeTreeNode *root = FRoot();
        return root && row == 0 ? createIndex(0, 0, root) : QModelIndex();
    }
    TGaugeTreeNode *child = NodeOf(parent)->Child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TExplorerModel::parent(const QModelIndex &child) const
{
    TGaugeTreeNode *node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TExplorerModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return FRoot() ? 1 : 0;
    // Only column 0 has children; an index in any other column counts none.
    return parent.column() == 0 ? NodeOf(parent)->ChildCount() : 0;
}

bool TExplorerModel::hasChildren(const QModelIndex &parent) const
{
    // A directory not read yet may have children: the view offers to open it.
    const TGaugeTreeNode *node = NodeOf(parent);
    if (node && node->Data.ElementType == etDirectory && !node->Data.ChildrenRead)
        return true;
    return rowCount(parent) > 0;
}

int TExplorerModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TExplorerModel::data(const QModelIndex &index, int role) const
{
    const TGaugeTreeNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Only the root shows its serial, as "Name (serial)".
        return node->Parent() ? node->Data.Name : node->Data.Name + QStringLiteral(" (") + node->Data.GaugeSerial + u')';
    case Qt::CheckStateRole:
        return node->HasCheckBox ? QVariant(node->Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case ImageRole: return node->Image;
    case OverlayRole: return node->Overlay;
    case NodeRole: return QVariant::fromValue(static_cast<void *>(const_cast<TGaugeTreeNode *>(node)));
    default: return {};
    }
}

bool TExplorerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TGaugeTreeNode *node = NodeOf(index);
    if (!node || role != Qt::CheckStateRole || !node->HasCheckBox)
        return false;
    // Checking a directory gives all its descendants the same state.
    BeginChange();
    node->SetCheckedDeep(value.toInt() == Qt::Checked);
    EndChange();
    return true;
}

Qt::ItemFlags TExplorerModel::flags(const QModelIndex &index) const
{
    const TGaugeTreeNode *node = NodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (node->HasCheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList TExplorerModel::mimeTypes() const
{
    return {QString::fromLatin1(ElementMimeType)};
}

QMimeData *TExplorerModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList paths;
    for (const QModelIndex &index : indexes) {
        const TGaugeTreeNode *node = NodeOf(index);
        // The root or any element other than a directory, batch or parameter set stops the whole
        // drag.
        if (!node || !node->Parent())
            return nullptr;
        const quint8 type = node->Data.ElementType;
        if (type != etDirectory && type != etBatch && type != etParameterSet)
            return nullptr;
        paths << node->Path();
    }
    if (paths.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The paths go one per line, UTF-8 encoded.
    data->setData(QString::fromLatin1(ElementMimeType), paths.join(u'\n').toUtf8());
    return data;
}

void TExplorerModel::BeginChange()
{
    // Nested calls give one reset: Begin, Begin, End, End runs beginResetModel at the first call
    // and endResetModel at the last.
    if (FChangeNesting++ == 0)
        beginResetModel();
}

void TExplorerModel::EndChange()
{
    if (--FChangeNesting == 0)
        endResetModel();
}
