#pragma once

#include "BluetoothNameResolver.h"
#include "DiscoveryPlatform.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;

// Bluetooth through QtBluetooth: radios are the local adapters, a discovery
// is one inquiry, monitoring repeats inquiries and reports the difference.
// A device found without a name is reported once BlueZ knows its name or
// after a few more tries (TBluetoothNameResolver).
class TQtBluetoothDiscovery : public QObject, public IBluetoothDiscovery
{
public:
    TQtBluetoothDiscovery();
    ~TQtBluetoothDiscovery() override;

    int EnumRadios(QList<TBluetoothRadio> &radios) override;
    int StartMonitoring(const TBluetoothRadio &radio, int interval) override;
    void StopMonitoring() override;
    bool Monitoring() const override { return FMonitor != nullptr; }
    int Discover(const TBluetoothRadio &radio, int timeout, int flag) override;
    void StopDiscovery() override;
    bool Discovering() const override { return FDiscovery != nullptr || FDiscoveryNames.Waiting(); }

    static QList<TBluetoothRadio> Radios();
    // The name BlueZ holds for the device now; empty when it has none yet.
    static QString BluezDeviceName(const QString &address);

private:
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> NewAgent(const TBluetoothRadio &radio, int timeoutSeconds);
    TBluetoothDeviceInfo InfoOf(const QBluetoothDeviceInfo &device) const;
    QList<TBluetoothDeviceInfo> Found(QBluetoothDeviceDiscoveryAgent &agent) const;
    void DiscoveryEnded(bool failed);
    void MonitorPassEnded();
    void ReportFound(const TBluetoothDeviceInfo &device);

    QString FRadioAddress;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> FDiscovery;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> FMonitor;
    QTimer FMonitorPause;
    QHash<QString, TBluetoothDeviceInfo> FPresent;
    TBluetoothNameResolver FDiscoveryNames{&BluezDeviceName};
    TBluetoothNameResolver FMonitorNames{&BluezDeviceName};
};
