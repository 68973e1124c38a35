/*
 * Serial port discovery over udev. Enumerate lists the current tty devices that pass IsSerialPort,
 * and monitoring installs a TUdevWatch on the tty subsystem whose add and remove events become
 * OnFound and OnLost calls.
 */
#include "UdevSerialDiscovery.h"

#include "LinuxDiscoveryPlatform.h"

#include <libudev.h>

TUdevSerialDiscovery::~TUdevSerialDiscovery() = default;

int TUdevSerialDiscovery::Enumerate(QList<TSerialPortInfo> &ports)
{
    // The list is cleared first, so the caller gets an empty list even on errNoUdev.
    ports.clear();
    if (!FUdev)
        return TLinuxDiscoveryPlatform::errNoUdev;
    ForEachDevice(FUdev, "tty", [&ports](udev_device *tty) {
        if (IsSerialPort(tty))
            ports.append(SerialPortInfoOf(tty));
    });
    return 0;
}

int TUdevSerialDiscovery::StartMonitoring()
{
    const auto changed = [this](const QString &action, udev_device *tty) { Changed(action, tty); };
    // The null devtype matches every tty device. If a watch already runs, the result is 0 and
    // OnStarted is not called again.
    return StartWatch(FWatch, FUdev, "tty", nullptr, changed, OnStarted) ? 0 : TLinuxDiscoveryPlatform::errMonitor;
}

void TUdevSerialDiscovery::StopMonitoring()
{
    StopWatch(FWatch, OnStopped);
}

void TUdevSerialDiscovery::Changed(const QString &action, udev_device *tty)
{
    if (action == QLatin1String("add")) {
        if (IsSerialPort(tty) && OnFound)
            OnFound(SerialPortInfoOf(tty));
    } else if (action == QLatin1String("remove")) {
        // The device is gone from sysfs: its name is all that is left.
        TSerialPortInfo port;
        // IsSerialPort cannot be checked on a removed device, so only the nonzero number derived
        // from its name filters it. Listeners match lost ports by PortNumber.
        port.Name = QString::fromUtf8(udev_device_get_sysname(tty));
        port.PortNumber = SerialPortNumber(port.Name);
        if (port.PortNumber != 0 && OnLost)
            OnLost(port);
    }
}
