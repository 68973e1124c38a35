/*
 * Implements the discovery platform on Linux around one udev handle. Load opens the handle and
 * works out the available transports, and Unload drops both. The Create methods hand out serial
 * and USB discovery bound to that handle, or null when Load failed. The transport set is worked
 * out again whenever udev reports a change in the bluetooth subsystem, and OnChanged fires only
 * when the set really differs. FTDI devices are listed straight from libftdi, and Wait pumps the
 * Qt event loop so callbacks keep running while it blocks.
 */
#include "LinuxDiscoveryPlatform.h"

#include "QtBluetoothDiscovery.h"
#include "UdevSerialDiscovery.h"
#include "UdevUsbMonitor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <ftdi.h>
#include <libusb.h>
#include <libudev.h>

#include <thread>

TLinuxDiscoveryPlatform::TLinuxDiscoveryPlatform() = default;

TLinuxDiscoveryPlatform::~TLinuxDiscoveryPlatform() = default;

int TLinuxDiscoveryPlatform::Load()
{
    FUdev = NewUdev();
    if (!FUdev)
        return errNoUdev;
    // Clearing the set first makes the first RecheckPorts compare against nothing, so OnChanged
    // fires on load whenever any transport exists.
    FPorts = {};
    RecheckPorts();
    FAdapterWatch = std::make_unique<TUdevWatch>(FUdev.get(), "bluetooth", nullptr,
                                                  [this](const QString &, udev_device *) { RecheckPorts(); });
    return 0;
}

void TLinuxDiscoveryPlatform::Unload()
{
    // The watch holds the raw udev pointer, so it is destroyed before the handle.
    FAdapterWatch.reset();
    FUdev.reset();
    FPorts = {};
}

QString TLinuxDiscoveryPlatform::Version() const
{
    const ftdi_version_info ftdi = ftdi_get_library_version();
    return QStringLiteral("udev, libftdi %1, Qt Bluetooth %2").arg(QString::fromUtf8(ftdi.version_str),
                                                                   QString::fromUtf8(qVersion()));
}

TPorts TLinuxDiscoveryPlatform::AvailablePorts() const
{
    return FPorts;
}

void TLinuxDiscoveryPlatform::RecheckPorts()
{
    TPorts ports;
    if (FUdev) {
        ports.Include(portCOM);
        // USB counts only when the kernel exposes a USB bus in sysfs; serial counts whenever udev
        // is open.
        if (QFileInfo::exists(QStringLiteral("/sys/bus/usb")))
            ports.Include(portUSB);
    }
    // Bluetooth depends only on an adapter being present, not on udev.
    if (!TQtBluetoothDiscovery::Radios().isEmpty())
        ports.Include(portBT);
    const bool changed = !(ports == FPorts);
    FPorts = ports;
    if (changed && OnChanged)
        OnChanged();
}

QString TLinuxDiscoveryPlatform::ErrorText(int code) const
{
    switch (code) {
    case errNoUdev:
        return QStringLiteral("The device manager (udev) is not available");
    case errMonitor:
        return QStringLiteral("Device monitoring could not be started");
    case errFtdi:
        return QStringLiteral("The FTDI device list could not be read");
    case errBluetoothStart:
        return QStringLiteral("Bluetooth discovery could not be started");
    default:
        return QStringLiteral("Platform error %1").arg(code);
    }
}

std::unique_ptr<ISerialDiscovery> TLinuxDiscoveryPlatform::CreateSerialDiscovery()
{
    return FUdev ? std::make_unique<TUdevSerialDiscovery>(FUdev.get()) : nullptr;
}

std::unique_ptr<IUsbMonitor> TLinuxDiscoveryPlatform::CreateUsbMonitor()
{
    return FUdev ? std::make_unique<TUdevUsbMonitor>(FUdev.get()) : nullptr;
}

std::unique_ptr<IBluetoothDiscovery> TLinuxDiscoveryPlatform::CreateBluetoothDiscovery()
{
    return std::make_unique<TQtBluetoothDiscovery>();
}

int TLinuxDiscoveryPlatform::FtdiDeviceList(QList<TFtdiDeviceInfo> &devices)
{
    devices.clear();
    ftdi_context *ftdi = ftdi_new();
    if (!ftdi)
        return errFtdi;
    ftdi_device_list *list = nullptr;
    // Vendor and product 0: every FTDI converter libftdi knows.
    if (ftdi_usb_find_all(ftdi, &list, 0, 0) < 0) {
        ftdi_free(ftdi);
        return errFtdi;
    }
    for (ftdi_device_list *node = list; node; node = node->next) {
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(node->dev, &descriptor);
        char description[65] = {};
        char serial[17] = {};
        TFtdiDeviceInfo info;
        info.Type = descriptor.bcdDevice;
        // Location packs the bus number above the device address: bus 1, address 5 gives 0x105.
        info.Location = (static_cast<quint32>(libusb_get_bus_number(node->dev)) << 8)
            | libusb_get_device_address(node->dev);
        // A device that cannot be opened (in use, no permission) gives no strings.
        if (ftdi_usb_get_strings(ftdi, node->dev, nullptr, 0, description, sizeof description, serial,
                                 sizeof serial) == 0) {
            // Only a device whose strings were read gets an Id and texts; the others are still
            // listed with Type and Location, and the rest left at its defaults.
            info.Id = (static_cast<quint32>(descriptor.idVendor) << 16) | descriptor.idProduct;
            info.Description = QString::fromLatin1(description);
            info.SerialNumber = QString::fromLatin1(serial);
        }
        devices.append(info);
    }
    // The list and the context are freed on the success path; the early failure path frees the
    // context alone.
    ftdi_list_free(&list);
    ftdi_free(ftdi);
    return 0;
}

void TLinuxDiscoveryPlatform::Wait(int ms)
{
    // A zero or negative ms returns at once without a step.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        WaitStep();
}

void TLinuxDiscoveryPlatform::WaitStep()
{
    // Events are processed only on the application's main thread; elsewhere, or with no
    // application object, the step only sleeps.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
    // The 1 ms sleep keeps Wait from spinning a core while it polls the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
