/*
 * Turns a command-line port text into a TPortAddress and then into an opened TZYKComm2Item.
 * ParsePortAddress clears the address, splits the text at its first colon into a scheme and the
 * rest, and fills in the kind, port type and device fields for that scheme. OpenPortAddress calls
 * it, applies fixed timing settings, and then either attaches the in-process demo transport or
 * gives the item a one-device list and selects that device before opening. Each failure returns
 * false or nullptr with the reason in error.
 */
#include "sim/PortAddress.h"

#include "base/ProgramInfo.h"
#include "comm/ZYKComm2Item.h"
#include "comm/ports/GaugePort.h"
#include "comm/ports/TcpGaugePort.h"
#include "sim/GaugeSimulator.h"

namespace {

// ---- demo gauge -----------------------------------------------------------
// The one place where the built-in demo gauge is wired in: it returns the PC
// end of an in-process loopback pair whose other end the gauge simulator
// serves (the end keeps the simulator alive through TGaugePort::KeepAlive).
// The demo gauge follows the edition.
std::unique_ptr<TGaugePort> OpenDemoGauge(bool ultrasonic, QString &error)
{
    std::unique_ptr<TGaugeSimulator> simulator =
        TGaugeSimulator::FromScenario(TGaugeSimulator::DemoScenario(ultrasonic), &error);
    // A null simulator ends the open with nullptr, and error holds whatever FromScenario wrote
    // through the pointer it was given.
    if (!simulator)
        return nullptr;
    return TGaugeSimulator::Attach(std::shared_ptr<TGaugeSimulator>(std::move(simulator)));
}
// ---------------------------------------------------------------------------

bool ParseSerial(const QString &rest, TPortAddress &address, QString &error)
{
    QString path = rest;
    // The last '@' splits off the baud rate, so the path itself may contain '@'. For example,
    // "ttyUSB0@115200" gives the path "ttyUSB0" and a baud rate of 115200.
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        bool ok = false;
        const uint baud = rest.mid(at + 1).toUInt(&ok);
        // A rate that is not a number, is zero, or is left empty after "@" is rejected. Without
        // any '@', the 57600 default from TPortAddress is kept.
        if (!ok || baud == 0) {
            error = QStringLiteral("Bad baud rate in port: ") + rest.mid(at + 1);
            return false;
        }
        address.BaudRate = baud;
        path = rest.left(at);
    }
    if (path.isEmpty()) {
        error = QStringLiteral("Missing device path: serial:PATH[@BAUD]");
        return false;
    }
    address.Kind = TPortAddress::psSerial;
    address.Port = portCOM;
    address.Device.Name = path;
    // A relative name is put under /dev, so "ttyUSB0" opens "/dev/ttyUSB0", while Name keeps the
    // text as given.
    address.Device.DevicePath = path.startsWith(u'/') ? path : QStringLiteral("/dev/") + path;
    address.Device.Connected = 1;
    return true;
}

} // namespace

bool ParsePortAddress(const QString &text, TPortAddress &address, QString &error)
{
    // The address is reset first, so no field or baud rate left over from an earlier parse
    // survives a new one.
    address = TPortAddress{};
    // With no colon, the scheme is the whole text and the rest is empty. So a bare "serial"
    // reaches ParseSerial with an empty path and fails there.
    const qsizetype colon = text.indexOf(u':');
    const QString scheme = colon < 0 ? text : text.left(colon);
    const QString rest = colon < 0 ? QString() : text.mid(colon + 1);
    // "demo" is matched against the whole text, so "demo:anything" falls through to the generic
    // error.
    if (text == QLatin1String("demo")) {
        address.Kind = TPortAddress::psDemo;
        address.Device.Name = QStringLiteral("Demo gauge");
        return true;
    }
    if (scheme == QLatin1String("serial"))
        return ParseSerial(rest, address, error);
    // An ftdi or bt scheme with nothing after the colon is not accepted here and ends at the
    // generic error below.
    if (scheme == QLatin1String("ftdi") && !rest.isEmpty()) {
        address.Kind = TPortAddress::psFtdi;
        address.Port = portUSB;
        address.Device.Name = rest;
        address.Device.SerialNumber = rest;
        address.Device.Connected = 1;
        return true;
    }
    if (scheme == QLatin1String("bt") && !rest.isEmpty()) {
        address.Kind = TPortAddress::psBluetooth;
        address.Port = portBT;
        // The Bluetooth address is upper-cased, so letter case in the command line does not
        // matter.
        address.Device.Name = rest.toUpper();
        address.Device.Address = rest.toUpper();
        return true;
    }
    if (scheme == QLatin1String("tcp")) {
        QString host;
        quint16 port = 0;
        // The full text, including "tcp:", is validated by TTcpGaugePort. The parsed host and port
        // are only used for that check, and the device keeps the full text as its name and path.
        if (!TTcpGaugePort::ParseAddress(text, host, port)) {
            error = QStringLiteral("Bad port: ") + text + QStringLiteral(" (expected tcp:HOST:PORT)");
            return false;
        }
        address.Kind = TPortAddress::psTcp;
        address.Port = portCOM;
        address.Device.Name = text;
        address.Device.DevicePath = text;
        address.Device.Connected = 1;
        return true;
    }
    error = QStringLiteral("Bad port: ") + text
        + QStringLiteral(" (expected serial:PATH[@BAUD], ftdi:SERIAL, bt:ADDRESS, tcp:HOST:PORT or demo)");
    return false;
}

std::unique_ptr<TZYKComm2Item> OpenPortAddress(const QString &text, QString &error)
{
    // Uses the running program's edition to choose which demo gauge to open.
    return OpenPortAddress(text, TProgramInfo::Current().Edition(), error);
}

std::unique_ptr<TZYKComm2Item> OpenPortAddress(const QString &text, TEdition edition, QString &error)
{
    TPortAddress address;
    if (!ParsePortAddress(text, address, error))
        return nullptr;
    auto item = std::make_unique<TZYKComm2Item>();
    item->SetCmdSendDelay(10);
    item->SetRetryMax(2);
    item->SetUSBLatency(5);
    item->SetBaudRate(address.BaudRate);
    if (address.Kind == TPortAddress::psDemo) {
        // The demo path skips device selection entirely. The transport is attached directly, and
        // its flavour follows the edition.
        std::unique_ptr<TGaugePort> demo = OpenDemoGauge(edition == edUltrasonic, error);
        if (!demo)
            return nullptr;
        item->AttachTransport(std::move(demo));
    } else {
        // The list holds only the parsed device, so index 0 is always that device. Any selection
        // failure is reported as emNoDevice, whatever code was returned.
        item->SetDevices({address.Device});
        item->SetPort(address.Port);
        if (item->SelectDeviceIndex(0) != emNone) {
            error = ErrMsgText(emNoDevice);
            return nullptr;
        }
    }
    const TErrMsg result = item->Open(true);
    if (result != emNone) {
        // When a transport exists and has its own error text, it is appended after the error
        // message, separated by one space.
        const QString detail = item->Transport() ? item->Transport()->ErrorText() : QString();
        error = ErrMsgText(result) + (detail.isEmpty() ? QString() : QStringLiteral(" ") + detail);
        return nullptr;
    }
    return item;
}
