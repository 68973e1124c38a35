/*
 * Declares the udev serial discovery. It uses a udev context that its creator passes in, and holds
 * a TUdevWatch only while monitoring.
 */
#pragma once

#include "DiscoveryPlatform.h"
#include "UdevDevices.h"

// Serial ports from udev's tty subsystem; monitoring follows tty hot-plug.
class TUdevSerialDiscovery : public ISerialDiscovery
{
public:
    explicit TUdevSerialDiscovery(udev *u) : FUdev(u) {}
    ~TUdevSerialDiscovery() override;

    int Enumerate(QList<TSerialPortInfo> &ports) override;
    int StartMonitoring() override;
    void StopMonitoring() override;
    bool Monitoring() const override { return FWatch != nullptr; }

private:
    void Changed(const QString &action, udev_device *tty);

    // This class does not release the context; the default destructor leaves it to whoever created
    // it.
    udev *FUdev;
    std::unique_ptr<TUdevWatch> FWatch;
};
