#pragma once

#include "comm/platform/GaugeList.h"
#include "explorer/ui/FormTransfer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QModelIndex;
class TGaugeExplorer;
class TGaugeTreeNode;
class TMainScreen;
class TZYKComm2Item;
class TZYKComm2Manager;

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
    explicit TGaugeExplorerPane(TMainScreen &main);
    ~TGaugeExplorerPane() override;

    // Connects to a port given as on the command line (serial:PATH[@BAUD],
    // ftdi:SERIAL, bt:ADDRESS, tcp:HOST:PORT, demo); false when it failed.
    bool ConnectPort(const QString &address);
    // Connects to the gauge of a list row (a click on it).
    bool ConnectRow(int row);
    // The download action: checked elements, or the selected one, into the
    // folder the file list shows; true when everything was downloaded.
    bool Download();

    TGaugeExplorer *Explorer() const { return FExplorer.get(); }
    TFormTransfer *TransferWindow() const { return FTransfer; }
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
    void SaveLog();

    TMainScreen &FMain;
    TGaugeList FGauges;
    std::unique_ptr<TZYKComm2Item> FItem;
    std::unique_ptr<TGaugeExplorer> FExplorer;
    QPointer<TFormTransfer> FTransfer;
    QStringList FDownloaded;
    bool FConnecting = false;
    bool FRestoring = false;
    bool FDisconnectPending = false;
};
