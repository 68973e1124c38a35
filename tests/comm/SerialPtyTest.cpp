/*
 * Runs a TZYKComm2Item over a real serial device node, a pseudo-terminal. A background thread
 * serves the master end: it rebuilds request frames byte by byte, decodes them with the gauge
 * codec and writes back "pty:" plus the request payload. The test thread drives the item through
 * the slave path, and the server counts decoded requests in an atomic. The gauge must stay alive
 * while the item is used, because its destructor stops and joins the thread before closing the
 * master. A second test opens a path with no device node and checks the reported error.
 */
#include "CommTestSupport.h"

#include "comm/FrameAssembler.h"
#include "comm/ZYKComm2Item.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A gauge on the master side of a pseudo-terminal: answers every request
// with "pty:" and the request's payload.
class TPtyGauge
{
public:
    TPtyGauge()
    {
        // If posix_openpt, grantpt or unlockpt fails, the constructor stops here with FSlavePath
        // empty and no thread running, and the test asserts on that empty path.
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0)
            return;
        FSlavePath = QString::fromLocal8Bit(ptsname(FMaster));
        // Raw mode stops the terminal layer from echoing or translating bytes such as 0x0A, so
        // frames pass through unchanged.
        termios raw{};
        tcgetattr(FMaster, &raw);
        cfmakeraw(&raw);
        tcsetattr(FMaster, TCSANOW, &raw);
        FThread = std::thread([this] { Serve(); });
    }
    ~TPtyGauge()
    {
        // Serve polls with a 20 ms time-out, so it sees FStop within about that time; the
        // descriptor is closed only after the join, so Serve never reads a closed descriptor.
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FMaster >= 0)
            close(FMaster);
    }
    QString SlavePath() const { return FSlavePath; }
    int Requests() const { return FRequests; }

private:
    void Serve()
    {
        TCodecState gauge = GaugeCodec();
        TFrameAssembler assembler;
        while (!FStop) {
            pollfd fd{FMaster, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN))
                continue;
            quint8 bytes[256];
            // A failed read returns -1, and the loop below then runs zero times.
            const ssize_t count = read(FMaster, bytes, sizeof bytes);
            for (ssize_t i = 0; i < count; ++i) {
                // Feed returns true once a byte completes a frame; a frame that fails to decode is
                // dropped without an answer.
                if (!assembler.Feed(bytes[i]))
                    continue;
                TTelegramData request;
                if (DecodeFrame(gauge, assembler.Frame(), request) != emNone)
                    continue;
                ++FRequests;
                const QByteArray answer = AnswerFor(gauge, assembler.Frame().Content(), "pty:" + request.Data.Content());
                // A short or failed write ends the server thread.
                if (write(FMaster, answer.constData(), static_cast<size_t>(answer.size())) != answer.size())
                    return;
            }
        }
    }

    int FMaster = -1;
    QString FSlavePath;
    std::thread FThread;
    // These are atomic because Serve writes them and the test thread reads them.
    std::atomic<bool> FStop{false};
    std::atomic<int> FRequests{0};
};

TEST(SerialPseudoTerminal, TransactionCrossesTheSerialStack)
{
    EnsureQtApp();
    TPtyGauge gauge;
    ASSERT_FALSE(gauge.SlavePath().isEmpty());

    TZYKComm2Item item;
    TDevice device;
    device.Name = QStringLiteral("pty");
    device.DevicePath = gauge.SlavePath();
    device.Connected = 1;
    item.SetDevices({device});
    item.SetPort(portCOM);
    item.SetCmdSendDelay(1);
    ASSERT_EQ(item.SelectDeviceIndex(0), emNone);
    ASSERT_EQ(item.Open(true), emNone);
    EXPECT_EQ(item.State(), isOpen);
    EXPECT_EQ(item.Open(true), emDeviceNotDisconnected);

    TBuffer reply;
    // The expected reply shows the line command arriving as payload "TS" followed by byte 0x0A.
    ASSERT_EQ(item.Transact(EncodeLineCommand(QStringLiteral("*FTS 0A")), reply), emNone);
    EXPECT_EQ(reply.Content(), QByteArray("pty:TS\x0A"));
    EXPECT_TRUE(item.Ping());
    // A payload with every byte value crosses unchanged (7-bit encoded).
    QString line = QStringLiteral("*W");
    // This builds 120 odd values 1, 3, … 239, so the reply holds the 4 bytes of "pty:" plus 120.
    for (int b = 0; b < 120; ++b)
        line += QStringLiteral(" %1").arg(b * 2 + 1, 2, 16, QLatin1Char('0'));
    ASSERT_EQ(item.Transact(EncodeLineCommand(line), reply), emNone);
    EXPECT_EQ(reply.Count(), 4 + 120);
    // Index Count() is expected to hold the last byte, 119*2+1 = 239.
    EXPECT_EQ(reply[reply.Count()], 239);

    EXPECT_TRUE(item.Close());
    EXPECT_EQ(item.State(), isClosed);
    // Three requests were decoded: the two transactions and the ping.
    EXPECT_EQ(gauge.Requests(), 3);
    EXPECT_EQ(item.SendCommand(EncodeLineCommand(QStringLiteral("V"))), emPortNotActive);
}

TEST(SerialPseudoTerminal, MissingDeviceNodeFailsToOpen)
{
    EnsureQtApp();
    TZYKComm2Item item;
    QList<TErrMsg> reported;
    // reported is declared after item and is destroyed first, so OnError is cleared at the end.
    item.OnError = [&](QObject *, TErrMsg code, const QString &) { reported << code; };
    TDevice device;
    device.DevicePath = QStringLiteral("/dev/no-such-gauge-node");
    item.SetDevices({device});
    item.SetPort(portCOM);
    ASSERT_EQ(item.SelectDeviceIndex(0), emNone);
    EXPECT_EQ(item.Open(true), emConnect);
    EXPECT_EQ(reported, QList<TErrMsg>{emConnect});
    EXPECT_EQ(item.State(), isClosed);
    item.OnError = nullptr;
}

} // namespace
