/*
 * Runs batch downloads against a simulated gauge and checks each written file against the readings
 * the scenario JSON gives for that batch. ScenarioBatches turns the scenario's tree into expected
 * series, keyed by gauge path. TDownloadFixture connects, reads the whole tree and builds a
 * TBatchDownload over the explorer. Its DownloadAll checks every node, predicts each file path,
 * downloads, and keeps the elements whose files the download reports written.
 * ExpectBatchHoldsScenarioReadings then opens each file and compares it series by series. Other
 * tests inject simulator faults, or change gauge parameters with SetGaugeParam, before calling
 * DownloadAll or a single DownloadElement.
 */
#include "BatchFingerprint.h"
#include "ExplorerFixture.h"

#include "explorer/BatchDownload.h"
#include "store/ultrasonic/ZQParamBlock.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

namespace {

// An element as the download should have written it.
struct TElement
{
    // Gauge name of the element; the written batch file must report it as its batch name.
    QString Name;
    // Gauge handle; the parameter-set test reads the gauge's file {6, Handle, 0} with it.
    quint16 Handle = 0;
    // True for parameter sets, which are expected as .zqp files instead of batch files.
    bool ParameterSet = false;
    // Full path the file is expected at; DownloadAll keeps an element only when WrittenFiles holds
    // exactly this path.
    QString File;
};

// What a scenario file says about the readings of one series, in its own
// numbers: listed readings (null: no value), or a count and a mean and
// spread that generated readings lie within, or the layers a total sums.
struct TScenarioSeries
{
    // Series index in the batch; in a batch of several series, 0 is the total, which carries
    // calibration number 0.
    int Number = 0;
    // Defaults to 1 when the scenario gives no calibration.
    int Calibration = 1;
    // Set when the scenario has a "readings" key, even an empty one; the listed check then needs
    // the exact count.
    bool Listed = false;
    // A non-numeric entry, such as JSON null, is nullopt and expects a NaN reading that is not
    // counted.
    QList<std::optional<double>> Readings;
    // Number of generated readings; 0 when the scenario has no "generate" object.
    int Count = 0;
    // Bounds every generated reading must lie within, from the scenario's mean and spread.
    double Low = 0, High = 0;
    // Series whose readings, index by index, add up to this series.
    QList<int> SumOf;
};

// Batches of a scenario by gauge path, directories ended by a backslash.
QMap<QString, QList<TScenarioSeries>> ScenarioBatches(const QString &scenario)
{
    // A failed open is only an expected failure: readAll then gives nothing, the "tree" lookup is
    // empty, and an empty map is returned.
    QFile file(TGaugeSimulator::ScenarioPath(scenario));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << scenario.toStdString();
    QMap<QString, QList<TScenarioSeries>> batches;
    // Wrapped in std::function so the lambda can call itself for nested directories. The path
    // grows by each directory name plus a backslash, so the keys match the tree paths DownloadAll
    // uses.
    std::function<void(const QJsonArray &, const QString &)> walk = [&](const QJsonArray &entries, const QString &path) {
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            // A directory entry is walked first; it yields expectations itself only if it also
            // carries a "batch" key.
            if (entry.contains(QLatin1String("directory")))
                walk(entry[QLatin1String("entries")].toArray(), path + entry[QLatin1String("directory")].toString() + u'\\');
            if (!entry.contains(QLatin1String("batch")))
                continue;
            // operator[] creates the entry before any series is read, so a batch with no series
            // maps to an empty list. The check then expects one empty series.
            QList<TScenarioSeries> &series = batches[path + entry[QLatin1String("batch")].toString()];
            for (const QJsonValue &json : entry[QLatin1String("series")].toArray()) {
                TScenarioSeries s;
                s.Number = json[QLatin1String("number")].toInt();
                s.Calibration = json[QLatin1String("calibration")].toInt(1);
                // Presence of the key, not its length, decides the listed check.
                s.Listed = json.toObject().contains(QLatin1String("readings"));
                for (const QJsonValue &reading : json[QLatin1String("readings")].toArray())
                    s.Readings << (reading.isDouble() ? std::optional<double>(reading.toDouble()) : std::nullopt);
                // With no "generate" object, mean and spread read as 0, giving bounds of -0.05 to
                // 0.05.
                const QJsonObject generate = json[QLatin1String("generate")].toObject();
                s.Count = generate[QLatin1String("count")].toInt();
                // Twelve uniform numbers less six stay within six spreads.
                const double mean = generate[QLatin1String("mean")].toDouble(), spread = generate[QLatin1String("spread")].toDouble();
                // The 0.05 margin widens both bounds for rounding; for example, mean 100 and
                // spread 5 give 69.95 to 130.05.
                s.Low = mean - 6 * spread - 0.05;
                s.High = mean + 6 * spread + 0.05;
                for (const QJsonValue &part : json[QLatin1String("sumOf")].toArray())
                    s.SumOf << part.toInt();
                series << s;
            }
        }
    };
    // Starts at the top-level "tree" array with an empty path.
    walk(QJsonDocument::fromJson(file.readAll())[QLatin1String("tree")].toArray(), QString());
    return batches;
}

// The gauge packs a reading into 15 bits of mantissa.
void ExpectReading(const TReadingRecord &record, double expected, int calNumber)
{
    // Tolerance is the expected value over 16384 plus 1e-9. For example, 250 allows about 0.0153,
    // and an expected 0 must match to within 1e-9.
    EXPECT_NEAR(record.Value, expected, std::abs(expected) / 16384 + 1e-9);
    EXPECT_EQ(record.Flags, rfCounted);
    EXPECT_EQ(record.CalNumber, calNumber);
}

// The batch file holds the readings the scenario gives the batch, series
// by series.
void ExpectBatchHoldsScenarioReadings(const QList<TScenarioSeries> &scenario, const TElement &element)
{
    // Puts the file path on every failure reported below.
    SCOPED_TRACE(element.File.toStdString());
    TBatchObject batch(element.File);
    EXPECT_EQ(batch.BatchName(), element.Name);
    // An ASSERT failure returns from this function only. A scenario batch with no series still
    // expects one series in the file.
    ASSERT_EQ(batch.SeriesCount(), std::max<int>(1, int(scenario.size())));
    for (const TScenarioSeries &series : scenario) {
        SCOPED_TRACE("series " + std::to_string(series.Number));
        // Series is looked up by the scenario's number, so series that the scenario does not list
        // are not checked.
        const auto &records = batch.Series(series.Number).Readings;
        // The total of several layers carries no calibration number.
        const int calNumber = series.Number == 0 && batch.SeriesCount() > 1 ? 0 : series.Calibration;
        if (series.Listed) {
            // Counts must agree exactly, no-value entries included, before indexing both lists
            // side by side.
            ASSERT_EQ(qsizetype(records.size()), series.Readings.size());
            for (size_t i = 0; i < records.size(); ++i) {
                if (series.Readings[qsizetype(i)]) {
                    ExpectReading(records[i], *series.Readings[qsizetype(i)], calNumber);
                } else {
                    // A missing reading is stored as NaN and must not be flagged as counted.
                    EXPECT_TRUE(std::isnan(records[i].Value)) << "reading " << i;
                    EXPECT_NE(records[i].Flags, rfCounted) << "reading " << i;
                }
            }
        } else if (!series.SumOf.isEmpty()) {
            // Each part needs as many readings as the total, or the indexing below would run past
            // a part's end.
            for (const int part : series.SumOf)
                ASSERT_EQ(records.size(), batch.Series(part).Readings.size());
            for (size_t i = 0; i < records.size(); ++i) {
                // The sum is built from the parts as stored in the file, so this checks the total
                // against its own layers, within ExpectReading's tolerance.
                double sum = 0;
                for (const int part : series.SumOf)
                    sum += batch.Series(part).Readings[i].Value;
                ExpectReading(records[i], sum, calNumber);
            }
        } else {
            // Generated readings are random, so only their count, bounds, flags and calibration
            // are checked.
            ASSERT_EQ(int(records.size()), series.Count);
            for (const TReadingRecord &record : records) {
                EXPECT_GE(record.Value, series.Low);
                EXPECT_LE(record.Value, series.High);
                EXPECT_EQ(record.Flags, rfCounted);
                EXPECT_EQ(record.CalNumber, calNumber);
            }
        }
    }
}

// Comma-separated multiples of a positive n up to upTo; for example, (7, 20) gives "7,14". The
// result is empty when n exceeds upTo.
QString EveryNth(int n, int upTo)
{
    QStringList numbers;
    for (int k = n; k <= upTo; k += n)
        numbers << QString::number(k);
    return numbers.join(u',');
}

struct TDownloadFixture : TExplorerFixture
{
    // Download target; the directory and the files written into it go away with the fixture.
    QTemporaryDir Folder;
    std::unique_ptr<TBatchDownload> Download;
    // Expected series per gauge path, read once from the same scenario the simulator runs.
    QMap<QString, QList<TScenarioSeries>> Scenario;

    // The tree must be read before TBatchDownload is built over the explorer. Failures here are
    // only expectations, so the test body still runs.
    explicit TDownloadFixture(const QString &scenario, bool ultrasonic = false)
        : TExplorerFixture(scenario, ultrasonic), Scenario(ScenarioBatches(scenario))
    {
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(E().ReadWholeTree());
        Download = std::make_unique<TBatchDownload>(E());
    }
    QString Path(const QString &name) const { return Folder.path() + u'/' + name; }
    // Downloads every batch; the elements written by gauge path.
    QMap<QString, TElement> DownloadAll(bool mirror)
    {
        // Checks every node, so DownloadChecked takes every batch and parameter set.
        E().Root()->SetCheckedDeep(true);
        QMap<QString, TElement> expected;
        for (TGaugeTreeNode *node : E().Root()->Flatten()) {
            const bool set = node->Data.ElementType == etParameterSet;
            if (node->Data.ElementType != etBatch && !set)
                continue;
            // With mirror, the gauge directories become subfolders. For example, "Bearing plate"
            // under Bridge 12 and Pier 2 is expected at Bridge 12/Pier 2/Bearing plate.dv7.
            // Without mirror, every file lands in the folder itself.
            const QString file = Folder.path() + u'/' + (mirror ? TBatchDownload::DirectoryPart(node).replace(u'\\', u'/') : QString())
                + node->Data.Name + (set ? QStringLiteral(".zqp") : u'.' + Download->BatchExtension);
            // Expectations are taken before the download because the tree may be reset by it.
            expected[node->PathWithoutRoot()] = {node->Data.Name, quint16(node->Data.Handle), set, file};
        }
        // The tree may be gone afterwards (a lost link resets the explorer).
        Complete = Download->DownloadChecked(Folder.path(), mirror);
        QMap<QString, TElement> written;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Elements whose predicted path was not written, for example ones never reached, are
            // left out of the result.
            if (Download->WrittenFiles.contains(it->File))
                written[it.key()] = *it;
        }
        return written;
    }
    // Result of the last DownloadChecked run; false until DownloadAll runs.
    bool Complete = false;
};

// Writes a parameter value of a batch on the simulated gauge.
void SetGaugeParam(TGaugeModel &model, quint16 handle, const QString &name, quint8 index, const QByteArray &value)
{
    // An unknown name fails the ASSERT and returns from this helper only; the calling test goes
    // on.
    const TSimParamDef *def = model.ParamByName(name);
    ASSERT_TRUE(def);
    // Sets the value in the batch's parameter file {3, handle, 0} under the (id, index) key,
    // replacing any value already there.
    model.File({3, handle, 0})->Params[{def->Id, index}] = value;
}

// Mirrored download of the whole full gauge: every written file must be a scenario batch holding
// its scenario readings, and nothing may be incomplete.
TEST(BatchDownload, EveryBatchOfTheFullGaugeMirrored)
{
    TDownloadFixture f(QStringLiteral("full-gauge"));
    const auto files = f.DownloadAll(true);
    EXPECT_TRUE(f.Complete);
    EXPECT_TRUE(f.Download->IncompleteElements.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(f.Path(QStringLiteral("Bridge 12/Pier 2/Bearing plate.dv7"))));
    EXPECT_TRUE(QFileInfo::exists(f.Path(QStringLiteral("Tank 4/Tank 4 shell.dv7"))));
    // Guards against a run that writes almost nothing yet passes the loop below.
    ASSERT_GE(files.size(), 6);
    for (auto it = files.begin(); it != files.end(); ++it) {
        ASSERT_TRUE(f.Scenario.contains(it.key())) << it.key().toStdString();
        ExpectBatchHoldsScenarioReadings(f.Scenario.value(it.key()), *it);
    }

    // Two layers: three series (the NDFT method derives the limits from the NDFT).
    TBatchObject duplex(f.Path(QStringLiteral("Duplex coating.dv7")));
    ASSERT_EQ(duplex.SeriesCount(), 3);
    EXPECT_EQ(duplex.CalTypeNumber(), 8);
    EXPECT_FALSE(IsNoValue(duplex.Series(0).NDFT));

    // Time stamps become notes.
    TBatchObject girder(f.Path(QStringLiteral("Bridge 12/Girder 4.dv7")));
    EXPECT_TRUE(girder.TimeStamp());
    EXPECT_EQ(girder.Series(0).Notes.size(), girder.Series(0).Readings.size());

    // The empty batch is saved with an empty series.
    TBatchObject roof(f.Path(QStringLiteral("Tank 4/Tank 4 roof.dv7")));
    // The roof batch is found by its file name; its series 0 must be present with no readings.
    EXPECT_EQ(roof.Series(0).Readings.size(), 0u);
    EXPECT_FALSE(f.Dialog.statuses.isEmpty());
    // The dialog's last status after a clean run.
    EXPECT_EQ(f.Dialog.statuses.last(), QStringLiteral("Completed"));
}

// A single checked batch without its directories is written straight into the folder.
TEST(BatchDownload, WithoutCheckedDirectoriesEverythingLandsInTheFolder)
{
    TDownloadFixture f(QStringLiteral("full-gauge"));
    f.Node(QStringLiteral("Bridge 12\\Pier 2\\Bearing plate"))->Checked = true;
    ASSERT_TRUE(f.Download->DownloadChecked(f.Folder.path()));
    EXPECT_TRUE(QFileInfo::exists(f.Path(QStringLiteral("Bearing plate.dv7"))));
    // Again: the name is taken, the next one is numbered.
    ASSERT_TRUE(f.Download->DownloadChecked(f.Folder.path()));
    EXPECT_TRUE(QFileInfo::exists(f.Path(QStringLiteral("Bearing plate(1).dv7"))));
}

// Nothing checked and the root selected gives nothing to download: the call fails and the last
// status is NoDataText.
TEST(BatchDownload, NothingCheckedNothingSelected)
{
    TDownloadFixture f(QStringLiteral("compact-gauge"));
    f.E().SelectNode(f.E().Root());
    EXPECT_FALSE(f.Download->DownloadChecked(f.Folder.path()));
    EXPECT_EQ(f.Dialog.statuses.last(), TBatchDownload::NoDataText);
}

// Two separate simulations of the demo scenario, one clean and one with faults, must yield the
// same set of files with identical fingerprints.
TEST(BatchDownload, LostAndGarbledAnswersGiveIdenticalFiles)
{
    TDownloadFixture clean(QStringLiteral("demo"));
    const auto cleanFiles = clean.DownloadAll(true);
    ASSERT_TRUE(clean.Complete);

    TDownloadFixture faulty(QStringLiteral("demo"));
    // Adds the simulator's drop fault on every 7th and the corrupt fault on every 11th item up to
    // 20000. The retries must recover all of them.
    faulty.Sim->Faults().Add(QStringLiteral("drop=") + EveryNth(7, 20000));
    faulty.Sim->Faults().Add(QStringLiteral("corrupt=") + EveryNth(11, 20000));
    const auto faultyFiles = faulty.DownloadAll(true);
    EXPECT_TRUE(faulty.Complete) << faulty.Download->IncompleteElements.join(u',').toStdString();
    ASSERT_EQ(faultyFiles.keys(), cleanFiles.keys());
    for (const QString &key : cleanFiles.keys())
        EXPECT_EQ(BatchFingerprint(faultyFiles[key].File), BatchFingerprint(cleanFiles[key].File)) << key.toStdString();
}

// With the calibration type changed on the gauge, the total series of a two-layer batch has no
// limits while each layer keeps its own.
TEST(BatchDownload, TheTotalOfALayeredBatchHasNoLimits)
{
    TDownloadFixture f(QStringLiteral("full-gauge"));
    TGaugeTreeNode *node = f.Node(QStringLiteral("Duplex coating"));
    SetGaugeParam(f.Model(), quint16(node->Data.Handle), QStringLiteral("CalTyp"), 0, QByteArray(1, '\2'));
    // A download without mirror into the folder; the file is then found through WrittenFiles.
    ASSERT_EQ(f.Download->DownloadElement(node, f.Folder.path(), false), TBatchDownload::drDone);
    TBatchObject duplex(f.Download->WrittenFiles.last());
    ASSERT_EQ(duplex.SeriesCount(), 3);
    EXPECT_TRUE(IsNoValue(duplex.Series(0).UpperLimit));
    EXPECT_TRUE(IsNoValue(duplex.Series(0).LowerLimit));
    EXPECT_EQ(duplex.Series(1).UpperLimit, 110.0);
    EXPECT_EQ(duplex.Series(2).LowerLimit, 100.0);
    EXPECT_EQ(duplex.CalTypeText(), QStringLiteral("Manual"));
}

// The batch data is cut to its first three bytes repeated 25 times, 75 bytes in all. Progress must
// then step 30, 60, 75 and the file must hold 25 readings.
TEST(BatchDownload, ReadingsArriveInChunksOf30Bytes)
{
    TDownloadFixture f(QStringLiteral("compact-gauge"));
    TGaugeTreeNode *node = f.Node(QStringLiteral("Batch 01"));
    TSimFile *file = f.Model().File({2, quint16(node->Data.Handle), 0});
    ASSERT_TRUE(file);
    file->Data = file->Data.left(3).repeated(25);
    // Clears progress left from connecting and reading the tree.
    f.Dialog.progress.clear();
    ASSERT_EQ(f.Download->DownloadElement(node, f.Folder.path(), false), TBatchDownload::drDone);
    const QList<QPair<qint64, qint64>> expected{{30, 75}, {60, 75}, {75, 75}};
    QList<QPair<qint64, qint64>> steps;
    // Only steps reported against the 75-byte total are compared, so progress of other reads is
    // ignored.
    for (const auto &p : f.Dialog.progress) {
        if (p.second == 75)
            steps << p;
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(TBatchObject(f.Download->WrittenFiles.last()).Series(0).Readings.size(), 25u);
}

// Calibration type and the calibration name at index 1 are overwritten with a single zero byte.
// The file must then show type 1, text "Factory", and "(Ferrous)" as the name at index 0.
TEST(BatchDownload, CalibrationTextsAndEmptyNames)
{
    TDownloadFixture f(QStringLiteral("compact-gauge"));
    TGaugeTreeNode *node = f.Node(QStringLiteral("Batch 01"));
    const quint16 handle = quint16(node->Data.Handle);
    SetGaugeParam(f.Model(), handle, QStringLiteral("CalTyp"), 0, QByteArray(1, '\0'));
    SetGaugeParam(f.Model(), handle, QStringLiteral("CalName"), 1, QByteArray(1, '\0'));
    ASSERT_EQ(f.Download->DownloadElement(node, f.Folder.path(), false), TBatchDownload::drDone);
    TBatchObject batch(f.Download->WrittenFiles.last());
    EXPECT_EQ(batch.CalTypeNumber(), 1);
    EXPECT_EQ(batch.CalTypeText(), QStringLiteral("Factory"));
    EXPECT_EQ(batch.CalibrationData().Name(0), QStringLiteral("(Ferrous)"));
}

// The first plain batch (no overlay, not DirectMode) is given a target of 1 and a calibration name
// at index 2. The file must show that name at index 1 as a target ball, and an empty name at index
// 0.
TEST(BatchDownload, HallSensorReadsTheCalibrationOfItsTarget)
{
    TDownloadFixture f(QStringLiteral("hall-gauge"));
    TGaugeTreeNode *batchNode = nullptr;
    for (TGaugeTreeNode *node : f.E().Root()->Flatten()) {
        if (node->Data.ElementType != etBatch || node->Overlay != ovNone || node->Data.Name == QLatin1String("DirectMode"))
            continue;
        SetGaugeParam(f.Model(), quint16(node->Data.Handle), QStringLiteral("ParTarget"), 0, QByteArray(1, '\1'));
        batchNode = node;
        break;
    }
    ASSERT_TRUE(batchNode);
    SetGaugeParam(f.Model(), quint16(batchNode->Data.Handle), QStringLiteral("CalName"), 2, QByteArrayLiteral("Ball 2"));
    ASSERT_EQ(f.Download->DownloadElement(batchNode, f.Folder.path(), false), TBatchDownload::drDone);
    TBatchObject batch(f.Download->WrittenFiles.last());
    EXPECT_EQ(batch.CalibrationData().Name(1), QStringLiteral("Target ball Ball 2"));
    EXPECT_EQ(batch.CalibrationData().Name(0), QString());
    // A Hall sensor keeps its series limits at index 1, whatever the target.
    EXPECT_FALSE(std::isnan(batch.Series(0).UpperLimit));
    EXPECT_FALSE(std::isnan(batch.Series(0).LowerLimit));
    EXPECT_EQ(batch.CalTypeText(), CalibrationMethodText(batch.CalTypeNumber(), true));
}

// The simulator closes the link at the 12th FFR request. Batch 04 is then reported incomplete,
// Batch 07 not downloaded, and Batch 01 and Batch 02 are complete.
TEST(BatchDownload, LinkClosingMidDownloadFailsNamingTheBatch)
{
    TDownloadFixture f(QStringLiteral("compact-gauge"));
    const quint16 handle4 = quint16(f.Node(QStringLiteral("Batch 04"))->Data.Handle);
    f.Sim->Faults().Add(QStringLiteral("close=FFR:12"));
    // Without mirror, so every expected path is directly in the folder.
    const auto files = f.DownloadAll(false);
    EXPECT_FALSE(f.Complete);
    EXPECT_EQ(f.Download->IncompleteElements, QStringList{QStringLiteral("Batch 04")});
    EXPECT_EQ(f.Download->NotDownloaded, QStringList{QStringLiteral("Batch 07")});
    EXPECT_TRUE(std::any_of(f.Dialog.statuses.begin(), f.Dialog.statuses.end(),
                            [](const QString &m) { return m.contains(QLatin1String("Incomplete: Batch 04")); }));
    EXPECT_TRUE(std::any_of(f.Dialog.messages.begin(), f.Dialog.messages.end(),
                            [](const QString &m) { return m.contains(QLatin1String("Batch 04")); }));
    // The earlier batches are complete, the broken one keeps what was read.
    EXPECT_EQ(files.keys(), (QStringList{QStringLiteral("Batch 01"), QStringLiteral("Batch 02")}));
    for (auto it = files.begin(); it != files.end(); ++it)
        ExpectBatchHoldsScenarioReadings(f.Scenario.value(it.key()), *it);
    const QString partial = f.Path(QStringLiteral("Batch 04.dv7"));
    ASSERT_TRUE(QFileInfo::exists(partial));
    // Three bytes per reading on the gauge, as the chunk test also shows, so this is the full
    // reading count.
    const size_t onGauge = size_t(f.Model().File({2, handle4, 0})->Data.size() / 3);
    const size_t kept = TBatchObject(partial).Series(0).Readings.size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, onGauge);
    // The lost link resets the explorer once the download is over.
    EXPECT_EQ(f.E().Root(), nullptr);
}

// A gauge that falls silent at the 6th FFR request is cancelled after 300 ms of silence. The run
// must end within a second of the cancel, without waiting out timeouts and retries.
TEST(BatchDownload, CancelCutsThroughTheRetriesOfAGaugeThatStoppedAnswering)
{
    TDownloadFixture f(QStringLiteral("compact-gauge"));
    // The time-out and retries of a real link: without cancelling, the
    // stacked repeats would take minutes on the silent gauge.
    f.Item.SetReceiveTimeout(1000);
    f.Item.SetRetryMax(2);
    f.Sim->Faults().Add(QStringLiteral("mute=FFR:6"));
    // Esc once the gauge has been silent for 300 ms.
    QElapsedTimer sinceCancel;
    // Runs while the link waits. sinceCancel starting marks that Cancel was called, so Cancel
    // happens only once.
    f.Item.SetIdleHook([&] {
        QCoreApplication::processEvents();
        if (!sinceCancel.isValid() && f.Item.NowMs() - f.Item.LastReceiveTime() > 300) {
            f.E().Cancel();
            sinceCancel.start();
        }
    });
    const auto files = f.DownloadAll(false);
    ASSERT_TRUE(sinceCancel.isValid());
    // Under one receive timeout of 1000 ms, so no timeout or retry was waited out after the
    // cancel.
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_FALSE(f.Complete);
    // The batch cut short leaves no file; the ones after it are not started.
    EXPECT_EQ(f.Download->IncompleteElements, QStringList{QStringLiteral("Batch 02")});
    EXPECT_EQ(f.Download->NotDownloaded, (QStringList{QStringLiteral("Batch 04"), QStringLiteral("Batch 07")}));
    // Unlike a closed link, a cancelled batch leaves no partial file.
    EXPECT_FALSE(QFileInfo::exists(f.Path(QStringLiteral("Batch 02.dv7"))));
    EXPECT_EQ(files.keys(), QStringList{QStringLiteral("Batch 01")});
    ExpectBatchHoldsScenarioReadings(f.Scenario.value(QStringLiteral("Batch 01")), files.first());
    // A cancel is not reported as a reading error.
    EXPECT_FALSE(f.Dialog.messages.contains(TBatchDownload::ReadingErrorText));
}

// Ultrasonic gauge: batches are written as .zq7 and parameter sets as .zqp. Each set file must
// match the gauge's set data, and exactly three sets are expected.
TEST(BatchDownload, ParameterSetsBecomeParameterSetFiles)
{
    TDownloadFixture f(QStringLiteral("ultrasonic-gauge"), true);
    const auto files = f.DownloadAll(false);
    EXPECT_TRUE(f.Complete) << f.Download->IncompleteElements.join(u',').toStdString();
    int sets = 0;
    for (const TElement &element : files) {
        if (!element.ParameterSet) {
            EXPECT_TRUE(element.File.endsWith(QLatin1String(".zq7")));
            continue;
        }
        ++sets;
        TZQDiagramData fromFile, fromGauge;
        ASSERT_TRUE(TZQParamFile().Read(fromFile, element.File));
        // Both sides go through ToRecord and FromRecord, so the comparison is between blocks built
        // the same way.
        ASSERT_TRUE(TZQParamBlock::ToRecord(f.Model().File({6, element.Handle, 0})->Data, fromGauge));
        EXPECT_EQ(TZQParamBlock::FromRecord(fromFile), TZQParamBlock::FromRecord(fromGauge)) << element.File.toStdString();
    }
    EXPECT_EQ(sets, 3);
}

TEST(BatchDownload, SearchForAParameterSetEndsOnAGaugeThatRepeatsItself)
{
    // The batch names a parameter set that is not in the tree, so the gauge
    // is searched; its tree answers all name the same entry, which used to
    // keep the search going round for ever.
    TDownloadFixture f(QStringLiteral("ultrasonic-gauge"), true);
    // Takes the first batch without an overlay in flattened order.
    TGaugeTreeNode *batch = nullptr;
    for (TGaugeTreeNode *node : f.E().Root()->Flatten()) {
        if (node->Data.ElementType == etBatch && node->Overlay == ovNone && !batch)
            batch = node;
    }
    ASSERT_TRUE(batch);
    // Points the batch at a parameter set handle the tree does not hold.
    SetGaugeParam(f.Model(), quint16(batch->Data.Handle), QStringLiteral("ZQParSetHdl"), 0, QByteArray("\xE7\x03", 2));
    // The answer every tree request gets from now on: the top level's first entry.
    ASSERT_TRUE(f.E().Gauge().FileTreeGet.Execute(QStringLiteral("N"), RootHead));
    ASSERT_EQ(f.E().Gauge().FileTreeGet.EntryStatus, 0);
    // Every later FTG request gets that same answer again.
    f.Sim->Faults().Add(QStringLiteral("repeat=FTG:*"));
    // The download must end as done even though the search never finds the set; the file is
    // written without a calibration text.
    EXPECT_EQ(f.Download->DownloadElement(batch, f.Folder.path(), false), TBatchDownload::drDone);
    const QString file = f.Path(batch->Data.Name + QStringLiteral(".zq7"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(TBatchObject(file).CalTypeText(), QString());
}

} // namespace
