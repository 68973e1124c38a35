/*
 * Exercises two dialogs on their own, without the main window: the create-directory form and the
 * start form. The create-directory tests check how the typed name is judged and what happens when
 * creating the folder fails. The start-form tests check the splash and about modes. Each test
 * works in its own fresh temporary directory, so no case sees folders left behind by another.
 */
#include "ShellFixture.h"

#include "app/FormCreateDirectory.h"
#include "app/FormStart.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class DialogsTest : public ::testing::Test
{
protected:
    // Widgets need an application object, so one is made once for the whole suite before any test
    // builds a form.
    static void SetUpTestSuite() { EnsureApplication(); }
    // A new temporary directory for each test; it is removed, with everything the dialogs created
    // in it, when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(DialogsTest, CreateDirectoryOkOnlyForANewNonEmptyName)
{
    QDir(dir.path()).mkdir(QStringLiteral("Existing"));
    TFormCreateDirectory form(dir.path());
    // Each row sets the text, then checks whether OK may be pressed and whether the problem label
    // explains a refusal. An empty or existing name just disables OK with no reason shown. Names
    // that reach outside the parent, go into a subfolder or are absolute are refused with a
    // reason.
    const struct
    {
        const char *text;
        bool enabled;
        bool refused; // with a reason shown
    } cases[] = {{"", false, false},         {"Existing", false, false}, {"Existing2", true, false},
                 {"New folder", true, false}, {"../Outside", false, true}, {"Existing/Inner", false, true},
                 {"/tmp/Abs", false, true},   {"..", false, true}};
    for (const auto &c : cases) {
        form.Edit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(form.OkButton()->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(form.ProblemLabel()->isVisibleTo(&form), c.refused) << c.text;
    }

    // Enter with a disabled "OK" creates nothing and keeps the dialog.
    form.Edit()->setText(QStringLiteral("Existing"));
    // Shown first so that isVisible can tell whether Return closed the dialog; a dialog never
    // shown would read as not visible either way.
    form.show();
    QTest::keyClick(form.Edit(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.CreatedPath().isEmpty());

    // A new name enables OK, so Return accepts, the folder exists on disk and CreatedPath gives
    // its full path under the parent.
    form.Edit()->setText(QStringLiteral("Fresh"));
    QTest::keyClick(form.Edit(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Fresh"))).isDir());
    EXPECT_EQ(form.CreatedPath(), dir.filePath(QStringLiteral("Fresh")));
}

TEST_F(DialogsTest, CreateDirectoryReportsAFailureAndStaysOpen)
{
    const QString parent = dir.filePath(QStringLiteral("parent"));
    ASSERT_TRUE(QDir().mkpath(parent));
    TFormCreateDirectory form(parent);
    form.show();
    form.Edit()->setText(QStringLiteral("New"));
    ASSERT_TRUE(form.OkButton()->isEnabled());
    // Removing the parent after OK became enabled is how the test makes creation fail at click
    // time rather than during validation.
    ASSERT_TRUE(QDir(parent).removeRecursively()); // gone while the dialog was open

    form.OkButton()->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.CreatedPath().isEmpty());
    EXPECT_TRUE(form.ProblemLabel()->isVisible());
    EXPECT_TRUE(form.ProblemLabel()->text().contains(QStringLiteral("could not be created")))
        << form.ProblemLabel()->text().toStdString();
}

TEST_F(DialogsTest, SplashRefusesToCloseUntilItsCloseRoutine)
{
    TStartContent content;
    content.ProductName = QStringLiteral("Dalvo 7");
    content.CompanyName = QStringLiteral("Some Other Company");
    // QPointer becomes null once the form is deleted, which lets the test see that CloseForm led
    // to deletion through WA_DeleteOnClose.
    QPointer<TFormStart> splash = new TFormStart(content, TFormStart::fmSplash);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();

    // Neither close() nor Escape closes the splash; only CloseForm does.
    EXPECT_FALSE(splash->close());
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_TRUE(splash->isVisible());
    // An unknown company: its name without blanks as manufacturer.
    EXPECT_EQ(splash->ManufacturerText(), QStringLiteral("SomeOtherCompany"));

    splash->CloseForm();
    // WA_DeleteOnClose deletes through a posted deferred delete, so those events are sent now to
    // make the deletion happen before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST_F(DialogsTest, AboutBoxShowsVersionBuildAndTestMark)
{
    TStartContent content;
    content.ProductName = QStringLiteral("Kavra 7");
    content.CompanyName = QStringLiteral("Korventhalium");
    content.VersionMajor = 1;
    content.VersionMinor = 5;
    content.Build = 6;
    content.PreRelease = true;
    // Both modes fill the version and build labels, and both show the pre-release mark. Only the
    // about mode shows the version label and the OK button.
    const struct
    {
        TFormStart::TMode mode;
        bool versionShown;
    } cases[] = {{TFormStart::fmSplash, false}, {TFormStart::fmAbout, true}};
    for (const auto &c : cases) {
        TFormStart form(content, c.mode);
        auto *version = form.findChild<QLabel *>(QStringLiteral("LabelVersion"));
        auto *build = form.findChild<QLabel *>(QStringLiteral("LabelBuild"));
        EXPECT_EQ(version->text(), QStringLiteral("Version 1.5"));
        EXPECT_EQ(build->text(), QStringLiteral("Build 6"));
        EXPECT_EQ(version->isVisibleTo(&form), c.versionShown);
        EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("btnOK"))->isVisibleTo(&form), c.versionShown);
        EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("LabelTestVersion"))->isVisibleTo(&form));
        EXPECT_EQ(form.ProductLabel() + QLatin1Char(' ') + form.EditionLabel(),
                  QStringLiteral("Kavra 7 Professional Edition"));
    }
}
