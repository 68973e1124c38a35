/*
 * Drives an FTDI converter through libftdi. Open tries each known product ID with the serial
 * number and configures the line, then starts a receive thread that loops on ReadChunk and hands
 * bytes to Deliver. Write, PurgeReceive, SetBaudRate and SetLatency each take FContextLock through
 * LockForCaller, which counts waiting callers so that the loop pauses before its next read. A
 * negative read ends the loop through LostLink, which sets FStop and reports the drop. Close joins
 * the thread and frees the context.
 */
#include "FtdiGaugePort.h"

#include <ftdi.h>

#include <algorithm>
#include <chrono>

namespace {
constexpr int FtdiVendor = 0x0403;
// The product IDs are tried in this order, and the first one that opens with the serial number is
// used.
constexpr int FtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
constexpr int TransferSize = 64;
}

TFtdiGaugePort::TFtdiGaugePort(const QString &serialNumber) : FSerialNumber(serialNumber) {}

// Closing here joins the receive thread before the members it uses are destroyed.
TFtdiGaugePort::~TFtdiGaugePort()
{
    Close();
}

// libftdi signals failure with a negative status. The operation name is recorded together with
// libftdi's last error text; zero and positive values pass.
bool TFtdiGaugePort::Check(int status, const char *operation)
{
    if (status >= 0)
        return true;
    SetErrorText(QString::fromLatin1(operation) + QStringLiteral(" - ")
                 + QString::fromLocal8Bit(ftdi_get_error_string(FFtdi)));
    return false;
}

TErrMsg TFtdiGaugePort::Open(const TPortSettings &settings)
{
    // A second Open first joins any earlier receive thread and frees its context.
    Close();
    FFtdi = ftdi_new();
    if (!FFtdi) {
        SetErrorText(QStringLiteral("ftdi_new - Insufficient resources..."));
        return emConnect;
    }
    const QByteArray serial = FSerialNumber.toLatin1();
    int status = -3;
    // If every product fails, status holds the last failure.
    for (int product : FtdiProducts) {
        status = ftdi_usb_open_desc(FFtdi, FtdiVendor, product, nullptr, serial.constData());
        if (status >= 0)
            break;
    }
    bool ok = Check(status, "Open_USB_Device_By_Serial_Number");
    if (ok) {
        // The && chain stops at the first failing step. The latency is clamped to the timer's byte
        // range, so 0 becomes 1 and 300 becomes 255.
        ok = Check(ftdi_usb_reset(FFtdi), "FT_ResetDevice")
            && Check(ftdi_set_latency_timer(FFtdi, static_cast<unsigned char>(std::clamp<quint32>(settings.USBLatency, 1, 255))),
                     "FT_SetLatencyTimer")
            && Check(ftdi_read_data_set_chunksize(FFtdi, TransferSize), "FT_SetUSBParameters")
            && Check(ftdi_write_data_set_chunksize(FFtdi, TransferSize), "FT_SetUSBParameters")
            && Check(ftdi_set_baudrate(FFtdi, static_cast<int>(settings.BaudRate)), "FT_SetBaudRate")
            && Check(ftdi_set_line_property(FFtdi, BITS_8, STOP_BIT_1, NONE), "FT_SetDataCharacteristics");
        if (ok) {
            FFtdi->usb_read_timeout = static_cast<int>(settings.ReceiveTimeout);
            FFtdi->usb_write_timeout = static_cast<int>(settings.ReceiveTimeout);
        } else {
            // The device was opened but could not be configured, so it is closed before the
            // context is freed.
            ftdi_usb_close(FFtdi);
        }
    }
    if (!ok) {
        ftdi_free(FFtdi);
        FFtdi = nullptr;
        return emConnect;
    }
    // FStop may still be true from an earlier Close or lost link; without this reset the new loop
    // would exit at once.
    FStop = false;
    FReceiveThread = std::thread([this] { ReceiveLoop(); });
    return emNone;
}

std::unique_lock<std::mutex> TFtdiGaugePort::LockForCaller()
{
    // The counter rises before blocking so that ReadChunk sees a waiter. The returned lock stays
    // held until the caller's scope ends.
    ++FCallersWaiting;
    std::unique_lock lock(FContextLock);
    --FCallersWaiting;
    return lock;
}

int TFtdiGaugePort::ReadChunk(unsigned char *buffer, int size)
{
    // std::mutex gives no fairness, so without this 100 µs back-off the loop could take the lock
    // again right after releasing it and keep a writer waiting.
    while (FCallersWaiting.load() > 0 && !FStop)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::lock_guard guard(FContextLock);
    // Returns after the latency timer when nothing arrived.
    return ftdi_read_data(FFtdi, buffer, size);
}

void TFtdiGaugePort::LostLink(int status)
{
    {
        // The error text is read from the context, which a caller may be using, so the lock is
        // taken.
        std::lock_guard guard(FContextLock);
        SetErrorText(QStringLiteral("FT_Read - ") + QString::fromLocal8Bit(ftdi_get_error_string(FFtdi)));
    }
    // Setting FStop ends the loop and makes IsOpen false. The negative libftdi status is reported
    // as a drop.
    FStop = true;
    ReportState(false, status);
}

void TFtdiGaugePort::ReceiveLoop()
{
    unsigned char buffer[255];
    while (!FStop) {
        const int count = ReadChunk(buffer, sizeof buffer);
        // A count of 0 means nothing arrived before the read returned, so the loop simply reads
        // again.
        if (count > 0)
            Deliver(buffer, count);
        else if (count < 0)
            LostLink(count);
    }
}

void TFtdiGaugePort::Close()
{
    if (!FFtdi)
        return;
    // The thread is joined before the context it reads from is closed and freed.
    FStop = true;
    if (FReceiveThread.joinable())
        FReceiveThread.join();
    ftdi_usb_close(FFtdi);
    ftdi_free(FFtdi);
    FFtdi = nullptr;
}

bool TFtdiGaugePort::IsOpen() const
{
    // After a lost link, IsOpen is false although the context remains until Close.
    return FFtdi != nullptr && !FStop;
}

TErrMsg TFtdiGaugePort::Write(const QByteArray &bytes)
{
    if (!IsOpen())
        return emSendData;
    const auto lock = LockForCaller();
    const int written = ftdi_write_data(FFtdi, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        static_cast<int>(bytes.size()));
    if (written != bytes.size()) {
        // A short but nonnegative count is passed to Check as a negative status, so an error text
        // is still recorded.
        Check(written < 0 ? written : -666, "FT_Write");
        return emSendData;
    }
    return emNone;
}

void TFtdiGaugePort::PurgeReceive()
{
    if (!IsOpen())
        return;
    const auto lock = LockForCaller();
    Check(ftdi_tciflush(FFtdi), "FT_Purge RX");
}

void TFtdiGaugePort::SetBaudRate(quint32 baudRate)
{
    if (!IsOpen())
        return;
    const auto lock = LockForCaller();
    Check(ftdi_set_baudrate(FFtdi, static_cast<int>(baudRate)), "FT_SetBaudRate");
}

void TFtdiGaugePort::SetLatency(quint32 latencyMs)
{
    if (!IsOpen())
        return;
    const auto lock = LockForCaller();
    // The same clamp as in Open applies, so out-of-range values are pinned to 1 or 255.
    Check(ftdi_set_latency_timer(FFtdi, static_cast<unsigned char>(std::clamp<quint32>(latencyMs, 1, 255))),
          "FT_SetLatencyTimer");
}
