/*
 * Wraps libudev for the serial discovery and the USB monitor. The deleters let unique_ptr release
 * udev handles, and free functions turn a tty or USB device's sysfs attributes and udev properties
 * into TSerialPortInfo or TUsbDeviceInfo. ForEachDevice walks every device of one subsystem.
 * TUdevWatch opens a netlink monitor filtered to one subsystem and, through a QSocketNotifier on
 * its descriptor, passes each received action and device to a handler on the event loop.
 * StartWatch and StopWatch create or drop a watch held in the caller's unique_ptr, and call the
 * started or stopped callback only when that state really changes.
 */
#include "UdevDevices.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <libudev.h>

void TUdevDeleter::operator()(udev *u) const { udev_unref(u); }
void TUdevDeleter::operator()(udev_device *d) const { udev_device_unref(d); }
void TUdevDeleter::operator()(udev_monitor *m) const { udev_monitor_unref(m); }

// udev_new can fail and return null; the TUdev is then empty, and the discovery classes check for
// a null udev and return errNoUdev.
TUdev NewUdev()
{
    return TUdev(udev_new());
}

namespace {

// libudev returns null for an absent attribute or property; that becomes a null QString, so
// callers only need to test isEmpty().
QString Text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString Property(udev_device *device, const char *name)
{
    return Text(udev_device_get_property_value(device, name));
}

// The value is trimmed, so an attribute holding only whitespace counts as empty in the fallbacks
// below.
QString SysAttr(udev_device *device, const char *name)
{
    return Text(udev_device_get_sysattr_value(device, name)).trimmed();
}

// udev's "\x20"-style escapes of the *_ENC properties.
QString DecodeUdevText(const QString &encoded)
{
    QByteArray out;
    const QByteArray in = encoded.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out).trimmed();
}

} // namespace

int SerialPortNumber(const QString &name)
{
    // The lazy first group leaves every trailing digit to the number. "ttyAMA10" splits into
    // "ttyAMA" and 10, giving 193+10 = 203. A name with no trailing digit does not match and
    // yields 0.
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    const QString family = match.captured(1);
    const int n = match.captured(2).toInt();
    struct TRange
    {
        const char *family;
        int base;
        int size;
    };
    // Each listed family gets 64 numbers, e.g. "ttyUSB3" gives 65+3 = 68. "ttyS64" falls outside
    // its range and gives 0, since the next block starts at 65.
    static const TRange ranges[] = {{"ttyS", 1, 64}, {"ttyUSB", 65, 64}, {"ttyACM", 129, 64}};
    for (const TRange &range : ranges)
        if (family == QLatin1String(range.family))
            return n < range.size ? range.base + n : 0;
    if (!family.startsWith(QLatin1String("tty")))
        return 0;
    // All other tty families share 193..255, so n from 0 to 62 only. Two such families with the
    // same n get the same number.
    return n < 63 ? 193 + n : 0;
}

bool IsSerialPort(udev_device *tty)
{
    if (!udev_device_get_parent(tty))
        return false;   // consoles, ptmx and the like have no device behind them
    const QString type = SysAttr(tty, "type");
    if (type == QLatin1String("0"))
        return false;   // an 8250 slot without a UART
    // Beyond the two checks above, a port whose name maps to no number (0) is also dropped, so
    // every offered port has a nonzero PortNumber.
    return SerialPortNumber(Text(udev_device_get_sysname(tty))) != 0;
}

TSerialPortInfo SerialPortInfoOf(udev_device *tty)
{
    TSerialPortInfo port;
    port.Name = Text(udev_device_get_sysname(tty));
    port.Node = Text(udev_device_get_devnode(tty));
    // Some devices have no devnode recorded in udev; the node is then assumed to be
    // /dev/<sysname>.
    if (port.Node.isEmpty())
        port.Node = QStringLiteral("/dev/") + port.Name;
    port.PortNumber = SerialPortNumber(port.Name);
    // Only ports on a USB device get a BusDescription here. Others stay empty, and the manager may
    // fill them from its USB list.
    if (udev_device *usb = UsbDeviceOf(tty))
        port.BusDescription = UsbModelText(usb);
    return port;
}

udev_device *UsbDeviceOf(udev_device *device)
{
    const char *type = udev_device_get_devtype(device);
    const char *subsystem = udev_device_get_subsystem(device);
    if (type && subsystem && qstrcmp(type, "usb_device") == 0 && qstrcmp(subsystem, "usb") == 0)
        return device;
    // libudev ties the returned parent to the child device and does not reference it separately.
    // The pointer is only valid while the child is still referenced.
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

QString UsbModelText(udev_device *usb)
{
    // The order of preference is the decoded ID_MODEL_ENC property, then the sysfs "product"
    // attribute, then the plain ID_MODEL property.
    const QString encoded = Property(usb, "ID_MODEL_ENC");
    if (!encoded.isEmpty())
        return DecodeUdevText(encoded);
    const QString product = SysAttr(usb, "product");
    return product.isEmpty() ? Property(usb, "ID_MODEL") : product;
}

TUsbDeviceInfo UsbDeviceInfoOf(udev_device *usb)
{
    QString vendor = SysAttr(usb, "idVendor");
    QString product = SysAttr(usb, "idProduct");
    QString serial = SysAttr(usb, "serial");
    // After a removal the sysfs attributes are gone. PRODUCT such as "403/6001/600" then gives
    // vendor "0403" and product "6001", zero-padded to four digits.
    if (vendor.isEmpty() || product.isEmpty()) {
        // Removed devices keep only the kernel's PRODUCT=vid/pid/bcd.
        const QStringList parts = Property(usb, "PRODUCT").split(u'/');
        if (parts.size() >= 2) {
            vendor = parts[0].rightJustified(4, u'0');
            product = parts[1].rightJustified(4, u'0');
        }
    }
    if (serial.isEmpty())
        serial = Property(usb, "ID_SERIAL_SHORT");

    TUsbDeviceInfo info;
    // Example: vendor 0403, product 6001, serial ab12, sysname 1-1.2 give
    // USB\VID_0403&PID_6001\AB12\1-1.2. The whole path is upper-cased, so later comparisons with
    // upper-cased paths match. An empty serial leaves an empty segment.
    info.Path = QStringLiteral("USB\\VID_%1&PID_%2\\%3\\%4")
                    .arg(vendor.toUpper(), product.toUpper(), serial, Text(udev_device_get_sysname(usb)))
                    .toUpper();
    info.FriendlyName = Property(usb, "ID_MODEL_FROM_DATABASE");
    info.BusDescription = UsbModelText(usb);
    // Without any model text, the description falls back to the ids, e.g. "USB device 0403:6001".
    info.Description = info.BusDescription.isEmpty()
        ? QStringLiteral("USB device %1:%2").arg(vendor, product) : info.BusDescription;
    info.Manufacturer = SysAttr(usb, "manufacturer");
    if (info.Manufacturer.isEmpty())
        info.Manufacturer = Property(usb, "ID_VENDOR_FROM_DATABASE");
    return info;
}

void ForEachDevice(udev *u, const char *subsystem, const std::function<void(udev_device *)> &visit)
{
    // A failure to create the enumerator visits nothing and reports nothing to the caller.
    udev_enumerate *enumerate = udev_enumerate_new(u);
    if (!enumerate)
        return;
    udev_enumerate_add_match_subsystem(enumerate, subsystem);
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry *entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        // A device that disappeared between the scan and this lookup yields null and is skipped.
        // Each device is released when the loop iteration ends, so visit must not keep the
        // pointer.
        TUdevDevice device(udev_device_new_from_syspath(u, udev_list_entry_get_name(entry)));
        if (device)
            visit(device.get());
    }
    udev_enumerate_unref(enumerate);
}

TUdevWatch::TUdevWatch(udev *u, const char *subsystem, const char *devtype, THandler handler)
    : FHandler(std::move(handler))
{
    // Without a udev daemon (containers, minimal systems) the kernel's own
    // events are the only ones there are.
    const char *source = QFileInfo::exists(QStringLiteral("/run/udev/control")) ? "udev" : "kernel";
    // Each failure below leaves FNotifier null, which is what IsValid reports to StartWatch.
    FMonitor.reset(udev_monitor_new_from_netlink(u, source));
    if (!FMonitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(FMonitor.get(), subsystem, devtype) < 0
        || udev_monitor_enable_receiving(FMonitor.get()) < 0) {
        FMonitor.reset();
        return;
    }
    FNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(FMonitor.get()), QSocketNotifier::Read);
    // The notifier is the connection context, so destroying the watch, and with it the notifier,
    // also disconnects Receive.
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { Receive(); });
}

TUdevWatch::~TUdevWatch() = default;

void TUdevWatch::Receive()
{
    // One device is read per notification. A failed receive is ignored, and the device is released
    // after the handler returns.
    TUdevDevice device(udev_monitor_receive_device(FMonitor.get()));
    if (!device)
        return;
    FHandler(Text(udev_device_get_action(device.get())), device.get());
}

bool StartWatch(std::unique_ptr<TUdevWatch> &watch, udev *u, const char *subsystem, const char *devtype,
                TUdevWatch::THandler handler, const std::function<void()> &onStarted)
{
    // A watch that already runs counts as success, and onStarted is not called a second time.
    if (watch)
        return true;
    auto started = std::make_unique<TUdevWatch>(u, subsystem, devtype, std::move(handler));
    if (!started->IsValid())
        return false;
    // The watch is installed before onStarted runs, so the callback already sees Monitoring() or
    // Running() as true.
    watch = std::move(started);
    if (onStarted)
        onStarted();
    return true;
}

void StopWatch(std::unique_ptr<TUdevWatch> &watch, const std::function<void()> &onStopped)
{
    if (!watch)
        return;
    // The watch is dropped before onStopped runs, so the callback already sees the stopped state.
    watch.reset();
    if (onStopped)
        onStopped();
}
