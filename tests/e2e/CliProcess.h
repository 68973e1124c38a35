/*
 * Runs the test programs as child processes from the folder named by GAUGE_BINARY_DIR. TSimProcess
 * keeps the simulated gauge running on a pseudo-terminal link for its own lifetime. RunCli runs
 * one command line to completion, with configuration and documents under a given home folder, and
 * returns its exit code and both output streams. Tests call EnsureApp first so that one
 * QCoreApplication exists for the QProcess objects.
 */
#pragma once

// The programs as real processes for end-to-end tests: gaugesim on a
// pseudo-terminal and the command line with its own configuration folders.

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString Binary(const QString &relative)
{
    return qEnvironmentVariable("GAUGE_BINARY_DIR") + u'/' + relative;
}

inline void EnsureApp()
{
    // The arguments are static because QCoreApplication keeps referring to argc and argv for its
    // whole life; the instance is created once and never deleted.
    static int argc = 1;
    static char name[] = "test_e2e";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// gaugesim on a pseudo-terminal for the length of a test.
class TSimProcess
{
public:
    TSimProcess(const QString &scenario, const QStringList &faults, const QString &dir, const QStringList &options = {})
    {
        Link = dir + QStringLiteral("/gauge");
        QStringList args = QStringList{QStringLiteral("--pty"), Link, QStringLiteral("--scenario"), scenario} + options;
        for (const QString &fault : faults)
            args << QStringLiteral("--fault") << fault;
        FProcess.setProgram(Binary(QStringLiteral("sim/gaugesim")));
        FProcess.setArguments(args);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start();
        Started = FProcess.waitForStarted(10000);
        // Reads the merged output until a chunk contains "->" or the process stops; Started stays
        // true only if the link path exists afterwards.
        while (Started && !FProcess.readAll().contains("->") && FProcess.state() == QProcess::Running)
            FProcess.waitForReadyRead(200);
        Started = Started && QFileInfo::exists(Link);
    }
    ~TSimProcess()
    {
        if (FProcess.state() == QProcess::Running) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
        }
        FProcess.waitForFinished(5000);
    }
    QString Link;
    bool Started = false;

private:
    QProcess FProcess;
};

struct TCliRun
{
    int ExitCode = -1;
    QString Out, Err;
};

inline TCliRun RunCli(const QString &program, const QStringList &args, const QString &home)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GAUGE_CONFIG_ROOT"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("GAUGE_DOCUMENTS_ROOT"), home + QStringLiteral("/documents"));
    cli.setProcessEnvironment(env);
    cli.start(Binary(QStringLiteral("cli/") + program), args);
    TCliRun run;
    if (!cli.waitForFinished(300000))
        cli.kill();
    // A crash, or the kill after the 300-second wait, reports -1 instead of a real exit code.
    run.ExitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.Out = QString::fromUtf8(cli.readAllStandardOutput());
    run.Err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

