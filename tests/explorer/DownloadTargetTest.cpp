// Gauge names on the PC: one harmless path component each, and nothing
// made or written outside the target folder.

#include "ExplorerFixture.h"

#include "explorer/BatchDownload.h"
#include "explorer/DownloadTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each case pairs a gauge name and the kind of component it becomes with the exact expected
// result. File names lose ":" but folder names keep it, and both kinds turn "/" and "\" into "_",
// so "../x" can no longer climb and becomes ".._x". Names made only of dots turn every dot into
// "_": "." gives "_" and ".." gives "__". An empty name gives "_", and a leading "-" becomes "_"
// while one inside "a-b" stays. A leading dot as in ".profile" is kept.
TEST(DownloadTarget, EveryNameBecomesOneSafeComponent)
{
    using K = TDownloadTarget::TComponentKind;
    struct Case {
        QString name;
        K kind;
        QString safe;
    };
    const Case cases[] = {
        {QStringLiteral("Girder 3"), K::ckFile, QStringLiteral("Girder 3")},
        {QStringLiteral("A/B:C*\"<>?\\|"), K::ckFile, QStringLiteral("A_B_C_______")},
        {QStringLiteral("D:1*2"), K::ckFolder, QStringLiteral("D:1_2")},   // folders keep ":"
        {QStringLiteral("a/b"), K::ckFolder, QStringLiteral("a_b")},
        {QStringLiteral("a\\b"), K::ckFolder, QStringLiteral("a_b")},
        {QStringLiteral("../x"), K::ckFolder, QStringLiteral(".._x")},
        {QStringLiteral("."), K::ckFile, QStringLiteral("_")},
        {QStringLiteral(".."), K::ckFolder, QStringLiteral("__")},
        {QStringLiteral("..."), K::ckFile, QStringLiteral("___")},
        {QString(), K::ckFile, QStringLiteral("_")},
        {QStringLiteral(".profile"), K::ckFile, QStringLiteral(".profile")},
        {QStringLiteral("-rf"), K::ckFile, QStringLiteral("_rf")},
        {QStringLiteral("a-b"), K::ckFolder, QStringLiteral("a-b")},
        {QString::fromUtf8("\x01\t\n\x1b[2J\x7f"), K::ckFile, QStringLiteral("____[2J_")},
        {QString(QChar(0x85)) + QStringLiteral("x"), K::ckFolder, QStringLiteral("_x")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), K::ckFile, QStringLiteral("a_b")},
        {QString::fromUtf8("Stahl \xC2\xB5m"), K::ckFile, QString::fromUtf8("Stahl \xC2\xB5m")},
        {QString(200, u'x'), K::ckFile, QString(TDownloadTarget::MaxComponentLength, u'x')},
    };
    // Streaming the input name makes a failing expectation show which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(TDownloadTarget::SafeComponent(c.name, c.kind), c.safe) << c.name.toStdString();
}

// FreeFileName sanitizes the name ("A/B" gives "A_B"), appends the extension, and numbers the name
// while it is taken. The sequence traced here is: the plain name, then "(1)" once a real file
// holds it, then "(2)" once a dangling link holds "(1)".
TEST(DownloadTarget, FreeFileNameNumbersTakenNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const auto free = [&] { return TDownloadTarget::FreeFileName(folder, QStringLiteral("A/B"), QStringLiteral("dv7")); };
    EXPECT_EQ(free(), folder + QStringLiteral("A_B.dv7"));
    // The empty file left by opening for writing is what makes the plain name count as taken.
    QFile(folder + QStringLiteral("A_B.dv7")).open(QIODevice::WriteOnly);
    EXPECT_EQ(free(), folder + QStringLiteral("A_B(1).dv7"));
    // A dangling link counts as taken: writing there would follow it.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/nowhere"), folder + QStringLiteral("A_B(1).dv7")));
    EXPECT_EQ(free(), folder + QStringLiteral("A_B(2).dv7"));
}

// A temporary tree with the target two levels down and a sibling "elsewhere" folder.
// OutsideEntries staying empty is how the tests prove nothing was made or written outside the
// target. Dir is declared first because the member initializers of Target and Outside call
// Dir.path(), and members are initialized in declaration order.
struct TTargetFolders
{
    QTemporaryDir Dir;
    QString Target = Dir.path() + QStringLiteral("/out/target");
    QString Outside = Dir.path() + QStringLiteral("/elsewhere");
    TTargetFolders()
    {
        QDir().mkpath(Target);
        QDir().mkpath(Outside);
    }
    QStringList OutsideEntries() const { return QDir(Outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// MakeFolder sanitizes each component, so "..", "a/b" and "." become "__", "a_b" and "_". The
// result is the canonical target path plus those components, ending in "/", so a file name can be
// appended directly.
TEST(DownloadTarget, FoldersAreMadeBelowTheTarget)
{
    TTargetFolders f;
    const TDownloadTarget target(f.Target);
    QString path, error;
    ASSERT_TRUE(target.MakeFolder({QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral(".")}, path, error));
    EXPECT_EQ(path, QFileInfo(f.Target).canonicalFilePath() + QStringLiteral("/__/a_b/_/"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(target.Contains(path + QStringLiteral("x.dv7")));
    // A path that climbs out through ".." and one in the sibling folder are both outside for
    // Contains, even though the first is spelled starting with the target path.
    EXPECT_FALSE(target.Contains(f.Target + QStringLiteral("/../x.dv7")));
    EXPECT_FALSE(target.Contains(f.Outside + QStringLiteral("/x.dv7")));
}

// A folder link and a file link inside the target both lead into Outside. MakeFolder through the
// folder link fails with an error that mentions "outside", and Contains refuses the file link.
// Since "Pier 2" did not appear in Outside, the refusal came before anything was created there.
TEST(DownloadTarget, LinksLeadingOutsideAreRefused)
{
    TTargetFolders f;
    ASSERT_TRUE(QFile::link(f.Outside, f.Target + QStringLiteral("/Bridge 12")));
    ASSERT_TRUE(QFile::link(f.Outside + QStringLiteral("/x.dv7"), f.Target + QStringLiteral("/x.dv7")));
    const TDownloadTarget target(f.Target);
    QString path, error;
    EXPECT_FALSE(target.MakeFolder({QStringLiteral("Bridge 12"), QStringLiteral("Pier 2")}, path, error));
    EXPECT_TRUE(error.contains(QStringLiteral("outside"))) << error.toStdString();
    EXPECT_FALSE(target.Contains(f.Target + QStringLiteral("/x.dv7")));
    EXPECT_TRUE(f.OutsideEntries().isEmpty());
}

// The download itself: a link in the target folder in place of a gauge
// directory sends nothing outside; the elements below it are named as not
// downloaded, the others land where they belong.
TEST(DownloadTarget, DownloadRefusesElementsBehindALink)
{
    TTargetFolders f;
    ASSERT_TRUE(QFile::link(f.Outside, f.Target + QStringLiteral("/Tank 4")));
    TExplorerFixture fixture(QStringLiteral("full-gauge"));
    ASSERT_TRUE(fixture.Connect());
    ASSERT_TRUE(fixture.E().ReadWholeTree());
    fixture.E().Root()->SetCheckedDeep(true);
    TBatchDownload download(fixture.E());
    // The run reports failure overall, yet the elements not behind the link are still written, and
    // only the two elements under "Tank 4" are named in NotDownloaded.
    EXPECT_FALSE(download.DownloadChecked(f.Target, true));
    EXPECT_TRUE(f.OutsideEntries().isEmpty());
    EXPECT_EQ(download.NotDownloaded, (QStringList{QStringLiteral("Tank 4 shell"), QStringLiteral("Tank 4 roof")}));
    EXPECT_TRUE(QFileInfo::exists(f.Target + QStringLiteral("/Bridge 12/Pier 2/Bearing plate.dv7")));
    EXPECT_TRUE(QFileInfo::exists(f.Target + QStringLiteral("/Duplex coating.dv7")));
    EXPECT_TRUE(fixture.Dialog.messages.join(u'\n').contains(QStringLiteral("outside")));
}

} // namespace
