/*
 * Starts the whole main window and checks its start sequence, actions, menus, language and view
 * switches, file browsing, deletion, drag and drop, the fading folder tree and the window geometry
 * kept in the settings. Questions take their answers in order from dialog.answers, and every
 * question, message and beep is recorded. The link counts discoveries and records selected ports
 * and found devices. Most tests call Start, which includes one deferred start step. Tests that
 * need a command line or a removed data folder build TProgramInfo and TMainScreen themselves and
 * send gcDeferredStart directly. Close returns the settings file as it was written.
 */
#include "ShellFixture.h"

#include "base/ui/ActionManager.h"
#include "app/FileBrowser.h"
#include "present/ui/FileView.h"
#include "app/FormSetup.h"
#include "app/FormShellTree.h"
#include "explorer/ui/GaugePanel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

namespace {

// Inside this void helper a failed ASSERT returns only from the helper, not from the calling test.
// The file is closed when the QFile goes out of scope.
void WriteFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

using MainScreenTest = ShellFixture;

TEST_F(MainScreenTest, FirstStartWithoutSettingsShowsListEnglishAndNoQuickInfo)
{
    Start();

    EXPECT_EQ(main->FileBrowser()->ViewStyle(), TFileBrowser::vsList);
    EXPECT_TRUE(Action("ShellViewList")->isChecked());
    EXPECT_TRUE(Action("ActionLanguageEnglish")->isChecked());
    EXPECT_FALSE(Action("ActionLanguageGerman")->isChecked());
    EXPECT_FALSE(main->GaugePanel()->QuickInfoPanel()->isVisible());
    // The data folder, where downloads belong, not the program's folder.
    EXPECT_EQ(main->CurrentFolder(), dir.filePath(QStringLiteral("documents/Dalvo 7")));
    EXPECT_EQ(main->DeferredStartRuns(), 1);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Dalvo 7 Professional Edition"));
    EXPECT_EQ(link.discoveries, 1);
    EXPECT_TRUE(link.selectedPorts.isEmpty()); // ActivePort 0 leaves the port alone

    const TIniFile saved = Close();
    // At close the first start writes view style 2 for the list and language 2057, the value the
    // English action stands for.
    EXPECT_EQ(saved.ReadInteger("Setup", "ViewStyle", -1), 2);
    EXPECT_EQ(saved.ReadInteger("Setup", "Language", -1), 2057);
    EXPECT_EQ(saved.ReadString("Files", "ShellPath"), main->CurrentFolder());
    // No log-file key is written unless one was set.
    EXPECT_FALSE(saved.KeyExists("Debug", "LogFile"));
}

TEST_F(MainScreenTest, DeferredStepAppliesStoredViewQuickInfoAndPort)
{
    const QString folder = dir.filePath(QStringLiteral("batches"));
    QDir().mkpath(folder);
    // Style 1 and active port 2 are stored so that the deferred step has a style to correct and a
    // port to select.
    WriteSettings("[Setup]\r\nViewStyle=1\r\nQuickView=1\r\nActivePort=2\r\n[Files]\r\nShellPath=" + folder.toUtf8()
                  + "\r\n");
    Start();

    // Style 1 is not offered: the list is shown, and the setting follows.
    EXPECT_EQ(main->Record().ViewStyle, 2);
    EXPECT_TRUE(Action("ShellViewList")->isChecked());
    EXPECT_TRUE(main->GaugePanel()->QuickInfoPanel()->isVisible());
    // The stored port is selected on the link exactly once during start.
    EXPECT_EQ(link.selectedPorts, QList<int>{2});
    EXPECT_EQ(main->CurrentFolder(), folder);
}

TEST_F(MainScreenTest, MissingStartFolderFallsBackToTheDataFolderAndCreatesIt)
{
    // The stored start folder does not exist, so the data folder is the fallback.
    WriteSettings("[Files]\r\nShellPath=" + dir.filePath(QStringLiteral("gone")).toUtf8() + "\r\n");
    // Built by hand instead of through Start, so that the data folder can be removed after the
    // program info exists but before the window looks for it.
    info = std::make_unique<TProgramInfo>(Version(QStringLiteral("Dalvo 7"), QStringLiteral("Korventhalium")), Roots());
    const QString data = dir.filePath(QStringLiteral("documents/Dalvo 7"));
    ASSERT_TRUE(QDir(data).removeRecursively());
    main = std::make_unique<TMainScreen>(*info, &dialog, &link);
    main->show();
    // The same deferred step that Start sends; it must create the missing data folder and browse
    // there.
    main->GlobalMsg(TMainScreen::gcDeferredStart, 0);

    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(main->CurrentFolder(), data);
}

TEST_F(MainScreenTest, SettingsKeepTheFolderTheListShows)
{
    const QString file = dir.filePath(QStringLiteral("start.dv7"));
    WriteFile(file);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // Run once without arguments and once with a file argument. In both, the folder browsed to
    // afterwards must be the one kept when the settings are accepted and the deferred step runs
    // again.
    for (const QStringList &commandLine : {QStringList{}, QStringList{file}}) {
        SCOPED_TRACE(commandLine.join(u' ').toStdString());
        info = std::make_unique<TProgramInfo>(Version(QStringLiteral("Dalvo 7"), QStringLiteral("Korventhalium")),
                                              Roots());
        main = std::make_unique<TMainScreen>(*info, &dialog, &link);
        main->SetCommandLine(commandLine);
        main->show();
        main->GlobalMsg(TMainScreen::gcDeferredStart, 0);
        ASSERT_TRUE(main->FileBrowser()->SetPath(elsewhere));

        // accept() closes the modal dialog from inside its loop as OK would, without touching any
        // control.
        QTimer::singleShot(0, main->FormSetup(), [this] { main->FormSetup()->accept(); });
        Action("ProgSetup")->trigger();
        QCoreApplication::processEvents();

        // Two runs: one at start and one after the dialog.
        EXPECT_EQ(main->DeferredStartRuns(), 2);
        EXPECT_EQ(main->CurrentFolder(), elsewhere);
    }
}

TEST_F(MainScreenTest, ViewActionsSetTheListStyleAndTheSetting)
{
    Start();
    const struct
    {
        const char *action;
        int style;
    } cases[] = {{"ShellViewDetail", 3}, {"ShellViewSymbol", 0}, {"ShellViewList", 2}};
    for (const auto &c : cases) {
        Action(c.action)->trigger();
        EXPECT_EQ(main->FileBrowser()->ViewStyle(), c.style) << c.action;
        EXPECT_EQ(main->Record().ViewStyle, c.style) << c.action;
        EXPECT_TRUE(Action(c.action)->isChecked()) << c.action;
    }
    Action("ShellViewDetail")->trigger();
    EXPECT_EQ(Close().ReadInteger("Setup", "ViewStyle", -1), 3);
}

TEST_F(MainScreenTest, LanguageSwitchAnsweredNoKeepsLanguageButChecksNewAction)
{
    Start();
    // No to the restart question: the window stays open, but the new choice is still stored for
    // the next start.
    dialog.answers = {IUserDialog::TAnswer::No};
    Action("ActionLanguageGerman")->trigger();

    ASSERT_EQ(dialog.questions.size(), 1);
    EXPECT_EQ(dialog.questions.first(),
              QStringLiteral("To activate your language selection, close current application and restart it "
                             "again.\r\n\r\nDo you want to quit application now ?"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(Action("ActionLanguageGerman")->isChecked());
    EXPECT_FALSE(Action("ActionLanguageEnglish")->isChecked());
    EXPECT_EQ(info->Language(), 2057); // the running program keeps its language
    // 1031 is the value the German action stores.
    EXPECT_EQ(Close().ReadInteger("Setup", "Language", -1), 1031);
}

TEST_F(MainScreenTest, LanguageSwitchAnsweredYesClosesAndSavesTheLanguage)
{
    Start();
    dialog.answers = {IUserDialog::TAnswer::Yes};
    Action("ActionLanguageFrench")->trigger();

    EXPECT_FALSE(main->isVisible());
    // The window closes itself on Yes, so the settings file already holds the French value 1036
    // without Close being called.
    EXPECT_EQ(TIniFile(info->SettingsFile()).ReadInteger("Setup", "Language", -1), 1036);
}

TEST_F(MainScreenTest, StoredLanguageChecksItsActionAtStart)
{
    // The stored 1034 checks the Spanish action instead of the English one.
    WriteSettings("[Setup]\r\nLanguage=1034\r\n");
    Start();
    EXPECT_TRUE(Action("ActionLanguageSpanish")->isChecked());
    EXPECT_FALSE(Action("ActionLanguageEnglish")->isChecked());
}

// Which actions and labels each edition and brand offers.
TEST_F(MainScreenTest, EditionAndBrandSwitches)
{
    const struct
    {
        const char *product;
        const char *company;
        // Direct import appears only for Dalvo with Korventhalium. A-scan and the Spanish and
        // French pair follow the product. Text export, printing and the user field follow the
        // brand, and 'tarvex' in lower case turns them off just as 'Tarvex' does.
        bool directImport, aScan, spanishFrench, textExport, print, quickInfoUser;
    } cases[] = {
        {"Dalvo 7", "Korventhalium", true, false, true, true, true, true},
        {"Dalvo 7", "Tarvex", false, false, true, false, false, false},
        {"Kavra 7", "Korventhalium", false, true, false, true, true, true},
        {"Kavra 7", "tarvex", false, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.product, c.company).toStdString());
        Start(QString::fromLatin1(c.product), QString::fromLatin1(c.company));
        EXPECT_EQ(Action("DirectImport")->isVisible(), c.directImport);
        EXPECT_EQ(Action("ActionShowAPicture")->isVisible(), c.aScan);
        EXPECT_EQ(Action("ActionLanguageSpanish")->isVisible(), c.spanishFrench);
        EXPECT_EQ(Action("ActionLanguageFrench")->isVisible(), c.spanishFrench);
        EXPECT_EQ(Action("ActionTextExport")->isVisible(), c.textExport);
        EXPECT_EQ(Action("PrintDlg1")->isVisible(), c.print);
        EXPECT_TRUE(Action("ActionExportPDF")->isVisible());
        EXPECT_TRUE(main->GaugePanel()->Button(QStringLiteral("btnInsertTreeStructure"))->isVisibleTo(main.get()));
        const auto *user = main->GaugePanel()->findChild<QLabel *>(QStringLiteral("LabelUser"));
        EXPECT_EQ(!user->isHidden(), c.quickInfoUser);
        EXPECT_EQ(!main->GaugePanel()->QuickInfoValue(QStringLiteral("QIUser"))->isHidden(), c.quickInfoUser);
        // No tool-bar separator is left first, last or doubled by hidden actions.
        bool lastWasSeparator = true;
        for (QAction *action : main->findChild<QToolBar *>(QStringLiteral("ActionToolBar1"))->actions()) {
            if (!action->isVisible())
                continue;
            EXPECT_FALSE(action->isSeparator() && lastWasSeparator);
            lastWasSeparator = action->isSeparator();
        }
        EXPECT_FALSE(lastWasSeparator);
        // Dropping the window lets the next row's Start build one for its own product and brand.
        main.reset();
    }
}

TEST_F(MainScreenTest, MenusFollowTheActionTable)
{
    Start();
    QStringList menus;
    for (QAction *menu : main->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    const struct
    {
        const char *action;
        const char *shortcut;
    } shortcuts[] = {{"FileOpen1", "Ctrl+O"}, {"PrintDlg1", "Ctrl+P"}, {"FileExit1", "Alt+F4"},
                     {"EditUndo1", "Ctrl+Z"}, {"EditSelectAll1", "Ctrl+A"}, {"ActionCancel", "Esc"},
                     {"ActionDialogScreen", "Ctrl+Alt+D"}};
    for (const auto &s : shortcuts)
        EXPECT_EQ(Action(s.action)->shortcut(), QKeySequence(QString::fromLatin1(s.shortcut))) << s.action;
    // Every action that a table names exists (a typo would assert).
    for (const TMenuEntry &entry : TActionManager::MenuLayout()) {
        // A "-" entry marks a separator and names no action.
        if (qstrcmp(entry.Action, "-") != 0) {
            EXPECT_NE(Action(entry.Action), nullptr);
        }
    }
}

// What has no handler yet is disabled and says so; the explorer's action
// table can enable Download, Quick info, New batch, Direct Import and the
// tree editing but not the rest.
TEST_F(MainScreenTest, NoEnabledControlWithoutAnAction)
{
    // A control without a handler is recognised by this wording in its tooltip.
    const auto notAvailable = [](const QString &tip) { return tip.contains(QStringLiteral("not available yet")); };
    for (const char *product : {"Dalvo 7", "Kavra 7"}) {
        SCOPED_TRACE(product);
        Start(QString::fromLatin1(product));
        for (const char *name : {"ActionDialogScreen", "ActionFormatBold"}) {
            QAction *action = Action(name);
            // Enabling these has no effect: they stay disabled and keep the not-available tooltip.
            action->setEnabled(true);
            EXPECT_FALSE(action->isEnabled()) << name;
            EXPECT_TRUE(notAvailable(action->toolTip())) << name;
        }
        const struct
        {
            const char *button;
            const char *tip;
        } explorerButtons[] = {{"btnDownload", "Download"},   {"btnQuickInfo", "Quick info"}, {"btnNewBatch", "New batch"},
                               {"btnNewDir", "New directory"}, {"btnRename", "Rename"},        {"btnDelete", "Delete"},
                               {"btnInsertTreeStructure", "Insert data structure from the cursor position"},
                               {"btnZQParameter", "New Parameter"}};
        for (const auto &b : explorerButtons) {
            QToolButton *button = main->GaugePanel()->Button(QString::fromLatin1(b.button));
            EXPECT_FALSE(button->isEnabled()) << b.button;
            EXPECT_TRUE(notAvailable(button->toolTip())) << b.button;
            // Each button follows its default action, so enabling the action enables the button
            // and restores the plain tooltip given in the table.
            button->defaultAction()->setEnabled(true);
            EXPECT_TRUE(button->isEnabled()) << b.button;
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip));
        }
        QAction *direct = Action("DirectImport"); // hidden (and so never enabled) in the ultrasonic edition
        EXPECT_FALSE(direct->isEnabled());
        direct->setEnabled(true);
        // So DirectImport can only become enabled where it is visible, which is the Dalvo edition
        // under this brand.
        EXPECT_EQ(direct->isEnabled(), direct->isVisible());
        for (const char *name : {"FileOpen1", "ProgSetup", "ActionAbout", "ActionShellCreateDirectory"})
            EXPECT_TRUE(Action(name)->isEnabled()) << name;
        main.reset();
    }
}

TEST_F(MainScreenTest, EscapeSetsTheCancelFlag)
{
    Start();
    main->activateWindow();
    EXPECT_FALSE(main->CancelFlag());
    // Triggering the action behind Esc is enough to set the flag, with no dialog or operation
    // running.
    Action("ActionCancel")->trigger();
    EXPECT_TRUE(main->CancelFlag());
}

TEST_F(MainScreenTest, SecondStartHandOverShowsTheTrimmedFile)
{
    const QString folder = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Batch 1.dv7");
    WriteFile(file);
    Start();

    // The handed-over path has blanks on both sides; it must be trimmed before its folder is
    // opened and the file is shown and selected.
    main->PostRestartParam(QStringLiteral(" ") + file + QStringLiteral("  "));
    // The hand-over is posted, so events are processed before checking.
    QCoreApplication::processEvents();

    EXPECT_EQ(main->CurrentFolder(), folder);
    EXPECT_EQ(main->FileView()->ShownFile(), file);
    EXPECT_EQ(main->FileBrowser()->SelectedPaths(), QStringList{file});
}

TEST_F(MainScreenTest, HandOverRestoresOnlyAMinimisedWindow)
{
    Start();
    // Only the minimised bit is cleared. A maximised window stays maximised, including one that
    // was minimised while maximised.
    const struct
    {
        Qt::WindowStates before;
        Qt::WindowStates after;
    } cases[] = {
        {Qt::WindowMaximized, Qt::WindowMaximized},
        {Qt::WindowMinimized, Qt::WindowNoState},
        {Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
        {Qt::WindowNoState, Qt::WindowNoState},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.before));
        main->setWindowState(c.before);
        // An empty hand-over still shows the window and fixes its state.
        main->ReceiveHandOver(QString());
        EXPECT_EQ(main->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.after);
        EXPECT_TRUE(main->isVisible());
    }
}

TEST_F(MainScreenTest, OpenFileShowsTheChosenFileInItsFolder)
{
    const QString file = dir.filePath(QStringLiteral("chosen.dv7"));
    WriteFile(file);
    Start();
    dialog.files = {file};
    Action("FileOpen1")->trigger();
    EXPECT_EQ(main->CurrentFolder(), dir.path());
    EXPECT_EQ(main->FileView()->ShownFile(), file);

    Action("FileOpen1")->trigger(); // cancelled: nothing changes
    EXPECT_EQ(main->FileView()->ShownFile(), file);
}

TEST_F(MainScreenTest, FileArgumentOpensItsFolderAndTheFile)
{
    const QString file = dir.filePath(QStringLiteral("start.dv7"));
    WriteFile(file);
    info = std::make_unique<TProgramInfo>(Version(QStringLiteral("Dalvo 7"), QStringLiteral("Korventhalium")), Roots());
    main = std::make_unique<TMainScreen>(*info, &dialog, &link);
    main->SetCommandLine({file});
    main->show();
    main->GlobalMsg(TMainScreen::gcDeferredStart, 0);

    EXPECT_EQ(main->CurrentFolder(), dir.path());
    EXPECT_EQ(main->FileView()->ShownFile(), file);
}

TEST_F(MainScreenTest, FileBrowserBackUpAndCloseTheShownFile)
{
    const QString top = dir.filePath(QStringLiteral("top"));
    QDir().mkpath(top + QStringLiteral("/inner"));
    WriteFile(top + QStringLiteral("/inner/a.dv7"));
    Start();
    TFileBrowser *browser = main->FileBrowser();
    // Two steps, so the back history holds top and then inner.
    ASSERT_TRUE(browser->SetPath(top));
    ASSERT_TRUE(browser->SetPath(top + QStringLiteral("/inner")));
    main->ShowChosenFile(top + QStringLiteral("/inner/a.dv7"));
    ASSERT_TRUE(main->FileView()->HasOpenFile());

    // Going up closes the shown file, which also disables Save As.
    Action("ActionShellTreeUp")->trigger();
    EXPECT_EQ(main->CurrentFolder(), top);
    EXPECT_FALSE(main->FileView()->HasOpenFile());
    EXPECT_FALSE(Action("FileSaveAs1")->isEnabled());
    // Back leads to inner, and a second back returns to top, so the up step itself became part of
    // the history.
    Action("ActionShellTreeBack")->trigger();
    EXPECT_EQ(main->CurrentFolder(), top + QStringLiteral("/inner"));
    Action("ActionShellTreeBack")->trigger();
    EXPECT_EQ(main->CurrentFolder(), top);
}

TEST_F(MainScreenTest, DeleteSendsEachConfirmedItemToTheTrash)
{
    const QString folder = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/keep.dv7"));
    WriteFile(folder + QStringLiteral("/drop.dv7"));
    // The desktop trash lives under the data home; this test brings its own.
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    // The scope guard restores the previous value, or removes it if there was none, however the
    // test ends.
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const auto restore = qScopeGuard([&oldDataHome] {
        if (oldDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome);
    });
    Start();
    main->FileBrowser()->SetPath(folder);
    // The file-system model fills in its rows asynchronously, so events are processed to let both
    // files appear before they are selected.
    QCoreApplication::processEvents();
    QItemSelectionModel *selection = main->FileBrowser()->CurrentView()->selectionModel();
    for (const char *name : {"drop.dv7", "keep.dv7"})
        selection->select(main->FileBrowser()->Model()->index(folder + QLatin1Char('/') + QLatin1String(name)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList selected = main->FileBrowser()->SelectedPaths();
    ASSERT_EQ(selected.size(), 2);
    // The question comes once per item, in list order; Yes for drop.dv7 only.
    dialog.answers.clear();
    for (const QString &path : selected)
        dialog.answers << (path.endsWith(QStringLiteral("drop.dv7")) ? IUserDialog::TAnswer::Yes
                                                                     : IUserDialog::TAnswer::No);
    // One question per selected file; only the file answered Yes moves to the trash under the
    // test's own data home.
    Action("ActionDeleteFile")->trigger();

    EXPECT_EQ(dialog.questions.size(), 2);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/drop.dv7")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/keep.dv7")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/Trash/files/drop.dv7"))));
    // Moving the file to the trash produced no error message.
    EXPECT_TRUE(dialog.messages.isEmpty());
}

TEST_F(MainScreenTest, GaugeElementDropStartsTheDownloadUnlessBusy)
{
    Start();
    int downloads = 0;
    QObject::connect(Action("ActionDownload"), &QAction::triggered, [&downloads] { ++downloads; });
    QWidget *viewport = main->FileBrowser()->CurrentView()->viewport();
    // Sends a drag-enter and then a drop to the viewport. It returns whether the enter was
    // accepted; the download counter shows whether the drop started anything.
    auto drop = [&](const QString &format) {
        QMimeData data;
        data.setData(format, "node");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropEvent);
        return enter.isAccepted();
    };
    const QString gauge = QString::fromLatin1(TMainScreen::GaugeElementMimeType);

    EXPECT_FALSE(drop(gauge)); // nothing to download with yet
    EXPECT_EQ(downloads, 0);
    // Once the download action is enabled, a gauge element is accepted and the drop triggers it
    // exactly once.
    Action("ActionDownload")->setEnabled(true);
    EXPECT_TRUE(drop(gauge));
    EXPECT_EQ(downloads, 1);
    // Other formats are refused even while a download is possible.
    EXPECT_FALSE(drop(QStringLiteral("text/uri-list")));
    EXPECT_EQ(downloads, 1);
    // Busy sections nest: two begins need two ends before the view is enabled again and drops are
    // taken, whatever the second call's argument.
    main->BeginBusy();
    main->BeginBusy(false);
    EXPECT_FALSE(main->FileBrowser()->CurrentView()->isEnabled());
    EXPECT_FALSE(drop(gauge));
    main->EndBusy();
    EXPECT_FALSE(drop(gauge)); // still inside the outer section
    main->EndBusy();
    EXPECT_TRUE(main->FileBrowser()->CurrentView()->isEnabled());
    EXPECT_EQ(downloads, 1);
}

TEST_F(MainScreenTest, FolderTreeFadesInAndRetractsWhenTheMouseLeaves)
{
    Start();
    QAction *dropDown = Action("ActionShellTreeDropDown");
    TFormShellTree *tree = main->FormShellTree();
    // The cursor is moved far outside the window so that, once fully faded in, the tree finds the
    // mouse gone.
    QCursor::setPos(main->mapToGlobal(QPoint(-500, -500)));
    dropDown->trigger();
    ASSERT_TRUE(dropDown->isChecked());
    EXPECT_EQ(tree->State(), TFormShellTree::stFadingIn);

    int ticks = 0;
    while (tree->State() == TFormShellTree::stFadingIn && ticks < 100) {
        tree->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 17); // 15 per tick up to 240, then 255
    EXPECT_EQ(tree->Alpha(), 255);
    EXPECT_TRUE(tree->isVisible());
    tree->Tick(); // the mouse is far away
    EXPECT_EQ(tree->State(), TFormShellTree::stFadingOut);
    while (tree->State() != TFormShellTree::stHidden && ticks < 200) {
        tree->Tick();
        ++ticks;
    }
    EXPECT_FALSE(tree->isVisible());
    // Hiding the tree also unchecks its drop-down action.
    EXPECT_FALSE(dropDown->isChecked());
}

TEST_F(MainScreenTest, ClosingMaximizedKeepsStoredBoundsAndReopensMaximized)
{
    // Stored normal bounds of 11, 12, 900 by 600, with state 0.
    WriteSettings("[Window]\r\nState=0\r\nLeft=11\r\nTop=12\r\nWidth=900\r\nHeight=600\r\n");
    Start();
    main->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(main->isMaximized());
    const TIniFile saved = Close();
    // State 2 marks the window as maximised, while the bounds written stay the stored normal ones
    // rather than the maximised geometry.
    EXPECT_EQ(saved.ReadInteger("Window", "State", -1), 2);
    EXPECT_EQ(saved.ReadInteger("Window", "Left", -1), 11);
    EXPECT_EQ(saved.ReadInteger("Window", "Width", -1), 900);

    main.reset();
    Start();
    EXPECT_TRUE(main->isMaximized());
}

TEST_F(MainScreenTest, GaugePanelWidthIsRememberedAndKeepsItsMinimum)
{
    // A stored width of 300 is used as it is.
    WriteSettings("[Window]\r\nTreeWidth=300\r\n");
    Start();
    EXPECT_EQ(main->GaugePanel()->width(), 300);
    main.reset();
    // 100 is below the panel's minimum, so it is raised to at least 260, which is also what Close
    // saves.
    WriteSettings("[Window]\r\nTreeWidth=100\r\n");
    Start();
    EXPECT_GE(main->GaugePanel()->width(), 260);
    EXPECT_GE(Close().ReadInteger("Window", "TreeWidth", -1), 260);
}

TEST_F(MainScreenTest, HelpWithoutHelpFileBeeps)
{
    Start();
    // No help file name is set in this setup.
    ASSERT_TRUE(main->HelpFile().isEmpty());
    Action("ActionHelp")->trigger();
    // Exactly one beep and one message tell the user there is no help.
    EXPECT_EQ(dialog.beeps, 1);
    EXPECT_EQ(dialog.messages, QStringList{QStringLiteral("No help available !")});
}

TEST_F(MainScreenTest, BatchInformationQuestionAnsweredNoFocusesTheFileList)
{
    Start();
    main->activateWindow();
    dialog.answers = {IUserDialog::TAnswer::No};
    // The batch-information question is asked once; No leaves the batch alone and puts keyboard
    // focus on the file list.
    main->GlobalMsg(TMainScreen::gcAskBatchInformation, 0);
    ASSERT_EQ(dialog.questions.size(), 1);
    EXPECT_EQ(dialog.questions.first(),
              QStringLiteral("Are you sure you want to modify this batch information ?\r\n\r\nContinue ?"));
    EXPECT_TRUE(main->FileBrowser()->CurrentView()->hasFocus());
}
