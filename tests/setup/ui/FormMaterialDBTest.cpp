/*
 * Exercises the material-database window: listing, picking an entry for a layer, removing with
 * confirmation, and synchronising user values with a simulated gauge. The fixture loads the
 * database from a file in an empty temporary folder and adds three entries: two from the database
 * and one PC user value. DoubleClickRow clicks into the grid the way a person would. The tests
 * then read the grid cells, the window's result and the database.
 */
#include "setup/ui/FormMaterialDB.h"

#include "UiTestSupport.h"
#include "explorer/ExplorerFixture.h"
#include "setup/ZQEditorModel.h"
#include "support/ScriptedUserDialog.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FormMaterialDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        // Loading from a path in the empty folder must succeed. Remove later saves to the same
        // path, and the second test reads that file back.
        ASSERT_TRUE(database.Load(dir.filePath(TMaterialDatabase::FileName)));
        database.Add(QStringLiteral("Steel"), 5900, TMaterialSource::Database);
        // Epoxy is the slowest entry, so it lands in the first row, marked as a user value because
        // its source is PC.
        database.Add(QStringLiteral("Epoxy"), 2500, TMaterialSource::PC);
        database.Add(QStringLiteral("Glass"), 5640, TMaterialSource::Database);
    }
    void DoubleClickRow(QTableWidget *grid, int row)
    {
        // Aims at the centre of the row's first cell. The plain click makes the row current before
        // the double-click acts on it.
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QTemporaryDir dir;
    TMaterialDatabase database;
    ScriptedUserDialog dialog;
};

} // namespace

// The editor's "+" picks a layer's material: the grid lists by speed, an
// empty row picks nothing, a double-click on an entry closes with 100 + row.
TEST_F(FormMaterialDBTest, PicksAnEntryForALayer)
{
    TFormMaterialDB form(database, dialog);
    form.show();
    auto *grid = Child<QTableWidget>(form, QStringLiteral("MaterialGrid"));
    auto *select = Child<QPushButton>(form, QStringLiteral("btnSelect"));
    // The three entries, sorted by speed, fill rows 0 to 2: Epoxy 2500, Glass 5640, Steel 5900.
    // The rest of the 19 rows are empty.
    ASSERT_EQ(grid->rowCount(), 19);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Epoxy"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("(User value)"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("5640"));
    EXPECT_EQ(grid->item(1, 2)->text(), QString());
    // Select stays off with nothing chosen, and the sync button stays hidden without
    // OfferGaugeSync.
    EXPECT_FALSE(select->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(form, QStringLiteral("btnSyncMatDB"))->isHidden());

    // Row 5 is empty, so the double-click neither closes the window nor enables Select.
    DoubleClickRow(grid, 5);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(select->isEnabled());

    DoubleClickRow(grid, 1);
    EXPECT_FALSE(form.isVisible());
    // Row 1 (Glass) gives kPickedBase + 2, one more than its zero-based row.
    EXPECT_EQ(form.result(), TFormMaterialDB::kPickedBase + 2);
    EXPECT_EQ(form.PickedEntry(), (TMaterialEntry{QStringLiteral("Glass"), 5640, TMaterialSource::Database}));
    EXPECT_EQ(database.Count(), 3); // a pick changes nothing
}

// Remove asks first and the file follows at once; No keeps the entry.
TEST_F(FormMaterialDBTest, RemoveAsksAndSaves)
{
    TFormMaterialDB form(database, dialog);
    form.show();
    auto *grid = Child<QTableWidget>(form, QStringLiteral("MaterialGrid"));
    auto *remove = Child<QPushButton>(form, QStringLiteral("btnRemove"));
    // Row 2 is Steel, the fastest entry.
    grid->setCurrentCell(2, 0);
    ASSERT_TRUE(remove->isEnabled());
    // The first click is answered No and keeps all three entries. The second is answered Yes,
    // empties row 2 and turns Remove off.
    dialog.answers = {IUserDialog::TAnswer::No, IUserDialog::TAnswer::Yes};
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(database.Count(), 3);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.questions.size(), 2);
    EXPECT_EQ(grid->item(2, 0)->text(), QString());
    EXPECT_FALSE(remove->isEnabled());

    // A second database read from the file shows the removal was saved at once. The remaining
    // entries keep insertion order: Epoxy, then Glass.
    TMaterialDatabase stored;
    ASSERT_TRUE(stored.Load(dir.filePath(TMaterialDatabase::FileName)));
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.Entries()[1].Name, QStringLiteral("Glass"));
}

namespace {
// A sensor that does nothing, enough to build an editor model whose busy state the sync test
// watches.
class IdleSensor : public IZQParameterSensor
{
public:
    int ReadParameters(TZQDiagramData &) override { return 0; }
    int WriteParameters(const TZQDiagramData &, const TZQDiagramData *) override { return 0; }
    int Measure(TZQDiagramData &, bool) override { return 0; }
    int LoadCurve(TZQDiagramData &) override { return 0; }
    bool ReadStatus(TZQSensorStatus &) override { return true; }
};
} // namespace

// "Synchronise user values" on the simulated gauge, inside the editor's busy
// section: the gauge's materials join the list as user values and the PC
// entry chosen for the gauge is written to it.
TEST_F(FormMaterialDBTest, SynchronisesWithTheGaugeWhileTheEditorWaits)
{
    // The simulated gauge is connected before the window is offered the sync.
    TExplorerFixture gauge(QStringLiteral("ultrasonic-gauge"), true);
    ASSERT_TRUE(gauge.Connect());
    IdleSensor sensor;
    TZQEditorModel editor(sensor, dialog, dir.path());
    TFormMaterialDB form(database, gauge.Dialog);
    // Passing the editor lets the window mark it busy during the sync. AskChoice stands in for the
    // question to the person: it checks that busy state, records the question and answers Yes.
    form.OfferGaugeSync(gauge.E().Steps(), &editor);
    QStringList asked;
    form.AskChoice = [&](const QString &question) {
        EXPECT_TRUE(editor.Busy());
        asked << question;
        return TMaterialSync::TChoice::Yes;
    };
    form.show();
    auto *sync = Child<QPushButton>(form, QStringLiteral("btnSyncMatDB"));
    ASSERT_TRUE(sync->isVisible());
    QTest::mouseClick(sync, Qt::LeftButton);

    // After the click the editor is no longer busy. One question was asked, and Epoxy at 2500 m/s
    // is now among the gauge's materials.
    EXPECT_FALSE(editor.Busy());
    EXPECT_EQ(asked.size(), 1); // Epoxy 2500, the PC entry
    EXPECT_TRUE(gauge.Model().Materials().contains(qMakePair(QStringLiteral("Epoxy"), 2500)));
    EXPECT_EQ(gauge.Dialog.messages.last(), TMaterialSync::SuccessText);
    auto *grid = Child<QTableWidget>(form, QStringLiteral("MaterialGrid"));
    // Four gauge materials joined the three, giving seven. Lacquer now sorts first as a user
    // value, and Steel stays last with no mark.
    ASSERT_EQ(database.Count(), 7);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Lacquer"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("(User value)"));
    EXPECT_EQ(grid->item(6, 0)->text(), QStringLiteral("Steel"));
    EXPECT_EQ(grid->item(6, 2)->text(), QString());
}
