/*
 * Shows one folder of the file system in two views that share one model and one selection, with a
 * breadcrumb bar above them. SetPath checks and normalises a folder, records the previous one in
 * FHistory, and hands it to ShowFolder, which clears the selection, re-roots both views, rebuilds
 * the breadcrumbs and emits PathChanged. GoBack pops FHistory and calls ShowFolder directly, so
 * going back adds nothing to the history. Activating a folder in either view navigates into it;
 * activating anything else emits ItemActivated. SetViewStyle only reconfigures the list view and
 * switches which page of the stack is visible.
 */
#include "app/FileBrowser.h"
#include "base/ui/FileIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QIcon>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TFileBrowser::TFileBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both parts must exist before the two addWidget calls below, which place the header above the
    // views; the views get stretch 1 so the header keeps its natural height.
    BuildHeader();
    BuildViews();
    layout->addWidget(FHeaderPanel);
    layout->addWidget(FStack, 1);
}

void TFileBrowser::BuildHeader()
{
    FHeaderPanel = new QWidget(this);
    FHeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    // Without WA_StyledBackground a plain QWidget does not paint the stylesheet background, and
    // the header would stay transparent.
    FHeaderPanel->setAttribute(Qt::WA_StyledBackground);
    FHeaderPanel->setStyleSheet(QStringLiteral("#HeaderPanel { background: #e4ebf2; border-bottom: 1px solid #b8c4d0; }"
                                               "#PathBar { background: white; border: 1px solid #b8c4d0; }"));
    auto *layout = new QVBoxLayout(FHeaderPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    FToolBar = new QToolBar(FHeaderPanel);
    FToolBar->setObjectName(QStringLiteral("ShellToolBar"));
    FToolBar->setIconSize(QSize(24, 24));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(FToolBar);

    auto *crumbBar = new QWidget(FHeaderPanel);
    crumbBar->setObjectName(QStringLiteral("PathBar"));
    crumbBar->setAttribute(Qt::WA_StyledBackground);
    FCrumbs = new QHBoxLayout(crumbBar);
    FCrumbs->setContentsMargins(2, 0, 2, 0);
    FCrumbs->setSpacing(0);
    // This stretch stays the last item of the crumb layout: the buttons are inserted before it,
    // and UpdateBreadcrumbs removes every item except this one.
    FCrumbs->addStretch(1);
    layout->addWidget(crumbBar);
    layout->addStretch(1);
}

void TFileBrowser::BuildViews()
{
    FModel = new QFileSystemModel(this);
    // Dot and dot-dot entries are left out; QDir::System adds special entries, while hidden
    // entries stay out because QDir::Hidden is not set.
    FModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    FModel->setReadOnly(true);
    // Static, so the provider outlives the model; every browser instance shares this one provider.
    static TFileIconProvider icons;
    FModel->setIconProvider(&icons);
    // The views get no root index here; until ShowFolder sets one, they show the model's top
    // level.
    FModel->setRootPath(QString());

    FStack = new QStackedWidget(this);
    FListView = new QListView(FStack);
    FListView->setObjectName(QStringLiteral("JamShellList1"));
    FListView->setModel(FModel);
    FListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView->setResizeMode(QListView::Adjust);
    FListView->setUniformItemSizes(true);
    FDetailView = new QTreeView(FStack);
    FDetailView->setObjectName(QStringLiteral("JamShellList1Details"));
    FDetailView->setModel(FModel);
    FDetailView->setRootIsDecorated(false);
    FDetailView->setItemsExpandable(false);
    FDetailView->setSortingEnabled(true);
    // Only the detail view sorts, by name ascending, and the user can change this through its
    // header.
    FDetailView->sortByColumn(0, Qt::AscendingOrder);
    FDetailView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FDetailView->header()->resizeSection(0, 260);
    // Both views share one selection, so switching the style keeps it.
    FSelection = FListView->selectionModel();
    // The detail view drops its own selection model and uses the list view's, so FSelection is the
    // single place where the selection lives.
    FDetailView->setSelectionModel(FSelection);
    FStack->addWidget(FListView);
    FStack->addWidget(FDetailView);

    connect(FSelection, &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(SelectedPaths()); });
    connect(FListView, &QAbstractItemView::activated, this, &TFileBrowser::OnActivated);
    connect(FDetailView, &QAbstractItemView::activated, this, &TFileBrowser::OnActivated);
    // Sets the grid, icon size and flow of the list view and makes it the visible page.
    SetViewStyle(vsList);
}

QAbstractItemView *TFileBrowser::CurrentView() const
{
    // Returns whichever view the stack is showing; both pages are item views, so the cast does not
    // fail.
    return qobject_cast<QAbstractItemView *>(FStack->currentWidget());
}

bool TFileBrowser::SetPath(const QString &folder)
{
    const QFileInfo info(folder);
    // An empty text or a path that is not an existing folder is refused before anything changes.
    if (folder.isEmpty() || !info.isDir())
        return false;
    // Normalised so the same folder always compares equal, e.g. "/usr/share/../lib/" becomes
    // "/usr/lib"; opening the folder already shown then returns true without adding a history
    // entry.
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    if (clean == FPath)
        return true;
    // The very first folder leaves no entry, so CanGoBack stays false until the second folder is
    // opened.
    if (!FPath.isEmpty())
        FHistory.append(FPath);
    ShowFolder(clean);
    return true;
}

void TFileBrowser::GoBack()
{
    // Entries whose folder no longer exists are dropped one by one until an existing one is found;
    // if none is left, nothing changes.
    while (!FHistory.isEmpty()) {
        const QString previous = FHistory.takeLast();
        if (QFileInfo(previous).isDir()) {
            ShowFolder(previous);
            return;
        }
    }
}

void TFileBrowser::GoUp()
{
    QDir dir(FPath);
    // cdUp fails at a root, so nothing happens there; otherwise the parent folder goes through
    // SetPath, which records the current folder in the history.
    if (!FPath.isEmpty() && dir.cdUp())
        SetPath(dir.absolutePath());
}

void TFileBrowser::ShowFolder(const QString &folder)
{
    FPath = folder;
    // Cleared before re-rooting, so no item of the old folder stays selected; listeners receive an
    // empty path list.
    FSelection->clear();
    const QModelIndex root = FModel->setRootPath(folder);
    FListView->setRootIndex(root);
    FDetailView->setRootIndex(root);
    UpdateBreadcrumbs();
    emit PathChanged(folder);
}

void TFileBrowser::UpdateBreadcrumbs()
{
    // Deletes each crumb button and its layout item but keeps the trailing stretch, which is the
    // last remaining item.
    while (FCrumbs->count() > 1) {
        QLayoutItem *item = FCrumbs->takeAt(0);
        delete item->widget();
        delete item;
    }
    QStringList parts;
    // Climbs from the current folder to the root, prepending, so the list runs root first:
    // "/usr/lib" gives "/", "/usr", "/usr/lib".
    for (QDir dir(FPath);; ) {
        parts.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int position = 0;
    for (const QString &part : parts) {
        auto *button = new QToolButton;
        button->setAutoRaise(true);
        const QString name = QFileInfo(part).fileName();
        // A root has an empty file name, so its button shows the whole path, such as "/" or "C:/",
        // followed by the separator mark.
        button->setText((name.isEmpty() ? part : name) + QStringLiteral("  \u203A"));
        button->setToolTip(QDir::toNativeSeparators(part));
        // The path is captured by value, so each button navigates to its own folder through
        // SetPath and adds a history entry.
        connect(button, &QToolButton::clicked, this, [this, part] { SetPath(part); });
        // Counting positions from 0 keeps the buttons in root-first order in front of the stretch.
        FCrumbs->insertWidget(position++, button);
    }
}

int TFileBrowser::SetViewStyle(int style)
{
    // vsSmallIcon and any unknown value take the default branch, so they end up as vsList and the
    // return value says so.
    switch (style) {
    case vsIcon:
        FListView->setViewMode(QListView::IconMode);
        FListView->setFlow(QListView::LeftToRight);
        FListView->setWrapping(true);
        FListView->setIconSize(QSize(48, 48));
        FListView->setGridSize(QSize(96, 80));
        FStack->setCurrentWidget(FListView);
        FViewStyle = vsIcon;
        break;
    case vsReport:
        // The report style only switches pages; the list view keeps whatever icon or list settings
        // it had.
        FStack->setCurrentWidget(FDetailView);
        FViewStyle = vsReport;
        break;
    default:
        FListView->setViewMode(QListView::ListMode);
        FListView->setFlow(QListView::TopToBottom);
        // In list mode, wrapping with a top-to-bottom flow arranges the entries in columns of
        // fixed 220×22 cells.
        FListView->setWrapping(true);
        FListView->setIconSize(QSize(16, 16));
        FListView->setGridSize(QSize(220, 22));
        FStack->setCurrentWidget(FListView);
        FViewStyle = vsList;
        break;
    }
    return FViewStyle;
}

QStringList TFileBrowser::SelectedPaths() const
{
    // The detail view selects whole rows, giving one column-0 index per item. The list view shows
    // only column 0, which need not count as a whole row, so the fallback takes every selected
    // index and drops duplicate paths.
    QModelIndexList rows = FSelection->selectedRows(0);
    if (rows.isEmpty())
        rows = FSelection->selectedIndexes();
    QStringList paths;
    for (const QModelIndex &index : rows) {
        const QString path = FModel->filePath(index);
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

void TFileBrowser::SelectPath(const QString &path)
{
    // For a path the model does not know, the index is invalid and the selection stays as it was.
    const QModelIndex index = FModel->index(path);
    if (index.isValid())
        FSelection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFileBrowser::Refresh()
{
    // The model watches the folder itself; re-rooting picks up a folder that
    // was replaced behind its back.
    if (!FPath.isEmpty()) {
        const QModelIndex root = FModel->setRootPath(FPath);
        FListView->setRootIndex(root);
        FDetailView->setRootIndex(root);
    }
}

void TFileBrowser::OnActivated(const QModelIndex &index)
{
    const QString path = FModel->filePath(index);
    // Folders navigate inside the browser; files and every other entry are passed on to listeners.
    if (FModel->isDir(index))
        SetPath(path);
    else
        emit ItemActivated(path);
}

void TFileBrowser::SetListEnabled(bool enabled)
{
    // Disables the stack, which holds both views, while the header with its tool bar and
    // breadcrumbs stays enabled.
    FStack->setEnabled(enabled);
}
