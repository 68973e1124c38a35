#pragma once

#include "base/ProgramInfo.h"
#include "base/Settings.h"

#include <QMainWindow>

class IUserDialog;
class QAction;
class QLabel;

// What the subsystems' windows ask of the main window: program information,
// settings, the person, the actions, the file list's folder, the status
// bar and the busy state. The main window implements it; the windows never
// include the main window itself.
class TShellWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Commands of the internal message 1025 (GlobalMsg).
    enum TGlobalCommand {
        gcDeferredStart = 2,
        gcRefreshBatch = 4,
        gcAskBatchInformation = 5,
        gcRefreshGaugeDirectory = 6,
    };
    static constexpr int GlobalMsgId = 1025;
    static constexpr int RestartParamId = 1026;

    using QMainWindow::QMainWindow;

    virtual const TProgramInfo &Info() const = 0;
    virtual TSettings &Settings() = 0;
    virtual const TSettingsRecord &Record() const = 0;
    virtual IUserDialog &Dialog() const = 0;
    virtual QAction *Action(const QString &name) const = 0;
    virtual QLabel *StatusText() const = 0;

    // The folder the file browser shows.
    virtual QString CurrentFolder() const = 0;
    // The file list reads its folder again.
    virtual void RefreshFileList() = 0;
    // The file list selects path (without showing it anew).
    virtual void SelectInFileList(const QString &path) = 0;
    // Shows a file as if it had been chosen in the file list.
    virtual void ShowChosenFile(const QString &path) = 0;

    // Message 1025: queued, handled by the main window.
    virtual void PostGlobalMsg(int command, quintptr param = 0) = 0;

    // The shared state of the gauge operations. A busy section (nesting)
    // clears the cancel flag, disables the file list and runs the wait bar.
    virtual void BeginBusy(bool withWaitBar = true) = 0;
    virtual void EndBusy() = 0;
    virtual bool IsBusy() const = 0;

signals:
    // The gauge explorer clears itself (the window closes).
    void ExplorerReset();
};
