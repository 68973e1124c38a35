/*
 * Passes the shell's connection requests on to a connection manager held by reference, and acts on
 * the manager's first connection item only.
 */
#include "comm/platform/ManagerConnectionLink.h"

#include "comm/platform/ZYKComm2Manager.h"

TManagerConnectionLink::TManagerConnectionLink(TZYKComm2Manager &manager, QObject *parent)
    : TConnectionLink(parent)
    , FManager(manager)
{
}

TDevices TManagerConnectionLink::SerialDevices() const
{
    return FManager.SerialDevices();
}

bool TManagerConnectionLink::SerialPortsAvailable() const
{
    return FManager.Ports().Contains(portCOM);
}

void TManagerConnectionLink::RaiseDeviceFound(const TDevice &device)
{
    // The manager's own handler runs before the DeviceFound signal, so the manager side sees the
    // serial device first.
    if (FManager.OnDeviceFound)
        FManager.OnDeviceFound(&FManager, portCOM, device);
    TConnectionLink::RaiseDeviceFound(device);
}

void TManagerConnectionLink::SelectPort(int activePort)
{
    // Values outside the serial to Bluetooth range are ignored, and so is any call on a manager
    // with no connection items.
    if (activePort < portCOM || activePort > portBT || FManager.Connections().Count() == 0)
        return;
    FManager.Connections().Items(0)->SetPort(TPort(activePort));
    if (activePort == portIrDA)
        FManager.Discover({portIrDA});
}

void TManagerConnectionLink::StartDiscovery()
{
    FManager.SetBluetoothMode(bmAutoDiscovery);
    FManager.SetSerialMode(smAutoDiscovery);
    FManager.SetUSBMode(umAutoDiscovery);
    FManager.SetIrDAMode(imAutoDiscovery);
}

void TManagerConnectionLink::CloseConnection()
{
    if (FManager.Connections().Count() > 0)
        FManager.Connections().Items(0)->Close();
}
