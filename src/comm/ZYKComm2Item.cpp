/*
 * Runs one connection to a gauge: choosing a device, opening and closing a transport made by the
 * port factory, and sending requests and waiting for their answers. Bytes arrive on the
 * transport's thread through ReceiveBytes. It assembles and decodes frames, leaves the latest
 * telegram that is not a request in a reply slot under FReceiveLock, and wakes the waiter. On the
 * item's thread, Exchange and Attempt take that slot, pair it with the request through FPairing,
 * and retry or resync as needed. A session counter lets events from a closed transport be dropped.
 */
#include "ZYKComm2Item.h"

#include "ZYKComm2Owner.h"
#include "ports/GaugePort.h"
#include "ports/PortFactory.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

using namespace std::chrono_literals;

TZYKComm2Item::TZYKComm2Item(int index, IZYKComm2Owner *owner, QObject *parent)
    : QObject(parent), FName(QStringLiteral("Connection%1").arg(index)), FOwner(owner)
{
    // Starts with the default transport factory and an idle hook that processes pending Qt events
    // during waits; the hook does nothing when no application object exists.
    FPortFactory = CreateGaugePort;
    FIdleHook = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    Notify(this, neConnectionItemAdd, 0, TDevice{});
}

TZYKComm2Item::~TZYKComm2Item()
{
    Notify(this, neConnectionItemRemoved, 0, TDevice{});
    // The transport's handlers are dropped after the close, so no data or state callback can reach
    // an item that is being destroyed.
    if (State() != isClosed)
        Close();
    if (FTransport) {
        FTransport->SetDataHandler({});
        FTransport->SetStateHandler({});
    }
}

// ---- properties

void TZYKComm2Item::SetPort(TPort port)
{
    // The device list is refreshed even when the port is unchanged; only a real change raises
    // nePortChanged.
    const bool changed = port != FPort;
    FPort = port;
    if (changed)
        Notify(this, nePortChanged, 0, CurrentDevice());
    RefreshDeviceList();
}

void TZYKComm2Item::SetBaudRate(quint32 baudRate)
{
    if (baudRate == FBaudRate)
        return;
    // An open link is closed and reopened at the new rate; the reopen waits for the connection
    // except on Bluetooth.
    if (State() == isOpen) {
        Close();
        FBaudRate = baudRate;
        Open(FPort != portBT);
    } else {
        FBaudRate = baudRate;
    }
}

void TZYKComm2Item::SetUSBLatency(quint32 ms)
{
    FUsbLatency = ms;
    if (State() == isOpen && FTransport && FTransport->IsUsb())
        FTransport->SetLatency(ms);
}

quint8 TZYKComm2Item::ReceiveAdr() const
{
    // The codec addresses are read and written under FReceiveLock because the receive thread
    // decodes with the same codec state.
    std::lock_guard guard(FReceiveLock);
    return FCodec.ReceiveAdr;
}

void TZYKComm2Item::SetReceiveAdr(quint8 address)
{
    std::lock_guard guard(FReceiveLock);
    FCodec.ReceiveAdr = address;
}

quint8 TZYKComm2Item::TransmitAdr() const
{
    std::lock_guard guard(FReceiveLock);
    return FCodec.TransmitAdr;
}

void TZYKComm2Item::SetTransmitAdr(quint8 address)
{
    std::lock_guard guard(FReceiveLock);
    FCodec.TransmitAdr = address;
}

quint8 TZYKComm2Item::SubAdr() const
{
    std::lock_guard guard(FReceiveLock);
    return FCodec.SubAdr;
}

void TZYKComm2Item::SetSubAdr(quint8 address)
{
    std::lock_guard guard(FReceiveLock);
    FCodec.SubAdr = address;
}

void TZYKComm2Item::Assign(const TZYKComm2Item &source)
{
    // Only the baud rate and the port are copied, in that order.
    SetBaudRate(source.BaudRate());
    SetPort(source.Port());
}

TCodecState TZYKComm2Item::CodecState() const
{
    std::lock_guard guard(FReceiveLock);
    return FCodec;
}

quint32 TZYKComm2Item::LastSendTime() const
{
    // Stored as TMsClock nanoseconds and cut down to its wrapping 32-bit millisecond value.
    return static_cast<quint32>(static_cast<quint64>(FLastSendNs.load()) / 1000000u);
}

quint32 TZYKComm2Item::LastReceiveTime() const
{
    return static_cast<quint32>(static_cast<quint64>(FLastReceiveNs.load()) / 1000000u);
}

// ---- devices

void TZYKComm2Item::RefreshDeviceList()
{
    // With an owner, the list comes from the owner for the current port (empty for portNone);
    // without one, it is the list given to SetDevices.
    if (FOwner)
        FDevices = FPort == portNone ? TDevices{} : FOwner->DeviceList(FPort);
    else
        FDevices = FOwnDevices;
}

void TZYKComm2Item::SetDevices(const TDevices &devices)
{
    FOwnDevices = devices;
    RefreshDeviceList();
}

TErrMsg TZYKComm2Item::SelectDeviceIndex(int index)
{
    const QString previousName = FDeviceName;
    // The old selection is dropped before any check, so a failed selection leaves no device
    // selected.
    FDeviceName.clear();
    FSelectedDevice.reset();
    RefreshDeviceList();
    if (FDevices.isEmpty()) {
        ReportError(emEmptyDeviceList);
        return emEmptyDeviceList;
    }
    if (index < 0 || index >= FDevices.size()) {
        ReportError(emNoDevice);
        return emNoDevice;
    }
    const TDevice &device = FDevices[index];
    // USB devices are known by their port name, others by their name; neConnectionChanged is
    // raised only when that name changes.
    FDeviceName = FPort == portUSB ? device.PortName : device.Name;
    FSelectedDevice = std::make_unique<TDeviceObject>(device);
    if (FDeviceName != previousName)
        Notify(this, neConnectionChanged, 0, device);
    return emNone;
}

int TZYKComm2Item::SelectDevice(const TDevice &device)
{
    for (int i = 0; i < FDevices.size(); ++i) {
        // A match needs the same address and IsSameDevice. The result is the index, or -1 when
        // nothing matches or selecting the match fails.
        if (FDevices[i].Address == device.Address && IsSameDevice(FDevices[i], device))
            return SelectDeviceIndex(i) == emNone ? i : -1;
    }
    return -1;
}

TDevice TZYKComm2Item::CurrentDevice() const
{
    return FSelectedDevice ? FSelectedDevice->Device : TDevice{};
}

// ---- connection

void TZYKComm2Item::AttachTransport(std::unique_ptr<TGaugePort> transport)
{
    // An attached transport replaces the factory: Open reuses it instead of making a new one.
    if (FTransport && State() != isClosed)
        Close();
    FTransport = std::move(transport);
    FTransportAttached = FTransport != nullptr;
    BindTransport();
}

void TZYKComm2Item::BindTransport()
{
    if (!FTransport)
        return;
    FTransport->SetDataHandler([this](const quint8 *data, int size) { ReceiveBytes(data, size); });
    FTransport->SetStateHandler([this](bool connected, int error) {
        // The session is read when the event is raised. If a close or reopen has advanced FSession
        // by the time the queued call runs, the stale event is ignored.
        const quint32 session = FSession.load();
        RunOnOwnThread([this, connected, error, session] {
            if (session == FSession.load())
                TransportStateChanged(connected, error);
        });
    });
}

std::unique_ptr<TGaugePort> TZYKComm2Item::MakeTransport()
{
    return FPortFactory ? FPortFactory(FPort, CurrentDevice()) : nullptr;
}

TErrMsg TZYKComm2Item::OpenTransport()
{
    TPortSettings settings;
    settings.BaudRate = FBaudRate;
    settings.ReceiveTimeout = FReceiveTimeout;
    settings.USBLatency = FUsbLatency;
    const bool usb = FTransport->IsUsb();
    // For USB, the device handle serves as the open mark: -1 until the open succeeds and 1 once
    // the transport is open. Close checks this mark.
    if (usb && FSelectedDevice)
        FSelectedDevice->Device.Handle = -1;
    // A new session, so state events still queued from the previous transport are dropped.
    ++FSession;
    if (FTransport->Open(settings) != emNone) {
        // USB open errors are shown only when the owner asks for error messages; errors from other
        // transports are always passed on.
        if (FOwner && (!usb || FOwner->ShowErrorMsg()))
            FOwner->PortMessage(FTransport->ErrorText());
        ReportError(emConnect);
        return emConnect;
    }
    // A transport that connects asynchronously stays isOpening until its state handler reports the
    // connect.
    if (FTransport->IsOpen()) {
        if (usb && FSelectedDevice)
            FSelectedDevice->Device.Handle = 1;
        SetState(isOpen);
        Notify(this, neConnect, 0, CurrentDevice());
    } else {
        SetState(isOpening);
    }
    return emNone;
}

TErrMsg TZYKComm2Item::Open(bool wait)
{
    // Without an attached transport, each open makes a new transport for the selected device. This
    // is refused while the old transport is still connected, and portNone opens nothing but
    // reports success.
    if (!FTransportAttached) {
        if (!FSelectedDevice)
            return emNoDevice;
        if (FPort == portNone)
            return emNone;
        if (FTransport && !FTransport->IsDisconnected())
            return emDeviceNotDisconnected;
        FTransport = MakeTransport();
        if (!FTransport) {
            ReportError(emConnect);
            return emConnect;
        }
        BindTransport();
    } else if (State() != isClosed && State() != isDeviceRemoved) {
        return emDeviceNotDisconnected;
    }

    // Reset before the open, so no counter or answer time from the previous link is used on this
    // one.
    FPairing.Reset();
    const TErrMsg result = OpenTransport();
    if (result == emNone && wait) {
        // Up to 501 rounds of 10 ms, about five seconds. Events are processed on the item's thread
        // during the wait so the queued state change can arrive.
        for (int round = 0; round < 501; ++round) {
            if (FIdleHook && OnOwnThread())
                FIdleHook();
            if (State() == isOpen)
                return emNone;
            // A connect that failed ends the wait at once.
            if (State() == isClosed)
                return emConnect;
            std::this_thread::sleep_for(10ms);
        }
        return State() == isOpen ? emNone : emConnect;
    }
    return result;
}

void TZYKComm2Item::TransportStateChanged(bool connected, int error)
{
    if (connected) {
        // A connect event with an error leaves the item closed; the receiver
        // of neConnect still sees the error code.
        SetState(error == 0 ? isOpen : isClosed);
        Notify(this, neConnect, error, CurrentDevice());
    } else if (State() != isClosed && State() != isDeviceRemoved) {
        if (FTransport && FTransport->IsUsb()) {
            // Ends the receive thread that reported the lost link; here on
            // the item's thread it can be waited for.
            FTransport->Close();
            if (FSelectedDevice)
                FSelectedDevice->Device.Handle = -1;
        }
        SetState(isClosed);
        Notify(this, neDisconnect, error, CurrentDevice());
    }
}

bool TZYKComm2Item::Close()
{
    // False when there is nothing to close: no device and no attached transport, or a USB device
    // whose handle already reads -1.
    if (!FSelectedDevice && !FTransportAttached)
        return false;
    if (FTransport && FTransport->IsUsb()) {
        if (!FSelectedDevice || FSelectedDevice->Device.Handle == -1)
            return false;
        FTransport->Close();
        ++FSession;
        FSelectedDevice->Device.Handle = -1;
        SetState(isClosed);
        Notify(this, neDisconnect, 0, CurrentDevice());
        return true;
    }
    // neDisconnect is raised only when the link was up or still connecting, so closing an idle
    // item stays silent.
    const bool wasConnected = State() == isOpen || State() == isOpening
        || (FTransport && !FTransport->IsDisconnected());
    SetState(isClosing);
    if (FTransport)
        FTransport->Close();
    ++FSession;
    SetState(isClosed);
    if (wasConnected)
        Notify(this, neDisconnect, 0, CurrentDevice());
    return true;
}

// ---- waiting

bool TZYKComm2Item::OnOwnThread() const
{
    return QThread::currentThread() == thread();
}

// Runs work now on the item's thread, else queues it there; queued work dies
// with the item.
void TZYKComm2Item::RunOnOwnThread(std::function<void()> work)
{
    if (OnOwnThread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void TZYKComm2Item::WakeWaiter()
{
    {
        // The flag is set under the lock, so a waiter that checks it just before sleeping cannot
        // miss the wake-up.
        std::lock_guard guard(FWakeLock);
        FWoken = true;
    }
    FWake.notify_all();
}

void TZYKComm2Item::WaitForDataOrTimeout(std::chrono::nanoseconds limit)
{
    std::unique_lock lock(FWakeLock);
    FWake.wait_for(lock, limit, [this] { return FWoken; });
    // Cleared whether the wait was woken or timed out, so one delivery ends one wait.
    FWoken = false;
}

void TZYKComm2Item::Idle()
{
    if (FTransport)
        FTransport->Poll();
    if (FIdleHook && OnOwnThread())
        FIdleHook();
}

// One step of a transaction's wait: hand over waiting bytes, run the idle
// hook, then sleep up to a millisecond unless an answer is already there.
void TZYKComm2Item::IdleStep()
{
    Idle();
    if (FTransport)
        FTransport->Poll();
    if (FReplyReceived.load())
        return;
    // Serial and TCP wait on the device itself, so an answer is taken the
    // moment it arrives; other transports wake the waiter when they deliver.
    if (!(FTransport && OnOwnThread() && FTransport->WaitForData(1)))
        WaitForDataOrTimeout(1ms);
}

// ---- transactions

TErrMsg TZYKComm2Item::SendRaw(const TBuffer &frame)
{
    // Used for frames outside the request/answer pairing, such as the automatic answer; the send
    // delay is still kept.
    if (!WaitSendDelay()) {
        ReportError(emPortNotActive);
        return emPortNotActive;
    }
    const TErrMsg result = WriteFrame(frame);
    if (result == emNone)
        if (const auto trace = Trace())
            trace->Written(frame);
    return result;
}

void TZYKComm2Item::SetTrace(std::shared_ptr<TCommTrace> trace)
{
    std::lock_guard guard(FReceiveLock);
    FTrace = std::move(trace);
}

std::shared_ptr<TCommTrace> TZYKComm2Item::Trace() const
{
    std::lock_guard guard(FReceiveLock);
    return FTrace;
}

void TZYKComm2Item::TraceNote(const QString &text) const
{
    if (const auto trace = Trace())
        trace->Note(text);
}

// Waits until CmdSendDelay has passed since the last send or receive; false
// when the link is not open.
bool TZYKComm2Item::WaitSendDelay()
{
    if (State() != isOpen || !FTransport)
        return false;
    // Sleeps in steps of at most 1 ms and yields through the last fraction of
    // a millisecond, so the send follows the delay closely even on a busy
    // machine; the idle hook runs about every millisecond.
    constexpr qint64 SpinNs = 200000;
    const qint64 delayNs = static_cast<qint64>(FCmdSendDelay) * 1000000;
    const bool ownThread = OnOwnThread();
    qint64 lastIdleNs = 0;
    for (;;) {
        const qint64 now = FClock.NowNs();
        // The delay counts from the later of the last send and the last receive. For example, a 5
        // ms delay with a receive 2 ms ago leaves 3 ms to wait.
        const qint64 since = std::max(FLastSendNs.load(), FLastReceiveNs.load());
        const qint64 remaining = since + delayNs - now;
        if (remaining <= 0)
            break;
        if (ownThread && FIdleHook && now - lastIdleNs >= 1000000) {
            FIdleHook();
            lastIdleNs = now;
        }
        // For example, 3 ms left sleeps 1 ms, and 0.5 ms left sleeps 0.3 ms; the last 0.2 ms only
        // yields.
        if (remaining > SpinNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(remaining - SpinNs, 1000000)));
        else
            std::this_thread::yield();
    }
    return true;
}

TErrMsg TZYKComm2Item::WriteFrame(const TBuffer &frame)
{
    // The send time is taken before the state check, so even a refused write restarts the send
    // delay.
    FLastSendNs.store(FClock.NowNs());
    if (State() != isOpen || !FTransport) {
        ReportError(emPortNotActive);
        return emPortNotActive;
    }
    return FTransport->Write(frame.Content()) == emNone ? emNone : emSendData;
}

TErrMsg TZYKComm2Item::BuildRequestFrame(const TBuffer &request, TBuffer &frame)
{
    if (State() != isOpen) {
        ReportError(emPortNotActive);
        return emPortNotActive;
    }
    TErrMsg result;
    {
        std::lock_guard guard(FReceiveLock);
        // Building the frame reads the codec state shared with the receive thread, so it runs
        // under FReceiveLock.
        result = BuildFrame(FCodec, fkRequest, 0, request, frame);
    }
    if (result != emNone && IsReportedCodecError(result))
        ReportError(result);
    return result;
}

TErrMsg TZYKComm2Item::SendCommand(const TBuffer &request)
{
    TBuffer frame;
    const TErrMsg result = BuildRequestFrame(request, frame);
    return result == emNone ? SendRaw(frame) : result;
}

void TZYKComm2Item::ClearReceiveState()
{
    std::lock_guard guard(FReceiveLock);
    FAssembler.Clear();
    FReplySlot = TTelegramData{};
    FReplyDecode = emNone;
    FReplyReceived.store(0);
}

bool TZYKComm2Item::TakeReply(TTelegramData &telegram, TErrMsg &decode)
{
    // A cheap check without the lock keeps the wait loop light. The exchange under the lock makes
    // sure only one caller takes a given reply.
    if (!FReplyReceived.load())
        return false;
    std::lock_guard guard(FReceiveLock);
    if (!FReplyReceived.exchange(0))
        return false;
    telegram = FReplySlot;
    decode = FReplyDecode;
    FReplySlot = TTelegramData{};
    return telegram.Kind != 0;
}

// One send of request and the wait for its answer.
TErrMsg TZYKComm2Item::Attempt(const TBuffer &request, TTelegramData &answer)
{
    const quint32 start = NowMs();
    // The wait is chosen before sending. It is shorter than FReceiveTimeout only for a repeatable
    // read once enough answer times are known.
    const quint32 waitMs = FPairing.WaitMs(request, FReceiveTimeout);
    TBuffer frame;
    TErrMsg result = BuildRequestFrame(request, frame);
    if (result != emNone)
        return result;
    if (!WaitSendDelay()) {
        ReportError(emPortNotActive);
        return emPortNotActive;
    }
    // Cleared after the send delay, which runs the idle hook: what arrives
    // until now cannot be the answer to a request not yet sent.
    ClearReceiveState();
    // For USB, bytes the transport still holds are also dropped, for the same reason.
    if (FTransport && FTransport->IsUsb())
        FTransport->PurgeReceive();
    result = WriteFrame(frame);
    if (result != emNone) {
        TraceNote(QStringLiteral("send failed: ") + ErrMsgText(result));
        FPairing.LostTrack();
        return result;
    }
    const qint64 sentNs = FClock.NowNs();
    if (const auto trace = Trace())
        trace->Request(request, frame);
    const bool quick = waitMs < FReceiveTimeout;
    // The full time-out counts from before the send delay, a quick one from the send.
    const quint32 waitStart = quick ? NowMs() : start;
    // Elapsed works modulo 2^32, so the loop ends correctly even when the millisecond clock wraps
    // during the wait.
    while (TMsClock::Elapsed(waitStart, NowMs()) < waitMs) {
        TTelegramData telegram;
        TErrMsg decode = emNone;
        if (TakeReply(telegram, decode)) {
            if (telegram.Kind == fkNak) {
                // A NAK to all (destination 255) counts as a lost answer, so Exchange tries again.
                // A NAK to the PC is final and is returned with its telegram.
                if (telegram.DestAdr == 255) {
                    TraceNote(QStringLiteral("the gauge asks for a repeat"));
                    return emTimeout;
                }
                // A NAK that did not decode cleanly leaves the counter in doubt, so the next
                // request resyncs first.
                if (decode != emNAK)
                    FPairing.LostTrack();
                TraceNote(QStringLiteral("refused by the gauge (NAK %1): result %2").arg(telegram.NakCode).arg(int(emNAK)));
                answer = telegram;
                return emNAK;
            }
            // An answer carrying an older counter is skipped and the wait continues; the time
            // already spent still counts.
            if (!FPairing.Belongs(request, telegram, decode)) {
                TraceNote(QStringLiteral("answer #%1 passed over: it belongs to an earlier request")
                              .arg(telegram.AnswerByte + 32));
                continue;
            }
            FPairing.Taken(request, telegram, decode);
            // Only clean answers add to the answer times; a garbled answer is still returned.
            if (decode == emNone)
                FPairing.AddAnswerTime(FClock.NowNs() - sentNs);
            answer = telegram;
            return emNone;
        }
        if (State() != isOpen)
            break;
        IdleStep();
        if (CancelRequested())
            break;
    }
    // Any wait that ends without an answer leaves the pairing unsure, so the next request resyncs
    // first.
    FPairing.LostTrack();
    if (CancelRequested())
        TraceNote(QStringLiteral("cancelled"));
    else if (State() != isOpen)
        TraceNote(QStringLiteral("link closed"));
    else
        TraceNote(QStringLiteral("time-out after %1 ms%2").arg(waitMs).arg(quick ? QStringLiteral(" (quick wait for a read)") : QString()));
    // A cancel does not count as a lost quick wait.
    if (quick && !CancelRequested())
        FPairing.QuickWaitRanOut();
    return emTimeout;
}

// A ping that must be answered with 32: the gauge answers in order, so
// every answer it sent before has arrived by then. Part of the attempt that
// follows; when it fails, so does the attempt.
bool TZYKComm2Item::ResynchroniseAnswers()
{
    TraceNote(QStringLiteral("resynchronise: a ping must be answered with #32"));
    TTelegramData answer;
    // Through Attempt, a ping is accepted only with counter 32, so older answers are passed over
    // while it waits. Taken then clears ResyncNeeded.
    return Attempt(TBuffer::FromContent({PingCommandByte}), answer) == emNone;
}

TErrMsg TZYKComm2Item::Exchange(const TBuffer &request, TTelegramData &answer)
{
    answer = TTelegramData{};
    const bool ping = TAnswerPairing::IsPing(request);
    TErrMsg result = emTimeout;
    // FRetryMax counts repeats: a value of 2 allows up to three attempts, each preceded by a
    // resync while one is needed.
    for (quint32 attempt = 0; attempt <= FRetryMax; ++attempt) {
        if (CancelRequested())
            return emTimeout;
        if (State() != isOpen) {
            ReportError(emPortNotActive);
            return emPortNotActive;
        }
        // A failed resync uses up an attempt without sending the request. A ping never resyncs
        // first, because the ping is itself the resync.
        if (!ping && FPairing.ResyncNeeded() && !ResynchroniseAnswers()) {
            result = emTimeout;
            continue;
        }
        result = Attempt(request, answer);
        // Success or a NAK to the PC ends the loop; a time-out or a send error leads to another
        // attempt.
        if (result == emNone || result == emNAK)
            return result;
        if (CancelRequested())
            return emTimeout;
    }
    // Only a final time-out is reported here; any other result is returned without a report at
    // this point.
    if (result == emTimeout)
        ReportError(emTimeout);
    return result;
}

TErrMsg TZYKComm2Item::Transact(const TBuffer &request, TBuffer &reply)
{
    TTelegramData answer;
    const TErrMsg result = Exchange(request, answer);
    if (result == emNone)
        reply = answer.Data;
    return result;
}

TErrMsg TZYKComm2Item::TransactNoReply(const TBuffer &request)
{
    TBuffer reply;
    return Transact(request, reply);
}

bool TZYKComm2Item::Ping()
{
    TTelegramData answer;
    // Success also needs the plain answer kind; fkAnswerForm16 does not count.
    return Exchange(TBuffer::FromContent({PingCommandByte}), answer) == emNone && answer.Kind == fkAnswer;
}

// ---- reports

void TZYKComm2Item::ReportError(TErrMsg code)
{
    const QString text = ErrMsgText(code);
    // The owner takes precedence; OnError is used only when the item has no owner.
    if (FOwner)
        FOwner->CommError(code, text);
    else if (OnError)
        OnError(this, code, text);
}

void TZYKComm2Item::Notify(QObject *sender, TNotificationEvent event, int error, const TDevice &device)
{
    // A removed device closes an open or opening link and leaves the item in isDeviceRemoved, from
    // which an attached transport can be opened again.
    if (event == neDeviceRemoved && (State() == isOpening || State() == isOpen)) {
        Close();
        SetState(isDeviceRemoved);
    }
    if (OnNotification)
        OnNotification(sender, event, device, error);
}

// ---- receiving

void TZYKComm2Item::ReceiveBytes(const quint8 *data, int size)
{
    // Runs on the transport's thread. The receive time is stored first, so the send delay also
    // counts from incoming bytes.
    FLastReceiveNs.store(FClock.NowNs());
    for (int i = 0; i < size; ++i) {
        TBuffer frame;
        TBuffer response;
        {
            std::lock_guard guard(FReceiveLock);
            // Only the assembler step holds the lock. Each completed frame is handled on its own,
            // so several frames in one chunk are all handled.
            if (!FAssembler.Feed(data[i]))
                continue;
            frame = FAssembler.Frame();
            response = FAssembler.EmptiedFrame();
        }
        HandleFrame(frame, response);
    }
}

void TZYKComm2Item::HandleFrame(const TBuffer &frame, const TBuffer &emptied)
{
    TTelegramData telegram;
    TErrMsg result;
    {
        std::lock_guard guard(FReceiveLock);
        result = DecodeFrame(FCodec, frame, telegram);
        // Counted before the hand-over, so the transaction that takes this
        // answer already sees it as bad.
        if (result == emBadCheckSum)
            ++FBadCheckSums;
        // Logged before the hand-over, so the log shows the telegram before
        // what the waiting transaction makes of it.
        if (FTrace)
            FTrace->Received(telegram, result, frame);
        // A request of the gauge's own (its data output) is no answer: it
        // only goes to OnTelegram, so it can neither pass for the answer a
        // transaction waits for nor overwrite one that arrived just before.
        if (telegram.Kind != fkRequest) {
            FReplySlot = telegram;
            FReplySlot.Received = 1;
            FReplyDecode = result;
            FReplyReceived.store(1);
        }
    }
    // Woken after the lock is released, so the waiter can take the reply at once.
    WakeWaiter();
    // Error reports and OnTelegram run on the item's thread, with copies of the telegram and the
    // emptied frame.
    RunOnOwnThread([this, telegram, emptied, result] {
        if (IsReportedCodecError(result))
            ReportError(result);
        RaiseTelegram(telegram, emptied);
    });
}

// OnTelegram, then the automatic answer to a request from the gauge.
void TZYKComm2Item::RaiseTelegram(const TTelegramData &telegram, const TBuffer &emptied)
{
    // Without an OnTelegram handler, a request from the gauge gets no automatic answer.
    if (!OnTelegram)
        return;
    // The handler fills response, which starts as the emptied frame; its content becomes the
    // answer frame.
    TBuffer response = emptied;
    OnTelegram(this, telegram, response);
    if (telegram.Kind != fkRequest)
        return;
    TBuffer answer;
    TErrMsg result;
    {
        std::lock_guard guard(FReceiveLock);
        result = BuildFrame(FCodec, fkAnswer, 0, response, answer);
    }
    if (result == emNone)
        SendRaw(answer);
    else if (IsReportedCodecError(result))
        ReportError(result);
}

TBuffer EncodeLineCommand(TZYKComm2Item *connection, const QString &line)
{
    // Encodes like the other overload, and reports an encoding error through the connection when
    // one is given. The request is returned either way.
    TErrMsg result = emNone;
    TBuffer request = EncodeLineCommand(line, &result);
    if (result != emNone && connection)
        connection->ReportError(result);
    return request;
}
