/*
 * Runs classic Bluetooth inquiries on one adapter through QtBluetooth in two modes. A single
 * discovery pass reports its devices once through OnComplete. Monitoring repeats passes with a
 * pause between them and reports devices appearing and vanishing through OnFound and OnLost. Each
 * mode sends unnamed devices through its own name resolver before reporting them. FPresent holds
 * the last monitoring pass's devices by upper-case address, and agents are deleted later because
 * their own signals may be what stops them.
 */
#include "QtBluetoothDiscovery.h"

#include "LinuxDiscoveryPlatform.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>

TQtBluetoothDiscovery::TQtBluetoothDiscovery()
{
    // Single-shot, so each pause starts exactly one new monitoring pass, and none once monitoring
    // has been stopped.
    FMonitorPause.setSingleShot(true);
    connect(&FMonitorPause, &QTimer::timeout, this, [this] {
        if (FMonitor)
            FMonitor->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    });
}

TQtBluetoothDiscovery::~TQtBluetoothDiscovery()
{
    OnStarted = nullptr;
    OnComplete = nullptr;
    OnFound = nullptr;
    OnLost = nullptr;
    StopDiscovery();
    StopMonitoring();
}

QList<TBluetoothRadio> TQtBluetoothDiscovery::Radios()
{
    QList<TBluetoothRadio> radios;
    // The kernel lists every adapter; without one there is no need to ask
    // the Bluetooth daemon (which may not run at all).
    const QStringList adapters =
        QDir(QStringLiteral("/sys/class/bluetooth")).entryList({QStringLiteral("hci*")}, QDir::AllEntries | QDir::System);
    if (adapters.isEmpty())
        return radios;
    for (const QBluetoothHostInfo &host : QBluetoothLocalDevice::allDevices())
        radios.append({host.address().toString(), host.name()});
    return radios;
}

QString TQtBluetoothDiscovery::BluezDeviceName(const QString &address)
{
    constexpr int AnswerWithinMs = 200;
    // Builds the BlueZ object path suffix, so aa:bb:cc:dd:ee:ff becomes /dev_AA_BB_CC_DD_EE_FF
    // under each adapter's path.
    const QString device = QStringLiteral("/dev_") + address.toUpper().replace(u':', u'_');
    const QStringList adapters =
        QDir(QStringLiteral("/sys/class/bluetooth")).entryList({QStringLiteral("hci*")}, QDir::AllEntries | QDir::System);
    for (const QString &adapter : adapters) {
        if (adapter.contains(u':'))  // a connection, not an adapter
            continue;
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"),
                                                          QStringLiteral("/org/bluez/") + adapter + device,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.bluez.Device1") << QStringLiteral("Name");
        // Each adapter gets a blocking call of at most 200 ms, and the first nonempty name wins;
        // no answer from any adapter gives an empty string.
        const QDBusMessage answer = QDBusConnection::systemBus().call(get, QDBus::Block, AnswerWithinMs);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
            const QString name = answer.arguments().first().value<QDBusVariant>().variant().toString();
            if (!name.isEmpty())
                return name;
        }
    }
    return {};
}

int TQtBluetoothDiscovery::EnumRadios(QList<TBluetoothRadio> &radios)
{
    radios = Radios();
    return 0;
}

std::unique_ptr<QBluetoothDeviceDiscoveryAgent> TQtBluetoothDiscovery::NewAgent(const TBluetoothRadio &radio,
                                                                                int timeoutSeconds)
{
    auto agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>(QBluetoothAddress(radio.Address));
    agent->setLowEnergyDiscoveryTimeout(timeoutSeconds * 1000);
    // The address is kept for InfoOf, which reads pairing and connection state from this adapter;
    // the agent made last sets it for both modes.
    FRadioAddress = radio.Address;
    return agent;
}

TBluetoothDeviceInfo TQtBluetoothDiscovery::InfoOf(const QBluetoothDeviceInfo &device) const
{
    TBluetoothDeviceInfo info;
    info.Name = device.name();
    info.NameError = info.Name.isEmpty() ? 1 : 0;
    info.Address = device.address().toString().toUpper();
    // Packs the parts in the standard class-of-device layout: service classes from bit 13, major
    // class from bit 8, minor class from bit 2.
    info.ClassOfDevice = (static_cast<quint32>(device.serviceClasses()) << 13)
        | (static_cast<quint32>(device.majorDeviceClass()) << 8)
        | (static_cast<quint32>(device.minorDeviceClass()) << 2);
    QBluetoothLocalDevice local{QBluetoothAddress(FRadioAddress)};
    info.Paired = local.pairingStatus(device.address()) != QBluetoothLocalDevice::Unpaired;
    info.Connected = local.connectedDevices().contains(device.address());
    return info;
}

QList<TBluetoothDeviceInfo> TQtBluetoothDiscovery::Found(QBluetoothDeviceDiscoveryAgent &agent) const
{
    QList<TBluetoothDeviceInfo> devices;
    for (const QBluetoothDeviceInfo &device : agent.discoveredDevices())
        if (device.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration)
            devices.append(InfoOf(device));
    return devices;
}

int TQtBluetoothDiscovery::Discover(const TBluetoothRadio &radio, int timeout, int flag)
{
    Q_UNUSED(flag)
    if (Discovering())
        return 0;
    FDiscovery = NewAgent(radio, timeout);
    connect(FDiscovery.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { DiscoveryEnded(false); });
    connect(FDiscovery.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this] { DiscoveryEnded(true); });
    FDiscovery->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    // A start that fails at once leaves the agent's error set; the agent is dropped, so a later
    // Discover can try again.
    if (FDiscovery->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
        FDiscovery.reset();
        return TLinuxDiscoveryPlatform::errBluetoothStart;
    }
    if (OnStarted)
        OnStarted();
    return 0;
}

void TQtBluetoothDiscovery::DiscoveryEnded(bool failed)
{
    // Signals that arrive after the agent was stopped or already handled are ignored.
    if (!FDiscovery)
        return;
    const QList<TBluetoothDeviceInfo> devices = failed ? QList<TBluetoothDeviceInfo>{} : Found(*FDiscovery);
    FDiscovery.release()->deleteLater();
    if (failed) {
        if (OnComplete)
            OnComplete(nullptr);
        return;
    }
    // A failed pass calls OnComplete with null; a finished one calls it only after the name
    // resolver returns, with a pointer to the named list.
    FDiscoveryNames.Resolve(devices, [this](const QList<TBluetoothDeviceInfo> &named) {
        if (OnComplete)
            OnComplete(&named);
    });
}

void TQtBluetoothDiscovery::StopDiscovery()
{
    // Cancelling the resolver means a pending OnComplete is never called, and disconnecting before
    // stop keeps signals raised by stopping away from DiscoveryEnded.
    FDiscoveryNames.Cancel();
    if (!FDiscovery)
        return;
    FDiscovery->disconnect(this);
    FDiscovery->stop();
    FDiscovery.release()->deleteLater();   // it may be the one calling us
}

int TQtBluetoothDiscovery::StartMonitoring(const TBluetoothRadio &radio, int interval)
{
    if (FMonitor)
        return 0;
    FMonitor = NewAgent(radio, interval);
    // The interval in seconds is also the pause between passes: 10 gives a 10000 ms pause, and a
    // failed pass is retried after it.
    FMonitorPause.setInterval(interval * 1000);
    connect(FMonitor.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { MonitorPassEnded(); });
    connect(FMonitor.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this] { FMonitorPause.start(); });
    FMonitor->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    if (FMonitor->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
        FMonitor.reset();
        return TLinuxDiscoveryPlatform::errBluetoothStart;
    }
    return 0;
}

void TQtBluetoothDiscovery::MonitorPassEnded()
{
    QHash<QString, TBluetoothDeviceInfo> seen;
    for (const TBluetoothDeviceInfo &info : Found(*FMonitor))
        seen.insert(info.Address, info);
    // FPresent becomes this pass's set; addresses new to it go through ReportFound, and addresses
    // missing from it are reported lost at once.
    const QHash<QString, TBluetoothDeviceInfo> before = std::exchange(FPresent, seen);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (!before.contains(it.key()))
            ReportFound(it.value());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!FPresent.contains(it.key()) && OnLost)
            OnLost(it.value());
    // A handler may have stopped monitoring, which releases the agent; only a live monitor gets
    // another pass.
    if (FMonitor)
        FMonitorPause.start();
}

void TQtBluetoothDiscovery::ReportFound(const TBluetoothDeviceInfo &device)
{
    FMonitorNames.Resolve({device}, [this](const QList<TBluetoothDeviceInfo> &named) {
        // Gone again while its name was asked for: nothing to report.
        const TBluetoothDeviceInfo &found = named.first();
        // The name lookup can span later passes; a device lost meanwhile is not reported, and one
        // still present has its resolved name stored.
        if (!FPresent.contains(found.Address))
            return;
        FPresent[found.Address] = found;
        if (OnFound)
            OnFound(found);
    });
}

void TQtBluetoothDiscovery::StopMonitoring()
{
    FMonitorNames.Cancel();
    FMonitorPause.stop();
    // With the present set cleared, a later StartMonitoring reports every device as found again.
    FPresent.clear();
    if (!FMonitor)
        return;
    FMonitor->disconnect(this);
    FMonitor->stop();
    FMonitor.release()->deleteLater();   // it may be the one calling us
}
