/*
 * Drives the new-batch dialog for full and compact gauge models. It covers how fields follow the
 * calibration and measuring modes, how values typed with units are converted, how names are
 * refused and how an existing batch in the folder serves as a source. Inputs builds the gauge
 * description and names handed to Prepare, and Choose and Type act on combo boxes and line edits
 * as a person would. WriteBatch is replaced by a lambda that captures the batch the dialog builds
 * on OK. Prepare must succeed, and the window must be shown, before fields are checked.
 */
#include "setup/ui/FormNewBatch.h"

#include "store/batch/BatchObject.h"
#include "support/ScriptedUserDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void EnsureApp()
{
    // QApplication keeps using argc and argv, hence the statics; one application serves every
    // test.
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TFormNewBatch::TInputs Inputs(int group, const QString &folder = QString())
{
    TFormNewBatch::TInputs inputs;
    inputs.Gauge.GaugeName = QStringLiteral("Solvanta 7 Demo");
    inputs.Gauge.GaugeSerial = QStringLiteral("00007");
    inputs.Gauge.SensorName = QStringLiteral("FN 1.5");
    inputs.Gauge.SensorSerial = QStringLiteral("51207");
    inputs.Gauge.FirmwareVersion = QStringLiteral("2.15A");
    inputs.Gauge.GaugeGroup = group;
    inputs.Gauge.SensorFlags = 3;
    // Group 3 stands for the full model and gets the name Girder 5; any other group gets Batch 03.
    inputs.BatchName = group == 3 ? QStringLiteral("Girder 5") : QStringLiteral("Batch 03");
    inputs.UserName = QStringLiteral("Anna");
    // Without a folder the inputs point at a path that does not exist, so the source search finds
    // nothing.
    inputs.Folder = folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/no such folder") : folder;
    inputs.BatchExtension = QStringLiteral("dv7");
    // The siblings are the names a new batch may not take.
    inputs.Siblings = {QStringLiteral("Girder 3"), QStringLiteral("Girder 4")};
    return inputs;
}

template <typename T> T *Field(QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QLatin1String(name));
    // A missing widget is reported by name, but the null pointer is still returned to the caller.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Choose(QWidget &form, const char *box, const QString &text)
{
    auto *combo = Field<QComboBox>(form, box);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // helper emits it by hand for the dialog's handlers to run. ASSERT_GE ends the helper early
    // when the text is not offered.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void Type(QWidget &form, const char *field, const QString &text)
{
    auto *edit = Field<QLineEdit>(form, field);
    // Replaces the text through key events, so anything that reacts to typing, such as the unit
    // completion, sees each key; setText would not.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

class FormNewBatchTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
    ScriptedUserDialog dialog;
};

// The group-3 F/N gauge: the dialog follows the calibration mode, takes
// values with units and hands the batch to the write.
TEST_F(FormNewBatchTest, FullModelWritesWhatWasEntered)
{
    TFormNewBatch form(dialog);
    ASSERT_TRUE(form.Prepare(Inputs(3)));
    form.show();
    // The full model shows the second system and eight calibration modes. Offsets appear only once
    // Manual is chosen.
    EXPECT_TRUE(Field<QGroupBox>(form, "GroupBoxSystem2")->isVisible());
    EXPECT_FALSE(Field<QLineEdit>(form, "Offset1")->isVisible());
    EXPECT_EQ(Field<QComboBox>(form, "CalibrationMode")->count(), 8);

    Choose(form, "CalibrationMode", QStringLiteral("Manual"));
    EXPECT_TRUE(Field<QLineEdit>(form, "CalS1P4")->isVisible());
    EXPECT_TRUE(Field<QLineEdit>(form, "Offset2")->isVisible());
    // 6 mils is 6 × 25.4 = 152.4 µm in the written batch.
    Type(form, "UpperLimit1", QStringLiteral("6 mils"));
    Type(form, "LowerLimit1", QStringLiteral("150 u"));   // the unit completes itself
    EXPECT_EQ(Field<QLineEdit>(form, "LowerLimit1")->text(), QStringLiteral("150 um"));
    // A comma decimal is accepted: 0,1 mm is read back as 100 µm at calibration point (1, 1).
    Type(form, "CalS2P1", QStringLiteral("0,1 mm"));
    // Continuous mode brings in the data-logging group, where block size 4 is then chosen.
    Choose(form, "MeasuringMode", QStringLiteral("Continuous mode"));
    EXPECT_TRUE(Field<QGroupBox>(form, "GroupBoxDatalogging")->isVisible());
    Choose(form, "BlockSize", QStringLiteral("4"));

    // The picture is always saved, into whatever folder GAUGE_BINARY_DIR names.
    const QString shot = qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/newbatch-fn-full.png");
    form.grab().save(shot);

    double upper = 0, lower = 0;
    float point = 0;
    int blockSize = 0, calType = 0;
    // The lambda copies the checked values out of the built batch and returns true, which the
    // dialog takes as a successful write and closes with nbWritten.
    form.WriteBatch = [&](const TBatchObject &batch) {
        upper = batch.Series(0).UpperLimit;
        lower = batch.Series(0).LowerLimit;
        point = batch.CalibrationData().PointThickness(1, 1);
        blockSize = batch.BlockSize();
        calType = batch.CalTypeNumber();
        return true;
    };
    Field<QPushButton>(form, "btnOK")->click();
    EXPECT_EQ(form.result(), TFormNewBatch::nbWritten);
    EXPECT_NEAR(upper, 152.4, 1e-9);
    EXPECT_DOUBLE_EQ(lower, 150);
    EXPECT_FLOAT_EQ(point, 100.0f);
    EXPECT_EQ(blockSize, 4);
    // Manual is stored as calibration type 2, the same number that makes the copy test show
    // Manual.
    EXPECT_EQ(calType, 2);
    EXPECT_EQ(form.BatchName(), QStringLiteral("Girder 5"));
}

TEST_F(FormNewBatchTest, RefusedNameKeepsTheDialogOpen)
{
    TFormNewBatch form(dialog);
    ASSERT_TRUE(form.Prepare(Inputs(3)));
    form.show();
    bool written = false;
    form.WriteBatch = [&](const TBatchObject &) { return written = true; };
    // girder 3 differs from the sibling Girder 3 only in case and is still refused. Nothing is
    // written, the dialog stays open with one message, and OK remains usable.
    Type(form, "BatchName", QStringLiteral("girder 3"));
    Field<QPushButton>(form, "btnOK")->click();
    EXPECT_FALSE(written);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_TRUE(dialog.messages[0].contains(QStringLiteral("already exists")));
    EXPECT_TRUE(Field<QPushButton>(form, "btnOK")->isEnabled());

    // Cancel asks first; No keeps the dialog.
    dialog.answers = {IUserDialog::TAnswer::No, IUserDialog::TAnswer::Yes};
    // The first Cancel is answered No and keeps the dialog; the second, answered Yes, closes it as
    // nbCancelled.
    Field<QPushButton>(form, "btnCancel")->click();
    EXPECT_TRUE(form.isVisible());
    Field<QPushButton>(form, "btnCancel")->click();
    EXPECT_EQ(form.result(), TFormNewBatch::nbCancelled);
}

TEST_F(FormNewBatchTest, CompactModelSharesLimitsAndHidesWhatItLacks)
{
    TFormNewBatch form(dialog);
    ASSERT_TRUE(form.Prepare(Inputs(2)));
    form.show();
    // The compact model fixes the batch name, hides the user name and data logging, and offers
    // only two calibration points in Manual.
    EXPECT_FALSE(Field<QLineEdit>(form, "BatchName")->isEnabled());
    EXPECT_FALSE(Field<QLineEdit>(form, "UserName")->isVisible());
    EXPECT_FALSE(Field<QGroupBox>(form, "GroupBoxDatalogging")->isVisible());
    Choose(form, "CalibrationMode", QStringLiteral("Manual"));
    EXPECT_TRUE(Field<QLineEdit>(form, "CalS1P2")->isVisible());
    EXPECT_FALSE(Field<QLineEdit>(form, "CalS1P3")->isVisible());
    // Its limits are shared: 200 typed into the first upper limit appears in the second.
    Type(form, "UpperLimit1", QStringLiteral("200"));
    EXPECT_EQ(Field<QLineEdit>(form, "UpperLimit2")->text(), QStringLiteral("200"));
}

TEST_F(FormNewBatchTest, CopiesACompatibleBatchFromTheFolder)
{
    QTemporaryDir folder;
    {
        TBatchObject source((QString()));
        source.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
        source.SetText(TBatchObject::tfProbeSerial, QStringLiteral("51207"));
        source.SetInteger(TBatchObject::ifCalTypeNumber, 2);
        source.Series(0).SetInput(siUpperLimit, 300);
        ASSERT_TRUE(source.SaveAs(folder.filePath(QStringLiteral("last job.dv7"))));
        TBatchObject other((QString()));
        other.SetText(TBatchObject::tfProbeType, QStringLiteral("F 1.5"));
        ASSERT_TRUE(other.SaveAs(folder.filePath(QStringLiteral("other sensor.dv7"))));
    }
    TFormNewBatch form(dialog);
    ASSERT_TRUE(form.Prepare(Inputs(3, folder.path())));
    form.show();
    // Waits for the folder search before reading the list. The list holds a placeholder row and
    // the one compatible batch.
    form.WaitForSearch();
    EXPECT_EQ(form.SourceBatches(), QStringList({QStringLiteral("------"), QStringLiteral("last job.dv7")}));
    EXPECT_FALSE(Field<QPushButton>(form, "btnDelete")->isEnabled());
    // Picking the source loads its Manual mode and 300 µm limit, shows the calibration lock notice
    // and enables Delete.
    Field<QListWidget>(form, "BatchSelectBox")->setCurrentRow(1);
    EXPECT_EQ(Field<QComboBox>(form, "CalibrationMode")->currentText(), QStringLiteral("Manual"));
    EXPECT_EQ(Field<QLineEdit>(form, "UpperLimit1")->text(), QStringLiteral("300 um"));
    EXPECT_TRUE(Field<QLabel>(form, "LabelCantModifyCal")->isVisible());
    EXPECT_TRUE(Field<QPushButton>(form, "btnDelete")->isEnabled());
    // Choosing another mode lets go of the source.
    Choose(form, "CalibrationMode", QStringLiteral("Rough"));
    // The list returns to the placeholder row, and the lock notice hides.
    EXPECT_EQ(Field<QListWidget>(form, "BatchSelectBox")->currentRow(), 0);
    EXPECT_FALSE(Field<QLabel>(form, "LabelCantModifyCal")->isVisible());
}
