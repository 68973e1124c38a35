/*
 * The application's main window. It links the gauge panel, the file browser, the file viewer, the
 * folder drop-down and the settings dialog. The constructor uses the injected user dialog and
 * connection link, or creates and owns its own, then loads the settings and builds the layout,
 * status bar and action connections in that order. DeferredStart, run through a queued GlobalMsg,
 * applies the settings record to the view and port, opens the start folder and uses the
 * command-line argument once. ProgSetupExecute queues it again after every Settings dialog.
 * Browser signals keep the viewer and the enabled state of the actions in step. BeginBusy and
 * EndBusy nest a busy counter that disables the file list. closeEvent stores the window placement
 * and saves the settings.
 */
#include "app/MainScreen.h"

#include "base/ui/ActionManager.h"
#include "comm/platform/ConnectionLink.h"
#include "app/FileBrowser.h"
#include "present/ui/FileView.h"
#include "app/FormCreateDirectory.h"
#include "app/FormSetup.h"
#include "app/FormShellTree.h"
#include "app/FormStart.h"
#include "explorer/ui/GaugePanel.h"
#include "comm/platform/ManagerConnectionLink.h"
#include "base/ui/WidgetUserDialog.h"

#include "comm/platform/LinuxDiscoveryPlatform.h"
#include "comm/platform/ZYKComm2Manager.h"

#include <QAbstractItemView>
#include <cfenv>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 560;
constexpr int GaugePanelMinimum = 260;
constexpr int SplitterMinimum = 220;
// While busy with a wait bar, the bar advances one step every 250 ms.
constexpr int WaitTimerMs = 250;

struct TLanguageAction
{
    int Language;
    const char *Action;
};
// Each language id is paired with its menu action. The table serves both to connect the actions
// and to check the current one.
const TLanguageAction LanguageActions[] = {
    {1031, "ActionLanguageGerman"},
    {2057, "ActionLanguageEnglish"},
    {1034, "ActionLanguageSpanish"},
    {1036, "ActionLanguageFrench"},
};

struct TViewAction
{
    int Style;
    const char *Action;
};
// Maps each browser view style to its menu action, both for connecting and for checking.
const TViewAction ViewActions[] = {
    {TFileBrowser::vsList, "ShellViewList"},
    {TFileBrowser::vsReport, "ShellViewDetail"},
    {TFileBrowser::vsIcon, "ShellViewSymbol"},
};

// The main window's initial bounds: centred on the screen.
TWindowBounds InitialBounds()
{
    // Used when there is no screen.
    QRect area(0, 0, 1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Four fifths of the work area, clamped. A 1920×1040 area gives 1536→1200 wide and 832→800
    // high, placed at x = 360.
    const int width = qBound(MinimumWidth, area.width() * 4 / 5, 1200);
    const int height = qBound(MinimumHeight, area.height() * 4 / 5, 800);
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height};
}

} // namespace

TMainScreen::TMainScreen(const TProgramInfo &info, IUserDialog *dialog, TConnectionLink *link, QWidget *parent)
    : TShellWindow(parent)
    , FInfo(info)
{
    setObjectName(QStringLiteral("MainScreen"));
    if (dialog) {
        FDialog = dialog;
    } else {
        FOwnDialog = std::make_unique<TWidgetUserDialog>(this);
        FDialog = FOwnDialog.get();
    }
    if (link) {
        FLink = link;
    } else {
        // Without an injected link the window owns a manager on the Linux discovery platform and
        // wraps it in a link. The manager always has at least one connection.
        FManager = std::make_unique<TZYKComm2Manager>(std::make_unique<TLinuxDiscoveryPlatform>());
        FManager->SetUserDialog(FDialog);
        if (FManager->Connections().Count() == 0)
            FManager->Connections().Add();
        FOwnLink = std::make_unique<TManagerConnectionLink>(*FManager);
        FLink = FOwnLink.get();
    }

    // The system defaults come first, and the settings file is then loaded over them.
    auto defaults = TSettings::SystemDefaults(InitialBounds(), FInfo.DataDir());
    FSettings = TSettings(defaults);
    FSettings.Load(FInfo.SettingsFile(), FInfo.Brand());

    // Readings are rounded to the nearest value when they are packed and shown.
    std::fesetround(FE_TONEAREST);
    setMinimumSize(MinimumWidth, MinimumHeight);
    setWindowTitle(FInfo.MainCaption());
    FActions = new TActionManager(this);
    // The order matters. The actions and widgets must exist before ConnectActions, the splitters
    // before ApplyPlacement, and the loaded settings before TFormSetup. CloseShownFile finally
    // disables the file actions.
    BuildLayout();
    BuildStatusBar();
    ConnectActions();
    ApplyPlacement();
    CheckLanguageAction(FSettings.Record.Language);
    ApplySwitches();
    FHelpFile = HelpFilePath(QCoreApplication::applicationDirPath(), FInfo.Edition(), FInfo.Language());
    FFormSetup = new TFormSetup(*this);
    CloseShownFile();
}

TMainScreen::~TMainScreen()
{
    // Listeners are reset before the link's connection is closed.
    emit ExplorerReset();
    FLink->CloseConnection();
}

QAction *TMainScreen::Action(const QString &name) const
{
    return FActions->Action(name);
}

void TMainScreen::BuildLayout()
{
    menuBar()->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    FActions->BuildMenus(menuBar());
    auto *toolBar = addToolBar(tr("Tool bar"));
    toolBar->setObjectName(QStringLiteral("ActionToolBar1"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(24, 24));
    FActions->BuildToolBar(toolBar);
    // Shortcut-only actions work anywhere in the window.
    addAction(Action(QStringLiteral("ActionCancel")));
    addAction(Action(QStringLiteral("ActionDialogScreen")));

    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->setObjectName(QStringLiteral("SplitterGauge"));
    FMainSplitter->setChildrenCollapsible(false);
    FGaugePanel = new TGaugePanel(*FActions, FMainSplitter);
    FGaugePanel->setMinimumWidth(GaugePanelMinimum);

    FBackPanel = new QWidget(FMainSplitter);
    FBackPanel->setObjectName(QStringLiteral("BackPanel"));
    FBackPanel->setMinimumWidth(SplitterMinimum);
    auto *backLayout = new QVBoxLayout(FBackPanel);
    backLayout->setContentsMargins(0, 0, 0, 0);
    FRightSplitter = new QSplitter(Qt::Vertical, FBackPanel);
    FRightSplitter->setObjectName(QStringLiteral("SplitterShell"));
    FRightSplitter->setChildrenCollapsible(false);
    FBrowser = new TFileBrowser(FRightSplitter);
    FBrowser->setMinimumHeight(120);
    FActions->BuildShellToolBar(FBrowser->ToolBar());
    FView = new TFileView(FRightSplitter);
    FView->setMinimumHeight(120);
    FRightSplitter->setStretchFactor(0, 1);
    FRightSplitter->setStretchFactor(1, 1);
    backLayout->addWidget(FRightSplitter);

    FMainSplitter->addWidget(FGaugePanel);
    FMainSplitter->addWidget(FBackPanel);
    FMainSplitter->setStretchFactor(0, 0);
    FMainSplitter->setStretchFactor(1, 1);
    setCentralWidget(FMainSplitter);

    // The drop-down overlays the back panel, and ToggleShellTree positions it in back-panel
    // coordinates.
    FShellTree = new TFormShellTree(FBackPanel);

    // Each file-list viewport accepts drops and routes them through eventFilter, which checks for
    // gauge elements.
    for (QAbstractItemView *view : FBrowser->findChildren<QAbstractItemView *>()) {
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
    }
}

void TMainScreen::BuildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(true);
    FStatusText = new QLabel(statusBar());
    FStatusText->setFixedWidth(500);
    FStatusText->setFrameShape(QFrame::StyledPanel);
    FWaitBar = new QProgressBar(statusBar());
    FWaitBar->setObjectName(QStringLiteral("WaitBar"));
    FWaitBar->setFixedWidth(50);
    FWaitBar->setMaximumHeight(14);
    FWaitBar->setRange(0, 10);
    FWaitBar->setValue(0);
    FWaitBar->setTextVisible(false);
    statusBar()->addWidget(FStatusText);
    statusBar()->addWidget(FWaitBar);
    if (FOwnDialog) {
        // The status and progress hooks are only wired to a dialog the window owns.
        FOwnDialog->OnStatus = [this](const QString &text) { FStatusText->setText(text); };
        FOwnDialog->OnProgress = [this](qint64 step, qint64 total) {
            // Progress is scaled to 0–1000, so step 3 of 12 shows 250. A total of 0 resets the bar
            // to 0 of 10.
            FWaitBar->setRange(0, total > 0 ? 1000 : 10);
            FWaitBar->setValue(total > 0 ? int(step * 1000 / total) : 0);
        };
    }
    FWaitTimer.setInterval(WaitTimerMs);
    connect(&FWaitTimer, &QTimer::timeout, this, &TMainScreen::AdvanceWaitBar);
}

void TMainScreen::ConnectActions()
{
    auto on = [this](const char *name, auto handler) {
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("FileExit1", [this] { close(); });
    on("FileOpen1", [this] { OpenFile(); });
    on("ProgSetup", [this] { ProgSetupExecute(); });
    on("ActionHelp", [this] { ShowHelp(); });
    on("ActionAbout", [this] { ShowAbout(); });
    // Sets a flag that running work can poll. The outermost BeginBusy clears it.
    on("ActionCancel", [this] { FCancel = true; });
    on("EditUndo1", [this] { EditFocused("undo"); });
    on("EditCut1", [this] { EditFocused("cut"); });
    on("EditCopy1", [this] { EditFocused("copy"); });
    on("EditPaste1", [this] { EditFocused("paste"); });
    on("EditSelectAll1", [this] { EditFocused("selectAll"); });
    for (const TViewAction &view : ViewActions)
        on(view.Action, [this, style = view.Style] { SetViewStyle(style); });
    for (const TLanguageAction &language : LanguageActions)
        on(language.Action, [this, id = language.Language] { SwitchLanguage(id); });

    // Navigating away always closes the shown file first.
    on("ActionShellTreeBack", [this] {
        CloseShownFile();
        FBrowser->GoBack();
    });
    on("ActionShellTreeUp", [this] {
        CloseShownFile();
        FBrowser->GoUp();
    });
    on("ActionDeleteFile", [this] { DeleteSelectedFiles(); });
    on("ActionShellCreateDirectory", [this] { CreateDirectory(); });
    connect(Action(QStringLiteral("ActionShellTreeDropDown")), &QAction::triggered, this,
            &TMainScreen::ToggleShellTree);

    connect(FBrowser, &TFileBrowser::PathChanged, this, [this](const QString &folder) {
        // Kept current, so that the deferred step after Settings stays here.
        FSettings.ShellPath = folder;
        FShellTree->SetFolder(folder);
        Action(QStringLiteral("ActionShellTreeBack"))->setEnabled(FBrowser->CanGoBack());
        // A new folder starts with no selection, so deleting stays off until something is
        // selected.
        Action(QStringLiteral("ActionDeleteFile"))->setEnabled(false);
    });
    connect(FBrowser, &TFileBrowser::SelectionChanged, this, [this](const QStringList &paths) {
        // Any selection enables deleting, but only a single selection is shown in the viewer.
        Action(QStringLiteral("ActionDeleteFile"))->setEnabled(!paths.isEmpty());
        // Selecting the file already shown (again, or after it was saved
        // under this name) keeps it as it is.
        if (paths.size() == 1 && QFileInfo(paths.first()).absoluteFilePath() != FView->ShownFile())
            FView->ShowFile(paths.first());
    });
    connect(FBrowser, &TFileBrowser::ItemActivated, this, &TMainScreen::ShowChosenFile);
    connect(FShellTree, &TFormShellTree::FolderChosen, this, [this](const QString &folder) {
        CloseShownFile();
        FBrowser->SetPath(folder);
    });
    connect(FShellTree, &TFormShellTree::StateChanged, this, [this](int state) {
        QAction *dropDown = Action(QStringLiteral("ActionShellTreeDropDown"));
        dropDown->setIcon(QIcon(state == TFormShellTree::stHidden ? QStringLiteral(":/icons/dirtree.svg")
                                                                   : QStringLiteral(":/icons/dirtree-up.svg")));
        if (state == TFormShellTree::stHidden) {
            // Unchecking with signals blocked stops ToggleShellTree(false) from retracting the
            // tree a second time.
            const QSignalBlocker block(dropDown);
            dropDown->setChecked(false);
        }
    });
    Action(QStringLiteral("ActionShellTreeBack"))->setEnabled(false);
    Action(QStringLiteral("ActionDeleteFile"))->setEnabled(false);
}

void TMainScreen::ApplySwitches()
{
    const TEditionSwitches switches = FInfo.Switches();
    Action(QStringLiteral("DirectImport"))->setVisible(switches.directImport);
    Action(QStringLiteral("ActionShowAPicture"))->setVisible(switches.aPicture);
    Action(QStringLiteral("ActionLanguageSpanish"))->setVisible(switches.languageSpanishFrench);
    Action(QStringLiteral("ActionLanguageFrench"))->setVisible(switches.languageSpanishFrench);
    Action(QStringLiteral("ActionTextExport"))->setVisible(switches.textExport);
    Action(QStringLiteral("PrintDlg1"))->setVisible(switches.print);
    // Unlike the other switched actions, PDF export is always visible.
    Action(QStringLiteral("ActionExportPDF"))->setVisible(true);
    FGaugePanel->Button(QStringLiteral("btnInsertTreeStructure"))->setVisible(switches.insertTreeStructure);
    FGaugePanel->findChild<QLabel *>(QStringLiteral("LabelUser"))->setVisible(switches.quickInfoUser);
    FGaugePanel->QuickInfoValue(QStringLiteral("QIUser"))->setVisible(switches.quickInfoUser);
    // Runs after the hiding, so separators left next to each other or at the ends by hidden
    // buttons are tidied.
    TActionManager::TidySeparators(findChild<QToolBar *>(QStringLiteral("ActionToolBar1")));
}

void TMainScreen::ApplyPlacement()
{
    const TWindowPlacement &placement = FSettings.MainWindow;
    // Bounds are restored only for a normal window with a positive size. ShowByState then applies
    // the maximised or minimised state.
    if (placement.State == wsNormal && placement.Bounds.Width > 0 && placement.Bounds.Height > 0) {
        move(placement.Bounds.Left, placement.Bounds.Top);
        resize(placement.Bounds.Width, placement.Bounds.Height);
    }
    // A stored width of 200 becomes 260, and the right part gets the rest but no less than 220.
    const int treeWidth = qMax(FSettings.TreeWidth, GaugePanelMinimum);
    FMainSplitter->setSizes({treeWidth, qMax(width() - treeWidth, SplitterMinimum)});
    QWidget *header = FBrowser->HeaderPanel();
    // The stored header height never goes below the header's own minimum size hint.
    header->setFixedHeight(qMax(FSettings.ShellHeight, header->minimumSizeHint().height()));
}

void TMainScreen::ShowByState()
{
    switch (FSettings.MainWindow.State) {
    case wsMaximized:
        showMaximized();
        break;
    case wsMinimized:
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

void TMainScreen::StorePlacement()
{
    TWindowPlacement &placement = FSettings.MainWindow;
    if (isMaximized())
        placement.State = wsMaximized;
    else if (isMinimized())
        placement.State = wsMinimized;
    else
        placement.State = wsNormal;
    if (placement.State == wsNormal)
        placement.Bounds = {pos().x(), pos().y(), width(), height()};
    // The panel width is only meaningful after the first show, so an unshown window keeps the
    // stored value.
    if (FShownOnce && FGaugePanel->width() > 0)
        FSettings.TreeWidth = FGaugePanel->width();
    FSettings.ShellHeight = FBrowser->HeaderPanel()->height();
    FSettings.ShellPath = CurrentFolder();
}

void TMainScreen::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Discovery and the first file listing run on the first show only.
    if (FShownOnce)
        return;
    FShownOnce = true;
    FLink->StartDiscovery();
    FBrowser->Refresh();
}

void TMainScreen::closeEvent(QCloseEvent *event)
{
    // Stops running work, then tears down the splash, drop-down and shown file before the
    // placement is stored and saved.
    FCancel = true;
    emit ExplorerReset();
    if (FSplash)
        FSplash->CloseForm();
    FShellTree->Retract();
    CloseShownFile();
    StorePlacement();
    // A write error is not reported: there is nobody left to tell.
    FSettings.Save(FInfo.SettingsFile());
    event->accept();
}

bool TMainScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Drags are handled here in every case; returning true keeps the view from processing them
        // itself.
        if (AcceptsGaugeDrop(drag->mimeData())) {
            drag->acceptProposedAction();
            return true;
        }
        drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (AcceptsGaugeDrop(drop->mimeData())) {
            drop->acceptProposedAction();
            emit GaugeElementDropped();
            // A drop starts the same download as the menu action.
            Action(QStringLiteral("ActionDownload"))->trigger();
        }
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// A drop starts the download, so it is refused while downloading is not possible.
bool TMainScreen::AcceptsGaugeDrop(const QMimeData *data) const
{
    return !IsBusy() && Action(QStringLiteral("ActionDownload"))->isEnabled()
           && data->hasFormat(QString::fromLatin1(GaugeElementMimeType));
}

QString TMainScreen::CurrentFolder() const
{
    return FBrowser->Path();
}

void TMainScreen::RefreshFileList()
{
    FBrowser->Refresh();
}

void TMainScreen::SelectInFileList(const QString &path)
{
    FBrowser->SelectPath(path);
}

void TMainScreen::PostGlobalMsg(int command, quintptr param)
{
    // Queued, so the command runs after the current event has finished.
    QMetaObject::invokeMethod(this, [this, command, param] { GlobalMsg(command, param); }, Qt::QueuedConnection);
}

void TMainScreen::PostRestartParam(const QString &text)
{
    QMetaObject::invokeMethod(this, [this, text] { RestartParam(text); }, Qt::QueuedConnection);
}

void TMainScreen::GlobalMsg(int command, quintptr param)
{
    switch (command) {
    case gcDeferredStart:
        DeferredStart();
        break;
    case gcRefreshBatch:
        FView->RefreshBatch();
        break;
    case gcAskBatchInformation:
        AskBatchInformation();
        break;
    case gcRefreshGaugeDirectory:
        emit RefreshGaugeDirectory(param);
        break;
    default:
        // Unknown commands are ignored.
        break;
    }
}

void TMainScreen::RestartParam(const QString &text)
{
    ShowChosenFile(text.trimmed());
}

void TMainScreen::DeferredStart()
{
    ++FDeferredStartRuns;
    TSettingsRecord &record = FSettings.Record;
    SetViewStyle(record.ViewStyle);
    FGaugePanel->QuickInfoPanel()->setVisible(record.QuickView);
    // Reopens the shown file so changed settings take effect in the view.
    if (FView->HasOpenFile())
        FView->ShowFile(FView->ShownFile());
    // An active port of 0 leaves the link's port selection unchanged.
    if (record.ActivePort != 0)
        FLink->SelectPort(record.ActivePort);
    FFormSetup->SelectPortEntry(record.RS232);

    OpenStartFolder();
    // The command line belongs to the start only, not to the runs after Settings.
    if (!FArguments.isEmpty())
        ShowChosenFile(FArguments.first());
    FArguments.clear();
    if (FSplash)
        FSplash->CloseForm();
}

// The folder of the file argument, else the stored folder; when that is gone,
// the data folder, where downloads belong.
void TMainScreen::OpenStartFolder()
{
    // An argument of /data/run.bat starts in /data.
    const QString startFolder = FArguments.isEmpty() ? FSettings.ShellPath
                                                     : QFileInfo(FArguments.first()).absolutePath();
    // When the folder cannot be set, the data folder is created if needed and used instead.
    if (FBrowser->SetPath(startFolder))
        return;
    QDir().mkpath(FInfo.DataDir());
    FBrowser->SetPath(FInfo.DataDir());
}

void TMainScreen::ReceiveHandOver(const QString &text)
{
    // Only a minimised window is restored: showNormal() would also undo a
    // maximised one.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    RestartParam(text);
}

void TMainScreen::ShowChosenFile(const QString &path)
{
    const QFileInfo info(path);
    // Empty or missing paths still go to the viewer, which then shows nothing or its own message.
    if (path.isEmpty() || !info.exists()) {
        FView->ShowFile(path);
        return;
    }
    const QString absolute = info.absoluteFilePath();
    // Only a file in another folder changes the browser's folder. A folder path is just selected
    // in the current listing.
    if (FBrowser->Path() != info.absolutePath() && !info.isDir()) {
        CloseShownFile();
        FBrowser->SetPath(info.absolutePath());
    }
    FBrowser->SelectPath(absolute);
    // The same file is not loaded again.
    if (FView->ShownFile() != absolute)
        FView->ShowFile(absolute);
}

void TMainScreen::OpenFile()
{
    const QString extension = QStringLiteral("*.") + FInfo.BatchExtension();
    const QString file = FDialog->ChooseFile(tr("Open file"), CurrentFolder(),
                                             {tr("Batch files (%1)").arg(extension), tr("All files (*)")});
    if (!file.isEmpty())
        ShowChosenFile(file);
}

void TMainScreen::CloseShownFile()
{
    FView->CloseFile();
    // These actions need an open file, so they are disabled here.
    for (const char *name : {"FileSaveAs1", "PrintDlg1", "ActionTextExport", "ActionExcelExport", "ActionExportPDF"})
        Action(QString::fromLatin1(name))->setEnabled(false);
}

void TMainScreen::ProgSetupExecute()
{
    FFormSetup->exec();
    // DeferredStart is queued whether the dialog ended with OK or Cancel.
    PostGlobalMsg(gcDeferredStart);
}

void TMainScreen::SetViewStyle(int style)
{
    // The browser returns the style it actually applied, and that is what gets stored.
    FSettings.Record.ViewStyle = quint8(FBrowser->SetViewStyle(style));
    CheckViewAction();
}

void TMainScreen::CheckViewAction()
{
    for (const TViewAction &view : ViewActions)
        if (view.Style == FSettings.Record.ViewStyle)
            Action(QString::fromLatin1(view.Action))->setChecked(true);
}

void TMainScreen::CheckLanguageAction(int language)
{
    for (const TLanguageAction &entry : LanguageActions)
        if (entry.Language == language)
            Action(QString::fromLatin1(entry.Action))->setChecked(true);
}

void TMainScreen::SwitchLanguage(int language)
{
    FSettings.Record.Language = language;
    CheckLanguageAction(language);
    // The new language is kept in the record at once and written when the window closes.
    const QString question = tr("To activate your language selection, close current application and restart it again.")
                             + QStringLiteral("\r\n\r\n") + tr("Do you want to quit application now ?");
    if (FDialog->AskQuestion(question) == IUserDialog::TAnswer::Yes)
        close();
}

void TMainScreen::EditFocused(const char *slot)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // "copy" is looked up as the slot "copy()" on the focused widget. Widgets without that slot
    // are left alone.
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

void TMainScreen::ShowHelp()
{
    if (FHelpFile.isEmpty()) {
        FDialog->Beep();
        FDialog->ShowMessage(tr("No help available !"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(FHelpFile));
}

void TMainScreen::ShowAbout()
{
    auto *about = new TFormStart(TStartContent::Of(FInfo), TFormStart::fmAbout, this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    // The About box deletes itself when it closes.
    about->exec();
}

void TMainScreen::DeleteSelectedFiles()
{
    const QStringList paths = FBrowser->SelectedPaths();
    if (paths.isEmpty())
        return;
    CloseShownFile();
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        const auto answer = FDialog->AskQuestion(tr("Do you want to move \"%1\" to the trash?").arg(name), true);
        // Cancel stops the remaining files, and No skips only this one.
        if (answer == IUserDialog::TAnswer::Cancel)
            break;
        if (answer == IUserDialog::TAnswer::No)
            continue;
        if (!QFile::moveToTrash(path))
            FDialog->ShowMessage(tr("\"%1\" could not be moved to the trash.").arg(name));
    }
}

void TMainScreen::CreateDirectory()
{
    CloseShownFile();
    auto *form = new TFormCreateDirectory(CurrentFolder(), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &TFormCreateDirectory::DirectoryCreated, this, [this](const QString &path) {
        FBrowser->Refresh();
        FBrowser->SelectPath(path);
    });
    // Opened without blocking. On success the list is refreshed and the new folder selected.
    form->open();
}

void TMainScreen::ToggleShellTree(bool down)
{
    if (!down) {
        FShellTree->Retract();
        return;
    }
    CloseShownFile();
    QWidget *header = FBrowser->HeaderPanel();
    QWidget *button = FBrowser->ToolBar()->widgetForAction(Action(QStringLiteral("ActionShellTreeDropDown")));
    // A header 40 px high at y 0, a button at x 120 and a 600×500 panel give the rectangle (120,
    // 40, 480, 460).
    const int left = button ? button->mapTo(FBackPanel, QPoint(0, 0)).x() : 0;
    const int top = header->mapTo(FBackPanel, QPoint(0, header->height())).y();
    FShellTree->SetFolder(CurrentFolder());
    FShellTree->DropDown(QRect(left, top, FBackPanel->width() - left, FBackPanel->height() - top), header->height());
}

void TMainScreen::AskBatchInformation()
{
    const QString question = tr("Are you sure you want to modify this batch information ?") + QStringLiteral("\r\n\r\n")
                             + tr("Continue ?");
    if (FDialog->AskQuestion(question) == IUserDialog::TAnswer::No)
        FBrowser->CurrentView()->setFocus();
}

void TMainScreen::BeginBusy(bool withWaitBar)
{
    // Calls nest. Only the outermost one clears the cancel flag and disables the list, while each
    // call can start the wait timer.
    if (FBusy++ == 0) {
        FCancel = false;
        FBrowser->SetListEnabled(false);
    }
    if (withWaitBar)
        FWaitTimer.start();
}

void TMainScreen::EndBusy()
{
    // The guard ignores an EndBusy without a matching BeginBusy. At zero the list is re-enabled
    // and the bar reset to 0 of 10.
    if (FBusy > 0 && --FBusy == 0) {
        FBrowser->SetListEnabled(true);
        FWaitTimer.stop();
        FWaitBar->setRange(0, 10);
        FWaitBar->setValue(0);
    }
}

void TMainScreen::AdvanceWaitBar()
{
    // The bar counts up to its maximum and wraps to 0, so with a range of 0–10 the value 10
    // becomes 0.
    FWaitBar->setValue(FWaitBar->value() >= FWaitBar->maximum() ? 0 : FWaitBar->value() + 1);
}
