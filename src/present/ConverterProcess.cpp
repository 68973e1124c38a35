#include "ConverterProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <mutex>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int PollMs = 50;
constexpr int TermGraceMs = 2000;

// SIGINT and SIGTERM while a converter runs: remembered, so that the
// converter's group is ended first, then raised again with the handlers
// the program had.
class TEndRequestWatch
{
public:
    TEndRequestWatch()
    {
        const std::lock_guard lock(Mutex());
        if (Watchers()++ > 0)
            return;
        Received().store(0);
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &Previous()[0]);
        sigaction(SIGTERM, &action, &Previous()[1]);
    }
    ~TEndRequestWatch()
    {
        const std::lock_guard lock(Mutex());
        if (--Watchers() > 0)
            return;
        sigaction(SIGINT, &Previous()[0], nullptr);
        sigaction(SIGTERM, &Previous()[1], nullptr);
        if (const int signal = Received().exchange(0))
            ::raise(signal);
    }
    TEndRequestWatch(const TEndRequestWatch &) = delete;
    TEndRequestWatch &operator=(const TEndRequestWatch &) = delete;

    static bool Requested() { return Received().load() != 0; }

private:
    static std::atomic<int> &Received()
    {
        static std::atomic<int> received{0};
        return received;
    }
    static std::mutex &Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int &Watchers()
    {
        static int watchers = 0;
        return watchers;
    }
    static struct sigaction *Previous()
    {
        static struct sigaction previous[2] = {};
        return previous;
    }
    static void OnSignal(int signal) { Received().store(signal); }
};

// Ends every process of the group; the leader gets a moment to end its own.
void EndGroup(QProcess &process, pid_t group)
{
    if (group <= 0)
        return;
    ::kill(-group, SIGTERM);
    process.waitForFinished(TermGraceMs);
    ::kill(-group, SIGKILL);
    process.waitForFinished(TermGraceMs);
}

} // namespace

QString TConverterProcess::Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString TConverterProcess::Convert(const QString &source, const QString &format, const QString &outDir,
                                   int timeoutMs, const TCancelled &cancelled)
{
    FError.clear();
    const QString program = Program();
    if (program.isEmpty()) {
        FError = QStringLiteral("LibreOffice (soffice) is not installed");
        return {};
    }
    // Made first, so it raises a signal that came only after the profile is gone.
    const TEndRequestWatch endRequest;
    QTemporaryDir profile;
    if (!profile.isValid()) {
        FError = QStringLiteral("No temporary folder for the converter's profile: %1").arg(profile.errorString());
        return {};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that every process the suite starts can be
    // ended together; and the first one ends with the program.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                            format, QStringLiteral("--outdir"), outDir, QFileInfo(source).absoluteFilePath()});
    if (!process.waitForStarted()) {
        FError = QStringLiteral("LibreOffice could not be started: %1").arg(process.errorString());
        return {};
    }
    const pid_t group = static_cast<pid_t>(process.processId());
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(PollMs) && process.state() != QProcess::NotRunning) {
        const bool late = clock.elapsed() >= timeoutMs;
        if (late || TEndRequestWatch::Requested() || (cancelled && cancelled())) {
            EndGroup(process, group);
            FError = late ? QStringLiteral("LibreOffice did not finish the conversion in %1 s").arg(timeoutMs / 1000.0)
                          : QStringLiteral("The conversion was cancelled.");
            return {};
        }
    }
    // Whatever the suite left running in the group goes with it.
    ::kill(-group, SIGKILL);
    const QString target = QDir(outDir).filePath(QFileInfo(source).completeBaseName() + u'.' + format);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(target).isFile()) {
        FError = QStringLiteral("LibreOffice could not convert the file: %1")
                     .arg(QString::fromLocal8Bit(process.readAll()).trimmed().left(300));
        return {};
    }
    return target;
}
