/*
 * Runs the built program as two separate processes to check that a second start hands its file to
 * the first and then ends. Each test gets its own config, documents and runtime folders inside a
 * temporary directory, passed in through the environment. StartProgram must come first.
 * WaitUntilListening must then succeed before the second start, or the second start would find
 * nobody to hand over to. After the first process is terminated, Settings() reads the file it
 * saved.
 */
#include "base/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The built desktop program, started as a user starts it (offscreen), on its
// own settings, documents and runtime folders.
class ProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString Program() const
    {
        // If GAUGE_BINARY_DIR is unset, this yields "/src/app/dalvo7", and the executable check in
        // the test fails with that path printed.
        return qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/src/app/dalvo7");
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program's config, documents and runtime folders are moved into the temporary
        // directory, so no real user settings are touched and Settings() reads what this run
        // wrote.
        env.insert(QStringLiteral("GAUGE_CONFIG_ROOT"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("GAUGE_DOCUMENTS_ROOT"), dir.filePath(QStringLiteral("documents")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Leak reports from AddressSanitizer builds are switched off, since they could change the
        // exit code that the test expects to be 0.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }
    void StartProgram(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(Environment());
        // The child's error output goes straight to the test's own, so program warnings show in
        // the test log.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Program(), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // True once the first instance listens for hand-overs.
    bool WaitUntilListening(QProcess &first)
    {
        // The first instance is taken to be listening as soon as this socket file exists in the
        // runtime folder.
        const QString socket = dir.filePath(QStringLiteral("run/ZYKDalvo 7NQ2013"));
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms for up to 30 s, and gives up early if the first process has already
        // ended.
        while (clock.elapsed() < 30000 && first.state() == QProcess::Running) {
            if (QFileInfo::exists(socket))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    TIniFile Settings() const
    {
        return TIniFile(dir.filePath(QStringLiteral("config/Dalvo 7/Settings.ini")));
    }
};

TEST_F(ProgramTest, SecondStartHandsItsFileToTheFirstAndEnds)
{
    ASSERT_TRUE(QFileInfo(Program()).isExecutable()) << Program().toStdString();
    // The runtime folder is created before the start with owner-only permissions, as Qt expects of
    // a runtime directory.
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile(dir.filePath(QStringLiteral("run"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = dir.filePath(QStringLiteral("batches"));
    QDir().mkpath(folder);
    // An empty file is enough, since the test checks only the folder it brings up.
    QFile file(folder + QStringLiteral("/Line 4.dv7"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess first;
    StartProgram(first, {});
    ASSERT_TRUE(WaitUntilListening(first));

    QProcess second;
    StartProgram(second, {file.fileName()});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The first instance still running shows the second one handed over rather than taking its
    // place.
    EXPECT_EQ(first.state(), QProcess::Running);

    // Terminating closes the window as Quit does: the settings are saved,
    // with the folder the handed-over file brought up.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const TIniFile settings = Settings();
    // ShellPath being the file's folder shows that the first instance received the handed-over
    // file.
    EXPECT_EQ(settings.ReadString("Files", "ShellPath"), folder);
    EXPECT_EQ(settings.ReadInteger("Setup", "ViewStyle", -1), 2);
    EXPECT_EQ(settings.ReadInteger("Setup", "Language", -1), 2057);
}
