// The explorer pane of the desktop program against the in-process demo
// gauge: gauge list, connecting, the tree's check boxes, the download into
// the file list's folder and the transfer window.

#include "app/FileBrowser.h"
#include "explorer/ui/GaugePanel.h"
#include "app/ShellFixture.h"
#include "explorer/ExplorerModel.h"
#include "explorer/GaugeExplorer.h"
#include "comm/steps/TransferLog.h"
#include "explorer/ui/GaugeExplorerPane.h"
#include "setup/ui/FormNewBatch.h"
#include "store/batch/BatchObject.h"

#include "../BatchFingerprint.h"
#include "e2e/CliProcess.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

// Files below folder by relative path; batch files by their content
// (the file's own save time left out), other files byte for byte.
QMap<QString, QByteArray> FolderContent(const QString &folder)
{
    // Keys are paths relative to folder, so two folders with the same layout compare equal.
    QMap<QString, QByteArray> content;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(folder).relativeFilePath(file);
        // .dv7 and .zq7 files are compared by BatchFingerprint, which leaves out their save time,
        // so downloads made at different moments still match.
        if (file.endsWith(QLatin1String(".dv7")) || file.endsWith(QLatin1String(".zq7"))) {
            content.insert(relative, BatchFingerprint(file));
        } else {
            QFile f(file);
            // An unreadable file gets a fixed marker, so it still appears as a key.
            content.insert(relative, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable"));
        }
    }
    return content;
}

// Fixture that builds the explorer pane on ShellFixture's main window. target is the folder shown
// in the file list, and downloads land there.
class ExplorerPane : public ShellFixture
{
protected:
    std::unique_ptr<TGaugeExplorerPane> pane;
    QString target;

    void StartWithPane(const QString &product = QStringLiteral("Dalvo 7"))
    {
        Start(product);
        // The pane is given the main window's gauge panel, connection link and comm manager.
        pane = std::make_unique<TGaugeExplorerPane>(
            *main, TExplorerShellParts{*main->GaugePanel(), *main->ConnectionLink(), main->ZYKComm2Manager1()});
        target = dir.filePath(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(target));
        // Pointing the file browser at target makes target the download destination.
        ASSERT_TRUE(main->FileBrowser()->SetPath(target));
    }
    void TearDown() override
    {
        // The pane is destroyed before the main window it refers to.
        pane.reset();
        main.reset();
    }
    QListWidget *List() const { return main->GaugePanel()->GaugeListView(); }
    QTreeView *Tree() const { return main->GaugePanel()->GaugeTreeView(); }
    TExplorerModel &Model() const { return pane->Explorer()->Model(); }
    QModelIndex IndexOf(const QString &path) const
    {
        // Paths are backslash-separated and start at the root's caption, as the tests pass them.
        return Model().IndexOf(pane->Explorer()->FindNode(path));
    }
    void ClickDemoGauge()
    {
        // The demo gauge is the list's last row.
        QListWidgetItem *demo = List()->item(List()->count() - 1);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(demo).center());
    }
    // Opens a directory as the user does and waits for its reading.
    void Open(const QString &path)
    {
        // Expanding the directory starts its reading. The wait ends once the node's children are
        // read and the explorer is idle, so later lookups find them.
        Tree()->expand(IndexOf(path));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            TGaugeTreeNode *node = pane->Explorer()->FindNode(path);
            return node && node->Data.ChildrenRead && !pane->Explorer()->Busy();
        }));
    }
    void Check(const QString &path)
    {
        // Goes through the model's setData, as a click on the check box does.
        ASSERT_TRUE(Model().setData(IndexOf(path), Qt::Checked, Qt::CheckStateRole));
    }
    // The command line's download of the same elements into folder.
    void CliDownload(const QString &folder, const QStringList &paths, const QString &port = QStringLiteral("demo"))
    {
        // The command line gets its own config and documents roots inside the fixture's folder, so
        // its settings stay apart from the desktop program's.
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GAUGE_CONFIG_ROOT"), dir.filePath(QStringLiteral("cli-config")));
        env.insert(QStringLiteral("GAUGE_DOCUMENTS_ROOT"), dir.filePath(QStringLiteral("cli-documents")));
        cli.setProcessEnvironment(env);
        cli.start(qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/cli/dalvo7-cli"),
                  QStringList{QStringLiteral("--port"), port, QStringLiteral("download")} + paths
                      + QStringList{QStringLiteral("--mirror"), QStringLiteral("--to"), folder});
        // Up to two minutes for the whole download; a non-zero exit code fails the test and prints
        // stderr.
        ASSERT_TRUE(cli.waitForFinished(120000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    }
};

TEST_F(ExplorerPane, ListShowsPlaceholderAndDemoGaugeLast)
{
    StartWithPane();
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("Search for devices..."));
    EXPECT_EQ(List()->item(1)->text(), TGaugeExplorerPane::DemoCaption());
    // The placeholder connects nothing.
    EXPECT_FALSE(pane->ConnectRow(0));
    EXPECT_EQ(pane->Explorer(), nullptr);
}

TEST_F(ExplorerPane, ViewSettingHidesTheDemoGauge)
{
    // INI text with CRLF line ends, written before the program starts.
    WriteSettings("[Special]\r\nShowDemoGauge=0\r\n");
    StartWithPane();
    ASSERT_EQ(List()->count(), 1);
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("Search for devices..."));
    // OK in the settings dialog raises the device-found event.
    TSettingsRecord record = main->Record();
    record.ShowDemoGauge = true;
    main->SetRecord(record);
    // The list is rebuilt on the device-found event, raised here with no serial device, and then
    // uses the changed ShowDemoGauge.
    link.RaiseDeviceFound(NoSerialDevice());
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->item(1)->text(), TGaugeExplorerPane::DemoCaption());
}

TEST_F(ExplorerPane, ClickOnDemoGaugeConnectsAndShowsItsDirectories)
{
    StartWithPane();
    // Download stays disabled until a gauge is connected.
    EXPECT_FALSE(Action("ActionDownload")->isEnabled());
    ClickDemoGauge();
    ASSERT_NE(pane->Explorer(), nullptr);
    ASSERT_NE(pane->Explorer()->Root(), nullptr);
    EXPECT_TRUE(dialog.statuses.contains(QStringLiteral("Connecting Demo gauge ...")));
    EXPECT_EQ(dialog.statuses.last(), QStringLiteral("Completed"));
    EXPECT_EQ(main->GaugePanel()->LabelGaugeName()->text(), QStringLiteral("Solvanta 7 Demo"));
    const QModelIndex root = Tree()->model()->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("Solvanta 7 Demo (00007)"));
    // The root is expanded on connect, so its directories are visible without a click.
    EXPECT_TRUE(Tree()->isExpanded(root));
    QStringList children;
    for (int row = 0; row < Tree()->model()->rowCount(root); ++row)
        children << Tree()->model()->index(row, 0, root).data().toString();
    EXPECT_EQ(children, (QStringList{QStringLiteral("DirectMode"), QStringLiteral("Bridge 12"), QStringLiteral("Tank 4"),
                                     QStringLiteral("Duplex coating")}));
    // Neither the root nor DirectMode has a check box.
    EXPECT_FALSE(root.data(Qt::CheckStateRole).isValid());
    // Row 0 below the root is DirectMode; row 1 is Bridge 12.
    EXPECT_FALSE(Tree()->model()->index(0, 0, root).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(Tree()->model()->index(1, 0, root).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(Action("ActionDownload")->isEnabled());

    // A drag of a directory, batch or parameter set is what the file list
    // takes as a download; the root and the gauge's other elements are not.
    EXPECT_EQ(Tree()->model()->mimeTypes(), QStringList{QString::fromLatin1(TMainScreen::GaugeElementMimeType)});
    // The model gives no mime data for the root, so no drag can start from it.
    std::unique_ptr<QMimeData> rootDrag(Tree()->model()->mimeData({root}));
    EXPECT_EQ(rootDrag, nullptr);
    std::unique_ptr<QMimeData> directoryDrag(Tree()->model()->mimeData({Tree()->model()->index(1, 0, root)}));
    ASSERT_NE(directoryDrag, nullptr);
    EXPECT_TRUE(directoryDrag->hasFormat(QString::fromLatin1(TMainScreen::GaugeElementMimeType)));
}

// Help > Save communication log: while checked, every telegram of the
// connection goes to the chosen file, in the command line's format; off
// again, the file is closed and later telegrams stay out.
TEST_F(ExplorerPane, CommunicationLogHoldsTheConnectionsTelegrams)
{
    StartWithPane();
    // The scripted dialog answers the next save-file question with this path.
    const QString log = dir.filePath(QStringLiteral("comm.txt"));
    dialog.saveFiles << log;
    // The first trigger asks for the file and checks the entry.
    Action("ActionCommLog")->trigger();
    EXPECT_TRUE(Action("ActionCommLog")->isChecked());
    ClickDemoGauge();
    ASSERT_NE(pane->Explorer(), nullptr);
    // Unchecking closes the file, so its whole text can be read below.
    Action("ActionCommLog")->trigger();
    EXPECT_FALSE(Action("ActionCommLog")->isChecked());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("# Dalvo 7 ")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(" > ping  frame 02 35 7F 20 D6 04\n"));
    EXPECT_TRUE(text.contains(" < answer #32, 0 bytes"));
    EXPECT_TRUE(text.contains(" > *FTG"));

    // Cancelled file choice: nothing is logged and the entry stays off.
    Action("ActionCommLog")->trigger();
    // The saveFiles queue is used up, so this file choice is cancelled.
    EXPECT_FALSE(Action("ActionCommLog")->isChecked());
}

TEST_F(ExplorerPane, SelectingABatchShowsItsQuickInformation)
{
    WriteSettings("[Setup]\r\nQuickView=1\r\n");
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    TGaugePanel &panel = *main->GaugePanel();
    // The fields show dashes until a batch is selected.
    EXPECT_EQ(panel.QuickInfoValue(QStringLiteral("QICreated"))->text(), QStringLiteral("------"));
    const QString tank = QStringLiteral("Solvanta 7 Demo\\Tank 4");
    // Tank 4 must be read before its batch has a node to select.
    Open(tank);
    Tree()->setCurrentIndex(IndexOf(tank + QStringLiteral("\\Tank 4 shell")));
    // The quick information is filled in later, so the test waits for the user field before
    // reading the others.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.QuickInfoValue(QStringLiteral("QIUser"))->text() == QStringLiteral("S. Brandt"); }));
    EXPECT_EQ(panel.QuickInfoValue(QStringLiteral("QIName"))->text(), QStringLiteral("Tank 4 shell"));
    EXPECT_EQ(panel.QuickInfoValue(QStringLiteral("QIReadings"))->text(), QStringLiteral("400"));
    EXPECT_TRUE(panel.QuickInfoValue(QStringLiteral("QISensor"))->text().endsWith(QStringLiteral(")")));
    EXPECT_TRUE(Action("ActionQuickInfo")->isEnabled());
}

TEST_F(ExplorerPane, CheckingADirectoryChecksEveryDescendant)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    const QString bridge = QStringLiteral("Solvanta 7 Demo\\Bridge 12");
    Open(bridge);
    TGaugeTreeNode *directory = pane->Explorer()->FindNode(bridge);
    // Reading Bridge 12 must have produced children, so the cascade below is tested on real
    // descendants.
    ASSERT_GT(directory->ChildCount(), 0);
    EXPECT_TRUE(Tree()->isExpanded(IndexOf(bridge)));
    // Checking a read directory cascades to every node that Flatten returns.
    Check(bridge);
    for (TGaugeTreeNode *node : pane->Explorer()->FindNode(bridge)->Flatten())
        EXPECT_TRUE(node->Checked) << node->Path().toStdString();
    // A sibling directory stays unchecked.
    EXPECT_FALSE(pane->Explorer()->FindNode(QStringLiteral("Solvanta 7 Demo\\Tank 4"))->Checked);
    // The opened directory stays open across the model's reset.
    EXPECT_TRUE(Tree()->isExpanded(IndexOf(bridge)));
}

// Checked directories that were never opened are read before the download,
// so that checking one downloads everything in it.
TEST_F(ExplorerPane, DownloadWritesWhatTheCommandLineWritesAndListsTheLastFile)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    int highest = 0;
    // Records the highest progress value reported over the whole download.
    QObject::connect(&pane->Explorer()->Log(), &TTransferLog::progressChanged, [&highest](int p) { highest = std::max(highest, p); });
    const QStringList elements{QStringLiteral("Bridge 12"), QStringLiteral("Tank 4"), QStringLiteral("Duplex coating")};
    for (const QString &element : elements)
        Check(QStringLiteral("Solvanta 7 Demo\\") + element);
    Action("ActionDownload")->trigger();

    // The download has finished and produced files by the time the action's trigger returns.
    ASSERT_FALSE(pane->DownloadedFiles().isEmpty());
    const QString cliFolder = dir.filePath(QStringLiteral("cli"));
    // The command line downloads the same three elements into its own folder, and its files are
    // the reference.
    CliDownload(cliFolder, elements);
    const QMap<QString, QByteArray> expected = FolderContent(cliFolder);
    // More than three files, so the directories' contents were downloaded, not just one file per
    // element.
    EXPECT_GT(expected.size(), 3);
    // Comparing keys first shows which file names differ before the contents are compared.
    EXPECT_EQ(FolderContent(target).keys(), expected.keys());
    EXPECT_TRUE(FolderContent(target) == expected);
    EXPECT_EQ(dialog.statuses.last(), QStringLiteral("Completed"));

    EXPECT_EQ(highest, 100);
    EXPECT_EQ(pane->TransferWindow()->ProgressBar()->value(), 100);
    // The window hides itself again after a completed transfer.
    EXPECT_FALSE(pane->TransferWindow()->isVisible());
    const QString last = QFileInfo(pane->DownloadedFiles().last()).absoluteFilePath();
    // The file list ends up with the last downloaded file selected.
    EXPECT_EQ(main->FileBrowser()->SelectedPaths(), QStringList{last});
}

// Every connection has its own transfer log; the window follows it.
TEST_F(ExplorerPane, TransferWindowFollowsANewConnection)
{
    StartWithPane();
    // Connects twice on the same pane. Each download must drive the window's progress bar to 100,
    // which only holds if the window follows the new connection's log.
    for (int connection = 0; connection < 2; ++connection) {
        ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
        Check(QStringLiteral("Solvanta 7 Demo\\Duplex coating"));
        ASSERT_TRUE(pane->Download()) << connection;
        EXPECT_EQ(pane->TransferWindow()->ProgressBar()->value(), 100) << connection;
    }
}

TEST_F(ExplorerPane, EscInTheTransferWindowCancelsAndKeepsTheCompleteFiles)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    const QStringList elements{QStringLiteral("Tank 4"), QStringLiteral("Duplex coating")};
    for (const QString &element : elements)
        Check(QStringLiteral("Solvanta 7 Demo\\") + element);
    // Esc while the second of three elements is being transferred.
    int files = 0;
    // An empty name is not counted, so Esc is sent when the second real file starts.
    QObject::connect(&pane->Explorer()->Log(), &TTransferLog::currentFileChanged, [&](const QString &name) {
        if (!name.isEmpty() && ++files == 2)
            QTest::keyClick(pane->TransferWindow(), Qt::Key_Escape);
    });
    // A cancelled download returns false.
    EXPECT_FALSE(pane->Download());
    EXPECT_TRUE(pane->Explorer()->Cancelled());

    const QString cliFolder = dir.filePath(QStringLiteral("cli"));
    CliDownload(cliFolder, elements);
    const QMap<QString, QByteArray> complete = FolderContent(cliFolder);
    const QMap<QString, QByteArray> kept = FolderContent(target);
    // The two elements hold three files in full.
    ASSERT_EQ(complete.size(), 3);
    // Some files but not all were kept, and each kept file equals the command line's copy, so no
    // partly written file stays behind.
    EXPECT_GE(kept.size(), 1);
    EXPECT_LT(kept.size(), complete.size());
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        EXPECT_EQ(it.value(), complete.value(it.key())) << it.key().toStdString();
}

// Closing the window resets the explorer; a download running then is
// cancelled first and the explorer goes only after it returned.
TEST_F(ExplorerPane, ClosingTheWindowDuringADownloadCancelsItFirst)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    Check(QStringLiteral("Solvanta 7 Demo\\Tank 4"));
    Check(QStringLiteral("Solvanta 7 Demo\\Duplex coating"));
    int files = 0;
    // Closes the main window from inside the transfer callback, while the download is still
    // running.
    QObject::connect(&pane->Explorer()->Log(), &TTransferLog::currentFileChanged, [&](const QString &name) {
        if (!name.isEmpty() && ++files == 2)
            main->close();
    });
    EXPECT_FALSE(pane->Download());
    // After Download returns, the explorer is gone and the tree has no model left.
    EXPECT_EQ(pane->Explorer(), nullptr);
    EXPECT_EQ(Tree()->model(), nullptr);
}

TEST_F(ExplorerPane, UltrasonicEditionGetsTheUltrasonicDemoGauge)
{
    // This product name selects the ultrasonic edition, whose demo gauge must report group 3 and a
    // matching type.
    StartWithPane(QStringLiteral("Kavra 7"));
    ASSERT_TRUE(pane->ConnectRow(List()->count() - 1));
    EXPECT_EQ(pane->Explorer()->Root()->Data.GaugeGroup, 3);
    EXPECT_TRUE(pane->Explorer()->Root()->Data.GaugeType.contains(QLatin1String("Harmodelta")));
}

// The simulated gauge as a separate process on a pseudo-terminal, reached
// through the serial stack as a network serial server or cable would be.
TEST_F(ExplorerPane, GaugeOnASerialLinkShowsItsTreeAndDownloadsWhatTheCommandLineDoes)
{
    // Starts the simulator as a separate process with the demo scenario in the fixture's folder;
    // Link is the pseudo-terminal's path.
    TSimProcess sim(QStringLiteral("demo"), {}, dir.path());
    ASSERT_TRUE(sim.Started);
    StartWithPane();
    // The serial: prefix sends the connection through the serial stack instead of the in-process
    // demo.
    const QString port = QStringLiteral("serial:") + sim.Link;
    ASSERT_TRUE(pane->ConnectPort(port));
    EXPECT_TRUE(dialog.statuses.contains(QStringLiteral("Connecting ") + sim.Link + QStringLiteral(" ...")));
    const QModelIndex root = Tree()->model()->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("Solvanta 7 Demo (00007)"));
    QStringList elements;
    for (int row = 0; row < Tree()->model()->rowCount(root); ++row) {
        const QModelIndex child = Tree()->model()->index(row, 0, root);
        // Only elements with a check box are taken. DirectMode has none, which leaves three.
        if (child.data(Qt::CheckStateRole).isValid())
            elements << child.data().toString();
    }
    ASSERT_EQ(elements.size(), 3);
    for (const QString &element : std::as_const(elements))
        Check(QStringLiteral("Solvanta 7 Demo\\") + element);
    EXPECT_TRUE(pane->Download());
    pane.reset();  // the link is free for the command line again

    const QString cliFolder = dir.filePath(QStringLiteral("cli"));
    // The command line uses the same port, now that the pane has released it.
    CliDownload(cliFolder, elements, port);
    const QMap<QString, QByteArray> expected = FolderContent(cliFolder);
    EXPECT_GT(expected.size(), 3);
    EXPECT_TRUE(FolderContent(target) == expected);
}

TEST_F(ExplorerPane, WithLogFileOnTheTransferLogIsShownAndSavedBesideTheProgram)
{
    StartWithPane();
    // With LogFile on, the download's log is also saved at the path LogFilePathFor gives for the
    // program file.
    main->Settings().LogFile = true;
    const QString logFile = TTransferLog::LogFilePathFor(QCoreApplication::applicationFilePath());
    // Without this, a file left over from an earlier run would let the read below pass without
    // this download.
    QFile::remove(logFile);
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    Check(QStringLiteral("Solvanta 7 Demo\\Duplex coating"));
    EXPECT_TRUE(pane->Download());

    QFile saved(logFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    saved.close();
    // Removed again, so later runs start without it.
    QFile::remove(logFile);
    EXPECT_TRUE(text.startsWith("000"));
    EXPECT_TRUE(text.contains(" OK\r\n"));
    // The window's memo holds the same text as the file, minus the carriage returns.
    EXPECT_EQ(pane->TransferWindow()->LogMemo()->toPlainText().toUtf8(), QString::fromUtf8(text).remove(u'\r').toUtf8());
}

} // namespace

// "New batch" on a directory of the demo gauge: the dialog's batch is
// written by the batch upload, appears in the tree, and downloads with the
// limit typed in mils held in micrometres.
TEST_F(ExplorerPane, NewBatchActionWritesTheDialogsBatch)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    const QString bridge = QStringLiteral("Solvanta 7 Demo\\Bridge 12");
    Open(bridge);
    Tree()->setCurrentIndex(IndexOf(bridge));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Action("ActionNewBatch")->isEnabled(); }));
    // Replaces the name prompt, so the test doesn't have to answer it.
    pane->AskBatchName = [] { return QStringLiteral("Job 9"); };
    QTimer operate;
    // NewBatch blocks while its modal dialog is open, so a timer polls for the dialog every 20 ms,
    // types the upper limit and presses OK.
    QObject::connect(&operate, &QTimer::timeout, [&] {
        auto *form = qobject_cast<TFormNewBatch *>(QApplication::activeModalWidget());
        if (!form)
            return;
        operate.stop();
        auto *upper = form->findChild<QLineEdit *>(QStringLiteral("UpperLimit1"));
        upper->setText(QStringLiteral("6 mils"));
        // setText does not emit textEdited, so the signal is emitted by hand for the form to take
        // the typed value.
        emit upper->textEdited(upper->text());
        form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    operate.start(20);
    ASSERT_TRUE(pane->NewBatch());
    const QString job = bridge + QStringLiteral("\\Job 9");
    // The batch is uploaded after NewBatch returns; the test allows up to 10 s for its node to
    // appear and the explorer to go idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->Explorer()->FindNode(job) && !pane->Explorer()->Busy(); }, 10000));

    Check(job);
    Action("ActionDownload")->trigger();
    ASSERT_EQ(pane->DownloadedFiles().size(), 1);
    TBatchObject batch(pane->DownloadedFiles().first());
    EXPECT_TRUE(batch.FileExisted());
    // 6 mils × 25.4 = 152.4 micrometres.
    EXPECT_NEAR(batch.Series(0).UpperLimit, 152.4, 1e-4);
    EXPECT_EQ(batch.ProbeType(), QStringLiteral("FN 1.5"));
}

// Batch files dropped from the file list on a directory of the tree go to
// the gauge in the transfer window and show up in that directory.
TEST_F(ExplorerPane, BatchFileDroppedOnADirectoryIsUploadedIntoIt)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    Check(QStringLiteral("Solvanta 7 Demo\\Duplex coating"));
    // A downloaded batch file is the file to upload.
    ASSERT_TRUE(pane->Download());
    const QString file = pane->DownloadedFiles().last();

    const QString bridge = QStringLiteral("Solvanta 7 Demo\\Bridge 12");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = Tree()->visualRect(IndexOf(bridge)).center();
    // The drag-enter and drop events go straight to the viewport at Bridge 12's centre, where a
    // drag from the file list would arrive.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(Tree()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(Tree()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The uploaded batch keeps its name, Duplex coating, in its new directory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->Explorer()->FindNode(bridge + QStringLiteral("\\Duplex coating")); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->Explorer()->Busy(); }));
    EXPECT_EQ(pane->TransferWindow()->ProgressBar()->value(), 100);
    EXPECT_FALSE(pane->TransferWindow()->isVisible());
    EXPECT_EQ(dialog.statuses.last(), QStringLiteral("Completed"));

    // The same batch again on the root is refused: the root has that name.
    EXPECT_FALSE(pane->Upload({file}, pane->Explorer()->Root()));
    EXPECT_EQ(dialog.messages.last(), QStringLiteral("The name you enterd already exists !"));
}

// Esc in the transfer window stops an upload, and what it created is taken back.
TEST_F(ExplorerPane, EscDuringAnUploadLeavesTheGaugeAsItWas)
{
    StartWithPane();
    ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    Check(QStringLiteral("Solvanta 7 Demo\\Duplex coating"));
    ASSERT_TRUE(pane->Download());
    const QString file = pane->DownloadedFiles().last();
    const QString tank = QStringLiteral("Solvanta 7 Demo\\Tank 4");
    // Esc is sent once the log reports a parameter write, so the upload has already created its
    // entry on the gauge.
    QObject::connect(&pane->Explorer()->Log(), &TTransferLog::textAppended, [&](const QString &text) {
        if (text.contains(QLatin1String("Write \"ParMeasMode\"")))
            QTest::keyClick(pane->TransferWindow(), Qt::Key_Escape);
    });
    EXPECT_FALSE(pane->Upload({file}, pane->Explorer()->FindNode(tank)));
    const QString log = pane->Explorer()->Log().Text();
    // The cancel deletes the entry the upload created.
    EXPECT_TRUE(log.contains(QLatin1String("Delete treepool entry > OK"))) << log.toStdString();
    // Reads Tank 4 again from the gauge instead of trusting the cached tree.
    ASSERT_TRUE(pane->Explorer()->ReadChildren(pane->Explorer()->FindNode(tank), false));
    EXPECT_EQ(pane->Explorer()->FindNode(tank + QStringLiteral("\\Duplex coating")), nullptr);
}
