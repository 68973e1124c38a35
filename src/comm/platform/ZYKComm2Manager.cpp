/*
 * Coordinates four device channels, serial, USB, IrDA and Bluetooth, on top of an
 * IDiscoveryPlatform. Each mode setter creates or destroys a platform discovery object and wires
 * its callbacks to the handlers here. The handlers keep one TDevices list per port and report
 * changes both to the OnDevice and OnDiscovery callbacks and, through Notify, to every connection
 * item on that port. Manual modes list devices on demand through Discover; automatic modes rely on
 * platform monitoring or, for IrDA, a timer. USB gauges are found by matching FTDI driver entries
 * to USB device paths by vendor id, product id and serial number.
 */
#include "ZYKComm2Manager.h"

#include "DeviceRecords.h"

#include "base/UserDialog.h"

#include <algorithm>

namespace {

int IndexOf(const TDevices &list, const std::function<bool(const TDevice &)> &match)
{
    // This is a linear scan that returns the first match, or -1 when nothing matches. FoundDevice
    // and LostDevice ignore -1, so callers pass the result straight on.
    for (int i = 0; i < list.size(); ++i)
        if (match(list[i]))
            return i;
    return -1;
}

QString Hex4(quint32 value)
{
    // Only the low 16 bits are used, as four upper-case hex digits, zero-padded: 0x04036001 gives
    // "6001".
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// The USB device path belongs to this FTDI device: it names its vendor id,
// product id and serial number.
bool PathMatchesFtdi(const QString &path, const TDevice &ftdi)
{
    const QString upper = path.toUpper();
    const quint32 id = static_cast<quint32>(ftdi.TypeCode);
    // For TypeCode 0x04036001 the path must contain both "6001" and "0403". An empty serial number
    // is contained in every string, so such a device matches on the two ids alone.
    return upper.contains(Hex4(id)) && upper.contains(Hex4(id >> 16))
        && upper.contains(ftdi.SerialNumber.toUpper());
}

} // namespace

TZYKComm2Manager::TZYKComm2Manager(std::unique_ptr<IDiscoveryPlatform> platform, QObject *parent)
    : QObject(parent), FPlatform(std::move(platform))
{
    // The first automatic IrDA pass comes after 5 s; IrDATimerElapsed then switches the timer to
    // 10 s.
    FIrdaTimer.setInterval(5000);
    connect(&FIrdaTimer, &QTimer::timeout, this, [this] { IrDATimerElapsed(); });
    FPlatform->OnChanged = [this] { HardwareChanged(); };
    const int result = FPlatform->Load();
    // If Load fails, HardwareChanged never runs here, so FPorts is not read from the platform.
    // FWclVersion then shows the error code instead of a version.
    if (result != 0) {
        ShowPlatformError(result);
        FWclVersion = QStringLiteral("Error %1").arg(result);
        return;
    }
    FWclVersion = FPlatform->Version();
    HardwareChanged();
}

TZYKComm2Manager::~TZYKComm2Manager()
{
    // Whoever listens may already be half gone: the tear-down stays quiet.
    OnDiscoveryStarted = nullptr;
    OnDiscoveryStopped = nullptr;
    OnDiscoveryComplete = nullptr;
    OnDeviceFound = nullptr;
    OnDeviceLost = nullptr;
    OnHardwareChanged = nullptr;
    OnError = nullptr;
    FDialog = nullptr;
    // Items and callbacks are cleared before the Destroy calls below. The Stopped events raised
    // while stopping discovery therefore reach no listener and no item.
    FConnections.Clear();
    FSerialMode = smDisabled;
    FIrdaMode = imDisabled;
    FUsbMode = umDisabled;
    FBtMode = bmDisabled;
    DestroyBluetoothDiscovery();
    DestroySerialDiscovery();
    DestroyUsbMonitor();
    DestroyIrdaDiscovery();
    // The platform's OnChanged callback is cleared before Unload, so nothing the platform reports
    // while unloading can reach HardwareChanged.
    FPlatform->OnChanged = nullptr;
    FPlatform->Unload();
}

void TZYKComm2Manager::SetShowErrorMsg(bool show)
{
    FShowErrorMsg = show;
}

// ---- hardware and messages

void TZYKComm2Manager::HardwareChanged()
{
    // The old set is copied before it is replaced, so OnHardwareChanged can compare the two. Items
    // are notified even when nothing changed, and modes are not re-evaluated here.
    const TPorts oldPorts = FPorts;
    FPorts = FPlatform->AvailablePorts();
    if (OnHardwareChanged)
        OnHardwareChanged(this, oldPorts, FPorts);
    for (const auto &item : FConnections)
        item->Notify(this, neHardwareChanged, 0, TDevice{});
}

void TZYKComm2Manager::ShowPlatformError(int code)
{
    ShowError(FPlatform->ErrorText(code));
}

void TZYKComm2Manager::ShowError(const QString &text)
{
    if (FDialog)
        FDialog->ShowMessage(text);
}

void TZYKComm2Manager::ShowWarning(const QString &text)
{
    if (FDialog)
        FDialog->ShowMessage(text);
}

void TZYKComm2Manager::CommError(TErrMsg code, const QString &text)
{
    // OnError always hears the error. The beep and message box come only when error messages are
    // enabled and a dialog is set.
    if (OnError)
        OnError(this, code, text);
    if (FShowErrorMsg && FDialog) {
        FDialog->Beep();
        FDialog->ShowMessage(text);
    }
}

void TZYKComm2Manager::PortMessage(const QString &text)
{
    ShowError(text);
}

TDevices TZYKComm2Manager::DeviceList(TPort port) const
{
    switch (port) {
    case portCOM:
        return FSerialDevices;
    case portUSB:
        return FUsbGaugeDevices;
    case portIrDA:
        return FIrdaDevices;
    case portBT:
        return FBtDevices;
    case portNone:
        break;
    }
    // portNone and any other value give an empty list. Each result is a copy of the stored list.
    return {};
}

void TZYKComm2Manager::NotifyItems(TPort port, TNotificationEvent event, const TDevice &device)
{
    for (const auto &item : FConnections)
        if (item->Port() == port)
            item->Notify(this, event, 0, device);
}

void TZYKComm2Manager::NotifyItemsInPorts(TNotificationEvent event)
{
    // This reaches every item whose port is currently available, not only items on the ports a
    // discovery just covered.
    for (const auto &item : FConnections)
        if (item->Port() != portNone && FPorts.Contains(item->Port()))
            item->Notify(this, event, 0, TDevice{});
}

bool TZYKComm2Manager::AnyItemOpen() const
{
    // The IrDA timer uses this to skip a pass while any connection is open or opening.
    return std::any_of(FConnections.begin(), FConnections.end(), [](const auto &item) {
        return item->State() == isOpen || item->State() == isOpening;
    });
}

// ---- found and lost

void TZYKComm2Manager::FoundDevice(TPort port, TDevices &list, int index)
{
    if (index < 0 || index >= list.size())
        return;
    // The entry is copied before the callbacks run, so handlers that change the list cannot
    // invalidate it. OnDeviceFound runs first, then the items on that port.
    const TDevice entry = list[index];
    if (OnDeviceFound)
        OnDeviceFound(this, port, entry);
    for (const auto &item : FConnections) {
        if (item->Port() != port)
            continue;
        item->RefreshDeviceList();
        item->Notify(this, neDeviceFound, 0, entry);
    }
}

void TZYKComm2Manager::LostDevice(TPort port, TDevices &list, int index)
{
    if (index < 0 || index >= list.size())
        return;
    // The entry leaves the list before the items refresh, so their device lists no longer show it.
    // Only items that had selected this device get neDeviceRemoved. OnDeviceLost runs last.
    const TDevice entry = list.takeAt(index);
    for (const auto &item : FConnections) {
        if (item->Port() != port)
            continue;
        const TDeviceObject *selected = item->SelectedDevice();
        if (selected && IsSameDevice(selected->Device, entry))
            item->Notify(this, neDeviceRemoved, 0, entry);
        item->RefreshDeviceList();
    }
    if (OnDeviceLost)
        OnDeviceLost(this, port, entry);
}

bool TZYKComm2Manager::IsFtdiGauge(const QString &path)
{
    const QString upper = path.toUpper();
    // This is a plain substring test on the upper-cased path, e.g. USB\VID_0403&PID_6001\...
    // passes.
    return upper.contains(QLatin1String("0403")) && upper.contains(QLatin1String("6001"));
}

TDevices TZYKComm2Manager::EnumerateFtdi()
{
    TDevices result;
    if (!FFtdiLoaded)
        return result;
    // Driver messages are off while polling and are switched back on after the loop, whatever way
    // it ended.
    FPlatform->SetFtdiMessages(false);
    QList<TFtdiDeviceInfo> list;
    constexpr int attempts = 10;
    // The list is read again while any entry still has Id 0, with a 500 ms wait in between. That
    // means at most 10 reads and 9 waits, about 4.5 s. An error or an empty list ends the loop at
    // once, and the last read is kept.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        list.clear();
        if (FPlatform->FtdiDeviceList(list) != 0 || list.isEmpty())
            break;
        const bool someUnknown =
            std::any_of(list.begin(), list.end(), [](const TFtdiDeviceInfo &d) { return d.Id == 0; });
        // A device that gives no information yet is often still being set up.
        if (!someUnknown || attempt == attempts - 1)
            break;
        FPlatform->Wait(500);
    }
    FPlatform->SetFtdiMessages(true);
    for (const TFtdiDeviceInfo &info : std::as_const(list))
        result.append(FtdiDevice(info));
    // The sort is by Name, then by SerialNumber, and it is stable, so the order stays the same
    // from one call to the next. UsbInserted relies on this when it picks an insertion index.
    std::stable_sort(result.begin(), result.end(), [](const TDevice &a, const TDevice &b) {
        const int byName = QString::compare(a.Name, b.Name);
        return byName != 0 ? byName < 0 : QString::compare(a.SerialNumber, b.SerialNumber) < 0;
    });
    return result;
}

// ---- mode setters

void TZYKComm2Manager::SetSerialMode(TSerialMode mode)
{
    // The list is emptied on every call, even when the mode does not change.
    FSerialDevices.clear();
    if (!FPorts.Contains(portCOM) || mode == smDisabled) {
        FSerialMode = smDisabled;
        DestroySerialDiscovery();
        return;
    }
    FSerialMode = mode;
    if (!FSerial) {
        FSerial = FPlatform->CreateSerialDiscovery();
        // If the platform offers no serial discovery, the mode falls back to disabled without a
        // message.
        if (!FSerial) {
            FSerialMode = smDisabled;
            return;
        }
        FSerial->OnStarted = [this] { SerialStarted(); };
        FSerial->OnStopped = [this] { SerialStopped(); };
        FSerial->OnFound = [this](const TSerialPortInfo &port) { SerialFound(port); };
        FSerial->OnLost = [this](const TSerialPortInfo &port) { SerialLost(port); };
    }
    if (mode == smManualDiscovery) {
        if (FSerial->Monitoring())
            FSerial->StopMonitoring();
    } else if (!FSerial->Monitoring()) {
        // Discover only runs channels in manual mode, so the mode is switched to manual for one
        // listing. With the udev discovery, OnStarted fires inside StartMonitoring while the mode
        // still reads manual, so SerialStarted keeps the list just filled.
        FSerialMode = smManualDiscovery;
        Discover({portCOM});
        const int result = FSerial->StartMonitoring();
        if (result != 0)
            ShowPlatformError(result);
        FSerialMode = smAutoDiscovery;
    }
}

void TZYKComm2Manager::SetUSBMode(TUSBMode mode)
{
    FUsbGaugeDevices.clear();
    FUsbAllDevices.clear();
    if (!FPorts.Contains(portUSB) || mode == umDisabled) {
        FUsbMode = umDisabled;
        DestroyUsbMonitor();
        return;
    }
    FUsbMode = mode;
    if (!FUsb) {
        // The FTDI driver is loaded only together with the first monitor. A failed monitor
        // creation unloads it again through DestroyUsbMonitor.
        FFtdiLoaded = FPlatform->LoadFtdi();
        FUsb = FPlatform->CreateUsbMonitor();
        if (!FUsb) {
            FUsbMode = umDisabled;
            DestroyUsbMonitor();
            return;
        }
        FUsb->OnStarted = [this] { UsbStarted(); };
        FUsb->OnStopped = [this] { UsbStopped(); };
        FUsb->OnInserted = [this](const TUsbDeviceInfo &usb) { UsbInserted(usb); };
        FUsb->OnRemoved = [this](const TUsbDeviceInfo &usb) { UsbRemoved(usb); };
    }
    if (mode == umManualDiscovery) {
        if (FUsb->Running())
            FUsb->Stop();
    } else if (!FUsb->Running()) {
        // Monitoring starts before the listing here, the reverse of the serial order. UsbStarted,
        // fired from Start, clears the lists before Discover fills them. A failed Start still gets
        // one listing, and the next automatic call retries because Running stays false.
        const int result = FUsb->Start();
        if (result != 0)
            ShowPlatformError(result);
        FUsbMode = umManualDiscovery;
        Discover({portUSB});
        FUsbMode = umAutoDiscovery;
    }
}

void TZYKComm2Manager::SetIrDAMode(TIrDAMode mode)
{
    FIrdaDevices.clear();
    if (!FPorts.Contains(portIrDA) || mode == imDisabled) {
        FIrdaMode = imDisabled;
        DestroyIrdaDiscovery();
        return;
    }
    FIrdaMode = mode;
    if (!FIrda) {
        FIrda = FPlatform->CreateIrdaDiscovery();
        if (!FIrda) {
            FIrdaMode = imDisabled;
            return;
        }
        FIrda->OnStarted = [this] { IrdaStarted(); };
        FIrda->OnComplete = [this](const QList<TIrdaDeviceInfo> *devices) { IrdaComplete(devices); };
        // The 5 s interval is restored only when the discovery object is created; after that the
        // timer keeps the 10 s set by IrDATimerElapsed.
        FIrdaTimer.setInterval(5000);
    }
    if (mode == imAutoDiscovery) {
        if (!FIrdaTimer.isActive())
            FIrdaTimer.start();
    } else {
        FIrdaTimer.stop();
    }
}

void TZYKComm2Manager::SetBluetoothMode(TBTMode mode)
{
    FBtDevices.clear();
    if (!FPorts.Contains(portBT) || mode == bmDisabled) {
        FBtMode = bmDisabled;
        DestroyBluetoothDiscovery();
        return;
    }
    FBtMode = mode;
    if (!FBt) {
        FBt = FPlatform->CreateBluetoothDiscovery();
        if (!FBt) {
            FBtMode = bmDisabled;
            return;
        }
        FBt->OnStarted = [this] { BluetoothStarted(); };
        FBt->OnComplete = [this](const QList<TBluetoothDeviceInfo> *devices) { BluetoothComplete(devices); };
        FBt->OnFound = [this](const TBluetoothDeviceInfo &info) { BluetoothFound(info); };
        FBt->OnLost = [this](const TBluetoothDeviceInfo &info) { BluetoothLost(info); };
        // The first radio the platform lists is chosen once, when the object is created. With no
        // radio, monitoring never starts and DiscoverBluetooth does nothing.
        QList<TBluetoothRadio> radios;
        const int result = FBt->EnumRadios(radios);
        if (result != 0)
            ShowPlatformError(result);
        else if (!radios.isEmpty())
            FRadio = radios.first();
    }
    if (mode == bmManualDiscovery) {
        // Manual mode stops both a running inquiry and monitoring; listing then happens only
        // through Discover.
        if (FBt->Discovering())
            FBt->StopDiscovery();
        if (FBt->Monitoring())
            FBt->StopMonitoring();
    } else if (!FBt->Monitoring() && FRadio) {
        const int result = FBt->StartMonitoring(*FRadio, 5);
        if (result != 0)
            ShowPlatformError(result);
    }
}

void TZYKComm2Manager::DestroySerialDiscovery()
{
    if (!FSerial)
        return;
    // Monitoring is stopped before the object is freed, so the Stopped callback runs while the
    // object still exists.
    if (FSerial->Monitoring())
        FSerial->StopMonitoring();
    FSerial.reset();
}

void TZYKComm2Manager::DestroyUsbMonitor()
{
    if (FUsb) {
        if (FUsb->Running())
            FUsb->Stop();
        FUsb.reset();
    }
    // The FTDI driver is unloaded even when no monitor exists, e.g. after its creation failed.
    if (FFtdiLoaded)
        FPlatform->UnloadFtdi();
    FFtdiLoaded = false;
}

void TZYKComm2Manager::DestroyIrdaDiscovery()
{
    FIrdaTimer.stop();
    FIrda.reset();
}

void TZYKComm2Manager::DestroyBluetoothDiscovery()
{
    if (FBt) {
        if (FBt->Discovering())
            FBt->StopDiscovery();
        if (FBt->Monitoring())
            FBt->StopMonitoring();
    }
    FRadio.reset();
    FBt.reset();
}

// ---- immediate discovery

void TZYKComm2Manager::Discover(TPorts ports)
{
    bool ran = false;
    // Only channels in manual mode whose objects exist run. USB runs before serial so that
    // SerialEntry can take bus descriptions from the fresh USB list. One completion notice
    // follows, and only if something ran. Bluetooth does not wait, so its results come later
    // through BluetoothComplete.
    if (ports.Contains(portIrDA) && FIrdaMode == imManualDiscovery && FIrda) {
        ran = true;
        DiscoverIrda();
    }
    if (ports.Contains(portUSB) && FUsbMode == umManualDiscovery && FUsb) {
        ran = true;
        DiscoverUsb();
    }
    if (ports.Contains(portCOM) && FSerialMode == smManualDiscovery && FSerial) {
        ran = true;
        DiscoverSerial();
    }
    if (ports.Contains(portBT) && FBtMode == bmManualDiscovery && FBt) {
        ran = true;
        DiscoverBluetooth();
    }
    if (ran)
        NotifyItemsInPorts(neDiscoveryCompleted);
}

void TZYKComm2Manager::DiscoverIrda()
{
    const int result = FIrda->Discover();
    if (result != 0) {
        ShowPlatformError(result);
        return;
    }
    // This blocks, pumping the platform's waits until the pass ends. FIrda is checked again on
    // each turn because a handler may destroy it. The results arrive through IrdaComplete.
    while (FIrda && FIrda->Discovering())
        FPlatform->WaitStep();
}

void TZYKComm2Manager::DiscoverUsb()
{
    FUsbGaugeDevices.clear();
    FUsbAllDevices.clear();
    QList<TUsbDeviceInfo> present;
    const int result = FUsb->Enumerate(present);
    if (result != 0) {
        ShowPlatformError(result);
        return;
    }
    for (const TUsbDeviceInfo &usb : std::as_const(present))
        FUsbAllDevices.append(UsbDevice(usb));

    const TDevices ftdiDevices = EnumerateFtdi();
    for (const TDevice &ftdi : ftdiDevices) {
        int usb;
        // An FTDI entry on the port FtdiInUse() names carries no ids or serial to match against.
        // If no unclaimed gauge path exists, it takes the first USB device of any kind.
        if (ftdi.PortName == FtdiInUse()) {
            // Without information the device is the first FTDI gauge not
            // claimed yet, so that its removal is noticed.
            usb = IndexOf(FUsbAllDevices, [this](const TDevice &d) {
                return IsFtdiGauge(d.DevicePath)
                    && IndexOf(FUsbGaugeDevices, [&d](const TDevice &g) { return g.DevicePath == d.DevicePath; }) < 0;
            });
            if (usb < 0 && !FUsbAllDevices.isEmpty())
                usb = 0;
        } else {
            usb = IndexOf(FUsbAllDevices, [&ftdi](const TDevice &d) { return PathMatchesFtdi(d.DevicePath, ftdi); });
        }
        if (usb < 0)
            continue;
        TDevice entry = ftdi;
        // The USB path is copied into the gauge entry so that UsbRemoved can find it by
        // DevicePath.
        entry.DevicePath = FUsbAllDevices[usb].DevicePath;
        FUsbGaugeDevices.append(entry);
        FoundDevice(portUSB, FUsbGaugeDevices, FUsbGaugeDevices.size() - 1);
    }
    if (OnDiscoveryComplete)
        OnDiscoveryComplete(this, portUSB, FUsbGaugeDevices);
}

TDevice TZYKComm2Manager::SerialEntry(const TSerialPortInfo &port) const
{
    TDevice entry = SerialPortDevice(port);
    if (entry.BusDescription.isEmpty() && entry.PortNumber != 0) {
        // USB entries are matched by PortNumber, so this finds something only once FUsbAllDevices
        // has been filled, as Discover's order ensures.
        const int usb = IndexOf(FUsbAllDevices, [&entry](const TDevice &d) { return d.PortNumber == entry.PortNumber; });
        if (usb >= 0)
            entry.BusDescription = FUsbAllDevices[usb].BusDescription;
    }
    return entry;
}

void TZYKComm2Manager::DiscoverSerial()
{
    QList<TSerialPortInfo> ports;
    // If enumeration fails, the old list stays, and neither FoundDevice nor the completion
    // callback runs.
    if (FSerial->Enumerate(ports) != 0)
        return;
    FSerialDevices.clear();
    for (const TSerialPortInfo &port : std::as_const(ports)) {
        // When ports share a PortNumber, the first one is kept. Ports that vanished since the last
        // listing are dropped without a LostDevice call.
        if (IndexOf(FSerialDevices, [&port](const TDevice &d) { return d.PortNumber == port.PortNumber; }) < 0)
            FSerialDevices.append(SerialEntry(port));
    }
    std::stable_sort(FSerialDevices.begin(), FSerialDevices.end(),
                     [](const TDevice &a, const TDevice &b) { return a.PortNumber < b.PortNumber; });
    for (int i = 0; i < FSerialDevices.size(); ++i)
        FoundDevice(portCOM, FSerialDevices, i);
    if (OnDiscoveryComplete)
        OnDiscoveryComplete(this, portCOM, FSerialDevices);
}

void TZYKComm2Manager::DiscoverBluetooth()
{
    if (!FRadio)
        return;
    const int result = FBt->Discover(*FRadio, 10, 1);
    if (result != 0)
        ShowPlatformError(result);
}

// ---- serial events

void TZYKComm2Manager::SerialStarted()
{
    // A start that happens during SetSerialMode's own listing must not clear the list that listing
    // just filled.
    if (FSerialMode == smManualDiscovery)
        return;
    FSerialDevices.clear();
    if (OnDiscoveryStarted)
        OnDiscoveryStarted(this, portCOM);
    NotifyItems(portCOM, neDiscoveryStarted);
}

void TZYKComm2Manager::SerialStopped()
{
    FSerialDevices.clear();
    if (OnDiscoveryStopped)
        OnDiscoveryStopped(this, portCOM);
    NotifyItems(portCOM, neDiscoveryCompleted);
}

void TZYKComm2Manager::SerialFound(const TSerialPortInfo &port)
{
    if (IndexOf(FSerialDevices, [&port](const TDevice &d) { return d.PortNumber == port.PortNumber; }) >= 0)
        return;
    int at = 0;
    // The new port goes after every entry with a smaller number. For numbers 1, 65, 129 and a new
    // 66, at becomes 2, giving 1, 65, 66, 129.
    for (int i = 0; i < FSerialDevices.size(); ++i)
        if (FSerialDevices[i].PortNumber < port.PortNumber)
            at = i + 1;
    FSerialDevices.insert(at, SerialEntry(port));
    FoundDevice(portCOM, FSerialDevices, at);
}

void TZYKComm2Manager::SerialLost(const TSerialPortInfo &port)
{
    LostDevice(portCOM, FSerialDevices,
               IndexOf(FSerialDevices, [&port](const TDevice &d) { return d.PortNumber == port.PortNumber; }));
}

// ---- USB events

void TZYKComm2Manager::UsbStarted()
{
    FUsbGaugeDevices.clear();
    FUsbAllDevices.clear();
    if (OnDiscoveryStarted)
        OnDiscoveryStarted(this, portUSB);
    NotifyItems(portUSB, neMonitoringStarted);
}

void TZYKComm2Manager::UsbStopped()
{
    FUsbGaugeDevices.clear();
    FUsbAllDevices.clear();
    if (OnDiscoveryStopped)
        OnDiscoveryStopped(this, portUSB);
    NotifyItems(portUSB, neMonitoringStopped);
}

void TZYKComm2Manager::UsbInserted(const TUsbDeviceInfo &usb)
{
    const TDevice device = UsbDevice(usb);
    const QString path = device.DevicePath;
    int listed = IndexOf(FUsbAllDevices, [&path](const TDevice &d) { return d.DevicePath == path; });
    if (listed < 0) {
        FUsbAllDevices.append(device);
        listed = FUsbAllDevices.size() - 1;
    }
    // Devices that are not FTDI gauges, or any device while the FTDI driver is not loaded, only
    // reach OnDeviceFound; items are not notified.
    if (!(IsFtdiGauge(path) && FFtdiLoaded)) {
        if (OnDeviceFound)
            OnDeviceFound(this, portUSB, FUsbAllDevices[listed]);
        return;
    }
    // A gauge already listed under this path is not added a second time.
    if (IndexOf(FUsbGaugeDevices, [&path](const TDevice &d) { return d.DevicePath == path; }) >= 0)
        return;
    const TDevices ftdiDevices = EnumerateFtdi();
    const auto unclaimed = [this](const TDevice &ftdi) {
        return IndexOf(FUsbGaugeDevices, [&ftdi](const TDevice &g) { return g.SerialNumber == ftdi.SerialNumber; }) < 0;
    };
    // The entry whose serial number the path names, else the first one not listed yet.
    int pick = IndexOf(ftdiDevices, [&](const TDevice &f) { return unclaimed(f) && PathMatchesFtdi(path, f); });
    if (pick < 0)
        pick = IndexOf(ftdiDevices, unclaimed);
    if (pick < 0)
        return;
    TDevice entry = ftdiDevices[pick];
    entry.DevicePath = path;
    // The index in the sorted driver list is clamped to the gauge list's size. With driver entries
    // A, B, C, gauges [A] and a match on C, pick 2 becomes 1, so C goes to the end.
    const int at = std::min<int>(pick, FUsbGaugeDevices.size());
    FUsbGaugeDevices.insert(at, entry);
    FoundDevice(portUSB, FUsbGaugeDevices, at);
}

void TZYKComm2Manager::UsbRemoved(const TUsbDeviceInfo &usb)
{
    // Stored device paths are upper case, so the removed path is upper-cased before comparing.
    const QString path = usb.Path.toUpper();
    const auto samePath = [&path](const TDevice &d) { return d.DevicePath == path; };
    const int listed = IndexOf(FUsbAllDevices, samePath);
    // The device leaves the full USB list in both branches. A device never listed is rebuilt from
    // the event so that it can still be reported.
    const TDevice removed = listed >= 0 ? FUsbAllDevices.takeAt(listed) : UsbDevice(usb);
    if (IsFtdiGauge(path) && FFtdiLoaded) {
        // For a gauge, LostDevice already fires OnDeviceLost, so it is not fired again here.
        LostDevice(portUSB, FUsbGaugeDevices, IndexOf(FUsbGaugeDevices, samePath));
        return;
    }
    if (OnDeviceLost)
        OnDeviceLost(this, portUSB, removed);
}

// ---- IrDA

void TZYKComm2Manager::IrDATimerElapsed()
{
    FIrdaTimer.stop();
    FIrdaTimer.setInterval(10000);
    // While a connection is open the pass is skipped, but the timer still runs. If Discover fails,
    // the timer stays stopped until SetIrDAMode starts it again.
    if (AnyItemOpen()) {
        FIrdaTimer.start();
        return;
    }
    if (FIrda && FIrda->Discover() == 0)
        FIrdaTimer.start();
}

void TZYKComm2Manager::IrdaStarted()
{
    if (OnDiscoveryStarted)
        OnDiscoveryStarted(this, portIrDA);
    NotifyItems(portIrDA, neDiscoveryStarted);
}

void TZYKComm2Manager::IrdaComplete(const QList<TIrdaDeviceInfo> *devices)
{
    if (!devices) {
        // A failed pass says nothing about the devices listed: they stay.
        ShowError(QStringLiteral("Error discovering IrDA devices"));
    } else {
        for (const TIrdaDeviceInfo &info : *devices) {
            // Devices are matched by Address; a device already listed is not reported again.
            if (IndexOf(FIrdaDevices, [&info](const TDevice &d) { return d.Address == info.Address; }) >= 0)
                continue;
            FIrdaDevices.append(IrdaDevice(info));
            FoundDevice(portIrDA, FIrdaDevices, FIrdaDevices.size() - 1);
        }
        const auto gone = [devices](const TDevice &d) {
            return std::none_of(devices->begin(), devices->end(),
                                [&d](const TIrdaDeviceInfo &info) { return info.Address == d.Address; });
        };
        // The search starts afresh after each removal, because LostDevice shifts the indices of
        // the remaining entries.
        for (int i = IndexOf(FIrdaDevices, gone); i >= 0; i = IndexOf(FIrdaDevices, gone))
            LostDevice(portIrDA, FIrdaDevices, i);
    }
    if (OnDiscoveryComplete)
        OnDiscoveryComplete(this, portIrDA, FIrdaDevices);
    NotifyItems(portIrDA, neDiscoveryCompleted);
}

// ---- Bluetooth

void TZYKComm2Manager::BluetoothStarted()
{
    FBtDevices.clear();
    if (OnDiscoveryStarted)
        OnDiscoveryStarted(this, portBT);
    NotifyItems(portBT, neDiscoveryStarted);
}

void TZYKComm2Manager::BluetoothComplete(const QList<TBluetoothDeviceInfo> *devices)
{
    if (devices) {
        // The whole list is replaced and sorted by name, without FoundDevice per entry. Items only
        // hear neDiscoveryCompleted. A failed pass keeps the previous list.
        FBtDevices.clear();
        for (const TBluetoothDeviceInfo &info : *devices)
            FBtDevices.append(BluetoothDevice(info));
        std::stable_sort(FBtDevices.begin(), FBtDevices.end(),
                         [](const TDevice &a, const TDevice &b) { return QString::compare(a.Name, b.Name) < 0; });
    } else {
        ShowWarning(QStringLiteral("Discovering complete with error"));
    }
    if (OnDiscoveryComplete)
        OnDiscoveryComplete(this, portBT, FBtDevices);
    NotifyItems(portBT, neDiscoveryCompleted);
}

void TZYKComm2Manager::BluetoothFound(const TBluetoothDeviceInfo &info)
{
    const TDevice device = BluetoothDevice(info);
    if (IndexOf(FBtDevices, [&device](const TDevice &d) { return d.Address == device.Address; }) >= 0)
        return;
    int at = 0;
    // The new device goes after every name that sorts before it, and also after equal names, which
    // keeps the list ordered by name.
    for (int i = 0; i < FBtDevices.size(); ++i)
        if (QString::compare(FBtDevices[i].Name, device.Name) < 0)
            at = i + 1;
    FBtDevices.insert(at, device);
    FoundDevice(portBT, FBtDevices, at);
}

void TZYKComm2Manager::BluetoothLost(const TBluetoothDeviceInfo &info)
{
    // The lookup only finds entries whose stored Address is upper case, as the upper-cased address
    // is compared exactly.
    const QString address = info.Address.toUpper();
    LostDevice(portBT, FBtDevices, IndexOf(FBtDevices, [&address](const TDevice &d) { return d.Address == address; }));
}
