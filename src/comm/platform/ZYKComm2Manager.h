#pragma once

#include "DiscoveryPlatform.h"
#include "ZYKComm2Connection.h"

#include "comm/Device.h"
#include "comm/ErrMsg.h"
#include "comm/Port.h"
#include "comm/ZYKComm2Owner.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class IUserDialog;

enum TSerialMode : int { smDisabled, smManualDiscovery, smAutoDiscovery };
enum TIrDAMode : int { imDisabled, imManualDiscovery, imAutoDiscovery };
enum TUSBMode : int { umDisabled, umManualDiscovery, umAutoDiscovery };
enum TBTMode : int { bmDisabled, bmManualDiscovery, bmAutoDiscovery };

// Finds devices on four transports through the platform's discovery
// components, keeps one sorted list per transport, reports found and lost
// devices, tells its connection items about changes on their port, and
// closes an item whose device disappears.
//
// Every mode starts disabled. Manual: discovery only on Discover().
// Automatic: one immediate discovery, then monitoring (IrDA: a timer).
// All events arrive on the thread that owns the manager.
class TZYKComm2Manager : public QObject, public IZYKComm2Owner
{
public:
    using TPortEvent = std::function<void(QObject *sender, TPort port)>;
    using TDevicesEvent = std::function<void(QObject *sender, TPort port, const TDevices &devices)>;
    using TDeviceEvent = std::function<void(QObject *sender, TPort port, const TDevice &device)>;
    using THardwareEvent = std::function<void(QObject *sender, TPorts oldPorts, TPorts newPorts)>;
    using TErrorEvent = std::function<void(QObject *sender, TErrMsg code, const QString &text)>;

    explicit TZYKComm2Manager(std::unique_ptr<IDiscoveryPlatform> platform, QObject *parent = nullptr);
    ~TZYKComm2Manager() override;

    // Published properties.
    TZYKComm2Connection &Connections() { return FConnections; }
    const TZYKComm2Connection &Connections() const { return FConnections; }
    void SetConnections(const TZYKComm2Connection &connections) { FConnections.Assign(connections); }
    TPorts Ports() const { return FPorts; }
    TSerialMode SerialMode() const { return FSerialMode; }
    void SetSerialMode(TSerialMode mode);
    TIrDAMode IrDAMode() const { return FIrdaMode; }
    void SetIrDAMode(TIrDAMode mode);
    TUSBMode USBMode() const { return FUsbMode; }
    void SetUSBMode(TUSBMode mode);
    TBTMode BluetoothMode() const { return FBtMode; }
    void SetBluetoothMode(TBTMode mode);
    bool ShowErrorMsg() const override { return FShowErrorMsg; }
    void SetShowErrorMsg(bool show);
    QString wclVersion() const { return FWclVersion; }
    static QString About() { return QStringLiteral("ZYKComm2 Manager 2.0"); }

    // Where message boxes go (error and warning boxes, ShowErrorMsg); none: nowhere.
    void SetUserDialog(IUserDialog *dialog) { FDialog = dialog; }

    // Immediate discovery on the given transports that are in manual mode.
    void Discover(TPorts ports);
    void DiscoverAll() { Discover(FPorts); }

    // The device lists.
    const TDevices &SerialDevices() const { return FSerialDevices; }
    const TDevices &IrDADevices() const { return FIrdaDevices; }
    const TDevices &UsbGaugeDevices() const { return FUsbGaugeDevices; }
    const TDevices &UsbAllDevices() const { return FUsbAllDevices; }
    const TDevices &BluetoothDevices() const { return FBtDevices; }
    const TBluetoothRadio *Radio() const { return FRadio ? &*FRadio : nullptr; }

    // Reports list[index]: OnDeviceFound, then every item on the port
    // refreshes its list and hears neDeviceFound.
    void FoundDevice(TPort port, TDevices &list, int index);
    // Takes list[index] out; an item whose selected device it was is told
    // neDeviceRemoved (which closes it); every item on the port refreshes its
    // list; then OnDeviceLost.
    void LostDevice(TPort port, TDevices &list, int index);
    // The FTDI devices, sorted by name, then serial number.
    TDevices EnumerateFtdi();
    // The path names vendor 0403 and product 6001.
    static bool IsFtdiGauge(const QString &path);

    // The IrDA timer's tick (public so that it can be driven directly).
    void IrDATimerElapsed();
    const QTimer &IrDATimer() const { return FIrdaTimer; }

    // IZYKComm2Owner
    TDevices DeviceList(TPort port) const override;
    void CommError(TErrMsg code, const QString &text) override;
    void PortMessage(const QString &text) override;

    // Events.
    TPortEvent OnDiscoveryStarted;
    TPortEvent OnDiscoveryStopped;
    TDevicesEvent OnDiscoveryComplete;
    TDeviceEvent OnDeviceFound;
    TDeviceEvent OnDeviceLost;
    THardwareEvent OnHardwareChanged;
    TErrorEvent OnError;

private:
    void HardwareChanged();
    void ShowPlatformError(int code);
    void ShowError(const QString &text);
    void ShowWarning(const QString &text);
    void NotifyItems(TPort port, TNotificationEvent event, const TDevice &device = {});
    void NotifyItemsInPorts(TNotificationEvent event);
    bool AnyItemOpen() const;

    void DestroySerialDiscovery();
    void DestroyUsbMonitor();
    void DestroyIrdaDiscovery();
    void DestroyBluetoothDiscovery();

    void DiscoverIrda();
    void DiscoverUsb();
    void DiscoverSerial();
    void DiscoverBluetooth();

    void SerialStarted();
    void SerialStopped();
    void SerialFound(const TSerialPortInfo &port);
    void SerialLost(const TSerialPortInfo &port);
    void UsbStarted();
    void UsbStopped();
    void UsbInserted(const TUsbDeviceInfo &usb);
    void UsbRemoved(const TUsbDeviceInfo &usb);
    void IrdaStarted();
    void IrdaComplete(const QList<TIrdaDeviceInfo> *devices);
    void BluetoothStarted();
    void BluetoothComplete(const QList<TBluetoothDeviceInfo> *devices);
    void BluetoothFound(const TBluetoothDeviceInfo &info);
    void BluetoothLost(const TBluetoothDeviceInfo &info);

    TDevice SerialEntry(const TSerialPortInfo &port) const;

    std::unique_ptr<IDiscoveryPlatform> FPlatform;
    TZYKComm2Connection FConnections{this};
    IUserDialog *FDialog = nullptr;

    TPorts FPorts;
    TSerialMode FSerialMode = smDisabled;
    TIrDAMode FIrdaMode = imDisabled;
    TUSBMode FUsbMode = umDisabled;
    TBTMode FBtMode = bmDisabled;
    bool FShowErrorMsg = false;
    QString FWclVersion;

    TDevices FSerialDevices;
    TDevices FIrdaDevices;
    TDevices FUsbGaugeDevices;
    TDevices FUsbAllDevices;
    TDevices FBtDevices;

    std::unique_ptr<ISerialDiscovery> FSerial;
    std::unique_ptr<IUsbMonitor> FUsb;
    bool FFtdiLoaded = false;
    std::unique_ptr<IIrdaDiscovery> FIrda;
    QTimer FIrdaTimer;
    std::unique_ptr<IBluetoothDiscovery> FBt;
    std::optional<TBluetoothRadio> FRadio;
};
