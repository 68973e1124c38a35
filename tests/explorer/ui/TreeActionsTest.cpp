// The tree-editing actions of the explorer pane against the in-process demo
// gauge: enabled by the action table, run by the buttons' actions and the
// Insert and Delete keys.

#include "app/FileBrowser.h"
#include "explorer/ui/GaugePanel.h"
#include "app/ShellFixture.h"
#include "explorer/ExplorerModel.h"
#include "explorer/GaugeExplorer.h"
#include "explorer/GaugeTreeEdit.h"
#include "explorer/StructureInsert.h"
#include "explorer/ui/GaugeExplorerPane.h"
#include "explorer/ui/GaugeTreeActions.h"
#include "support/BatchFolderFixture.h"

#include "base/IniFile.h"

#include <QTreeView>

namespace {

// Each test runs on a freshly started shell with a demo gauge connected through an explorer pane
// built on the main window's parts.
class TreeActions : public ShellFixture
{
protected:
    std::unique_ptr<TGaugeExplorerPane> pane;

    void SetUp() override { StartOnDemo(QStringLiteral("Dalvo 7")); }
    // The pane is reset before main because it holds references to main's gauge panel, link and
    // comm manager.
    void StartOnDemo(const QString &product)
    {
        pane.reset();
        main.reset();
        Start(product);
        pane = std::make_unique<TGaugeExplorerPane>(
            *main, TExplorerShellParts{*main->GaugePanel(), *main->ConnectionLink(), main->ZYKComm2Manager1()});
        ASSERT_TRUE(pane->ConnectPort(QStringLiteral("demo")));
    }
    void TearDown() override
    {
        pane.reset();
        main.reset();
    }
    QTreeView *Tree() const { return main->GaugePanel()->GaugeTreeView(); }
    TGaugeExplorer &E() const { return *pane->Explorer(); }
    // Node paths are the root's path plus a backslash-separated relative path, as in "Bridge
    // 12\\Job 8".
    QString Full(const QString &path) const { return E().Root()->Path() + u'\\' + path; }
    QModelIndex IndexOf(const QString &path) const { return E().Model().IndexOf(E().FindNode(Full(path))); }
    bool Has(const QString &path) const { return E().FindNode(Full(path)) != nullptr; }
    // Selects as the user does and waits until the actions follow.
    void Select(const QString &path)
    {
        // First waits up to 10 s for the node to exist and the explorer to be idle, then sets the
        // tree's current index. It then waits until the explorer's selected node matches, so the
        // enabled state of the actions reflects this node.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Has(path) && !E().Busy(); }, 10000)) << path.toStdString();
        Tree()->setCurrentIndex(IndexOf(path));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return E().SelectedNode() && E().SelectedNode()->Path() == Full(path) && !E().Busy();
        }));
    }
    // The periodic check shows the change.
    bool Shows(const QString &path, bool present = true) const
    {
        // The tree changes only after the periodic check rereads the gauge, so this polls for up
        // to 10 s until the node's presence matches and the explorer is idle.
        return QTest::qWaitFor([&] { return Has(path) == present && !E().Busy(); }, 10000);
    }
};

} // namespace

TEST_F(TreeActions, NewDirectoryByInsertKeyAndRename)
{
    Select(QStringLiteral("Bridge 12"));
    ASSERT_TRUE(Action("ActionNewDir")->isEnabled());
    // The name offered here is longer than the node that appears: "Job 7 with a lo" keeps its
    // first 15 characters.
    pane->TreeActions().AskName = [](const QString &, const QString &) { return QStringLiteral("Job 7 with a log name"); };
    QTest::keyClick(Tree(), Qt::Key_Insert);
    // On failure, the recorded messages and statuses are printed to show why the directory did not
    // appear.
    ASSERT_TRUE(Shows(QStringLiteral("Bridge 12\\Job 7 with a lo"))) << dialog.messages.join(u'|').toStdString() << " / "
                                                                      << dialog.statuses.join(u'|').toStdString();

    Select(QStringLiteral("Bridge 12\\Job 7 with a lo"));
    ASSERT_TRUE(Action("ActionRename")->isEnabled());
    pane->TreeActions().AskName = [](const QString &, const QString &) { return QStringLiteral("Job 8"); };
    Action("ActionRename")->trigger();
    ASSERT_TRUE(Shows(QStringLiteral("Bridge 12\\Job 8")));

    // A sibling's name is refused with the message, the gauge unchanged.
    Select(QStringLiteral("Bridge 12\\Job 8"));
    pane->TreeActions().AskName = [](const QString &, const QString &) { return QStringLiteral("Girder 3"); };
    // "Girder 3" already names a sibling, so the rename returns false and reports the message
    // directly, with no wait.
    EXPECT_FALSE(pane->TreeActions().RenameSelected());
    EXPECT_EQ(dialog.messages.last(), QStringLiteral("The name you enterd already exists !"));

    Select(QStringLiteral("DirectMode"));
    // The DirectMode node is selectable but cannot be renamed.
    EXPECT_FALSE(Action("ActionRename")->isEnabled());
}

TEST_F(TreeActions, DeleteKeyDeletesTheCheckedAfterAsking)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return Has(QStringLiteral("Tank 4")) && !E().Busy(); }));
    // Tank 4 is checked while Duplex coating is selected, to show that Delete acts on the checked
    // node, not on the selection.
    ASSERT_TRUE(E().Model().setData(IndexOf(QStringLiteral("Tank 4")), Qt::Checked, Qt::CheckStateRole));
    Select(QStringLiteral("Duplex coating"));
    ASSERT_TRUE(Action("ActionDelete")->isEnabled());

    dialog.answers = {IUserDialog::TAnswer::No};
    QTest::keyClick(Tree(), Qt::Key_Delete);
    ASSERT_FALSE(dialog.questions.isEmpty());
    // The first question is answered No, so Tank 4 remains.
    EXPECT_EQ(dialog.questions.last(), QStringLiteral("Delete: ( Directory/Batch )\r\n\r\nAre you sure ?"));
    EXPECT_TRUE(Has(QStringLiteral("Tank 4")));

    // The queued No has been used, so the second question takes the fixture's reply when none is
    // queued, which the test relies on being Yes.
    QTest::keyClick(Tree(), Qt::Key_Delete);  // answered Yes
    ASSERT_TRUE(Shows(QStringLiteral("Tank 4"), false)) << dialog.messages.join(u'|').toStdString() << " / "
                                                        << dialog.questions.join(u'|').toStdString();
    EXPECT_TRUE(Has(QStringLiteral("Duplex coating")));  // selected, not checked
    EXPECT_TRUE(Has(QStringLiteral("DirectMode")));
}

TEST_F(TreeActions, InsertStructureCopiesAFolder)
{
    // The source folder holds a batch in a Deck subfolder and a stray notes.txt, which is what
    // yields the one incompatible-file warning checked below.
    WriteFolderBatch(dir.filePath(QStringLiteral("Job/Deck/d1.dv7")), QStringLiteral("Deck east"));
    QFile(dir.filePath(QStringLiteral("Job/notes.txt"))).open(QIODevice::WriteOnly);
    Select(QStringLiteral("Bridge 12"));
    ASSERT_TRUE(Action("ActionInsertStructure")->isEnabled());
    pane->TreeActions().AskStructure = [&](QString &folder, bool &includeStart) {
        folder = dir.filePath(QStringLiteral("Job"));
        // With includeStart true, the Job folder itself is created under Bridge 12, not only its
        // contents.
        includeStart = true;
        return true;
    };
    QStringList warned;
    pane->TreeActions().ConfirmWarnings = [&](const QStringList &warnings) {
        warned = warnings;
        return true;
    };
    Action("ActionInsertStructure")->trigger();
    ASSERT_TRUE(Shows(QStringLiteral("Bridge 12\\Job")));
    EXPECT_EQ(warned, QStringList{TStructureInsert::IncompatibleText});
    // Reads every level so the nested batch, listed under its batch name "Deck east" and not its
    // file name, can be found.
    E().ReadWholeTree();
    EXPECT_TRUE(Has(QStringLiteral("Bridge 12\\Job\\Deck\\Deck east")));
}

// Ultrasonic edition: a parameter-set file goes into the selected directory
// under its own name; a name the directory has already is refused.
TEST_F(TreeActions, NewParameterSetFromAFile)
{
    StartOnDemo(QStringLiteral("Kavra 7"));
    const QString sets = QStringLiteral("Parameter sets");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Has(sets + QStringLiteral("\\PP bumper")) && !E().Busy(); }, 10000));
    ASSERT_TRUE(E().Model().setData(IndexOf(sets + QStringLiteral("\\PP bumper")), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(main->FileBrowser()->SetPath(dir.path()));
    // Downloads the checked parameter set into the file browser's folder, giving the one file
    // reused below.
    ASSERT_TRUE(pane->Download());
    ASSERT_EQ(pane->DownloadedFiles().size(), 1);
    const QString file = pane->DownloadedFiles().first();

    Select(sets);
    ASSERT_TRUE(Action("ActionZQParameter")->isEnabled());
    pane->TreeActions().AskParameterSetFile = [&] { return file; };
    // Offering the file just downloaded is refused because its set name already exists in
    // Parameter sets.
    EXPECT_FALSE(pane->TreeActions().NewParameterSet());
    EXPECT_EQ(dialog.messages.last(), QStringLiteral("The name you enterd already exists !"));

    TIniFile ini(file);
    // Changing the Name key in the file gives the set a new name, so the same file is accepted as
    // "Bumper copy".
    ini.WriteString(QStringLiteral("HarmodeltaParameter"), QStringLiteral("Name"), QStringLiteral("Bumper copy"));
    ASSERT_TRUE(ini.Save());
    Action("ActionZQParameter")->trigger();
    ASSERT_TRUE(Shows(sets + QStringLiteral("\\Bumper copy")));
}
