/*
 * Tests the window that lists parameter-set files in a folder: choosing a set, deleting one, and
 * the name texts it writes back into a file. WriteSet creates reset sets as .zqp files, and
 * ShowFolder lists them. The tests steer the list, buttons and line edits, then check the window's
 * result, SelectedPath and the files on disk.
 */
#include "setup/ui/FormParameterSelect.h"

#include "UiTestSupport.h"
#include "base/IniFile.h"
#include "store/ultrasonic/ZQParamFile.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file writer names a set after its file.
void WriteSet(const QTemporaryDir &dir, const QString &name)
{
    TZQDiagramData set;
    set.Reset();
    // Written from a reset set, so the file carries that set's defaults, which the second test
    // expects to survive.
    ASSERT_TRUE(TZQParamFile().Write(set, dir.filePath(name + QStringLiteral(".zqp"))));
}

} // namespace

// Deleting the chosen set lists the folder again with nothing chosen: OK is
// off and no path names the deleted file. OK then needs a set and a name.
TEST(FormParameterSelectTest, DeleteClearsTheChoiceAndDisablesOK)
{
    EnsureWidgetApp();
    QTemporaryDir dir;
    WriteSet(dir, QStringLiteral("Oak"));
    WriteSet(dir, QStringLiteral("Pine"));
    ScriptedUserDialog dialog;
    TFormParameterSelect form(dialog);
    form.ShowFolder(dir.path());
    form.show();
    auto *list = Child<QListWidget>(form, QStringLiteral("ParameterList"));
    auto *ok = Child<QPushButton>(form, QStringLiteral("btnOK"));
    // Two files give three rows, and with nothing chosen OK is off.
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(ok->isEnabled());

    // Row 1 is Oak: choosing it fills the name edit, and SelectedPath points at Oak.zqp.
    list->setCurrentRow(1);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, QStringLiteral("NameEdit"))->text(), QStringLiteral("Oak"));
    EXPECT_EQ(form.SelectedPath(), dir.filePath(QStringLiteral("Oak.zqp")));

    // One Yes answers the single delete question.
    dialog.answers = {IUserDialog::TAnswer::Yes};
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("btnDelete")), Qt::LeftButton);
    EXPECT_EQ(dialog.questions, QStringList{QStringLiteral("Really delete set of parameters ?")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Oak.zqp"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Pine.zqp"))));
    // The relisted folder has two rows with row 0 current, which is not a set. So SelectedPath is
    // empty, OK is off and done(psOK) leaves the window open.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(form.SelectedPath(), QString());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, QStringLiteral("NameEdit"))->text(), QString());
    form.done(TFormParameterSelect::psOK);
    EXPECT_TRUE(form.isVisible());

    // Row 1 is now Pine. OK without a parameter name only shows a message.
    list->setCurrentRow(1);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.messages, QStringList{QStringLiteral("Specify a parameter name.")});
    EXPECT_TRUE(form.isVisible());
    // The name is returned exactly as typed, slash included, and the path stays Pine.zqp.
    QTest::keyClicks(Child<QLineEdit>(form, QStringLiteral("ParameterName")), QStringLiteral("Pine 2/x"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), TFormParameterSelect::psOK);
    EXPECT_EQ(form.ParameterName(), QStringLiteral("Pine 2/x"));
    EXPECT_EQ(form.SelectedPath(), dir.filePath(QStringLiteral("Pine.zqp")));
}

// A name typed for a set is written into its file when the window hides,
// cut to 15 characters; the rest of the file stays.
TEST(FormParameterSelectTest, EditedTextsReachTheFileOnHiding)
{
    EnsureWidgetApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Oak.zqp"));
    WriteSet(dir, QStringLiteral("Oak"));
    ScriptedUserDialog dialog;
    TFormParameterSelect form(dialog);
    form.ShowFolder(dir.path());
    form.show();
    Child<QListWidget>(form, QStringLiteral("ParameterList"))->setCurrentRow(1);
    auto *name = Child<QLineEdit>(form, QStringLiteral("NameEdit"));
    // This name has 22 characters; the file keeps the first 15, "Oak, oiled twic".
    name->setText(QStringLiteral("Oak, oiled twice today"));
    // Cancelling still hides the window, and hiding is what writes the edited name.
    form.done(TFormParameterSelect::psCancel);
    EXPECT_EQ(form.result(), TFormParameterSelect::psCancel);

    TZQDiagramData set;
    ASSERT_TRUE(TZQParamFile().Read(set, path));
    EXPECT_EQ(set.Name, QStringLiteral("Oak, oiled twic"));
    // The speed written from the reset set is still there.
    EXPECT_EQ(set.Speed[0], 2375);
}
