/*
 * Checks that TZYKComm2Item does not run its handlers on the thread that reports. Handlers for
 * telegrams, errors and lost links, and closing a USB transport, run later on the item's own
 * thread during QCoreApplication::processEvents. TThreadedPort stands in for a transport with its
 * own receive thread: each write's reply comes from a new std::thread, and the test can push bytes
 * or a lost link from yet another thread. The fixture attaches this port, opens the item and
 * records every notification with the id of the thread it ran on. The last test checks that a
 * waiting Transact still gets replies delivered from those threads.
 */
#include "CommTestSupport.h"

#include "comm/ZYKComm2Item.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// A transport that, like the FTDI one, reports from a thread of its own: the
// answer to each write arrives from a new std::thread, and the test makes it
// deliver bytes or lose the link from another thread at will.
class TThreadedPort : public TGaugePort
{
public:
    // Runs on the writing thread; only its result is delivered from the new thread.
    std::function<QByteArray(const QByteArray &frame)> Respond;
    bool Usb = false;
    std::vector<std::thread::id> Closes;

    // Joins every reply thread so none calls Deliver on a destroyed port.
    ~TThreadedPort() override { JoinAll(); }

    TErrMsg Open(const TPortSettings &) override
    {
        FOpen = true;
        return emNone;
    }
    void Close() override
    {
        Closes.push_back(std::this_thread::get_id());
        // Joins pending reply threads before marking the port closed, so no delivery is still
        // running when Close returns.
        JoinAll();
        FOpen = false;
    }
    bool IsUsb() const override { return Usb; }
    bool IsOpen() const override { return FOpen; }
    TErrMsg Write(const QByteArray &bytes) override
    {
        {
            std::lock_guard guard(FLock);
            // Guarded because Writers reads this list from the test thread.
            FWriters.push_back(std::this_thread::get_id());
        }
        if (Respond) {
            const QByteArray reply = Respond(bytes);
            std::lock_guard guard(FLock);
            // Each reply gets its own thread that starts at once; it is kept so JoinAll can wait
            // for it.
            FThreads.emplace_back([this, reply] { DeliverBytes(reply); });
        }
        return emNone;
    }

    void ArriveFromOtherThread(const QByteArray &bytes)
    {
        // Joined at once, so the bytes have been delivered when this returns, while the item's
        // handlers have not run yet.
        std::thread([this, bytes] { DeliverBytes(bytes); }).join();
    }
    void LoseLinkFromOtherThread(int error)
    {
        // FOpen is cleared and the loss reported from a thread other than the item's, as a receive
        // thread would do.
        std::thread([this, error] {
            FOpen = false;
            ReportState(false, error);
        }).join();
    }
    std::vector<std::thread::id> Writers()
    {
        std::lock_guard guard(FLock);
        return FWriters;
    }

private:
    void DeliverBytes(const QByteArray &bytes)
    {
        Deliver(reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int>(bytes.size()));
    }
    void JoinAll()
    {
        // Swaps the threads out under the lock and joins them after releasing it, so the lock is
        // not held while waiting.
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(FLock);
            threads.swap(FThreads);
        }
        for (std::thread &thread : threads)
            thread.join();
    }

    // Atomic because a loss thread writes it while the item's thread reads it through IsOpen.
    std::atomic<bool> FOpen{false};
    std::mutex FLock;
    std::vector<std::thread> FThreads;
    std::vector<std::thread::id> FWriters;
};

struct PortThreadFixture : ::testing::Test
{
    std::unique_ptr<TZYKComm2Item> item = std::make_unique<TZYKComm2Item>();
    TThreadedPort *port = nullptr;
    // The test body runs on the thread that created the item, so this is the thread every handler
    // is expected on.
    const std::thread::id itemThread = std::this_thread::get_id();
    struct TSeen
    {
        TNotificationEvent Event;
        int Error;
        std::thread::id Thread;
    };
    std::vector<TSeen> notifications;

    void SetUp() override
    {
        EnsureQtApp();
        auto threaded = std::make_unique<TThreadedPort>();
        port = threaded.get();
        item->AttachTransport(std::move(threaded));
        item->SetCmdSendDelay(0);
        item->SetReceiveTimeout(500);
        ASSERT_EQ(item->Open(true), emNone);
        // Installed after Open, so only notifications after opening are recorded.
        item->OnNotification = [this](QObject *, TNotificationEvent event, const TDevice &, int error) {
            notifications.push_back({event, error, std::this_thread::get_id()});
        };
    }
    void TearDown() override
    {
        if (!item)
            return;
        // Handlers are cleared before the item goes, because some capture locals of a test body
        // that has already returned.
        item->OnNotification = nullptr;
        item->OnTelegram = nullptr;
        item->OnError = nullptr;
        item.reset();
    }
};

TEST_F(PortThreadFixture, LostLinkReachesHandlersOnTheItemThreadOnly)
{
    // A handler that closes the item, as the explorer does, must not run on
    // the thread that reported (it would wait for that thread to end).
    item->OnNotification = [this](QObject *, TNotificationEvent event, const TDevice &, int error) {
        notifications.push_back({event, error, std::this_thread::get_id()});
        item->Close();
    };
    port->LoseLinkFromOtherThread(-7);
    // Right after the report, nothing has been dispatched and the item is still open; the work
    // waits for the event loop.
    EXPECT_TRUE(notifications.empty());
    EXPECT_EQ(item->State(), isOpen);

    QCoreApplication::processEvents();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].Event, neDisconnect);
    EXPECT_EQ(notifications[0].Error, -7);
    EXPECT_EQ(notifications[0].Thread, itemThread);
    EXPECT_EQ(item->State(), isClosed);
}

TEST_F(PortThreadFixture, LostUsbLinkClosesTheTransportOnTheItemThread)
{
    // The FTDI transport waits for its receive thread when closed, which that
    // thread itself cannot do.
    port->Usb = true;
    port->LoseLinkFromOtherThread(-4);
    EXPECT_TRUE(port->Closes.empty());
    QCoreApplication::processEvents();
    // Close ran exactly once, from the item's thread and not from the reporting one.
    EXPECT_EQ(port->Closes, std::vector<std::thread::id>{itemThread});
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].Event, neDisconnect);
    EXPECT_EQ(notifications[0].Thread, itemThread);
}

TEST_F(PortThreadFixture, LostLinkOfAnEarlierConnectionLeavesANewOneOpen)
{
    // This loss is queued for the first connection; closing and reopening starts a new one before
    // the queue is processed.
    port->LoseLinkFromOtherThread(-1);
    item->Close();
    ASSERT_EQ(item->Open(false), emNone);
    notifications.clear();
    QCoreApplication::processEvents();
    // The stale report neither closes the new connection nor raises a notification.
    EXPECT_EQ(item->State(), isOpen);
    EXPECT_TRUE(notifications.empty());

    // Reports still pending when the item goes are dropped with it.
    port->LoseLinkFromOtherThread(-1);
    item->OnNotification = nullptr;
    item.reset();
    QCoreApplication::processEvents();
}

TEST_F(PortThreadFixture, GaugeRequestsAndErrorsFromAnotherThreadAreHandledOnTheItemThread)
{
    std::vector<std::thread::id> telegramThreads;
    item->OnTelegram = [&](QObject *, const TTelegramData &telegram, TBuffer &response) {
        telegramThreads.push_back(std::this_thread::get_id());
        if (telegram.Kind == fkRequest)
            response = TBuffer::FromContent({0x80, 'o', 'k'});
    };
    std::vector<std::pair<TErrMsg, std::thread::id>> errors;
    item->OnError = [&](QObject *, TErrMsg code, const QString &) {
        errors.emplace_back(code, std::this_thread::get_id());
    };

    TCodecState gauge = GaugeCodec();
    TBuffer frame;
    // A request the gauge sends on its own; the OnTelegram handler fills in a response, which goes
    // out automatically.
    ASSERT_EQ(BuildFrame(gauge, fkRequest, 0, EncodeLineCommand(QStringLiteral("R 01")), frame), emNone);
    port->ArriveFromOtherThread(frame.Content());
    QByteArray corrupt = AnswerFrame(gauge, "XYZ");
    // Flipping one bit near the end makes the check-sum test fail.
    corrupt[corrupt.size() - 2] = static_cast<char>(corrupt[corrupt.size() - 2] ^ 1);
    port->ArriveFromOtherThread(corrupt);
    // The bad answer is counted at once; a transaction taking it sees it.
    EXPECT_EQ(item->BadCheckSumCount(), 1u);
    EXPECT_TRUE(telegramThreads.empty());
    EXPECT_TRUE(errors.empty());

    QCoreApplication::processEvents();
    // Both arrivals reach OnTelegram, the request and the bad answer. The bad answer also raises
    // one emBadCheckSum error.
    EXPECT_EQ(telegramThreads, (std::vector<std::thread::id>{itemThread, itemThread}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::make_pair(emBadCheckSum, itemThread));
    // The automatic answer went out from the item's thread.
    EXPECT_EQ(port->Writers(), std::vector<std::thread::id>{itemThread});
}

TEST_F(PortThreadFixture, AnswersFromAnotherThreadReachTheWaitingTransaction)
{
    TCodecState gauge = GaugeCodec();
    int count = 0;
    // Each reply carries the next number, so a late or reordered answer would show up as a
    // mismatch.
    port->Respond = [&](const QByteArray &) { return AnswerFrame(gauge, QByteArray::number(count++)); };
    for (int i = 0; i < 20; ++i) {
        TBuffer reply;
        // Transact waits on the item's thread while its reply comes from a reply thread; twenty
        // rounds repeat that hand-over.
        ASSERT_EQ(item->Transact(EncodeLineCommand(QStringLiteral("V")), reply), emNone);
        EXPECT_EQ(reply.Content(), QByteArray::number(i));
    }
}

} // namespace
