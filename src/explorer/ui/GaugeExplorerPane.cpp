#include "explorer/ui/GaugeExplorerPane.h"

#include "app/ProgramInfo.h"
#include "app/UserDialog.h"
#include "app/ui/ConnectionLink.h"
#include "app/ui/FileBrowser.h"
#include "app/ui/GaugePanel.h"
#include "app/ui/MainScreen.h"
#include "comm/Port.h"
#include "comm/ZYKComm2Item.h"
#include "comm/ports/GaugePort.h"
#include "comm/platform/ZYKComm2Manager.h"
#include "explorer/BatchDownload.h"
#include "explorer/ExplorerModel.h"
#include "explorer/GaugeExplorer.h"
#include "explorer/ui/FormTransfer.h"
#include "explorer/ui/GaugeTreeDelegate.h"
#include "sim/PortAddress.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeView>

namespace {

constexpr int EntryRole = Qt::UserRole + 1;
// Entry role of the demo gauge's row; the found gauges carry their index.
constexpr int DemoEntry = -1;

const QString NoValue = QStringLiteral("------");

const char *const QuickInfoLabels[] = {"QIName", "QICreated", "QIModified", "QIUser", "QIReadings", "QISensor"};

QIcon EntryIcon(int image)
{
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
    return node && (node->Data.ElementType == etBatch || node->Data.ElementType == etParameterSet)
        && node->Overlay == ovNone;
}

} // namespace

QString TGaugeExplorerPane::TakePortArgument(QStringList &arguments)
{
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

TGaugeExplorerPane::TGaugeExplorerPane(TMainScreen &main)
    : FMain(main)
    , FGauges(main.Info().Edition(), main.Record().RS232)
{
    FGauges.OnAdded = [this](const TGaugeListEntry &) { RefillList(); };
    FGauges.OnRemoved = [this](const TGaugeListEntry &) { RefillList(); };
    ListenToDiscovery(main.ZYKComm2Manager1());

    QListWidget *list = main.GaugePanel()->GaugeListView();
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *item) { ConnectRow(list->row(item)); });
    QTreeView *tree = main.GaugePanel()->GaugeTreeView();
    tree->setItemDelegate(new TGaugeTreeDelegate(tree));
    tree->setIconSize(QSize(18, 18));
    tree->installEventFilter(this);
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &index) { NodeExpanded(index, true); });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) { NodeExpanded(index, false); });

    connect(main.Action(QStringLiteral("ActionDownload")), &QAction::triggered, this, [this] { Download(); });
    connect(main.Action(QStringLiteral("ActionCancel")), &QAction::triggered, this, [this] {
        if (FExplorer)
            FExplorer->Cancel();
    });
    connect(main.Action(QStringLiteral("ActionQuickInfo")), &QAction::triggered, this, [this] {
        if (!FExplorer || FExplorer->Busy() || !FExplorer->SelectedNode())
            return;
        TGaugeTreeNode *node = FExplorer->SelectedNode();
        const bool quickView = std::exchange(FExplorer->QuickView, true);
        FMain.GaugePanel()->QuickInfoPanel()->setVisible(true);
        FExplorer->SelectNode(node);
        FExplorer->QuickView = quickView;
        ShowQuickInfo(FExplorer->SelectedNode());
    });
    connect(&main, &TMainScreen::ExplorerReset, this, &TGaugeExplorerPane::Disconnect);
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
    connect(FMain.ConnectionLink(), &TConnectionLink::DeviceFound, this, [this, manager](const TDevice &device) {
        FGauges.SetRs232(FMain.Record().RS232);
        if (!manager)
            FGauges.DeviceFound(portCOM, device);
        RefillList();
    });
    if (!manager)
        return;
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
    QListWidget *list = FMain.GaugePanel()->GaugeListView();
    list->clear();
    const QList<TGaugeListEntry> &entries = FGauges.Entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QListWidgetItem(EntryIcon(entries[i].Image), entries[i].Caption, list);
        item->setData(EntryRole, i);
    }
    if (entries.isEmpty())
        new QListWidgetItem(EntryIcon(giPlaceholder), TGaugeList::Placeholder(), list);
    if (FMain.Record().ShowDemoGauge) {
        auto *item = new QListWidgetItem(EntryIcon(giSerial), DemoCaption(), list);
        item->setData(EntryRole, DemoEntry);
    }
}

bool TGaugeExplorerPane::ConnectRow(int row)
{
    QListWidgetItem *item = FMain.GaugePanel()->GaugeListView()->item(row);
    const QVariant entry = item ? item->data(EntryRole) : QVariant();
    if (!entry.isValid() || FConnecting || (FExplorer && FExplorer->Busy()))
        return false;
    if (entry.toInt() == DemoEntry)
        return ConnectPort(QStringLiteral("demo"));
    const TGaugeListEntry &gauge = FGauges.Entries().at(entry.toInt());
    if (gauge.Image == giBluetoothUnknown) {
        FMain.Dialog().Beep();
        FMain.Dialog().ShowMessage(tr("Please connect the following device to your PC:") + QStringLiteral("\r\n\r\n")
                                   + gauge.Device.Name + QStringLiteral("  ") + gauge.Device.Address);
        return false;
    }
    std::unique_ptr<TZYKComm2Item> connection = ItemFor(gauge);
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
    return OpenAndConnect(nullptr, caption + QLatin1Char('\n') + address);
}

// item: set up but not yet open; null: open the port address that follows
// the caption (after a line break).
bool TGaugeExplorerPane::OpenAndConnect(std::unique_ptr<TZYKComm2Item> item, const QString &caption)
{
    if (FConnecting)
        return false;
    const QScopedValueRollback guard(FConnecting, true);
    Disconnect();
    const QString shown = caption.section(QLatin1Char('\n'), 0, 0);
    FMain.GaugePanel()->LabelGaugeName()->setText(QStringLiteral("----"));
    ShowQuickInfo(nullptr);
    FMain.Dialog().ShowStatus(tr("Connecting") + QLatin1Char(' ') + shown + QStringLiteral(" ..."));
    FMain.StatusText()->repaint();
    FMain.BeginBusy(true);
    QString error;
    if (!item) {
        item = OpenPortAddress(caption.section(QLatin1Char('\n'), 1), FMain.Info().Edition(), error);
    } else if (item->Open(true) != emNone) {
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
    FExplorer = std::make_unique<TGaugeExplorer>(*FItem, FMain.Info().Edition() == edUltrasonic, FMain.Dialog());
    FExplorer->QuickView = FMain.Record().QuickView;
    connect(FExplorer.get(), &TGaugeExplorer::busyChanged, this, &TGaugeExplorerPane::BusyChanged);
    BindTree();
    const bool connected = FExplorer->GaugeConnected();
    ShowGauge();
    TreeChanged();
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
    QTreeView *tree = FMain.GaugePanel()->GaugeTreeView();
    tree->setModel(nullptr);
    // The transfer window shows this explorer's log; the next connection
    // makes its own.
    delete FTransfer.data();
    FExplorer.reset();
    if (FItem)
        FItem->Close();
    FItem.reset();
    if (!FMain.GaugePanel()->GaugeListView()->isEnabled())
        FMain.GaugePanel()->GaugeListView()->setEnabled(true);
    ShowGauge();
    ApplyActions();
}

void TGaugeExplorerPane::BindTree()
{
    QTreeView *tree = FMain.GaugePanel()->GaugeTreeView();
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
    const QScopedValueRollback restoring(FRestoring, true);
    QTreeView *tree = FMain.GaugePanel()->GaugeTreeView();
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
    QTreeView *tree = FMain.GaugePanel()->GaugeTreeView();
    for (const auto &child : node->Children()) {
        if (child->ChildCount() == 0)
            continue;
        tree->setExpanded(FExplorer->Model().IndexOf(child.get()), child->Expanded);
        RestoreExpansion(child.get());
    }
}

void TGaugeExplorerPane::NodeExpanded(const QModelIndex &index, bool expanded)
{
    TGaugeTreeNode *node = TExplorerModel::NodeOf(index);
    if (FRestoring || !FExplorer || !node || !node->Parent())
        return;
    node->Expanded = expanded;
    if (node->Data.ElementType == etDirectory)
        node->Image = expanded ? niDirectoryOpen : niDirectoryClosed;
    if (!expanded || node->Data.ChildrenRead || FExplorer->Busy())
        return;
    // The read resets the model: not inside the view's own signal.
    const QString path = node->Path();
    QTimer::singleShot(0, this, [this, path] {
        if (TGaugeTreeNode *unread = FExplorer ? FExplorer->FindNode(path) : nullptr)
            FExplorer->SelectNode(unread, true);
    });
}

void TGaugeExplorerPane::CurrentChanged(const QModelIndex &index)
{
    TGaugeTreeNode *node = TExplorerModel::NodeOf(index);
    if (FRestoring || !FExplorer || !node || node == FExplorer->SelectedNode() || FExplorer->Busy())
        return;
    const QString path = node->Path();
    QTimer::singleShot(0, this, [this, path] {
        TGaugeTreeNode *chosen = FExplorer ? FExplorer->FindNode(path) : nullptr;
        if (!chosen || FExplorer->Busy())
            return;
        FExplorer->SelectNode(chosen, true);
        ShowQuickInfo(FExplorer->SelectedNode());
        ApplyActions();
    });
}

void TGaugeExplorerPane::ShowQuickInfo(const TGaugeTreeNode *node)
{
    TGaugePanel &panel = *FMain.GaugePanel();
    QStringList values(std::size(QuickInfoLabels), NoValue);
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
    FMain.GaugePanel()->LabelGaugeName()->setText(root ? root->Data.Name : QStringLiteral("----"));
}

// The gauge actions this pane carries out follow the explorer's action
// table; the others stay as the main window leaves them.
void TGaugeExplorerPane::ApplyActions()
{
    const bool ready = FExplorer && FExplorer->Root() && !FExplorer->Busy() && FExplorer->FirmwareAccepted();
    const TGaugeActions none;
    const TGaugeActions &actions = ready ? FExplorer->Actions() : none;
    FMain.Action(QStringLiteral("ActionDownload"))->setEnabled(ready && actions.Download.Available);
    FMain.Action(QStringLiteral("ActionQuickInfo"))->setEnabled(ready && actions.QuickInfo.Available);
}

void TGaugeExplorerPane::BusyChanged(bool busy)
{
    if (busy)
        FMain.BeginBusy(true);
    else
        FMain.EndBusy();
    FMain.GaugePanel()->GaugeListView()->setEnabled(!busy);
    FMain.GaugePanel()->GaugeTreeView()->setDragEnabled(!busy);
    ApplyActions();
}

bool TGaugeExplorerPane::eventFilter(QObject *watched, QEvent *event)
{
    // Insert and Delete in the tree run the tree actions (when available).
    if (event->type() != QEvent::KeyPress || (FExplorer && FExplorer->Busy()))
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const char *action = key == Qt::Key_Insert ? "ActionNewDir" : key == Qt::Key_Delete ? "ActionDelete" : nullptr;
    if (!action)
        return QObject::eventFilter(watched, event);
    QAction *run = FMain.Action(QString::fromLatin1(action));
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
    if (!ReadCheckedDirectories())
        return false;
    int total = 0;
    for (const TGaugeTreeNode *node : FExplorer->Root()->Flatten())
        total += node->Checked && Downloadable(node) ? 1 : 0;
    if (total == 0 && Downloadable(FExplorer->SelectedNode()))
        total = 1;
    if (total == 0) {
        FMain.Dialog().ShowStatus(TBatchDownload::NoDataText);
        FMain.Dialog().Beep();
        return false;
    }
    const bool logFile = FMain.Settings().LogFile;
    if (!FTransfer) {
        FTransfer = new TFormTransfer(FExplorer->Log(), logFile, &FMain);
        connect(FTransfer, &TFormTransfer::CancelRequested, this, [this] {
            if (FExplorer)
                FExplorer->Cancel();
        });
    }
    FTransfer->SetCompactGauge(FExplorer->Root()->Data.GaugeGroup != 3);
    FTransfer->show();
    FExplorer->Log().SetTotal(total);

    TBatchDownload download(*FExplorer);
    download.DefaultNotesFile = FMain.Record().UseDefaultNotes ? FMain.Record().NotesDefaultDir : QString();
    download.OnFileWritten = [this](const QString &file) {
        FDownloaded << file;
        FExplorer->Log().Step();
    };
    const bool complete = download.DownloadChecked(FMain.CurrentFolder(), true);
    if (logFile)
        SaveLog();
    FTransfer->hide();
    if (FDisconnectPending)
        Disconnect();
    FMain.FileBrowser()->Refresh();
    if (!FDownloaded.isEmpty())
        FMain.ShowChosenFile(FDownloaded.last());
    return complete;
}

// A checked directory that was never opened would be downloaded as an
// empty folder: its elements are read (and checked) first.
bool TGaugeExplorerPane::ReadCheckedDirectories()
{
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
        if (!FExplorer->ReadChildren(unread, false) || !unread->Data.ChildrenRead)
            return false;
        FExplorer->Model().BeginChange();
        unread->SetCheckedDeep(true);
        FExplorer->Model().EndChange();
    }
}

void TGaugeExplorerPane::SaveLog()
{
    QString error;
    const QString file = TTransferLog::LogFilePathFor(QCoreApplication::applicationFilePath());
    if (!FExplorer->Log().SaveToFile(file, &error))
        FMain.Dialog().ShowStatus(error);
}
