/*
 * Tests the explorer's connect handshake against a simulated gauge behind a line that passes bytes
 * only when both ends use the same baud rate. TBaudLine wraps the simulator's port. Gauge output
 * reaches the item only while the item's rate FBaud equals GaugeBaud, and writes made at any other
 * rate are dropped. A write carrying the baud-switch request moves GaugeBaud to 115200 before it
 * is forwarded. Each case builds a new simulator, line and item at 57600, runs ConnectHandshake
 * with or without toggling, then checks the result, both ends' final rates and that the receive
 * timeout is back at 1000.
 */
#include "ExplorerFixture.h"

#include "comm/ports/GaugePort.h"

namespace {

// A line that only carries bytes when both ends run at the same baud rate;
// "*SGB" switches the gauge end to 115200, as the gauge does.
class TBaudLine : public TGaugePort
{
public:
    // Takes ownership of the gauge-side port; gaugeBaud is the rate the gauge starts at. The
    // handler is installed and the gauge port opened here, so the simulator is live before the
    // item opens this line.
    TBaudLine(std::unique_ptr<TGaugePort> gauge, quint32 gaugeBaud) : FGauge(std::move(gauge)), GaugeBaud(gaugeBaud)
    {
        FGauge->SetDataHandler([this](const quint8 *data, int size) {
            // Gauge output goes to the item only at a matching rate, so a probe at the wrong rate
            // simply gets no answer.
            if (FBaud == GaugeBaud)
                Deliver(data, size);
        });
        FGauge->Open({});
    }
    TErrMsg Open(const TPortSettings &settings) override
    {
        // The item's rate comes from the open settings; SetBaudRate changes it later without
        // reopening.
        FBaud = settings.BaudRate;
        FOpen = true;
        return emNone;
    }
    void Close() override { FOpen = false; }
    bool IsOpen() const override { return FOpen; }
    TErrMsg Write(const QByteArray &bytes) override
    {
        // A write at the wrong rate still reports success, as a real line would, but the gauge
        // never sees it.
        if (FBaud != GaugeBaud)
            return emNone;  // garbage on the gauge's side
        if (bytes.contains("\xD3\xC7\xC2"))  // "*SGB" as the request frame carries it
            GaugeBaud = 115200;
        return FGauge->Write(bytes);
    }
    void Poll() override { FGauge->Poll(); }
    void SetBaudRate(quint32 baud) override { FBaud = baud; }

private:
    std::unique_ptr<TGaugePort> FGauge;

public:
    // Public so the test can read the gauge's final rate through a raw pointer after the item has
    // taken ownership of the line.
    quint32 GaugeBaud;

private:
    // 0 matches no gauge rate until Open or SetBaudRate sets one.
    quint32 FBaud = 0;
    bool FOpen = false;
};

// One row of the table: the gauge's starting rate, whether toggling is allowed, whether the gauge
// is expected to be found, and both ends' rates afterwards.
struct THandshakeCase
{
    quint32 gaugeBaud;
    bool toggle;
    bool found;
    quint32 itemBaudAfter;
    quint32 gaugeBaudAfter;
};

TEST(ConnectHandshake, BaudToggling)
{
    // The item always starts at 57600. Row 1: the 57600 probe goes unanswered and toggling finds
    // the gauge at 115200. Row 2: the gauge is found at 57600, then both ends end at 115200. Row
    // 3: it is found at 57600 and nothing changes. Row 4: only 57600 is tried, so the gauge stays
    // at 115200 and is not found.
    const THandshakeCase cases[] = {
        {115200, true, true, 115200, 115200},  // found on the second probe
        {57600, true, true, 115200, 115200},   // switched to 115200
        {57600, false, true, 57600, 57600},
        {115200, false, false, 57600, 115200}, // without toggling only 57600 is tried
    };
    for (const THandshakeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gaugeBaud << (c.toggle ? " toggling" : ""));
        EnsureQtApp();
        QString error;
        std::shared_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("compact-gauge"), &error);
        auto line = std::make_unique<TBaudLine>(TGaugeSimulator::Attach(sim), c.gaugeBaud);
        // The pointer is taken before the move, so GaugeBaud can still be read once the item owns
        // the line.
        TBaudLine *raw = line.get();
        TZYKComm2Item item;
        item.SetCmdSendDelay(0);
        item.SetBaudRate(57600);
        item.AttachTransport(std::move(line));
        ASSERT_EQ(item.Open(true), emNone);
        ScriptedUserDialog dialog;
        TGaugeExplorer explorer(item, false, dialog);
        EXPECT_EQ(explorer.ConnectHandshake(c.toggle), c.found);
        EXPECT_EQ(item.BaudRate(), c.itemBaudAfter);
        EXPECT_EQ(raw->GaugeBaud, c.gaugeBaudAfter);
        // Whatever timeout the handshake sets for its probes, 1000 must be in force again
        // afterwards.
        EXPECT_EQ(item.ReceiveTimeout(), 1000u);  // restored
    }
}

// With the gauge at 115200, only the USB case is expected to connect and read a root, because only
// there does connecting toggle the rate.
TEST(ConnectHandshake, ConnectingTogglesTheBaudRateOnUsbOnly)
{
    // What the desktop program's notification and the command line both call.
    for (const TPort port : {portUSB, portCOM}) {
        SCOPED_TRACE(port);
        EnsureQtApp();
        QString error;
        std::shared_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("compact-gauge"), &error);
        TZYKComm2Item item;
        item.SetCmdSendDelay(0);
        // A short timeout keeps the unanswered probes quick.
        item.SetReceiveTimeout(150);
        item.SetPort(port);
        item.AttachTransport(std::make_unique<TBaudLine>(TGaugeSimulator::Attach(sim), 115200));
        ASSERT_EQ(item.Open(true), emNone);
        ScriptedUserDialog dialog;
        TGaugeExplorer explorer(item, false, dialog);
        EXPECT_EQ(explorer.GaugeConnected(), port == portUSB);
        EXPECT_EQ(explorer.Root() != nullptr, port == portUSB);
    }
}

} // namespace
