/*
 * Decides which found devices count as usable gauges, and keeps their list in step with the
 * connection manager's found and lost reports. GaugeListEntry filters one device by transport and
 * edition and builds its caption and image. TGaugeList::DeviceFound runs that filter, drops
 * repeats through SameGauge and raises OnAdded. DeviceLost and the serial rules take entries out
 * through Remove, which raises OnRemoved. The port number given by SetRs232 decides which serial
 * records are kept.
 */
#include "GaugeList.h"

namespace {

bool NamesCoatingGauge(const QString &name)
{
    return name.contains(QLatin1String("Gauge_ZT6")) || name.contains(QLatin1String("Gauge_ZT7"))
        || name.contains(QLatin1String("Gauge_ZT8"));
}

bool NamesUsbAdapter(const QString &name)
{
    // Spaces are dropped and letters upper-cased before matching, so the spacing and case of the
    // reported name do not matter.
    const QString packed = QString(name).remove(u' ').toUpper();
    return packed.contains(QLatin1String("SOLVANTA7USBADAPTER"))
        || packed.contains(QLatin1String("SOLVANTA7USBMULTIBOX"));
}

QString Caption(const QString &name, const QString &suffix)
{
    // A name that already holds a parenthesis is shown as it is; otherwise the suffix follows
    // after a space, so name X with serial 123 becomes "X (123)".
    if (suffix.isEmpty() || name.contains(u'('))
        return name;
    return name + u' ' + suffix;
}

// The same gauge as far as the list is concerned.
bool SameGauge(TPort port, const TDevice &a, const TDevice &b)
{
    switch (port) {
    case portCOM:
        return a.PortNumber == b.PortNumber;
    case portUSB:
        return a.Name == b.Name && a.SerialNumber == b.SerialNumber;
    case portIrDA:
    case portBT:
        return a.Name == b.Name && a.Address == b.Address;
    case portNone:
        break;
    }
    return false;
}

} // namespace

std::optional<TGaugeListEntry> GaugeListEntry(TPort port, const TDevice &device, TEdition edition, int rs232)
{
    TGaugeListEntry entry;
    entry.Port = port;
    entry.Device = device;
    const bool coating = edition == edCoatingThickness;
    switch (port) {
    case portCOM:
        if (device.PortNumber == 0 || device.PortNumber != rs232 || device.PortName.isEmpty())
            return std::nullopt;
        entry.Caption = Caption(device.Name, {});
        entry.Image = giSerial;
        return entry;
    case portUSB:
        // On USB the coating gauge names count only in the coating edition, while the adapter
        // names count in every edition.
        if (!(coating && NamesCoatingGauge(device.Name)) && !NamesUsbAdapter(device.Name))
            return std::nullopt;
        entry.Caption = Caption(device.Name, u'(' + device.SerialNumber + u')');
        entry.Image = giUsb;
        return entry;
    case portIrDA:
        if (!device.Name.contains(QLatin1String("Solvanta 7")))
            return std::nullopt;
        entry.Caption = Caption(device.Name, u'(' + device.SerialNumber + u')');
        entry.Image = giIrda;
        return entry;
    case portBT:
        if (!coating || !NamesCoatingGauge(device.Name))
            return std::nullopt;
        entry.Caption = Caption(device.Name, device.Address);
        entry.Image = device.Paired ? giBluetoothKnown : giBluetoothUnknown;
        return entry;
    case portNone:
        break;
    }
    return std::nullopt;
}

void TGaugeList::Remove(int index)
{
    const TGaugeListEntry entry = FEntries.takeAt(index);
    if (OnRemoved)
        OnRemoved(entry);
}

void TGaugeList::DeviceFound(TPort port, const TDevice &device)
{
    if (port == portCOM) {
        // One serial gauge at most: the port chosen in the settings. A record
        // without a name (the choice "None") clears it.
        if (device.PortNumber != FRs232)
            return;
        bool samePortListed = false;
        // Walking backwards lets Remove take entries out without shifting those still to visit;
        // serial entries for another port number are removed, and every serial entry when the name
        // is empty.
        for (int i = FEntries.size() - 1; i >= 0; --i) {
            if (FEntries[i].Port != portCOM)
                continue;
            if (device.Name.isEmpty() || FEntries[i].Device.PortNumber != device.PortNumber)
                Remove(i);
            else
                samePortListed = true;
        }
        // The chosen port is already listed, so the existing entry stays and no second OnAdded is
        // raised.
        if (samePortListed)
            return;
    }
    const std::optional<TGaugeListEntry> entry = GaugeListEntry(port, device, FEdition, FRs232);
    if (!entry)
        return;
    // A device reported again (a second discovery pass) keeps its one item.
    for (const TGaugeListEntry &listed : std::as_const(FEntries))
        if (listed.Port == port && SameGauge(port, listed.Device, device))
            return;
    // Only a device passing the filter and not yet listed under the same transport is appended.
    FEntries.append(*entry);
    if (OnAdded)
        OnAdded(*entry);
}

void TGaugeList::DeviceLost(TPort port, const TDevice &device)
{
    for (int i = 0; i < FEntries.size(); ++i) {
        // Only the first match is removed; DeviceFound keeps at most one entry per gauge and
        // transport.
        if (FEntries[i].Port == port && SameGauge(port, FEntries[i].Device, device)) {
            Remove(i);
            return;
        }
    }
}
