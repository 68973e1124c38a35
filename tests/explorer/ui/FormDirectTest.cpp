// The Direct Import window on the in-process demo gauge.

#include "explorer/ExplorerFixture.h"
#include "explorer/DirectImport.h"
#include "explorer/ui/FormDirect.h"
#include "store/batch/BatchObject.h"
#include "store/batch/ThicknessUnits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Tests the direct-import window against the simulated gauge. Each test connects the fixture,
// starts a TDirectImport in micrometres and opens TFormDirect on it with the temporary folder and
// the "dv7" extension. The tests then push data-output lines through the simulator, press buttons
// by object name, and check the rows, the reading display and the messages and questions the
// fixture's dialog recorded. Teardown destroys the form before the import because the form was
// built on a reference to it. The tests call Finish only after the form is gone.
void EnsureWidgetApp()
{
    // Kept static because QApplication holds argc by reference and keeps argv, so both must
    // outlive the application.
    static int argc = 1;
    static char name[] = "test_explorer_ui";
    static char *argv[] = {name, nullptr};
    // Every test's SetUp comes through here, so the one application made by the first test is
    // reused and never deleted.
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class FormDirectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        F = std::make_unique<TExplorerFixture>(TGaugeSimulator::DemoScenario(false));
        ASSERT_TRUE(F->Connect());
        // Micrometre is the import unit, so a reading sent without a unit is listed as µm, as
        // "130.0 µm" in the first test.
        Import = std::make_unique<TDirectImport>(F->E(), tuMicrometre);
        ASSERT_TRUE(Import->Start());
        // The extension given here is appended on save: choosing "Deck 2.5mm" writes "Deck
        // 2.5mm.dv7".
        Form = std::make_unique<TFormDirect>(*Import, F->Dialog, Dir.path(), QStringLiteral("dv7"));
        Form->show();
    }
    void TearDown() override
    {
        Form.reset();
        Import.reset();
    }
    QTreeWidget *List() { return Form->findChild<QTreeWidget *>(QStringLiteral("ReadingList")); }
    QString Display() { return Form->findChild<QLabel *>(QStringLiteral("ReadingDisplay"))->text(); }
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = List()->topLevelItem(i);
            // Builds each row as list number, a "*" when the row is unchecked, a space and the
            // value text, so "2* 130.0 µm" is an unchecked row 2.
            rows << item->text(0) + (item->checkState(0) == Qt::Checked ? "" : "*") + u' ' + item->text(1);
        }
        return rows;
    }
    void Click(const char *button) { QTest::mouseClick(Form->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton); }
    // The simulator's output reaches the form through the event loop, so the tests wait briefly
    // before reading the list.
    void Settle() { QTest::qWait(20); }
    // Reads the simulated gauge's "ConfExtDataOut" setting: 2 while the import runs, 1 once Finish
    // has set it back.
    int DataOutputSwitch() { return F->Model().Eeprom.value(QStringLiteral("ConfExtDataOut")).Value; }

    QTemporaryDir Dir;
    std::unique_ptr<TExplorerFixture> F;
    std::unique_ptr<TDirectImport> Import;
    std::unique_ptr<TFormDirect> Form;
};

} // namespace

TEST_F(FormDirectTest, ListsReadingsWarnsOfAGapAndSavesOnOk)
{
    EXPECT_EQ(DataOutputSwitch(), 2);
    // Dashes are the display's empty state, shown before any reading and again after all are
    // deleted.
    EXPECT_EQ(Display(), QStringLiteral("---,- ---"));
    EXPECT_FALSE(Form->findChild<QLabel *>(QStringLiteral("LabelNote"))->isVisible());
    // The first line carries its own number and unit. The second carries neither, so it is
    // numbered 2, stays unchecked and takes the import unit. The third jumps to 4 and uses a comma
    // and mm.
    F->Sim->SendDataOutput("1 120.5 um");
    F->Sim->SendDataOutput("130.0");
    F->Sim->SendDataOutput("4 0,14 mm");
    Settle();
    EXPECT_EQ(Rows(), QStringList({"1 120.5 um", "2* 130.0 µm", "4 0,14 mm"}));
    EXPECT_EQ(Display(), QStringLiteral("0,14 mm"));
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(2));
    // The jump from 2 to 4 yields exactly one out-of-sync message, and the last row becomes
    // current.
    EXPECT_EQ(F->Dialog.messages, QStringList{TDirectImportList::OutOfSyncText});

    Click("btnDelete"); // the gap goes; a list number renumbers
    EXPECT_EQ(Rows(), QStringList({"1 120.5 um", "2* 130.0 µm"}));
    EXPECT_FALSE(Import->List().OutOfSync());

    // Queues the answer to the save dialog without an extension; the form adds ".dv7".
    F->Dialog.saveFiles << Dir.filePath(QStringLiteral("Deck 2.5mm"));
    Click("btnOk");
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->SavedFile(), Dir.filePath(QStringLiteral("Deck 2.5mm.dv7")));
    TBatchObject batch(Form->SavedFile());
    EXPECT_EQ(batch.BatchName(), QStringLiteral("Deck 2.5mm"));
    ASSERT_EQ(batch.Series(0).Readings.size(), 2u);
    EXPECT_DOUBLE_EQ(batch.Series(0).Readings[1].Value, 130.0);

    // The form goes first, then Finish restores the output switch on the gauge.
    Form.reset();
    EXPECT_TRUE(Import->Finish());
    EXPECT_EQ(DataOutputSwitch(), 1);
}

TEST_F(FormDirectTest, AFailedSaveKeepsTheWindowAndTheReadings)
{
    F->Sim->SendDataOutput("1 120.5 um");
    Settle();
    // The "gone" subfolder does not exist, so the save fails and the form must stay open with its
    // one row.
    F->Dialog.saveFiles << Dir.filePath(QStringLiteral("gone/live.dv7"));
    Click("btnOk");
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Rows().size(), 1);
    ASSERT_EQ(F->Dialog.messages.size(), 1);
    EXPECT_TRUE(F->Dialog.messages[0].startsWith(QLatin1String("The readings could not be saved:")));
}

TEST_F(FormDirectTest, CancelAsksOnlyWithReadings)
{
    F->Sim->SendDataOutput("1 120.5 um");
    Settle();
    // The only queued answer is No, so the first Cancel keeps the window while a reading is
    // listed.
    F->Dialog.answers << IUserDialog::TAnswer::No;
    Click("btnCancel");
    EXPECT_TRUE(Form->isVisible());
    Click("btnDelAll");
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(Display(), QStringLiteral("---,- ---"));
    Click("btnCancel"); // empty: no question
    EXPECT_FALSE(Form->isVisible());
    // Only the first Cancel asked, because the second came after Delete All had emptied the list.
    EXPECT_EQ(F->Dialog.questions.size(), 1);
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    EXPECT_TRUE(Form->SavedFile().isEmpty());
}

TEST_F(FormDirectTest, ALostLinkIsSaidAndTheReadingsCanStillBeSaved)
{
    F->Sim->SendDataOutput("1 120.5 um");
    Settle();
    // Closing the item drops the link; the 400 ms wait gives the form time to notice and report
    // it.
    F->Item.Close();
    QTest::qWait(400);
    EXPECT_EQ(F->Dialog.messages, QStringList{TDirectImport::LinkLostText});
    // The note label stays visible after the lost link, and the readings already taken remain
    // savable.
    EXPECT_TRUE(Form->findChild<QLabel *>(QStringLiteral("LabelNote"))->isVisible());
    F->Dialog.saveFiles << Dir.filePath(QStringLiteral("kept.dv7"));
    Click("btnOk");
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    TBatchObject batch(Form->SavedFile());
    EXPECT_EQ(batch.Series(0).Readings.size(), 1u);
    Form.reset();
    EXPECT_FALSE(Import->Finish()); // the output could not be set back
}
