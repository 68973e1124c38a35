#pragma once

#include "comm/platform/GaugeList.h"
#include "explorer/ui/FormTransfer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QModelIndex;
class TBatchObject;
class TGaugeExplorer;
class TGaugeTreeActions;
class TGaugeTreeNode;
class TCommTrace;
class TConnectionLink;
class TGaugePanel;
class TShellWindow;
class TZYKComm2Item;
class TZYKComm2Manager;

// What the pane uses of the main window besides the shell: the gauge panel
// it fills, the connection link and the connection manager (null when the
// window was given a link of its own).
struct TExplorerShellParts {
    TGaugePanel &Panel;
    TConnectionLink &Link;
    TZYKComm2Manager *Manager = nullptr;
};

// Binds the gauge explorer to the main window: fills the gauge panel's list
// from discovery (plus the built-in demo gauge), connects to the gauge the
// user clicks, shows its tree and quick information, enables the gauge
// actions and runs the download into the file list's folder. The rules live
// in TGaugeExplorer and TBatchDownload; this class forwards events to them.
class TGaugeExplorerPane : public QObject
{
    Q_OBJECT

public:
    // Takes "--port PORT" out of a command line; the port, or empty.
    static QString TakePortArgument(QStringList &arguments);
    // The list item text of the demo gauge.
    static QString DemoCaption();

    // Destroy it before the main window.
    TGaugeExplorerPane(TShellWindow &main, TExplorerShellParts parts);
    ~TGaugeExplorerPane() override;

    // Connects to a port given as on the command line (serial:PATH[@BAUD],
    // ftdi:SERIAL, bt:ADDRESS, tcp:HOST:PORT, demo); false when it failed.
    bool ConnectPort(const QString &address);
    // Connects to the gauge of a list row (a click on it).
    bool ConnectRow(int row);
    // The download action: checked elements, or the selected one, into the
    // folder the file list shows; true when everything was downloaded.
    bool Download();
    // The "New batch" action: the dialog for the selected directory (or the
    // empty entry of a compact gauge) and the batch write; name is asked
    // for on gauges with directories. True when the gauge holds the batch.
    bool NewBatch();
    // The Direct Import action: the live readings window over a running
    // import; true when a batch file was saved.
    bool DirectImport();
    // "Create hardcopy": the remote-control window for the gauge.
    void GaugeControl();

    // Asks for the name of a new batch on a gauge with directories; tests
    // replace it. Empty: the user cancelled.
    std::function<QString()> AskBatchName;

    // The upload: batch files (and, in the ultrasonic edition, .zqp files)
    // onto the gauge, into target (a directory or the root; on a compact
    // gauge the empty entry to fill), each named after its batch (else its
    // file), shown in the transfer window; true when all were written.
    bool Upload(const QStringList &files, TGaugeTreeNode *target);
    // Where files dropped on node go: a directory or the root itself, the
    // directory of another element on a gauge with directories, the entry
    // itself on a compact gauge; null when they cannot go there.
    TGaugeTreeNode *UploadTarget(TGaugeTreeNode *node) const;

    TGaugeExplorer *Explorer() const { return FExplorer.get(); }
    TFormTransfer *TransferWindow() const { return FTransfer; }
    TFormTransfer &ShowTransferWindow();
    // New directory, rename, delete and the folder-structure insert.
    TGaugeTreeActions &TreeActions() const { return *FTreeActions; }
    // Files written by the last download.
    const QStringList &DownloadedFiles() const { return FDownloaded; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListenToDiscovery(TZYKComm2Manager *manager);
    void RefillList();
    bool OpenAndConnect(std::unique_ptr<TZYKComm2Item> item, const QString &caption);
    void Disconnect();
    void BindTree();
    void TreeChanged();
    void RestoreExpansion(TGaugeTreeNode *node);
    void NodeExpanded(const QModelIndex &index, bool expanded);
    void CurrentChanged(const QModelIndex &index);
    void ShowQuickInfo(const TGaugeTreeNode *node);
    void ShowGauge();
    void ApplyActions();
    void BusyChanged(bool busy);
    bool ReadCheckedDirectories();
    bool WriteNewBatch(const TBatchObject &batch, TGaugeTreeNode *target, const QString &name);
    void SaveLog();
    // Batch and parameter-set files dragged from the file list onto the tree.
    bool TreeDropEvent(QEvent *event);
    void SwitchCommLog(bool on);

    TShellWindow &FMain;
    TGaugePanel &FPanel;
    TConnectionLink &FLink;
    TGaugeList FGauges;
    std::unique_ptr<TZYKComm2Item> FItem;
    // The communication log while Help > Save communication log is checked.
    std::shared_ptr<TCommTrace> FTrace;
    std::unique_ptr<TGaugeExplorer> FExplorer;
    QPointer<TFormTransfer> FTransfer;
    TGaugeTreeActions *FTreeActions = nullptr;
    QStringList FDownloaded;
    bool FConnecting = false;
    bool FRestoring = false;
    bool FDisconnectPending = false;
};
