#pragma once

#include "DiscoveryPlatform.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <list>

class QTimer;

// Bluetooth devices that an inquiry found without a name (the name request
// to the device had not been answered yet) are asked for it again, up to
// Attempts queries in all, PauseMs apart, before they are handed on. A device
// whose name stays empty is handed on with NameError set.
class TBluetoothNameResolver : public QObject
{
public:
    // The device's name as the system knows it now; empty when unknown.
    using TNameQuery = std::function<QString(const QString &address)>;
    using TDone = std::function<void(const QList<TBluetoothDeviceInfo> &devices)>;

    static constexpr int Attempts = 5;
    static constexpr int PauseMs = 500;

    explicit TBluetoothNameResolver(TNameQuery query, int pauseMs = PauseMs);
    ~TBluetoothNameResolver() override;

    // Calls done with the devices once every name is known or was asked for
    // Attempts times; at once when all of them have names.
    void Resolve(QList<TBluetoothDeviceInfo> devices, TDone done);
    // Drops every resolution still waiting; their done is never called.
    void Cancel();
    bool Waiting() const { return !FJobs.empty(); }

private:
    struct TJob
    {
        QList<TBluetoothDeviceInfo> Devices;
        TDone Done;
        int Queries = 0;
        QTimer *Timer = nullptr;
    };
    static bool AllNamed(const QList<TBluetoothDeviceInfo> &devices);
    void AskAgain(std::list<TJob>::iterator job);

    TNameQuery FQuery;
    int FPauseMs;
    std::list<TJob> FJobs;
};
