#pragma once

#include "GaugePort.h"

#include <atomic>
#include <mutex>
#include <thread>

struct ftdi_context;

// An FTDI USB serial converter through libftdi1, opened by serial number:
// reset, latency timer, 64-byte transfers, baud rate, 8N1, time-outs. A
// receive thread reads what arrives and hands it to the data handler on that
// thread.
//
// A libftdi context is not thread-safe, so every call on it while the
// receive thread runs holds FContextLock. Each read returns after the latency
// timer at the latest, and the receive thread steps back while a caller waits
// for the lock, so writes are not held up by the reads.
class TFtdiGaugePort : public TGaugePort
{
public:
    explicit TFtdiGaugePort(const QString &serialNumber);
    ~TFtdiGaugePort() override;

    TErrMsg Open(const TPortSettings &settings) override;
    void Close() override;
    bool IsOpen() const override;
    TErrMsg Write(const QByteArray &bytes) override;
    void PurgeReceive() override;
    void SetBaudRate(quint32 baudRate) override;
    void SetLatency(quint32 latencyMs) override;
    bool IsUsb() const override { return true; }

private:
    bool Check(int status, const char *operation);
    void ReceiveLoop();
    int ReadChunk(unsigned char *buffer, int size);
    void LostLink(int status);
    // FContextLock for a caller; the receive thread lets callers go first.
    std::unique_lock<std::mutex> LockForCaller();

    QString FSerialNumber;
    ftdi_context *FFtdi = nullptr;
    std::mutex FContextLock;
    std::atomic<int> FCallersWaiting{0};
    std::thread FReceiveThread;
    std::atomic<bool> FStop{false};
};
