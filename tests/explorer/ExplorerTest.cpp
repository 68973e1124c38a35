/*
 * These tests cover the gauge explorer at two levels. First come pure functions that turn a gauge
 * designation, sensor name and firmware string into a group/model class, sensor flags and firmware
 * gates. Then come connection, tree reading, periodic checks and failure handling against a
 * simulated gauge. Each explorer test builds a fresh TExplorerFixture from a named scenario,
 * connects, and drives the explorer through E(). It then compares the explorer's node tree with
 * the simulator's model, and reads the dialog's recorded messages and statuses. Faults are
 * injected through Sim->Faults() before the step under test. Explorer paths separate levels with
 * "\", and the simulator model uses "/".
 */
#include "ExplorerFixture.h"

#include "explorer/ExplorerModel.h"
#include "explorer/GaugeClassification.h"


namespace {

// Expected values are {group, model} pairs. Designations that share a marker must still be told
// apart: "Gauge ZT1X" gives {3, 6}, not the {1, 0} of "Gauge ZT1". A designation without any known
// marker gives {0, 0}.
TEST(GaugeClassification, DesignationsFirstMatchWins)
{
    struct TCase { const char *designation; TGaugeClass expected; };
    const TCase cases[] = {
        {"Solvanta7 Gauge VZT2", {1, 9}}, {"Gauge VZT7", {2, 9}}, {"Gauge ZT1X", {3, 6}}, {"Gauge ZT3X", {3, 7}},
        {"Gauge ZT1", {1, 0}},            {"Gauge ZT6", {2, 3}},  {"Gauge ZT2", {1, 1}},  {"Gauge ZT7", {2, 4}},
        {"Gauge ZT3", {1, 2}},            {"Gauge ZT8", {2, 5}},  {"Harmodelta Gauge", {3, 8}}, {"Gauge", {0, 0}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(ClassifyGauge(QLatin1String(c.designation)), c.expected) << c.designation;
}

TEST(GaugeClassification, SensorFlagsAndFirmwareGate)
{
    // Sensor flags are combined bit values, so a sensor with both ferrous and non-ferrous
    // capability compares equal to the OR of the two flags.
    EXPECT_EQ(SensorFlagsOf(QStringLiteral("FN 1.5")), sfFerrous | sfNonFerrous);
    EXPECT_EQ(SensorFlagsOf(QStringLiteral("FH 10")), sfHall);  // Hall replaces ferrous
    EXPECT_EQ(SensorFlagsOf(QStringLiteral("ZQ 500")), sfUltrasonic);

    // For group 2 model 4 the requirement lies between "2.20" and "2.21": the first fails and the
    // second passes.
    const QString group2 = RequiredFirmware({2, 4}, false);
    EXPECT_TRUE(FirmwareAtLeast(QStringLiteral("2.21"), group2));
    EXPECT_FALSE(FirmwareAtLeast(QStringLiteral("2.20"), group2));
    // The second argument changes the result: {3, 8} with true needs "2.14A".
    EXPECT_EQ(RequiredFirmware({2, 9}, false), QStringLiteral("2.25"));
    EXPECT_EQ(RequiredFirmware({3, 8}, true), QStringLiteral("2.14A"));
    EXPECT_EQ(RequiredFirmware({3, 7}, false), QStringLiteral("2.13D"));
    // Version strings with a trailing letter compare by that letter too, so "2.13E" is at least
    // "2.13D".
    EXPECT_TRUE(FirmwareAtLeast(QStringLiteral("2.13E"), QStringLiteral("2.13D")));
}

// Each case sets only group, model and firmware on a bare root. The switch boundaries traced here
// are: model 7 of group 3 gains it at "2.13H" but not "2.13G", model 8 at "2.14F" but not "2.14E",
// and model 6 has it at "2.20". Group 2 model 4 lacks it even at "2.30".
TEST(GaugeClassification, DataOutputSwitchByGroupModelAndFirmware)
{
    struct TCase { quint8 group, model; const char *firmware; bool expected; };
    const TCase cases[] = {
        {3, 7, "2.13G", false}, {3, 7, "2.13H", true}, {3, 6, "2.20", true}, {2, 4, "2.30", false},
        {3, 8, "2.14A", false}, {3, 8, "2.14E", false}, {3, 8, "2.14F", true},
    };
    for (const TCase &c : cases) {
        TTreeData root;
        root.GaugeGroup = c.group;
        root.ModelCode = c.model;
        root.FirmwareVersion = QLatin1String(c.firmware);
        EXPECT_EQ(HasDataOutputSwitch(root), c.expected) << int(c.model) << ' ' << c.firmware;
    }
}

// Connect alone reads only the top level. The root is marked as read, but "Bridge 12" still has no
// children until ReadWholeTree.
TEST(GaugeExplorer, ConnectsIdentifiesAndReadsTheWholeTree)
{
    TExplorerFixture f(QStringLiteral("full-gauge"));
    ASSERT_TRUE(f.Connect());
    const TTreeData &root = f.E().Root()->Data;
    EXPECT_EQ(root.GaugeType, f.Model().ModelText);
    EXPECT_EQ(root.GaugeGroup, 3);
    EXPECT_EQ(root.ModelCode, 7);
    EXPECT_EQ(root.SensorFlags, sfFerrous | sfNonFerrous);
    EXPECT_EQ(root.SessionCounter, f.Model().SessionCounter);
    EXPECT_FALSE(root.ParamList.empty());
    EXPECT_TRUE(f.E().FirmwareAccepted());
    // Selecting the root read the top level only.
    EXPECT_TRUE(f.E().Root()->Data.ChildrenRead);
    TGaugeTreeNode *bridge = f.Node(QStringLiteral("Bridge 12"));
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->ChildCount(), 0);

    ASSERT_TRUE(f.E().ReadWholeTree());
    int elements = 0;
    for (const TGaugeTreeNode *node : f.E().Root()->Flatten()) {
        // The root has no path in the simulator model, so only its descendants are matched against
        // model indexes.
        if (!node->Parent())
            continue;
        ++elements;
        // The explorer path, with "\" turned into "/", must lead to the same model index the node
        // recorded as TreeIndex.
        const int index = f.Model().FindByPath(node->PathWithoutRoot().replace(u'\\', u'/'));
        EXPECT_EQ(index, node->Data.TreeIndex) << node->Path().toStdString();
    }
    EXPECT_GE(elements, 9);
    const TGaugeTreeNode *directMode = f.Node(QStringLiteral("DirectMode"));
    ASSERT_TRUE(directMode);
    EXPECT_FALSE(directMode->HasCheckBox);
    EXPECT_EQ(f.Node(QStringLiteral("Bridge 12\\Pier 2\\Bearing plate"))->Image, niBatch);

    // The model shows the same tree.
    const TExplorerModel &model = f.E().Model();
    // The Qt model has a single top row for the gauge root. A nested index is built by walking
    // down through parent indexes with each node's Row(). The root offers no check state at all,
    // which is an empty QVariant rather than Qt::Unchecked.
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex rootIndex = model.index(0, 0);
    EXPECT_EQ(model.rowCount(rootIndex), f.E().Root()->ChildCount());
    const QModelIndex pier = model.index(f.Node(QStringLiteral("Bridge 12\\Pier 2"))->Row(), 0,
                                         model.index(f.Node(QStringLiteral("Bridge 12"))->Row(), 0, rootIndex));
    EXPECT_EQ(model.data(pier).toString(), QStringLiteral("Pier 2"));
    EXPECT_EQ(model.parent(pier).data().toString(), QStringLiteral("Bridge 12"));
    EXPECT_EQ(model.data(rootIndex, Qt::CheckStateRole), QVariant());
}

// "Pier 2" is read and marked niDirectoryOpen before the root is read again. Its node is looked up
// anew afterwards rather than through a pointer kept from before. It must still be open and have
// children, while "Tank 4", never opened, stays unread.
TEST(GaugeExplorer, ReReadingKeepsOpenDirectoriesOpen)
{
    TExplorerFixture f(QStringLiteral("full-gauge"));
    ASSERT_TRUE(f.Connect());
    TGaugeTreeNode *bridge = f.Node(QStringLiteral("Bridge 12"));
    f.E().SelectNode(bridge, true);
    ASSERT_TRUE(f.E().ReadChildren(f.Node(QStringLiteral("Bridge 12\\Pier 2")), true));
    f.Node(QStringLiteral("Bridge 12\\Pier 2"))->Image = niDirectoryOpen;
    ASSERT_TRUE(f.E().ReadChildren(f.E().Root(), true));
    // The open directories were read again, the closed ones were not.
    const TGaugeTreeNode *pier = f.Node(QStringLiteral("Bridge 12\\Pier 2"));
    ASSERT_TRUE(pier);
    EXPECT_EQ(pier->Image, niDirectoryOpen);
    EXPECT_GT(pier->ChildCount(), 0);
    EXPECT_EQ(f.Node(QStringLiteral("Tank 4"))->ChildCount(), 0);
}

// In the compact scenario six top-level entries carry ovNoDataFile. For such an entry QuickInfo
// and Delete are unavailable but NewBatch is offered. "Batch 01" holds data: QuickInfo is
// available, NewDir is hidden and its User field is filled.
TEST(GaugeExplorer, CompactGaugeEntriesWithoutFilesAreMarked)
{
    TExplorerFixture f(QStringLiteral("compact-gauge"));
    ASSERT_TRUE(f.Connect());
    int empty = 0;
    for (const auto &child : f.E().Root()->Children()) {
        if (child->Overlay == ovNoDataFile) {
            ++empty;
            f.E().SelectNode(child.get());
            EXPECT_FALSE(f.E().Actions().QuickInfo.Available);
            EXPECT_TRUE(f.E().Actions().NewBatch.Available);
            EXPECT_FALSE(f.E().Actions().Delete.Available);
        }
    }
    EXPECT_EQ(empty, 6);
    f.E().SelectNode(f.Node(QStringLiteral("Batch 01")));
    EXPECT_TRUE(f.E().Actions().QuickInfo.Available);
    EXPECT_FALSE(f.E().Actions().NewDir.Visible);
    EXPECT_EQ(f.Node(QStringLiteral("Batch 01"))->Data.User.isEmpty(), false);
}

TEST(GaugeExplorer, EditionAcceptance)
{
    // The refusal stays the last word: closing the link afterwards does not
    // turn it into "No gauge found !".
    TExplorerFixture coating(QStringLiteral("full-gauge"), true);
    EXPECT_FALSE(coating.Connect());
    EXPECT_EQ(coating.Dialog.statuses.last(), QStringLiteral("Gauge not supported !"));
    EXPECT_EQ(coating.E().Root(), nullptr);
    EXPECT_NE(coating.Item.State(), isOpen);

    TExplorerFixture ultrasonic(QStringLiteral("ultrasonic-gauge"), false);
    EXPECT_FALSE(ultrasonic.Connect());
    EXPECT_EQ(ultrasonic.Dialog.statuses.last(), QStringLiteral("Gauge not supported !"));

    // The ultrasonic edition reads the whole tree at once.
    TExplorerFixture accepted(QStringLiteral("ultrasonic-gauge"), true);
    ASSERT_TRUE(accepted.Connect());
    for (const TGaugeTreeNode *node : accepted.E().Root()->Flatten()) {
        if (node->Data.ElementType == etDirectory) {
            EXPECT_TRUE(node->Data.ChildrenRead) << node->Path().toStdString();
        }
    }
}

// Connect still succeeds with firmware "2.20", below the "2.21" required. FirmwareAccepted is
// false, Download is unavailable, and the update text is both the last message and the last
// status.
TEST(GaugeExplorer, OldFirmwareLeavesTheActionsUnavailable)
{
    TExplorerFixture f(QStringLiteral("compact-gauge"));
    f.Model().Firmware = QStringLiteral("2.20");
    ASSERT_TRUE(f.Connect());
    EXPECT_FALSE(f.E().FirmwareAccepted());
    EXPECT_FALSE(f.E().Actions().Download.Available);
    const QString update = QStringLiteral("Operation not possible. Please update the device to version 2.21");
    ASSERT_FALSE(f.Dialog.messages.isEmpty());
    EXPECT_EQ(f.Dialog.messages.last(), update);
    EXPECT_EQ(f.Dialog.statuses.last(), update);  // not "Connected"
}

// The injected fault breaks off identification. The result is the generic connection error status,
// and the item is not left open.
TEST(GaugeExplorer, IdentificationThatBreaksOffEndsWithTheConnectionError)
{
    TExplorerFixture f(QStringLiteral("compact-gauge"));
    f.Sim->Faults().Add(QStringLiteral("drop=G:*"));
    EXPECT_FALSE(f.Connect());
    EXPECT_EQ(f.Dialog.statuses.last(), QStringLiteral("Error gauge connection !"));
    EXPECT_NE(f.Item.State(), isOpen);
}

// Both cases call Notify directly with neConnect: one with error code 7 on an open item, one with
// no error on a closed item. An unchanged request count proves no handshake request was sent.
TEST(GaugeExplorer, ConnectNotificationWithAnErrorRunsNoHandshake)
{
    struct TCase { const char *what; int error; bool open; };
    const TCase cases[] = {{"error code", 7, true}, {"closed item", 0, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TExplorerFixture f(QStringLiteral("compact-gauge"));
        if (!c.open)
            f.Item.Close();
        const int requests = f.Sim->Faults().Requests();
        f.Item.Notify(&f.Item, neConnect, c.error, TDevice{});
        EXPECT_EQ(f.Sim->Faults().Requests(), requests);
        EXPECT_EQ(f.E().Root(), nullptr);
        ASSERT_FALSE(f.Dialog.statuses.isEmpty());
        EXPECT_EQ(f.Dialog.statuses.last(), QStringLiteral("Error gauge connection !"));
    }
}

// Adding an entry and calling TreeChanged alters the simulator's session counter. CheckGauge sees
// that, reads the top level again, gains one child and stores the new counter. Once every answer
// is dropped, the first failed check keeps the tree and the second failure in a row clears the
// root.
TEST(GaugeExplorer, PeriodicCheckFollowsTheSessionCounterAndResetsAfterTwoFailures)
{
    TExplorerFixture f(QStringLiteral("full-gauge"));
    ASSERT_TRUE(f.Connect());
    const int before = f.E().Root()->ChildCount();
    const QDateTime now = QDateTime::currentDateTime();
    f.Model().AddEntry(RootHead, setBatch, QStringLiteral("New one"), f.Model().FreeHandle(), now, now);
    f.Model().TreeChanged();
    EXPECT_TRUE(f.E().CheckGauge());
    EXPECT_EQ(f.E().Root()->ChildCount(), before + 1);
    EXPECT_EQ(f.E().Root()->Data.SessionCounter, f.Model().SessionCounter);

    f.Sim->Faults().Add(QStringLiteral("drop=*"));
    EXPECT_FALSE(f.E().CheckGauge());
    EXPECT_NE(f.E().Root(), nullptr);
    EXPECT_FALSE(f.E().CheckGauge());
    EXPECT_EQ(f.E().Root(), nullptr);
}

// After a busy phase the check timer runs at CheckAfterBusyMs. One successful CheckGauge puts it
// back to CheckIntervalMs.
TEST(GaugeExplorer, PeriodicCheckReturnsToItsRegularPace)
{
    TExplorerFixture f(QStringLiteral("compact-gauge"));
    ASSERT_TRUE(f.Connect());
    f.E().BeginBusy(false);
    f.E().EndBusy();
    EXPECT_TRUE(f.E().CheckTimer().isActive());
    EXPECT_EQ(f.E().CheckTimer().interval(), TGaugeExplorer::CheckAfterBusyMs);
    EXPECT_TRUE(f.E().CheckGauge());
    EXPECT_TRUE(f.E().CheckTimer().isActive());
    EXPECT_EQ(f.E().CheckTimer().interval(), TGaugeExplorer::CheckIntervalMs);
}

TEST(GaugeExplorer, MalformedSessionAnswerIsAFailedCheck)
{
    // Neither answer carries a session counter; neither may pass for a changed tree.
    for (const char *fault : {"nakpc=FTS:1,2", "truncate=0@FTS:1,2"}) {
        SCOPED_TRACE(fault);
        TExplorerFixture f(QStringLiteral("full-gauge"));
        ASSERT_TRUE(f.Connect());
        // This pointer is kept so that a reread, which would replace the first child, can be
        // detected.
        const TGaugeTreeNode *first = f.E().Root()->Children().front().get();
        f.Sim->Faults().Clear();
        f.Sim->Faults().Add(QString::fromLatin1(fault));
        EXPECT_FALSE(f.E().CheckGauge());
        ASSERT_NE(f.E().Root(), nullptr);
        EXPECT_EQ(f.E().Root()->Children().front().get(), first);  // not read again
        // A count of one here shows the failed check sent only its session query and started no
        // tree read.
        EXPECT_EQ(f.Sim->Faults().Requests(), 1);
        EXPECT_FALSE(f.E().CheckGauge());
        EXPECT_EQ(f.E().Root(), nullptr);  // the second failure in a row
    }
}

// A refused parameter count does not stop Connect: the gauge is accepted with an empty parameter
// table.
TEST(GaugeExplorer, GaugeWithoutParameterCountIsAcceptedWithAnEmptyTable)
{
    TExplorerFixture f(QStringLiteral("compact-gauge"));
    f.Sim->Faults().Add(QStringLiteral("nakpc=FPR:*"));
    ASSERT_TRUE(f.Connect());
    EXPECT_TRUE(f.E().Root()->Data.ParamList.empty());
}

TEST(GaugeExplorer, TreeWalkEndsOnAnswersThatCannotGoOn)
{
    // The 3rd "*FTG" of a read of the top level asks for its second entry.
    // A refusal is a failed read like a lost answer: asked again, the walk
    // goes on; an answer that cannot be right ends it.
    struct { const char *fault; bool read; } cases[] = {
        {"nakpc=FTG:3", true}, {"truncate=15@FTG:3", false}, {"repeat=FTG:3", false}};
    // A refused answer is retried and the read ends with the full child count. A truncated or
    // repeated answer ends the walk: ReadChildren fails, the root keeps just the one entry read
    // before, and ChildrenRead stays false.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        TExplorerFixture f(QStringLiteral("full-gauge"));
        ASSERT_TRUE(f.Connect());
        const int children = f.E().Root()->ChildCount();
        ASSERT_GT(children, 2);
        f.Sim->Faults().Clear();
        f.Sim->Faults().Add(QString::fromLatin1(c.fault));
        EXPECT_EQ(f.E().ReadChildren(f.E().Root(), false), c.read);
        EXPECT_EQ(f.E().Root()->ChildCount(), c.read ? children : 1);
        EXPECT_EQ(f.E().Root()->Data.ChildrenRead, c.read);
    }
}

// Cancel during a busy phase makes the next ReadChildren fail. The directory is marked ovCancelled
// and left unread; a later read outside that phase succeeds and clears the overlay.
TEST(GaugeExplorer, CancelledReadMarksTheDirectory)
{
    TExplorerFixture f(QStringLiteral("full-gauge"));
    ASSERT_TRUE(f.Connect());
    TGaugeTreeNode *bridge = f.Node(QStringLiteral("Bridge 12"));
    f.E().BeginBusy(false);
    f.E().Cancel();
    EXPECT_FALSE(f.E().ReadChildren(bridge, false));
    f.E().EndBusy();
    EXPECT_EQ(bridge->Overlay, ovCancelled);
    EXPECT_FALSE(bridge->Data.ChildrenRead);
    EXPECT_TRUE(f.E().ReadChildren(bridge, false));  // begin busy clears the flag
    EXPECT_EQ(bridge->Overlay, ovNone);
    EXPECT_GT(bridge->ChildCount(), 0);
}

} // namespace
