// Tree editing against the simulated gauge in process: what the gauge holds
// afterwards is read from the simulator's model.

#include "ExplorerFixture.h"

#include "explorer/GaugeTreeEdit.h"

namespace {

// The constructor connects, reads the whole tree and then clears the simulator's change log, so
// TreeChanges reports only the edits a test makes.
struct TEditFixture : TExplorerFixture
{
    explicit TEditFixture(const QString &scenario, bool ultrasonic = false) : TExplorerFixture(scenario, ultrasonic)
    {
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(E().ReadWholeTree());
        Model().Changes.clear();
    }
    // Base classes are constructed before members, so E() already exists when Edit binds to it.
    TGaugeTreeEdit Edit{E()};

    // "delete NAME" / "insert NAME" for every change of the tree, in order.
    QStringList TreeChanges() const
    {
        QStringList list;
        for (const TSimChange &c : Sim->Model().Changes)
            if (c.What == QLatin1String("insert") || c.What == QLatin1String("delete"))
                list << c.What + u' ' + c.Name;
        return list;
    }
    // The model returns index 0 for a path it cannot find, so any other index means the element is
    // on the gauge.
    bool OnGauge(const QString &path) { return Model().FindByPath(path) != 0; }
    // A missing path fails the test but still pushes its null, so the result keeps one slot per
    // requested path.
    std::vector<TGaugeTreeNode *> Nodes(const QStringList &paths)
    {
        std::vector<TGaugeTreeNode *> nodes;
        for (const QString &path : paths) {
            nodes.push_back(Node(path));
            EXPECT_TRUE(nodes.back()) << path.toStdString();
        }
        return nodes;
    }
};

} // namespace

// The name is cut to 15 characters, and a lost insert answer never makes
// two directories.
TEST(GaugeTreeEdit, NewDirectoryIsCutAndInsertedOnce)
{
    // The loop runs once without a fault and once with the first insert answer lost. Either way
    // exactly one insert reaches the gauge. "Twenty characters xx" is cut to the 15 characters
    // "Twenty characte".
    for (const QString &fault : {QString(), QStringLiteral("drop=FTI:1")}) {
        TEditFixture f(QStringLiteral("full-gauge"));
        if (!fault.isEmpty()) {
            ASSERT_TRUE(f.Sim->Faults().Add(fault));
        }
        TGaugeTreeNode *made = f.Edit.MakeDirectory(f.Node(QStringLiteral("Bridge 12")), QStringLiteral("Twenty characters xx"));
        ASSERT_TRUE(made) << fault.toStdString() << " " << f.Edit.ErrorText().toStdString();
        EXPECT_EQ(made->Data.Name, QStringLiteral("Twenty characte"));
        EXPECT_EQ(made->Data.ElementType, etDirectory);
        EXPECT_TRUE(f.OnGauge(QStringLiteral("Bridge 12/Twenty characte")));
        EXPECT_EQ(f.TreeChanges(), QStringList{QStringLiteral("insert Twenty characte")}) << fault.toStdString();
    }
    TEditFixture top(QStringLiteral("full-gauge"));
    ASSERT_TRUE(top.Edit.MakeDirectory(top.E().Root(), QStringLiteral("Job 7")));
    // A directory made under the root sits at level 1 in the simulator model.
    EXPECT_EQ(top.Model().Level(top.Model().FindByPath(QStringLiteral("Job 7"))), 1);
}

TEST(GaugeTreeEdit, RefusedNamesLeaveTheGaugeUntouched)
{
    TEditFixture f(QStringLiteral("full-gauge"));
    ASSERT_TRUE(f.Edit.MakeDirectory(f.E().Root(), QStringLiteral("Measurement 2024 A")));
    f.Model().Changes.clear();
    // Each refused name must produce exactly one message and no change on the gauge. The duplicate
    // check runs after the cut, since "Measurement 2024 B" and the existing entry both cut to
    // "Measurement 202". It also ignores case, so "tank 4" clashes with "Tank 4". Slashes, empty
    // or blank names, a euro sign and a tab are refused too.
    const struct
    {
        QString name;
        QString message;  // empty: any message
    } cases[] = {
        {QStringLiteral("Measurement 2024 B"), QStringLiteral("The name you enterd already exists !")},  // same after the cut
        {QStringLiteral("tank 4"), QStringLiteral("The name you enterd already exists !")},
        {QStringLiteral("a/b"), {}},
        {QStringLiteral("a\\b"), {}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("Price \u20ac"), {}},
        {QStringLiteral("tab\there"), {}},
    };
    for (const auto &c : cases) {
        f.Dialog.messages.clear();
        EXPECT_FALSE(f.Edit.MakeDirectory(f.E().Root(), c.name)) << c.name.toStdString();
        ASSERT_EQ(f.Dialog.messages.size(), 1) << c.name.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.Dialog.messages.first(), c.message);
        }
    }
    EXPECT_TRUE(f.Model().Changes.isEmpty());
    // Too deep: a directory at level 6.
    ASSERT_TRUE(f.E().ReadWholeTree());
    // "Pier 2" is at level 2. Each MakeDirectory returns the new node, so the loop descends
    // through L3, L4 and L5, and a sixth level is then refused.
    TGaugeTreeNode *deep = f.Node(QStringLiteral("Bridge 12\\Pier 2"));
    for (int level = 3; level <= 5; ++level)
        deep = f.Edit.MakeDirectory(deep, QStringLiteral("L%1").arg(level));
    ASSERT_TRUE(deep);
    EXPECT_FALSE(f.Edit.MakeDirectory(deep, QStringLiteral("L6")));
}

TEST(GaugeTreeEdit, RenameAndItsRefusals)
{
    TEditFixture f(QStringLiteral("full-gauge"));
    // The model index is taken before the rename and stays valid afterwards, so the cut name is
    // read from the same entry.
    const int girder = f.Model().FindByPath(QStringLiteral("Bridge 12/Girder 3"));
    ASSERT_TRUE(f.Edit.Rename(f.Node(QStringLiteral("Bridge 12\\Girder 3")), QStringLiteral("Girder 3 east side")));
    EXPECT_EQ(f.Model().Entry(girder)->Name, QStringLiteral("Girder 3 east s"));
    EXPECT_TRUE(f.Node(QStringLiteral("Bridge 12\\Girder 3 east s")));

    // "GIRDER 4" clashes with the existing "Girder 4" regardless of case and is refused with the
    // duplicate message.
    EXPECT_FALSE(f.Edit.Rename(f.Node(QStringLiteral("Bridge 12\\Girder 3 east s")), QStringLiteral("GIRDER 4")));
    EXPECT_EQ(f.Dialog.messages.last(), QStringLiteral("The name you enterd already exists !"));
    // The gauge itself would rename DirectMode; the program never does.
    EXPECT_FALSE(f.Edit.Rename(f.Node(QStringLiteral("DirectMode")), QStringLiteral("Other")));
    EXPECT_EQ(f.Model().Entry(2)->Name, QStringLiteral("DirectMode"));
    EXPECT_FALSE(ActionsFor(f.Node(QStringLiteral("DirectMode")), false).Rename.Available);
    // A renamed element may keep its own name in other letters.
    ASSERT_TRUE(f.Edit.Rename(f.Node(QStringLiteral("Tank 4")), QStringLiteral("TANK 4")));
    EXPECT_TRUE(f.OnGauge(QStringLiteral("TANK 4")));
}

// Batches first, then the directories from the deepest up; DirectMode,
// checked with the rest, stays.
TEST(GaugeTreeEdit, DeleteGoesDeepestUpAndKeepsDirectMode)
{
    TEditFixture f(QStringLiteral("full-gauge"));
    // DirectMode is listed in Skipped and not deleted. The log traces the order: the batches
    // Girder 3, Girder 4 and Bearing plate first, then Pier 2 before its parent Bridge 12. The
    // completed status follows.
    const TGaugeTreeEdit::TDeletePlan plan = f.Edit.PlanDelete(f.Nodes({QStringLiteral("DirectMode"), QStringLiteral("Bridge 12")}));
    EXPECT_EQ(plan.Skipped, QStringList{QStringLiteral("DirectMode")});
    EXPECT_EQ(TGaugeTreeEdit::QuestionText(plan), QStringLiteral("Delete: ( Directory/Batch )\r\n\r\nAre you sure ?"));
    ASSERT_TRUE(f.Edit.Delete(plan)) << f.Edit.ErrorText().toStdString();
    EXPECT_EQ(f.TreeChanges(), (QStringList{QStringLiteral("delete Girder 3"), QStringLiteral("delete Girder 4"),
                                            QStringLiteral("delete Bearing plate"), QStringLiteral("delete Pier 2"),
                                            QStringLiteral("delete Bridge 12")}));
    EXPECT_TRUE(f.OnGauge(QStringLiteral("DirectMode")));
    EXPECT_FALSE(f.Node(QStringLiteral("Bridge 12")));
    EXPECT_EQ(f.Dialog.statuses.last(), QStringLiteral("Completed"));
}

// Lost answers end in the asked state; a refusal stops the rest and names
// what is left instead of reporting success.
TEST(GaugeTreeEdit, DeleteFaultsEndInTheAskedStateOrSayWhatIsLeft)
{
    const QStringList tank = {QStringLiteral("Tank 4")};
    {
        TEditFixture f(QStringLiteral("full-gauge"));
        // Despite the faults injected into the delete requests, "Tank 4" ends up gone with exactly
        // three tree changes.
        ASSERT_TRUE(f.Sim->Faults().AddAll({QStringLiteral("drop=FTD:1"), QStringLiteral("reply=02@FTD:2"), QStringLiteral("drop=FTD:4")}));
        ASSERT_TRUE(f.Edit.Delete(f.Edit.PlanDelete(f.Nodes(tank)))) << f.Edit.ErrorText().toStdString();
        EXPECT_FALSE(f.OnGauge(QStringLiteral("Tank 4")));
        EXPECT_EQ(f.TreeChanges().size(), 3);
    }
    TEditFixture f(QStringLiteral("full-gauge"));
    // This fault makes the gauge refuse the second delete. Nothing after it is sent, and Left
    // lists what remains: the roof, then "Tank 4". The message says the gauge refused and names
    // the remaining path, and the status is not Completed.
    ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("reply=01@FTD:2")));
    EXPECT_FALSE(f.Edit.Delete(f.Edit.PlanDelete(f.Nodes(tank))));
    EXPECT_EQ(f.Edit.Left(), (QStringList{QStringLiteral("Tank 4\\Tank 4 roof"), QStringLiteral("Tank 4")}));
    EXPECT_EQ(f.TreeChanges(), QStringList{QStringLiteral("delete Tank 4 shell")});
    EXPECT_TRUE(f.OnGauge(QStringLiteral("Tank 4/Tank 4 roof")));
    EXPECT_NE(f.Dialog.statuses.last(), QStringLiteral("Completed"));
    ASSERT_FALSE(f.Dialog.messages.isEmpty());
    EXPECT_TRUE(f.Dialog.messages.last().contains(QStringLiteral("the gauge refused"))) << f.Dialog.messages.last().toStdString();
    EXPECT_TRUE(f.Dialog.messages.last().contains(QStringLiteral("Tank 4\\Tank 4 roof")));
}

// A set used by a batch that stays is kept with the message naming both; a
// batch that cannot be read counts as using every set.
TEST(GaugeTreeEdit, ParameterSetInUseStays)
{
    const QStringList sets = {QStringLiteral("Parameter sets")};
    {
        TEditFixture f(QStringLiteral("ultrasonic-gauge"), true);
        // Deleting the folder removes only the unused "PP bumper". "Epoxy on concre" is kept
        // because batch "Garage floor" uses it, the message names both, "Lacquer on wood" stays on
        // the gauge, and the folder remains in Left.
        EXPECT_FALSE(f.Edit.Delete(f.Edit.PlanDelete(f.Nodes(sets))));
        EXPECT_EQ(f.TreeChanges(), QStringList{QStringLiteral("delete PP bumper")});
        EXPECT_TRUE(f.Dialog.messages.contains(
            QStringLiteral("The parameter set \"Epoxy on concre\" is used in batch \"Garage floor\" and therefore cannot be deleted.")));
        EXPECT_TRUE(f.OnGauge(QStringLiteral("Parameter sets/Lacquer on wood")));
        EXPECT_TRUE(f.Edit.Left().contains(QStringLiteral("Parameter sets")));
    }
    {
        // With the batch that used it, a set may go.
        TEditFixture f(QStringLiteral("ultrasonic-gauge"), true);
        // With its batch in the same delete, the batch goes first and the set after it.
        ASSERT_TRUE(f.Edit.Delete(f.Edit.PlanDelete(f.Nodes({QStringLiteral("Garage floor"), QStringLiteral("Parameter sets\\Epoxy on concre")}))));
        EXPECT_EQ(f.TreeChanges(), (QStringList{QStringLiteral("delete Garage floor"), QStringLiteral("delete Epoxy on concre")}));
    }
    TEditFixture f(QStringLiteral("ultrasonic-gauge"), true);
    // This fault makes the parameter read for the set handle fail. The set counts as used and
    // nothing is deleted, and the first message says something "could not be read".
    ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("nak=FPR(ZQParSetHdl):*")));
    EXPECT_FALSE(f.Edit.Delete(f.Edit.PlanDelete(f.Nodes({QStringLiteral("Parameter sets\\PP bumper")}))));
    EXPECT_TRUE(f.TreeChanges().isEmpty());
    EXPECT_TRUE(f.Dialog.messages.first().contains(QStringLiteral("could not be read"))) << f.Dialog.messages.first().toStdString();
}

// On the compact gauge, deleting a batch empties its entry instead of removing it. The entry is
// still in the model without batch files, and its node shows ovNoDataFile. "Batch 03" is already
// empty, so the plan holds only two batches. The files under handle 1, outside the plan, remain.
TEST(GaugeTreeEdit, CompactDeleteLeavesAnEmptyEntry)
{
    TEditFixture f(QStringLiteral("compact-gauge"));
    // Batch 04 is active: the gauge answers busy once. Batch 03 is empty already.
    const TGaugeTreeEdit::TDeletePlan plan =
        f.Edit.PlanDelete(f.Nodes({QStringLiteral("Batch 03"), QStringLiteral("Batch 04"), QStringLiteral("Batch 07")}));
    EXPECT_EQ(plan.Batches.size(), 2u);
    ASSERT_TRUE(f.Edit.Delete(plan)) << f.Edit.ErrorText().toStdString();
    for (const QString &name : {QStringLiteral("Batch 04"), QStringLiteral("Batch 07")}) {
        const int index = f.Model().FindByPath(name);
        ASSERT_GT(index, 0);
        EXPECT_FALSE(f.Model().HasBatchFiles(f.Model().Entry(index)->Handle));
        ASSERT_TRUE(f.Node(name));
        EXPECT_EQ(f.Node(name)->Overlay, ovNoDataFile);
    }
    EXPECT_TRUE(f.Model().HasBatchFiles(1));
}
