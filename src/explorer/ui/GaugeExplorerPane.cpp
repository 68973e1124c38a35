/*
 * Connects the gauge list, the gauge tree view and the main window's actions to one TGaugeExplorer
 * at a time. A click in the list opens a connection item, and OpenAndConnect builds the explorer
 * on it and binds the explorer's model to the tree. Disconnect tears both down; while the explorer
 * is busy it instead cancels and sets FDisconnectPending, which download, upload, new batch,
 * direct import and gauge control carry out once they return. Model resets run TreeChanged, which
 * restores expansion and selection and re-applies the actions, while view changes reach the
 * explorer through zero-time timers.
 */
#include "explorer/ui/GaugeExplorerPane.h"

#include "base/ProgramInfo.h"
#include "base/UserDialog.h"
#include "explorer/ui/GaugePanel.h"
#include "base/ui/ShellWindow.h"
#include "comm/CommTrace.h"
#include "comm/Port.h"
#include "comm/ZYKComm2Item.h"
#include "comm/platform/ConnectionLink.h"
#include "comm/ports/GaugePort.h"
#include "comm/platform/ZYKComm2Manager.h"
#include "explorer/BatchDownload.h"
#include "explorer/BatchUpload.h"
#include "explorer/ExplorerModel.h"
#include "explorer/GaugeExplorer.h"
#include "comm/steps/GaugeFileSteps.h"
#include "explorer/NewBatchTarget.h"
#include "explorer/DirectImport.h"
#include "explorer/ui/FormDirect.h"
#include "explorer/ui/FormTransfer.h"
#include "explorer/ui/GaugeTreeActions.h"
#include "explorer/ui/GaugeTreeDelegate.h"
#include "setup/ui/FormGaugeControl.h"
#include "setup/ui/FormNewBatch.h"
#include "sim/PortAddress.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QSignalBlocker>
#include <QDir>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeView>

namespace {

// Item data role holding the row's index into FGauges.Entries(); the placeholder row has no value,
// and ConnectRow ignores it.
constexpr int EntryRole = Qt::UserRole + 1;
// Entry role of the demo gauge's row; the found gauges carry their index.
constexpr int DemoEntry = -1;

const QString NoQuickInfo = QStringLiteral("------");

const char *const QuickInfoLabels[] = {"QIName", "QICreated", "QIModified", "QIUser", "QIReadings", "QISensor"};

QIcon EntryIcon(int image)
{
    // The placeholder gets the unknown icon, and every other entry gets the serial one.
    return TGaugeTreeDelegate::NodeIcon(image == giPlaceholder ? niUnknown : niSerial, ovNone);
}

// A connection item set up as the program's (send delay, retries, USB latency).
std::unique_ptr<TZYKComm2Item> ItemFor(const TGaugeListEntry &entry)
{
    auto item = std::make_unique<TZYKComm2Item>();
    item->SetCmdSendDelay(10);
    item->SetRetryMax(2);
    item->SetUSBLatency(5);
    const bool bluetooth = entry.Image == giBluetoothKnown || entry.Image == giBluetoothUnknown;
    item->SetBaudRate(bluetooth ? 115200 : 57600);
    item->SetDevices({entry.Device});
    item->SetPort(entry.Port);
    return item;
}

bool Downloadable(const TGaugeTreeNode *node)
{
    // A null node counts as not downloadable, so the selected node can be passed as it is.
    return node && (node->Data.ElementType == etBatch || node->Data.ElementType == etParameterSet)
        && node->Overlay == ovNone;
}

} // namespace

QString TGaugeExplorerPane::TakePortArgument(QStringList &arguments)
{
    // Removes "--port" and its value from the arguments. A "--port" with no value after it stays
    // in place and gives an empty port.
    const qsizetype at = arguments.indexOf(QStringLiteral("--port"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString port = arguments.at(at + 1);
    arguments.remove(at, 2);
    return port;
}

QString TGaugeExplorerPane::DemoCaption()
{
    return tr("Demo gauge");
}

TGaugeExplorerPane::TGaugeExplorerPane(TShellWindow &main, TExplorerShellParts parts)
    : FMain(main)
    , FPanel(parts.Panel)
    , FLink(parts.Link)
    , FGauges(main.Info().Edition(), main.Record().RS232)
{
    // Any change in the found gauges rebuilds the whole list, so row numbers and entry indices
    // stay in step.
    FGauges.OnAdded = [this](const TGaugeListEntry &) { RefillList(); };
    FGauges.OnRemoved = [this](const TGaugeListEntry &) { RefillList(); };
    ListenToDiscovery(parts.Manager);

    QListWidget *list = FPanel.GaugeListView();
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *item) { ConnectRow(list->row(item)); });
    QTreeView *tree = FPanel.GaugeTreeView();
    tree->setItemDelegate(new TGaugeTreeDelegate(tree));
    tree->setIconSize(QSize(18, 18));
    // The tree's filter takes Insert and Delete; the viewport's filter takes drag and drop.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->viewport()->setAcceptDrops(true);
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &index) { NodeExpanded(index, true); });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) { NodeExpanded(index, false); });

    connect(main.Action(QStringLiteral("ActionDownload")), &QAction::triggered, this, [this] { Download(); });
    connect(main.Action(QStringLiteral("ActionNewBatch")), &QAction::triggered, this, [this] { NewBatch(); });
    // The tree actions reach the current explorer through a callback, because the explorer changes
    // with each connection; the second callback shows or hides the transfer window.
    FTreeActions = new TGaugeTreeActions(main,
                                         {[this] { return Explorer(); },
                                          [this](bool shown) {
                                              if (shown)
                                                  ShowTransferWindow();
                                              else if (FTransfer)
                                                  FTransfer->hide();
                                          }},
                                         this);
    connect(main.Action(QStringLiteral("DirectImport")), &QAction::triggered, this, [this] { DirectImport(); });
    FPanel.GaugeImage()->installEventFilter(this);
    // A blank or cancelled answer gives an empty name, which ends NewBatch.
    AskBatchName = [this] {
        return QInputDialog::getText(&FMain, tr("New batch"), tr("Name of the new batch:")).trimmed();
    };
    connect(main.Action(QStringLiteral("ActionCancel")), &QAction::triggered, this, [this] {
        if (FExplorer)
            FExplorer->Cancel();
    });
    connect(main.Action(QStringLiteral("ActionQuickInfo")), &QAction::triggered, this, [this] {
        if (!FExplorer || FExplorer->Busy() || !FExplorer->SelectedNode())
            return;
        TGaugeTreeNode *node = FExplorer->SelectedNode();
        // QuickView is switched on only for this one SelectNode call, and its earlier value is
        // then put back.
        const bool quickView = std::exchange(FExplorer->QuickView, true);
        FPanel.QuickInfoPanel()->setVisible(true);
        FExplorer->SelectNode(node);
        FExplorer->QuickView = quickView;
        ShowQuickInfo(FExplorer->SelectedNode());
    });
    connect(main.Action(QStringLiteral("ActionCommLog")), &QAction::toggled, this, &TGaugeExplorerPane::SwitchCommLog);
    // A reset of the explorer in the main window drops the connection.
    connect(&main, &TShellWindow::ExplorerReset, this, &TGaugeExplorerPane::Disconnect);
    RefillList();
    ApplyActions();
}

TGaugeExplorerPane::~TGaugeExplorerPane()
{
    Disconnect();
}

void TGaugeExplorerPane::ListenToDiscovery(TZYKComm2Manager *manager)
{
    // The settings dialog raises the device-found event after OK: the list
    // follows the settings then. Without the real manager it is the only
    // source of devices.
    connect(&FLink, &TConnectionLink::DeviceFound, this, [this, manager](const TDevice &device) {
        FGauges.SetRs232(FMain.Record().RS232);
        if (!manager)
            FGauges.DeviceFound(portCOM, device);
        RefillList();
    });
    if (!manager)
        return;
    // The handler already set on the manager is kept and called first, so the pane adds to it
    // instead of replacing it.
    auto found = manager->OnDeviceFound;
    manager->OnDeviceFound = [this, found](QObject *sender, TPort port, const TDevice &device) {
        if (found)
            found(sender, port, device);
        FGauges.DeviceFound(port, device);
    };
    auto lost = manager->OnDeviceLost;
    manager->OnDeviceLost = [this, lost](QObject *sender, TPort port, const TDevice &device) {
        if (lost)
            lost(sender, port, device);
        FGauges.DeviceLost(port, device);
        // The connection item is the pane's own: the manager cannot tell it.
        if (FItem && FItem->SelectedDevice() && IsSameDevice(FItem->SelectedDevice()->Device, device))
            FItem->Notify(FItem.get(), neDeviceRemoved, 0, device);
    };
}

void TGaugeExplorerPane::RefillList()
{
    QListWidget *list = FPanel.GaugeListView();
    list->clear();
    const QList<TGaugeListEntry> &entries = FGauges.Entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QListWidgetItem(EntryIcon(entries[i].Image), entries[i].Caption, list);
        item->setData(EntryRole, i);
    }
    // With no gauges, a placeholder row without an entry role is shown, and clicks on it are
    // ignored.
    if (entries.isEmpty())
        new QListWidgetItem(EntryIcon(giPlaceholder), TGaugeList::Placeholder(), list);
    if (FMain.Record().ShowDemoGauge) {
        auto *item = new QListWidgetItem(EntryIcon(giSerial), DemoCaption(), list);
        item->setData(EntryRole, DemoEntry);
    }
}

bool TGaugeExplorerPane::ConnectRow(int row)
{
    QListWidgetItem *item = FPanel.GaugeListView()->item(row);
    const QVariant entry = item ? item->data(EntryRole) : QVariant();
    // A row without an entry role, a connection already being made or a busy explorer refuses the
    // click.
    if (!entry.isValid() || FConnecting || (FExplorer && FExplorer->Busy()))
        return false;
    // The demo row goes through the port-address path with the address "demo".
    if (entry.toInt() == DemoEntry)
        return ConnectPort(QStringLiteral("demo"));
    const TGaugeListEntry &gauge = FGauges.Entries().at(entry.toInt());
    // A Bluetooth device the PC does not know yet is not opened; the user is told to connect it to
    // the PC first.
    if (gauge.Image == giBluetoothUnknown) {
        FMain.Dialog().Beep();
        FMain.Dialog().ShowMessage(tr("Please connect the following device to your PC:") + QStringLiteral("\r\n\r\n")
                                   + gauge.Device.Name + QStringLiteral("  ") + gauge.Device.Address);
        return false;
    }
    std::unique_ptr<TZYKComm2Item> connection = ItemFor(gauge);
    // ItemFor sets exactly one device, so index 0 is that device.
    if (connection->SelectDeviceIndex(0) != emNone) {
        FMain.Dialog().ShowMessage(ErrMsgText(emNoDevice));
        return false;
    }
    return OpenAndConnect(std::move(connection), gauge.Caption);
}

bool TGaugeExplorerPane::ConnectPort(const QString &address)
{
    TPortAddress parsed;
    QString error;
    if (!ParsePortAddress(address, parsed, error)) {
        FMain.Dialog().ShowMessage(error);
        return false;
    }
    const QString caption = parsed.Kind == TPortAddress::psDemo ? DemoCaption() : parsed.Device.Name;
    // The address follows the caption after a line break; OpenAndConnect shows the first line and,
    // with no item, opens the second.
    return OpenAndConnect(nullptr, caption + QLatin1Char('\n') + address);
}

// item: set up but not yet open; null: open the port address that follows
// the caption (after a line break).
bool TGaugeExplorerPane::OpenAndConnect(std::unique_ptr<TZYKComm2Item> item, const QString &caption)
{
    if (FConnecting)
        return false;
    // FConnecting stays true until this returns, so ConnectRow and a nested OpenAndConnect refuse
    // in the meantime.
    const QScopedValueRollback guard(FConnecting, true);
    Disconnect();
    const QString shown = caption.section(QLatin1Char('\n'), 0, 0);
    FPanel.LabelGaugeName()->setText(QStringLiteral("----"));
    ShowQuickInfo(nullptr);
    FMain.Dialog().ShowStatus(tr("Connecting") + QLatin1Char(' ') + shown + QStringLiteral(" ..."));
    // Repaints the status at once, so it shows before the open below runs.
    FMain.StatusText()->repaint();
    FMain.BeginBusy(true);
    QString error;
    if (!item) {
        item = OpenPortAddress(caption.section(QLatin1Char('\n'), 1), FMain.Info().Edition(), error);
    } else if (item->Open(true) != emNone) {
        // A failed open keeps the transport's error text for the message and drops the item.
        error = item->Transport() ? item->Transport()->ErrorText() : QString();
        item.reset();
    }
    FMain.EndBusy();
    if (!item) {
        FMain.Dialog().ShowStatus(tr("Error gauge connection !"));
        if (!error.isEmpty())
            FMain.Dialog().ShowMessage(error);
        return false;
    }
    // Errors of the link show up as the explorer's statuses.
    item->OnError = [](QObject *, TErrMsg, const QString &) {};
    FItem = std::move(item);
    // A communication log switched on before connecting is attached to the new item.
    FItem->SetTrace(FTrace);
    FExplorer = std::make_unique<TGaugeExplorer>(*FItem, FMain.Info().Edition() == edUltrasonic, FMain.Dialog());
    FExplorer->QuickView = FMain.Record().QuickView;
    connect(FExplorer.get(), &TGaugeExplorer::busyChanged, this, &TGaugeExplorerPane::BusyChanged);
    BindTree();
    const bool connected = FExplorer->GaugeConnected();
    ShowGauge();
    TreeChanged();
    // The tree is bound even when the gauge did not answer or its firmware is refused; only the
    // return value reports that, and ApplyActions keeps the actions off without accepted firmware.
    return connected && FExplorer->FirmwareAccepted();
}

void TGaugeExplorerPane::Disconnect()
{
    // Work in progress holds the explorer: it is cancelled, and the
    // explorer goes when the work has returned.
    if (FExplorer && FExplorer->Busy()) {
        FExplorer->Cancel();
        FDisconnectPending = true;
        return;
    }
    FDisconnectPending = false;
    QTreeView *tree = FPanel.GaugeTreeView();
    // The view drops the model before the explorer that owns it goes.
    tree->setModel(nullptr);
    // The transfer window shows this explorer's log; the next connection
    // makes its own.
    delete FTransfer.data();
    FExplorer.reset();
    if (FItem)
        FItem->Close();
    FItem.reset();
    // BusyChanged disables the list while work runs; here it is made usable again once the
    // explorer is gone.
    if (!FPanel.GaugeListView()->isEnabled())
        FPanel.GaugeListView()->setEnabled(true);
    ShowGauge();
    ApplyActions();
}

void TGaugeExplorerPane::BindTree()
{
    QTreeView *tree = FPanel.GaugeTreeView();
    TExplorerModel &model = FExplorer->Model();
    tree->setModel(&model);
    connect(&model, &QAbstractItemModel::modelReset, this, &TGaugeExplorerPane::TreeChanged);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { CurrentChanged(current); });
}

// The model is reset on every change of the tree: the view gets back the
// open directories and the selection the explorer keeps.
void TGaugeExplorerPane::TreeChanged()
{
    if (!FExplorer)
        return;
    // While restoring, FRestoring makes NodeExpanded and CurrentChanged ignore the signals the
    // view raises.
    const QScopedValueRollback restoring(FRestoring, true);
    QTreeView *tree = FPanel.GaugeTreeView();
    if (TGaugeTreeNode *root = FExplorer->Root()) {
        tree->setExpanded(FExplorer->Model().IndexOf(root), true);
        RestoreExpansion(root);
    }
    if (TGaugeTreeNode *selected = FExplorer->SelectedNode())
        tree->setCurrentIndex(FExplorer->Model().IndexOf(selected));
    ShowGauge();
    ShowQuickInfo(FExplorer->SelectedNode());
    ApplyActions();
}

void TGaugeExplorerPane::RestoreExpansion(TGaugeTreeNode *node)
{
    QTreeView *tree = FPanel.GaugeTreeView();
    for (const auto &child : node->Children()) {
        // Nodes without children are skipped, and so are their Expanded flags.
        if (child->ChildCount() == 0)
            continue;
        tree->setExpanded(FExplorer->Model().IndexOf(child.get()), child->Expanded);
        RestoreExpansion(child.get());
    }
}

void TGaugeExplorerPane::NodeExpanded(const QModelIndex &index, bool expanded)
{
    TGaugeTreeNode *node = TExplorerModel::NodeOf(index);
    // The root has no parent and is not tracked, since TreeChanged always opens it.
    if (FRestoring || !FExplorer || !node || !node->Parent())
        return;
    node->Expanded = expanded;
    if (node->Data.ElementType == etDirectory)
        node->Image = expanded ? niDirectoryOpen : niDirectoryClosed;
    // Only opening a directory whose children were never read starts a read; while the explorer is
    // busy the directory stays unread.
    if (!expanded || node->Data.ChildrenRead || FExplorer->Busy())
        return;
    // The read resets the model: not inside the view's own signal.
    const QString path = node->Path();
    // The deferred call carries the path, not the node, and looks the node up again; after a
    // disconnect it finds nothing and does nothing.
    QTimer::singleShot(0, this, [this, path] {
        if (TGaugeTreeNode *unread = FExplorer ? FExplorer->FindNode(path) : nullptr)
            FExplorer->SelectNode(unread, true);
    });
}

void TGaugeExplorerPane::CurrentChanged(const QModelIndex &index)
{
    TGaugeTreeNode *node = TExplorerModel::NodeOf(index);
    // Ignores the current index set by a restore, a node that is already selected, and changes
    // while the explorer is busy.
    if (FRestoring || !FExplorer || !node || node == FExplorer->SelectedNode() || FExplorer->Busy())
        return;
    const QString path = node->Path();
    QTimer::singleShot(0, this, [this, path] {
        TGaugeTreeNode *chosen = FExplorer ? FExplorer->FindNode(path) : nullptr;
        // Work may have started before the timer fires, so busy is checked again.
        if (!chosen || FExplorer->Busy())
            return;
        FExplorer->SelectNode(chosen, true);
        ShowQuickInfo(FExplorer->SelectedNode());
        ApplyActions();
    });
}

void TGaugeExplorerPane::ShowQuickInfo(const TGaugeTreeNode *node)
{
    TGaugePanel &panel = FPanel;
    // One value per label, all "------" until a batch fills them.
    QStringList values(std::size(QuickInfoLabels), NoQuickInfo);
    // A batch with quick info fills all six values, and a batch without it shows only its name;
    // any other node, or none, shows only dashes.
    if (node && node->Data.ElementType == etBatch && node->Data.HasQuickInfo()) {
        const TTreeData &d = node->Data;
        const QString sensor =
            d.SensorType.isEmpty() ? QString() : d.SensorType + QStringLiteral(" (") + d.SensorSerial + u')';
        values = {d.Name, d.CreateDate, d.ChangeDate, d.User, d.Readings, sensor};
    } else if (node && node->Data.ElementType == etBatch) {
        values[0] = node->Data.Name;
    }
    for (size_t i = 0; i < std::size(QuickInfoLabels); ++i)
        panel.QuickInfoValue(QString::fromLatin1(QuickInfoLabels[i]))->setText(values[int(i)]);
}

void TGaugeExplorerPane::ShowGauge()
{
    const TGaugeTreeNode *root = FExplorer ? FExplorer->Root() : nullptr;
    FPanel.LabelGaugeName()->setText(root ? root->Data.Name : QStringLiteral("----"));
}

// The gauge actions this pane carries out follow the explorer's action
// table; the others stay as the main window leaves them.
void TGaugeExplorerPane::ApplyActions()
{
    // Without a root, while busy or with refused firmware, the actions are judged against an empty
    // action table, so the pane's actions go off.
    const bool ready = FExplorer && FExplorer->Root() && !FExplorer->Busy() && FExplorer->FirmwareAccepted();
    const TGaugeActions none;
    const TGaugeActions &actions = ready ? FExplorer->Actions() : none;
    FMain.Action(QStringLiteral("ActionDownload"))->setEnabled(ready && actions.Download.Available);
    FMain.Action(QStringLiteral("ActionQuickInfo"))->setEnabled(ready && actions.QuickInfo.Available);
    FMain.Action(QStringLiteral("ActionNewBatch"))->setEnabled(ready && actions.NewBatch.Available);
    FTreeActions->Apply(ready, actions);
    FMain.Action(QStringLiteral("DirectImport"))->setEnabled(ready && actions.DirectImport.Available);
}

void TGaugeExplorerPane::BusyChanged(bool busy)
{
    // Busy work sets the main window's busy state and blocks the gauge list and dragging from the
    // tree.
    if (busy)
        FMain.BeginBusy(true);
    else
        FMain.EndBusy();
    FPanel.GaugeListView()->setEnabled(!busy);
    FPanel.GaugeTreeView()->setDragEnabled(!busy);
    ApplyActions();
}

bool TGaugeExplorerPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FPanel.GaugeImage() && event->type() == QEvent::MouseButtonRelease) {
        // A click on the gauge image opens gauge control after the event has returned, and the
        // release is consumed.
        QTimer::singleShot(0, this, [this] { GaugeControl(); });
        return true;
    }
    if (watched == FPanel.GaugeTreeView()->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
        return TreeDropEvent(event);
    // Insert and Delete in the tree run the tree actions (when available).
    if (event->type() != QEvent::KeyPress || (FExplorer && FExplorer->Busy()))
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Insert runs ActionNewDir and Delete runs ActionDelete; other keys pass on.
    const char *action = key == Qt::Key_Insert ? "ActionNewDir" : key == Qt::Key_Delete ? "ActionDelete" : nullptr;
    if (!action)
        return QObject::eventFilter(watched, event);
    QAction *run = FMain.Action(QString::fromLatin1(action));
    // If the action is disabled, the key goes on to the tree as usual.
    if (!run->isEnabled())
        return QObject::eventFilter(watched, event);
    run->trigger();
    return true;
}

bool TGaugeExplorerPane::Download()
{
    if (!FExplorer || !FExplorer->Root() || FExplorer->Busy())
        return false;
    FDownloaded.clear();
    // Checked but unread directories are read first; a failed read ends the download before
    // anything is written.
    if (!ReadCheckedDirectories())
        return false;
    int total = 0;
    // Counts the checked downloadable nodes; with none, the selected node alone counts. Example:
    // two checked batches give 2, while no checked node and a selected batch give 1.
    for (const TGaugeTreeNode *node : FExplorer->Root()->Flatten())
        total += node->Checked && Downloadable(node) ? 1 : 0;
    if (total == 0 && Downloadable(FExplorer->SelectedNode()))
        total = 1;
    if (total == 0) {
        FMain.Dialog().ShowStatus(TBatchDownload::NoDataText);
        FMain.Dialog().Beep();
        return false;
    }
    ShowTransferWindow();
    // The total sets the log's progress range, and each written file advances it by one step.
    FExplorer->Log().SetTotal(total);

    TBatchDownload download(*FExplorer);
    download.DefaultNotesFile = FMain.Record().UseDefaultNotes ? FMain.Record().NotesDefaultDir : QString();
    download.OnFileWritten = [this](const QString &file) {
        FDownloaded << file;
        FExplorer->Log().Step();
    };
    const bool complete = download.DownloadChecked(FMain.CurrentFolder(), true);
    if (FMain.Settings().LogFile)
        SaveLog();
    FTransfer->hide();
    // A disconnect asked for during the download is carried out now that the explorer is idle.
    if (FDisconnectPending)
        Disconnect();
    FMain.RefreshFileList();
    // The last file written is shown in the main window's file list.
    if (!FDownloaded.isEmpty())
        FMain.ShowChosenFile(FDownloaded.last());
    return complete;
}

bool TGaugeExplorerPane::NewBatch()
{
    if (!FExplorer || !FExplorer->Root() || FExplorer->Busy())
        return false;
    TGaugeTreeNode *root = FExplorer->Root();
    TGaugeTreeNode *node = FExplorer->SelectedNode() ? FExplorer->SelectedNode() : root;
    // On group 1 and 2 gauges the selected batch without a data file is filled under its own name;
    // on other gauges a new, named batch is created in a directory.
    const bool compact = root->Data.GaugeGroup == 1 || root->Data.GaugeGroup == 2;
    TFormNewBatch::TInputs inputs;
    TGaugeTreeNode *target = node;
    if (compact) {
        if (node->Data.ElementType != etBatch || node->Overlay != ovNoDataFile)
            return false;
        inputs.BatchName = node->Data.Name;
    } else {
        // A selected element that is not a directory places the new batch in its parent; for
        // example, a batch selected in directory D gives target D.
        if (node != root && node->Data.ElementType != etDirectory)
            target = node->Parent() ? node->Parent() : root;
        inputs.BatchName = AskBatchName ? AskBatchName() : QString();
        if (inputs.BatchName.isEmpty())
            return false;
        // The target's existing names go to the form with the asked name.
        inputs.Siblings = ChildNames(*target);
    }
    inputs.Gauge = NewBatchGaugeOf(*root);
    inputs.UserName = FMain.Settings().Record.User;
    inputs.Folder = FMain.CurrentFolder();
    inputs.BatchExtension = FMain.Info().BatchExtension();
    inputs.Format = ThicknessFormatFromSettings(FMain.Settings().Record);
    inputs.TargetBalls = TargetBallQueryOf(*FExplorer);
    TFormNewBatch form(FMain.Dialog(), &FMain);
    if (!form.Prepare(inputs))
        return false;
    // The callback captures locals by reference; they exist until exec below returns.
    form.WriteBatch = [&](const TBatchObject &batch) { return WriteNewBatch(batch, target, form.BatchName()); };
    const int result = form.exec();
    // The user name is kept even when the form is cancelled.
    FMain.Settings().Record.User = form.UserName();
    if (result != TFormNewBatch::nbWritten)
        return false;
    // Compact gauges refresh from the root and select the filled batch. Others refresh the target
    // and select the target's path followed by a backslash and the new name.
    const QString path = compact ? target->Path() : target->Path() + u'\\' + form.BatchName();
    FExplorer->RequestRefresh(compact ? root : target, path);
    return true;
}

bool TGaugeExplorerPane::DirectImport()
{
    if (!FExplorer || !FExplorer->Root() || FExplorer->Busy() || !FExplorer->Actions().DirectImport.Available) {
        FMain.Dialog().Beep();
        return false;
    }
    // A base unit set on the explorer (0 or above) takes precedence over the one in the settings.
    const int baseUnit = FExplorer->BaseUnitOverride >= 0 ? FExplorer->BaseUnitOverride : FMain.Record().BaseUnit;
    QString saved;
    {
        TDirectImport import(*FExplorer, baseUnit);
        if (!import.Start()) {
            FMain.Dialog().Beep();
            return false;
        }
        TFormDirect form(import, FMain.Dialog(), FMain.CurrentFolder(), FMain.Info().BatchExtension(), &FMain);
        form.exec();
        saved = form.SavedFile();
        // A failed Finish is reported only when the link still stands, since CheckLink has already
        // reported a lost link.
        if (!import.Finish() && !import.LinkLost())
            FMain.Dialog().ShowMessage(TDirectImport::OutputNotRestoredText);
    }
    if (FDisconnectPending)
        Disconnect();
    if (saved.isEmpty())
        return false;
    FMain.RefreshFileList();
    FMain.ShowChosenFile(saved);
    return true;
}

void TGaugeExplorerPane::GaugeControl()
{
    if (!FExplorer || !FExplorer->Root() || FExplorer->Busy() || !FExplorer->FirmwareAccepted())
        return;
    const int group = FExplorer->Root()->Data.GaugeGroup;
    // Only groups 1 to 3 have a control form.
    if (group < 1 || group > 3)
        return;
    // The explorer is marked busy while the form is open, so other work on it is refused.
    FExplorer->BeginBusy(false);
    {
        TFormGaugeControl form(FExplorer->Gauge(), group, FMain.Dialog(), FMain.CurrentFolder(), &FMain);
        form.exec();
    }
    FExplorer->EndBusy();
    if (FDisconnectPending)
        Disconnect();
}

// The write of the dialog's batch, in PC mode, with the transfer window.
bool TGaugeExplorerPane::WriteNewBatch(const TBatchObject &batch, TGaugeTreeNode *target, const QString &name)
{
    ShowTransferWindow();
    FExplorer->Log().SetCurrentFile(name);
    TBatchUpload upload(*FExplorer);
    const bool written =
        FExplorer->Steps().InPCMode([&] { return upload.WriteBatch(batch, target, name); });
    // An upload failure brings its own text; a failure without one is put down to entering or
    // leaving PC mode.
    if (!written && upload.ErrorText().isEmpty())
        FMain.Dialog().ShowMessage(tr("The gauge could not be put into PC mode or back out of it."));
    if (FMain.Settings().LogFile)
        SaveLog();
    if (FTransfer)
        FTransfer->hide();
    if (FDisconnectPending)
        Disconnect();
    return written;
}

// A checked directory that was never opened would be downloaded as an
// empty folder: its elements are read (and checked) first.
bool TGaugeExplorerPane::ReadCheckedDirectories()
{
    // Reading a directory changes the node list, so the search starts again from the root after
    // each read until no checked unread directory remains.
    for (;;) {
        TGaugeTreeNode *unread = nullptr;
        for (TGaugeTreeNode *node : FExplorer->Root()->Flatten()) {
            if (node->Checked && node->Data.ElementType == etDirectory && !node->Data.ChildrenRead) {
                unread = node;
                break;
            }
        }
        if (!unread)
            return true;
        // A read that fails, or leaves the directory unread, ends the download.
        if (!FExplorer->ReadChildren(unread, false) || !unread->Data.ChildrenRead)
            return false;
        FExplorer->Model().BeginChange();
        // The new children take the directory's check, inside the model's change brackets so the
        // view is updated.
        unread->SetCheckedDeep(true);
        FExplorer->Model().EndChange();
    }
}

TFormTransfer &TGaugeExplorerPane::ShowTransferWindow()
{
    // One window is made per connection, because Disconnect deletes it together with the explorer
    // whose log it shows.
    if (!FTransfer) {
        FTransfer = new TFormTransfer(FExplorer->Log(), FMain.Settings().LogFile, &FMain);
        connect(FTransfer, &TFormTransfer::CancelRequested, this, [this] {
            if (FExplorer)
                FExplorer->Cancel();
        });
    }
    // Group 3 gauges get the larger picture.
    FTransfer->SetCompactGauge(FExplorer->Root()->Data.GaugeGroup != 3);
    FTransfer->show();
    return *FTransfer;
}

TGaugeTreeNode *TGaugeExplorerPane::UploadTarget(TGaugeTreeNode *node) const
{
    if (!FExplorer || !FExplorer->Root() || !FExplorer->FirmwareAccepted())
        return nullptr;
    if (!node)
        node = FExplorer->Root();
    const bool compact = FExplorer->Root()->Data.GaugeGroup != 3;
    // On groups 1 and 2 only a batch without a data file takes files. Elsewhere, a node that is
    // neither the gauge nor a directory gives way to its parent; for example, a batch in directory
    // D gives D.
    if (compact)
        return node->Data.ElementType == etBatch && node->Overlay == ovNoDataFile ? node : nullptr;
    if (node->Data.ElementType != etGauge && node->Data.ElementType != etDirectory)
        node = node->Parent();
    return node;
}

bool TGaugeExplorerPane::Upload(const QStringList &files, TGaugeTreeNode *target)
{
    target = UploadTarget(target);
    if (!target || FExplorer->Busy() || files.isEmpty())
        return false;
    IUserDialog &dialog = FMain.Dialog();
    const bool ultrasonic = FMain.Info().Edition() == edUltrasonic;
    TBatchUpload upload(*FExplorer);
    upload.RestoreReadings = FMain.Settings().RestoreReadings;
    ShowTransferWindow();
    // PC mode is entered once for all files and left once after them, even after a failure.
    bool all = FExplorer->Steps().EnterPCMode(true);
    QString written;
    for (const QString &file : files) {
        if (!all)
            break;
        const QFileInfo info(file);
        QString name;
        bool done = false;
        // .zqp files are treated as parameter sets only in the ultrasonic edition; any other file
        // must carry the batch extension.
        if (ultrasonic && info.suffix().compare(QLatin1String("zqp"), Qt::CaseInsensitive) == 0) {
            name = TBatchUpload::DefaultName(TBatchUpload::ParameterSetFileName(file), file);
            done = upload.WriteParameterSet(file, target, name);
        } else if (info.suffix().compare(FMain.Info().BatchExtension(), Qt::CaseInsensitive) == 0) {
            TBatchObject batch(file, &dialog);
            // A rejected batch file stops the whole upload.
            if (batch.FileRejected()) {
                all = false;
                break;
            }
            name = TBatchUpload::DefaultName(batch.BatchName(), file);
            done = upload.WriteBatch(batch, target, name);
        } else {
            // An unsupported file leaves done false, so the loop stops after the message.
            dialog.ShowMessage(QStringLiteral("File type not supported!"));
        }
        if (FMain.Settings().LogFile)
            SaveLog();
        if (!done) {
            all = false;
            break;
        }
        // Keeps the path of the last element written, so the refresh can select it.
        written = target->Data.ElementType == etBatch ? target->Path() : target->Path() + u'\\' + name;
        // A directory target is re-read after each file, so its node lists the new element.
        if (target->Data.ElementType != etBatch)
            FExplorer->ReadChildren(target, false);
    }
    // LeavePCMode is called before all is tested, so it runs even after a failure.
    all = FExplorer->Steps().LeavePCMode() && all;
    FTransfer->hide();
    // After Disconnect the explorer and the target are gone, so nothing more is touched.
    if (FDisconnectPending) {
        Disconnect();
        return false;
    }
    // The periodic check re-reads the changed directory and selects the new element.
    if (!written.isEmpty())
        FExplorer->RequestRefresh(target->Data.ElementType == etBatch ? target->Parent() : target, written);
    FMain.Dialog().ShowStatus(all ? QStringLiteral("Completed") : upload.ErrorText());
    return all;
}

bool TGaugeExplorerPane::TreeDropEvent(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    QStringList files;
    for (const QUrl &url : drop->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    QTreeView *tree = FPanel.GaugeTreeView();
    TGaugeTreeNode *node = TExplorerModel::NodeOf(tree->indexAt(drop->position().toPoint()));
    // A drop is refused when there are no local files, no explorer or a busy one, or no upload
    // target under the pointer; the event is consumed either way.
    TGaugeTreeNode *target = files.isEmpty() || !FExplorer || FExplorer->Busy() ? nullptr : UploadTarget(node);
    if (!target) {
        drop->ignore();
        return true;
    }
    // Enter and move events are accepted as copies as well, so the cursor shows where a drop would
    // land.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop)
        QTimer::singleShot(0, this, [this, files, path = target->Path()] {
            if (FExplorer)
                Upload(files, FExplorer->FindNode(path));
        });
    return true;
}

// The log is written while the entry is checked; it is not remembered
// after the program ends.
void TGaugeExplorerPane::SwitchCommLog(bool on)
{
    QAction *action = FMain.Action(QStringLiteral("ActionCommLog"));
    if (!on) {
        if (FItem)
            FItem->SetTrace(nullptr);
        if (FTrace) {
            FTrace->Close();
            FMain.Dialog().ShowStatus(tr("Communication log saved: %1").arg(QDir::toNativeSeparators(FTrace->FileName())));
        }
        FTrace.reset();
        return;
    }
    const QString file = FMain.Dialog().ChooseSaveFile(tr("Save communication log"), FMain.Info().DataDir(),
                                                       {tr("Text files (*.txt)")}, QStringLiteral("txt"));
    auto trace = std::make_shared<TCommTrace>();
    QString error;
    const QString header = QStringLiteral("%1 %2 communication log, started %3")
                               .arg(FMain.Info().ProductName(), FMain.Info().VersionText(),
                                    QDateTime::currentDateTime().toString(Qt::ISODate));
    // A cancelled file choice or a failed open unchecks the action with its signals blocked, so
    // this slot is not re-entered with off.
    if (file.isEmpty() || !trace->Open(file, header, &error)) {
        if (!error.isEmpty())
            FMain.Dialog().ShowMessage(error);
        const QSignalBlocker quiet(action);
        action->setChecked(false);
        return;
    }
    FTrace = std::move(trace);
    // Attaches the log to the current item; items made later receive it in OpenAndConnect.
    if (FItem)
        FItem->SetTrace(FTrace);
    FMain.Dialog().ShowStatus(tr("Communication log: %1").arg(QDir::toNativeSeparators(file)));
}

void TGaugeExplorerPane::SaveLog()
{
    QString error;
    // The log file's path is derived from the program's own file path.
    const QString file = TTransferLog::LogFilePathFor(QCoreApplication::applicationFilePath());
    if (!FExplorer->Log().SaveToFile(file, &error))
        FMain.Dialog().ShowStatus(error);
}
