/*
 * Checks TNewFolder, which pairs a parent folder with a new name: IsNameUsable and NameProblem
 * judge the name, and Create makes the folder or fills an error string. The first test shows that
 * empty, dot-only, separator-bearing, absolute and control-character names are refused and that
 * nothing appears outside the parent. The second shows that file-system failures for usable names
 * report an error containing the name.
 */
#include "base/NewFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NewFolder, NamesThatWouldLeaveTheParentAreRefused)
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("parent"));
    ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/inner")));
    const struct
    {
        const char *name;
        bool usable;
    } cases[] = {
        {"Hall 3", true},      {"..hidden", true},     {"Prüfung", true},   {"", false},
        {".", false},          {"..", false},          {"../escape", false}, {"inner/deeper", false},
        {"/tmp/abs", false},   {"a\\b", false},        {"tab\there", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TNewFolder folder(parent, QString::fromUtf8(c.name));
        EXPECT_EQ(folder.IsNameUsable(), c.usable);
        // For "" the expected value is true (!*c.name), so an empty name is refused while
        // NameProblem stays empty.
        EXPECT_EQ(folder.NameProblem().isEmpty(), c.usable || !*c.name);
        QString error;
        // Create must succeed exactly for usable names and leave the fresh error string empty on
        // success.
        EXPECT_EQ(folder.Create(error), c.usable);
        EXPECT_EQ(error.isEmpty(), c.usable);
    }
    // Only the usable names were created, all inside the parent.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/inner/deeper")));
    // Hidden is needed to list "..hidden". "inner" was made beforehand, so the refused names added
    // nothing.
    EXPECT_EQ(QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("..hidden"), QStringLiteral("Hall 3"), QStringLiteral("inner"),
                           QStringLiteral("Prüfung")}));
}

TEST(NewFolder, FailureToCreateIsReportedWithTheReason)
{
    QTemporaryDir dir;
    QString error;
    const struct
    {
        const char *what;
        QString parent;
        QString name;
    } cases[] = {
        {"parent gone", dir.filePath(QStringLiteral("gone")), QStringLiteral("New")},
        {"file of that name", dir.path(), QStringLiteral("taken")},
        {"folder of that name", dir.path(), QStringLiteral("there")},
    };
    // The file "taken" and the folder "there" exist before the loop, so those cases collide with
    // them.
    QFile file(dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("there")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TNewFolder folder(c.parent, c.name);
        // The names themselves are usable, so each failure comes from the file system.
        EXPECT_TRUE(folder.IsNameUsable());
        EXPECT_FALSE(folder.Create(error));
        EXPECT_TRUE(error.contains(c.name)) << error.toStdString();
    }
    // The failed attempt left the existing file in place as a file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken"))).isFile());
}
