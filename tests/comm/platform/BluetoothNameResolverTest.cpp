/*
 * Tests TBluetoothNameResolver. It fills in missing device names by querying a name source again
 * through the event loop, then reports the completed list through a callback. TNameSource scripts
 * after how many queries each address gets a name. Resolve pumps Qt events until the callback
 * fires.
 */
#include "comm/platform/BluetoothNameResolver.h"

#include "support/QtTestApp.h"

#include <QElapsedTimer>
#include <QHash>

#include <gtest/gtest.h>

namespace {

TBluetoothDeviceInfo Device(const char *name, const char *address)
{
    TBluetoothDeviceInfo info;
    info.Name = QString::fromLatin1(name);
    // An empty inquiry name counts as a name error, which the resolver must clear once it finds a
    // name.
    info.NameError = info.Name.isEmpty() ? 1 : 0;
    info.Address = QString::fromLatin1(address);
    return info;
}

// The system learns a device's name after a given number of queries (0: never).
struct TNameSource
{
    QHash<QString, int> QueriesUntilKnown;
    QHash<QString, int> Queries;
    QString operator()(const QString &address)
    {
        // Counts this query first, so the n-th query sees asked == n. A needed count of 0, or an
        // address not listed, never yields a name.
        const int asked = ++Queries[address];
        const int needed = QueriesUntilKnown.value(address);
        return needed > 0 && asked >= needed ? QStringLiteral("Gauge_ZT7 ") + address : QString();
    }
};

// Runs the event loop until done was called (or far too long has passed).
QList<TBluetoothDeviceInfo> Resolve(TBluetoothNameResolver &resolver, const QList<TBluetoothDeviceInfo> &devices)
{
    bool called = false;
    QList<TBluetoothDeviceInfo> result;
    resolver.Resolve(devices, [&](const QList<TBluetoothDeviceInfo> &named) {
        called = true;
        result = named;
    });
    QElapsedTimer clock;
    clock.start();
    // Waits in 20 ms slices and gives up after five seconds, so a lost callback fails the test
    // instead of hanging it.
    while (!called && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(called);
    return result;
}

TEST(BluetoothNameResolver, AsksAgainUntilTheNameIsKnownAtMostFiveTimes)
{
    EnsureQtApp();
    TNameSource source;
    source.QueriesUntilKnown = {{QStringLiteral("B"), 2}, {QStringLiteral("C"), 4}};
    // A already has a name. B gets its name on the second query, C on the fourth, D never.
    TBluetoothNameResolver resolver([&source](const QString &a) { return source(a); }, 5);
    const auto named = Resolve(resolver, {Device("Headset", "A"), Device("", "B"), Device("", "C"), Device("", "D")});
    ASSERT_EQ(named.size(), 4);
    EXPECT_EQ(named[0].Name, QStringLiteral("Headset"));
    EXPECT_EQ(named[1].Name, QStringLiteral("Gauge_ZT7 B"));
    EXPECT_EQ(named[2].Name, QStringLiteral("Gauge_ZT7 C"));
    EXPECT_EQ(named[2].NameError, 0);
    EXPECT_TRUE(named[3].Name.isEmpty());
    EXPECT_NE(named[3].NameError, 0);
    // The inquiry was the first try; a named device is not asked again.
    EXPECT_EQ(source.Queries.value(QStringLiteral("A")), 0);
    EXPECT_EQ(source.Queries.value(QStringLiteral("B")), 2);
    // D is queried Attempts - 1 times, because the inquiry counts as the first try.
    EXPECT_EQ(source.Queries.value(QStringLiteral("D")), TBluetoothNameResolver::Attempts - 1);
    EXPECT_FALSE(resolver.Waiting());
}

TEST(BluetoothNameResolver, NamedDevicesPassAtOnceAndCancelledOnesNever)
{
    EnsureQtApp();
    int queries = 0;
    TBluetoothNameResolver resolver([&queries](const QString &) { ++queries; return QString(); }, 5);
    bool done = false;
    resolver.Resolve({Device("Gauge_ZT7 1", "A")}, [&](const QList<TBluetoothDeviceInfo> &) { done = true; });
    // When every device is already named, the callback runs inside Resolve, before it returns.
    EXPECT_TRUE(done);  // synchronously

    done = false;
    resolver.Resolve({Device("", "B")}, [&](const QList<TBluetoothDeviceInfo> &) { done = true; });
    EXPECT_TRUE(resolver.Waiting());
    // Cancelling while waiting: for the next 100 ms of events, neither the callback nor any query
    // runs.
    resolver.Cancel();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(done);
    EXPECT_EQ(queries, 0);
}

} // namespace
