#include "base/SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

// The later start is this test program run again with these variables set:
// it then runs only SingleInstanceChild.HandsOver as the second instance.
namespace {

const char *const kChildProduct = "GAUGE_HANDOVER_PRODUCT";
const char *const kChildArguments = "GAUGE_HANDOVER_ARGUMENTS"; // separated by \x1f
const char *const kHolderProduct = "GAUGE_HOLDER_PRODUCT";
const QChar kSeparator(0x1f);

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "test_app";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString TestProduct(const char *tag)
{
    return QStringLiteral("Gauge %1 %2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}

struct TChildRun
{
    int exitCode = -1;
    QStringList received;
};

// Starts this test program as a later start of product that hands arguments over.
void StartSecondInstance(QProcess &child, const QString &product, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildProduct, product);
    env.insert(kChildArguments, arguments.join(kSeparator));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=SingleInstanceChild.HandsOver")});
    child.start();
}

// Runs the event loop until the child has ended or ms have passed.
void RunEventsUntilEnd(QProcess &child, int ms)
{
    if (child.state() == QProcess::NotRunning)
        return;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The exit code of an ended child; -1 (and killed) when it still runs or crashed.
int ExitCode(QProcess &child)
{
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// Connects the receiver as the program does, then listens.
TChildRun RunSecondInstance(TSingleInstance &first, const QString &product, const QStringList &arguments)
{
    TChildRun run;
    QObject::connect(&first, &TSingleInstance::HandOverReceived, [&run](const QString &text) { run.received << text; });
    EXPECT_TRUE(first.Listen());

    QProcess child;
    StartSecondInstance(child, product, arguments);
    RunEventsUntilEnd(child, 60000);
    run.exitCode = ExitCode(child);
    QObject::disconnect(&first, &TSingleInstance::HandOverReceived, nullptr, nullptr);
    return run;
}

} // namespace

// Body of the second process; skipped in a normal run.
TEST(SingleInstanceChild, HandsOver)
{
    if (!qEnvironmentVariableIsSet(kChildProduct))
        GTEST_SKIP() << "runs only as the second instance of SingleInstance tests";
    App();
    QStringList arguments = qEnvironmentVariable(kChildArguments).split(kSeparator);
    if (arguments == QStringList{QString()})
        arguments.clear();
    TSingleInstance second(qEnvironmentVariable(kChildProduct));
    ASSERT_FALSE(second.Claim());
    ASSERT_TRUE(second.HandOver(TSingleInstance::HandOverText(arguments)));
}

// A first instance that claims the product and then waits to be killed.
TEST(SingleInstanceChild, HoldsClaim)
{
    if (!qEnvironmentVariableIsSet(kHolderProduct))
        GTEST_SKIP() << "runs only as the crashing first instance of SingleInstance tests";
    App();
    TSingleInstance first(qEnvironmentVariable(kHolderProduct));
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(first.Listen());
    fputs("claimed\n", stdout);
    fflush(stdout);
    QThread::sleep(60);
}

TEST(SingleInstance, SecondProcessHandsOverAndEnds)
{
    App();
    const QString product = TestProduct("handover");
    TSingleInstance first(product);
    ASSERT_TRUE(first.Claim());

    struct Case { QStringList arguments; QString received; };
    const Case cases[] = {
        {{QStringLiteral("/data/Hall 3/batch one.dv7")}, QStringLiteral("/data/Hall 3/batch one.dv7")},
        {{QStringLiteral("a.dv7"), QStringLiteral("b.dv7"), QStringLiteral("Prüfung.dv7")},
         QStringLiteral("a.dv7 b.dv7 Prüfung.dv7")},
        {{}, QString()},
    };
    for (const Case &c : cases) {
        const TChildRun run = RunSecondInstance(first, product, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(c.arguments.join(u','));
        EXPECT_EQ(run.received, QStringList{c.received});
    }
}

// A later start while the first is still starting up: its hand-over waits
// until the first listens, which is after the receiver is connected.
TEST(SingleInstance, HandOverDuringStartUpReachesTheReceiver)
{
    App();
    const QString product = TestProduct("startup");
    TSingleInstance first(product);
    ASSERT_TRUE(first.Claim());

    QProcess child;
    StartSecondInstance(child, product, {QStringLiteral("early.dv7")});
    RunEventsUntilEnd(child, 1500); // the first start's own start-up work
    EXPECT_EQ(child.state(), QProcess::Running) << "acknowledged before anyone received it";

    QStringList received;
    QObject::connect(&first, &TSingleInstance::HandOverReceived, [&received](const QString &text) { received << text; });
    ASSERT_TRUE(first.Listen());
    RunEventsUntilEnd(child, 60000);
    EXPECT_EQ(ExitCode(child), 0);
    EXPECT_EQ(received, QStringList{QStringLiteral("early.dv7")});
}

// The receiver may open a modal box (an unreadable file, say) in which the
// later start gives up and its connection goes away.
TEST(SingleInstance, ReceiverWithAModalLoopOutlastingTheConnection)
{
    App();
    const QString product = TestProduct("modal");
    TSingleInstance first(product);
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(first.Listen());

    QProcess child;
    QStringList received;
    QObject::connect(&first, &TSingleInstance::HandOverReceived, [&](const QString &text) {
        received << text;
        child.kill();
        child.waitForFinished();
        QEventLoop modal;
        QTimer::singleShot(300, &modal, &QEventLoop::quit);
        modal.exec();
    });
    StartSecondInstance(child, product, {QStringLiteral("modal.dv7")});
    RunEventsUntilEnd(child, 60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QStringList{QStringLiteral("modal.dv7")});
}

TEST(SingleInstance, OneInstancePerProduct)
{
    App();
    EXPECT_EQ(TSingleInstance::MutexName(QStringLiteral("Dalvo 7")), QStringLiteral("ZYKDalvo 7NQ2013"));
    EXPECT_EQ(TSingleInstance::HandOverText({QStringLiteral("x"), QStringLiteral("y z")}), QStringLiteral(" x y z"));

    TSingleInstance dalvo(TestProduct("Dalvo"));
    TSingleInstance kavra(TestProduct("Kavra"));
    TSingleInstance dalvoAgain(TestProduct("Dalvo"));
    EXPECT_TRUE(dalvo.Claim());
    EXPECT_TRUE(kavra.Claim()); // the editions run side by side
    EXPECT_FALSE(dalvoAgain.Claim());

    // Nobody listens for a product that is not running: the hand-over gives up.
    TSingleInstance orphan(TestProduct("none"));
    EXPECT_FALSE(orphan.HandOver(QStringLiteral(" file.dv7"), 300));
}

TEST(SingleInstance, CrashedInstanceDoesNotBlockTheNextStart)
{
    App();
    const QString product = TestProduct("crash");
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHolderProduct, product);
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstanceChild.HoldsClaim")});
    QByteArray output;
    while (!output.contains("claimed") && holder.waitForReadyRead(30000))
        output += holder.readAllStandardOutput();
    ASSERT_TRUE(output.contains("claimed"));

    TSingleInstance second(product);
    EXPECT_FALSE(second.Claim()); // the holder runs

    holder.kill(); // no clean-up: lock file and socket stay behind
    ASSERT_TRUE(holder.waitForFinished(30000));

    TSingleInstance next(product);
    ASSERT_TRUE(next.Claim());
    const TChildRun run = RunSecondInstance(next, product, {QStringLiteral("x.dv7")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.received, QStringList{QStringLiteral("x.dv7")});
}
