#pragma once

#include "AnswerPairing.h"
#include "Buffer.h"
#include "CommTrace.h"
#include "Device.h"
#include "DeviceObject.h"
#include "ErrMsg.h"
#include "FrameAssembler.h"
#include "MsClock.h"
#include "NotificationEvent.h"
#include "Port.h"
#include "TelegramCodec.h"
#include "TelegramData.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TGaugePort;
class IZYKComm2Owner;

enum TProtocolTyp : int { ptZYK = 0, ptRAW = 1 };

// State of a connection item.
enum TItemState : int { isClosing = 0, isClosed = 1, isOpening = 2, isOpen = 3, isDeviceRemoved = 4 };

// One connection to one gauge: selects a device from its owner's list, opens
// it on its transport, runs request/answer transactions with retries and
// time-outs, assembles incoming telegrams, answers telegrams the gauge sends
// on its own, and raises OnNotification and OnTelegram.
//
// Transactions are synchronous and run on the item's thread. While waiting
// they call the idle hook about every millisecond (by default it processes
// the thread's Qt events, so serial, TCP and Bluetooth data arrive); the FTDI
// transport delivers on its own receive thread through the reply slot.
// Everything else a transport reports from another thread (state changes,
// OnTelegram with its automatic answer, error reports) is queued to the
// item's thread, so handlers never run off it.
class TZYKComm2Item : public QObject
{
public:
    using TNotificationHandler =
        std::function<void(QObject *sender, TNotificationEvent event, const TDevice &device, int error)>;
    using TTelegramHandler =
        std::function<void(QObject *sender, const TTelegramData &telegram, TBuffer &response)>;
    using TErrorHandler = std::function<void(QObject *sender, TErrMsg code, const QString &text)>;
    using TIdleHook = std::function<void()>;
    using TPortFactory = std::function<std::unique_ptr<TGaugePort>(TPort port, const TDevice &device)>;

    explicit TZYKComm2Item(int index = 0, IZYKComm2Owner *owner = nullptr, QObject *parent = nullptr);
    ~TZYKComm2Item() override;

    // Published properties.
    QString Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    TPort Port() const { return FPort; }
    void SetPort(TPort port);
    quint32 BaudRate() const { return FBaudRate; }
    void SetBaudRate(quint32 baudRate);
    quint32 CmdSendDelay() const { return FCmdSendDelay; }
    void SetCmdSendDelay(quint32 ms) { FCmdSendDelay = ms; }
    quint32 ReceiveTimeout() const { return FReceiveTimeout; }
    void SetReceiveTimeout(quint32 ms) { FReceiveTimeout = ms; }
    quint32 RetryMax() const { return FRetryMax; }
    void SetRetryMax(quint32 retries) { FRetryMax = retries; }
    TProtocolTyp ProtocolTyp() const { return FProtocolTyp; }
    void SetProtocolTyp(TProtocolTyp protocol) { FProtocolTyp = protocol; }
    quint8 ReceiveAdr() const;
    void SetReceiveAdr(quint8 address);
    quint8 TransmitAdr() const;
    void SetTransmitAdr(quint8 address);
    quint8 SubAdr() const;
    void SetSubAdr(quint8 address);
    char EndOfLineChar() const { return FEndOfLineChar; }
    void SetEndOfLineChar(char c) { FEndOfLineChar = c; }
    quint32 USBLatency() const { return FUsbLatency; }
    void SetUSBLatency(quint32 ms);
    // Copies BaudRate, then Port, through their setters.
    void Assign(const TZYKComm2Item &source);

    // Events.
    TNotificationHandler OnNotification;
    TTelegramHandler OnTelegram;
    TErrorHandler OnError;         // used when the item has no owner

    // Devices.
    void RefreshDeviceList();
    // Without an owner the list is the one given here.
    void SetDevices(const TDevices &devices);
    const TDevices &Devices() const { return FDevices; }
    TErrMsg SelectDeviceIndex(int index);
    int SelectDevice(const TDevice &device);
    const TDeviceObject *SelectedDevice() const { return FSelectedDevice.get(); }
    QString DeviceName() const { return FDeviceName; }

    // Connection.
    TErrMsg Open(bool wait);
    bool Close();
    TItemState State() const { return FState.load(); }
    // A transport to use instead of the one made for the selected device
    // (in-process loopback, demo gauge); Open then needs no selected device.
    void AttachTransport(std::unique_ptr<TGaugePort> transport);
    // How transports are made for a device (tests replace it).
    void SetPortFactory(TPortFactory factory) { FPortFactory = std::move(factory); }
    TGaugePort *Transport() const { return FTransport.get(); }

    // Transactions. An exchange takes only the answer that belongs to its
    // request: after a time-out or a garbled answer it first pings until
    // the gauge answers the ping with 32, passing over anything older. A
    // NAK addressed to 255 is repeated like a time-out; a NAK addressed to
    // the PC ends the exchange with emNAK (the gauge refused the request;
    // answer.NakCode tells why). A closed link ends it at once.
    TErrMsg SendRaw(const TBuffer &frame);
    TErrMsg SendCommand(const TBuffer &request);
    TErrMsg Exchange(const TBuffer &request, TTelegramData &answer);
    // The answer's payload in reply, only on success.
    TErrMsg Transact(const TBuffer &request, TBuffer &reply);
    TErrMsg TransactNoReply(const TBuffer &request);
    bool Ping();

    // Asked before every attempt and while waiting for an answer: when it
    // says true, the transaction ends at once with emTimeout and without a
    // report (the person stopped the work; the gauge did nothing wrong).
    using TCancelCheck = std::function<bool()>;
    void SetCancelCheck(TCancelCheck check) { FCancelCheck = std::move(check); }
    bool CancelRequested() const { return FCancelCheck && FCancelCheck(); }

    void ReportError(TErrMsg code);
    // Answers that arrived with a bad checksum since the item was made,
    // counted whoever the error is reported to (transfers must not take the
    // empty payload such an answer leaves for a real one).
    quint32 BadCheckSumCount() const { return FBadCheckSums.load(); }
    void Notify(QObject *sender, TNotificationEvent event, int error, const TDevice &device);

    // The receive handler: a chunk of received bytes (any thread).
    void ReceiveBytes(const quint8 *data, int size);

    // Waiting.
    void SetIdleHook(TIdleHook hook) { FIdleHook = std::move(hook); }
    // What a transaction does while it waits, for callers that wait on
    // their own: hands waiting bytes over and runs the idle hook.
    void Idle();
    TMsClock &Clock() { return FClock; }
    quint32 NowMs() const { return FClock.NowMs(); }
    quint32 LastSendTime() const;
    quint32 LastReceiveTime() const;

    // The codec state (addresses, last sender, answer counter), copied.
    TCodecState CodecState() const;

    // The communication log every telegram and exchange event goes to;
    // null: none.
    void SetTrace(std::shared_ptr<TCommTrace> trace);
    std::shared_ptr<TCommTrace> Trace() const;

private:
    std::unique_ptr<TGaugePort> MakeTransport();
    void BindTransport();
    TErrMsg OpenTransport();
    void TransportStateChanged(bool connected, int error);
    void SetState(TItemState state) { FState.store(state); }
    TDevice CurrentDevice() const;
    bool OnOwnThread() const;
    void IdleStep();
    void WaitForDataOrTimeout(std::chrono::nanoseconds limit);
    void WakeWaiter();
    bool TakeReply(TTelegramData &telegram, TErrMsg &decode);
    void ClearReceiveState();
    TErrMsg BuildRequestFrame(const TBuffer &request, TBuffer &frame);
    bool WaitSendDelay();
    TErrMsg WriteFrame(const TBuffer &frame);
    TErrMsg Attempt(const TBuffer &request, TTelegramData &answer);
    bool ResynchroniseAnswers();
    void TraceNote(const QString &text) const;
    void HandleFrame(const TBuffer &frame, const TBuffer &response);
    void RaiseTelegram(const TTelegramData &telegram, const TBuffer &emptied);
    void RunOnOwnThread(std::function<void()> work);

    QString FName;
    TPort FPort = portNone;
    quint32 FBaudRate = 57600;
    quint32 FCmdSendDelay = 5;
    quint32 FReceiveTimeout = 1000;
    quint32 FRetryMax = 3;
    TProtocolTyp FProtocolTyp = ptZYK;
    char FEndOfLineChar = 13;
    quint32 FUsbLatency = 10;

    IZYKComm2Owner *FOwner = nullptr;
    TDevices FDevices;
    TDevices FOwnDevices;
    std::unique_ptr<TDeviceObject> FSelectedDevice;
    QString FDeviceName;
    std::atomic<TItemState> FState{isClosed};

    std::unique_ptr<TGaugePort> FTransport;
    bool FTransportAttached = false;
    TPortFactory FPortFactory;

    // Shared with the FTDI receive thread: assembler, reply slot, codec state.
    mutable std::mutex FReceiveLock;
    TFrameAssembler FAssembler;
    TTelegramData FReplySlot;
    TErrMsg FReplyDecode = emNone;
    std::atomic<quint32> FReplyReceived{0};
    std::atomic<quint32> FBadCheckSums{0};
    TCodecState FCodec;
    TAnswerPairing FPairing;
    std::shared_ptr<TCommTrace> FTrace;  // under FReceiveLock

    std::mutex FWakeLock;
    std::condition_variable FWake;
    bool FWoken = false;

    TMsClock FClock;
    std::atomic<qint64> FLastSendNs{0};
    std::atomic<qint64> FLastReceiveNs{0};
    TIdleHook FIdleHook;
    TCancelCheck FCancelCheck;
    // Counts opens and closes, so a state report queued from a transport's
    // thread is dropped when the connection it was about has gone.
    std::atomic<quint32> FSession{0};
};

// EncodeLineCommand that reports "Bad command line !" through the connection.
TBuffer EncodeLineCommand(TZYKComm2Item *connection, const QString &line);
