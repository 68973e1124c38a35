/*
 * Lists USB devices from udev, pairing each with the first serial port found beneath it. Hot-plug
 * add and remove events become OnInserted and OnRemoved calls. FKnown keeps what was reported for
 * each sysfs path, so a removal reports the same information even though the device's sysfs
 * attributes are gone.
 */
#include "UdevUsbMonitor.h"

#include "LinuxDiscoveryPlatform.h"

#include <libudev.h>

TUdevUsbMonitor::~TUdevUsbMonitor() = default;

int TUdevUsbMonitor::Enumerate(QList<TUsbDeviceInfo> &devices)
{
    devices.clear();
    if (!FUdev)
        return TLinuxDiscoveryPlatform::errNoUdev;
    // The serial port each USB device provides.
    QHash<QString, TSerialPortInfo> portOf;
    // The first pass maps each USB device's syspath to the first serial port found under it; later
    // ports of the same device are ignored.
    ForEachDevice(FUdev, "tty", [&portOf](udev_device *tty) {
        udev_device *usb = IsSerialPort(tty) ? UsbDeviceOf(tty) : nullptr;
        const QString key = usb ? QString::fromUtf8(udev_device_get_syspath(usb)) : QString();
        if (usb && !portOf.contains(key))
            portOf.insert(key, SerialPortInfoOf(tty));
    });
    ForEachDevice(FUdev, "usb", [&](udev_device *usb) {
        // qstrcmp accepts a null devtype, and such entries are skipped just like interfaces.
        if (qstrcmp(udev_device_get_devtype(usb), "usb_device") != 0)
            return;
        const QString key = QString::fromUtf8(udev_device_get_syspath(usb));
        TUsbDeviceInfo info = UsbDeviceInfoOf(usb);
        const auto port = portOf.constFind(key);
        if (port != portOf.constEnd()) {
            info.PortName = port->Name;
            info.PortNumber = port->PortNumber;
        }
        // Enumerate also fills FKnown, so devices listed now are reported with the same
        // information when they are removed later.
        FKnown.insert(key, info);
        devices.append(info);
    });
    return 0;
}

int TUdevUsbMonitor::Start()
{
    const auto changed = [this](const QString &action, udev_device *usb) { Changed(action, usb); };
    return StartWatch(FWatch, FUdev, "usb", "usb_device", changed, OnStarted) ? 0
                                                                                : TLinuxDiscoveryPlatform::errMonitor;
}

void TUdevUsbMonitor::Stop()
{
    StopWatch(FWatch, OnStopped);
}

void TUdevUsbMonitor::Changed(const QString &action, udev_device *usb)
{
    const QString key = QString::fromUtf8(udev_device_get_syspath(usb));
    if (action == QLatin1String("add")) {
        const TUsbDeviceInfo info = UsbDeviceInfoOf(usb);
        FKnown.insert(key, info);
        if (OnInserted)
            OnInserted(info);
    } else if (action == QLatin1String("remove")) {
        // A device that was never listed is read from the removal event itself, where
        // UsbDeviceInfoOf falls back to the PRODUCT property for its ids.
        const TUsbDeviceInfo info = FKnown.contains(key) ? FKnown.take(key) : UsbDeviceInfoOf(usb);
        if (OnRemoved)
            OnRemoved(info);
    }
}
