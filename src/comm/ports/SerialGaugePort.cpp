/*
 * Drives a gauge over a serial device through QSerialPort. Open names the device, opens it
 * read-write, sets the baud rate from the settings and 8N1 without flow control, then drops
 * anything already buffered. Received bytes reach Deliver through ReadAvailable, either from the
 * readyRead signal or from Poll. A resource error on an open port closes it and reports the port
 * as down through ReportState.
 */
#include "SerialGaugePort.h"

TSerialGaugePort::TSerialGaugePort(const QString &path) : FPath(path)
{
    QObject::connect(&FSerial, &QSerialPort::readyRead, &FSerial, [this] { ReadAvailable(); });
    // Only a resource error on a port that is still open counts; since the handler closes the
    // port, a later error does not report it again.
    QObject::connect(&FSerial, &QSerialPort::errorOccurred, &FSerial, [this](QSerialPort::SerialPortError error) {
        // The device went away (USB adapter pulled, pty master closed).
        if (error == QSerialPort::ResourceError && FSerial.isOpen()) {
            SetErrorText(FSerial.errorString());
            FSerial.close();
            ReportState(false, static_cast<int>(error));
        }
    });
}

TErrMsg TSerialGaugePort::Open(const TPortSettings &settings)
{
    FSerial.setPortName(FPath);
    if (!FSerial.open(QIODevice::ReadWrite)) {
        SetErrorText(FPath + QStringLiteral(": ") + FSerial.errorString());
        return emConnect;
    }
    const bool configured = FSerial.setBaudRate(static_cast<qint32>(settings.BaudRate))
        && FSerial.setDataBits(QSerialPort::Data8) && FSerial.setParity(QSerialPort::NoParity)
        && FSerial.setStopBits(QSerialPort::OneStop) && FSerial.setFlowControl(QSerialPort::NoFlowControl);
    // A setting the device refuses closes the port again, so a failed Open does not leave it open
    // and half configured.
    if (!configured) {
        SetErrorText(FPath + QStringLiteral(": ") + FSerial.errorString());
        FSerial.close();
        return emConnect;
    }
    FSerial.clear(QSerialPort::AllDirections);
    return emNone;
}

void TSerialGaugePort::Close()
{
    if (FSerial.isOpen())
        FSerial.close();
}

bool TSerialGaugePort::IsOpen() const
{
    return FSerial.isOpen();
}

TErrMsg TSerialGaugePort::Write(const QByteArray &bytes)
{
    if (!FSerial.isOpen() || FSerial.write(bytes) != bytes.size())
        return emSendData;
    FSerial.flush();
    return emNone;
}

void TSerialGaugePort::PurgeReceive()
{
    if (!FSerial.isOpen())
        return;
    // Drops both the driver's input buffer and anything QSerialPort has already read into its own
    // buffer.
    FSerial.clear(QSerialPort::Input);
    FSerial.readAll();
}

void TSerialGaugePort::Poll()
{
    if (FSerial.isOpen() && FSerial.bytesAvailable() > 0)
        ReadAvailable();
}

void TSerialGaugePort::SetBaudRate(quint32 baudRate)
{
    if (FSerial.isOpen())
        FSerial.setBaudRate(static_cast<qint32>(baudRate));
}

void TSerialGaugePort::ReadAvailable()
{
    const QByteArray bytes = FSerial.readAll();
    Deliver(reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int>(bytes.size()));
}

bool TSerialGaugePort::WaitForData(int ms)
{
    if (!FSerial.isOpen())
        return false;
    // A timeout clears the error it leaves and still returns true; false means only that the port
    // is closed.
    if (!FSerial.waitForReadyRead(ms))
        FSerial.clearError();
    return true;
}
