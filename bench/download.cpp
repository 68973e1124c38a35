// Downloading the 10,000-reading batch from the simulated gauge paced at
// 115200 baud, against the lower bound of the transactions it made: every
// byte on the wire (10 bits each, both directions) plus the send delay
// before each request.
#include "explorer/BatchDownload.h"
#include "explorer/GaugeExplorer.h"

#include "comm/ports/GaugePort.h"
#include "sim/GaugeSimulator.h"
#include "explorer/BatchFingerprint.h"
#include "support/ScriptedUserDialog.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

#include <chrono>

namespace {

// Used both to pace the simulator and to compute the wire bound: at 10 bits a byte that is 11,520
// bytes a second, so 57,600 bytes sent plus 57,600 received bound the time at 10 s.
constexpr int Baud = 115200;

// Counts the bytes each way and the requests written.
class TCountingPort : public TGaugePort
{
public:
    // Takes ownership of the inner port and routes its callbacks through itself. Received bytes
    // are added up before Deliver passes them on, so the item above sees the same stream as
    // without the wrapper.
    explicit TCountingPort(std::unique_ptr<TGaugePort> inner) : FInner(std::move(inner))
    {
        FInner->SetDataHandler([this](const quint8 *data, int size) {
            Received += size;
            Deliver(data, size);
        });
        // State changes are passed on unchanged.
        FInner->SetStateHandler([this](bool connected, int error) { ReportState(connected, error); });
    }
    TErrMsg Open(const TPortSettings &settings) override { return FInner->Open(settings); }
    void Close() override { FInner->Close(); }
    bool IsOpen() const override { return FInner->IsOpen(); }
    TErrMsg Write(const QByteArray &bytes) override
    {
        // Counted before forwarding, so a write that the inner port refuses still counts as a
        // request and its bytes.
        Sent += bytes.size();
        ++Writes;
        return FInner->Write(bytes);
    }
    void Poll() override { FInner->Poll(); }

    // Running totals over the port's whole life. The benchmark takes differences around each
    // download, which leaves out connecting and reading the tree.
    qint64 Sent = 0, Received = 0, Writes = 0;

private:
    std::unique_ptr<TGaugePort> FInner;
};

void BM_DownloadTenThousandReadings(benchmark::State &state)
{
    QString error;
    std::shared_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("full-gauge"), &error);
    if (!sim) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    sim->SetBaudRate(Baud);
    auto counting = std::make_unique<TCountingPort>(TGaugeSimulator::Attach(sim));
    // After the move, counting is empty; port keeps a raw pointer for reading the counters while
    // item owns the transport.
    TCountingPort *port = counting.get();
    TZYKComm2Item item;
    item.SetCmdSendDelay(10);  // as the desktop program's connection
    item.SetRetryMax(2);
    item.AttachTransport(std::move(counting));
    item.Open(true);
    ScriptedUserDialog dialog;
    TGaugeExplorer explorer(item, false, dialog);
    // Connecting and reading the whole tree happen before the timed loop; if either fails, the
    // benchmark is skipped with an error.
    if (!explorer.GaugeConnected(false) || !explorer.ReadWholeTree()) {
        state.SkipWithError("gauge not connected");
        return;
    }
    // Stopped so that no timer-driven work of the explorer runs between or during the measured
    // downloads.
    explorer.CheckTimer().stop();
    TGaugeTreeNode *node = explorer.FindNode(QStringLiteral("Tank 4\\Tank 4 shell"));
    QTemporaryDir folder;
    double ratio = 0, seconds = 0, bound = 0;
    for (auto _ : state) {
        TBatchDownload download(explorer);
        // Snapshot of the counters, so that only this download's traffic enters the bound.
        const qint64 sent = port->Sent, received = port->Received, writes = port->Writes;
        const auto start = std::chrono::steady_clock::now();
        if (download.DownloadElement(node, folder.path(), false) != TBatchDownload::drDone) {
            state.SkipWithError("download failed");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Worked case: 2,000,000 bytes both ways give 2,000,000 × 10 / 115,200 ≈ 17.4 s. With
        // 3,000 writes at the 10 ms delay another 30 s is added, so the bound is ≈ 47.4 s.
        const double wire = double((port->Sent - sent) + (port->Received - received)) * 10.0 / Baud;
        bound = wire + double(port->Writes - writes) * item.CmdSendDelay() / 1000.0;
        // Measured time over the bound, so 1.0 would mean no time spent beyond the wire and the
        // send delays.
        ratio = seconds / bound;
        state.counters["transactions"] = double(port->Writes - writes);
    }
    // Only the last iteration's figures are reported; with Iterations(1) that is the single
    // download.
    state.counters["seconds"] = seconds;
    state.counters["bound_s"] = bound;
    state.counters["ratio"] = ratio;
}

// Result of one whole-gauge download. Done stays false on any failure, and Prints keys each
// fingerprint by the file's path relative to its own folder, so two downloads compare with one map
// equality.
struct TFullDownload
{
    bool Done = false;
    double Seconds = 0;
    QMap<QString, QByteArray> Prints;  // file below the folder -> fingerprint
};

// Every batch of the paced full gauge, once connected and its tree read;
// dropEvery > 0 loses every so many answers of the download.
TFullDownload DownloadEverything(int dropEvery)
{
    TFullDownload result;
    QString error;
    std::shared_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("full-gauge"), &error);
    // Every failure returns early with Done false, which the caller treats as a failed download.
    if (!sim)
        return result;
    sim->SetBaudRate(Baud);
    TZYKComm2Item item;
    item.SetCmdSendDelay(10);
    item.SetRetryMax(2);
    item.AttachTransport(TGaugeSimulator::Attach(sim));
    item.Open(true);
    ScriptedUserDialog dialog;
    TGaugeExplorer explorer(item, false, dialog);
    if (!explorer.GaugeConnected(false) || !explorer.ReadWholeTree())
        return result;
    explorer.CheckTimer().stop();
    // The drop list is added after connecting and reading the tree, so only the download's answers
    // are hit. For dropEvery 20 it lists 20, 40, …, 59980, which is 2,999 numbers.
    if (dropEvery > 0) {
        QStringList numbers;
        for (int n = dropEvery; n < 60000; n += dropEvery)
            numbers << QString::number(n);
        sim->Faults().Add(QStringLiteral("drop=") + numbers.join(u','));
    }
    QTemporaryDir folder;
    // The clock starts after the setup, so clean and lossy runs differ only in the download
    // itself.
    const auto start = std::chrono::steady_clock::now();
    // Only batch nodes are downloaded, each into the same folder; the first one that does not
    // finish ends the run with Done false.
    for (TGaugeTreeNode *node : explorer.Root()->Flatten()) {
        if (node->Data.ElementType != etBatch)
            continue;
        TBatchDownload download(explorer);
        if (download.DownloadElement(node, folder.path(), true) != TBatchDownload::drDone)
            return result;
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every .dv7 file under the folder, subfolders included, is fingerprinted.
    QDirIterator files(folder.path(), {QStringLiteral("*.dv7")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        result.Prints[QDir(folder.path()).relativeFilePath(file)] = BatchFingerprint(file);
    }
    result.Done = true;
    return result;
}

// With one answer in twenty lost the download takes at most half as long
// again as without, and gives the same files.
void BM_DownloadWithLostAnswers(benchmark::State &state)
{
    for (auto _ : state) {
        const TFullDownload clean = DownloadEverything(0);
        const TFullDownload lossy = DownloadEverything(20);
        if (!clean.Done || !lossy.Done) {
            state.SkipWithError("download failed");
            return;
        }
        state.counters["clean_s"] = clean.Seconds;
        state.counters["lossy_s"] = lossy.Seconds;
        state.counters["ratio_vs_clean"] = lossy.Seconds / clean.Seconds;
        // 1 only when both maps hold the same relative paths with the same fingerprints.
        state.counters["identical"] = clean.Prints == lossy.Prints ? 1 : 0;
        state.counters["batches"] = double(clean.Prints.size());
    }
}

} // namespace

// Each benchmark runs once and reports wall time, which includes the waiting on the paced link.
BENCHMARK(BM_DownloadTenThousandReadings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DownloadWithLostAnswers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    // The application object exists before any benchmark creates the simulator, item or explorer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
