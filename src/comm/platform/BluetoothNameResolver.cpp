/*
 * Holds back a Bluetooth inquiry result until every unnamed device has a name or has been asked
 * for one Attempts times in all. Each Resolve call makes one job with its own repeating timer,
 * parented to the resolver. Each tick runs AskAgain, which fills empty names through the query
 * function; the last tick removes the job and calls its done. Jobs live in a std::list, so the
 * iterator each timer lambda captures stays valid while other jobs come and go.
 */
#include "BluetoothNameResolver.h"

#include <QTimer>

#include <algorithm>

TBluetoothNameResolver::TBluetoothNameResolver(TNameQuery query, int pauseMs)
    : FQuery(std::move(query)), FPauseMs(pauseMs)
{
}

TBluetoothNameResolver::~TBluetoothNameResolver()
{
    Cancel();
}

bool TBluetoothNameResolver::AllNamed(const QList<TBluetoothDeviceInfo> &devices)
{
    return std::all_of(devices.begin(), devices.end(), [](const TBluetoothDeviceInfo &d) { return !d.Name.isEmpty(); });
}

void TBluetoothNameResolver::Resolve(QList<TBluetoothDeviceInfo> devices, TDone done)
{
    if (AllNamed(devices)) {
        done(devices);
        return;
    }
    // The inquiry's own answer was the first query.
    FJobs.push_back({std::move(devices), std::move(done), 1, new QTimer(this)});
    // Queries starts at 1, so with Attempts 5 the timer fires at most four times, about two
    // seconds at the default pause.
    auto job = std::prev(FJobs.end());
    job->Timer->setInterval(FPauseMs);
    connect(job->Timer, &QTimer::timeout, this, [this, job] { AskAgain(job); });
    job->Timer->start();
}

void TBluetoothNameResolver::AskAgain(std::list<TJob>::iterator job)
{
    ++job->Queries;
    for (TBluetoothDeviceInfo &device : job->Devices) {
        if (!device.Name.isEmpty())
            continue;
        device.Name = FQuery ? FQuery(device.Address) : QString();
        device.NameError = device.Name.isEmpty() ? 1 : 0;
    }
    if (!AllNamed(job->Devices) && job->Queries < Attempts)
        return;
    // Devices and done are moved out before the erase destroys the job, so done runs without
    // touching the erased job.
    const QList<TBluetoothDeviceInfo> devices = std::move(job->Devices);
    const TDone done = std::move(job->Done);
    job->Timer->deleteLater();
    FJobs.erase(job);
    done(devices);
}

void TBluetoothNameResolver::Cancel()
{
    for (TJob &job : FJobs)
        delete job.Timer;
    FJobs.clear();
}
