// The ultrasonic sensor commands of the command line against gaugesim on a
// pseudo-terminal.

#include "CliProcess.h"

#include "sim/GaugeSimulator.h"
#include "store/ultrasonic/ZQRawSignalFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An unreadable file gives no samples, so the 2048-sample checks fail on it.
QVector<double> RawSamples(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return TZQRawSignalFile::Parse(in.readAll()).Samples;
}

// The ultrasonic scenario with sensor faults, as a file in dir.
QString HostileScenario(const QString &dir, const QJsonObject &faults)
{
    QFile source(qEnvironmentVariable("GAUGE_SOURCE_DIR") + QStringLiteral("/sim/scenarios/ultrasonic-gauge.json"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(source.readAll()).object();
    // Every other field of the shipped scenario stays. QJsonObject values are copies, so the
    // changed sensor object has to be inserted back.
    QJsonObject sensor = scenario.value(QStringLiteral("ultrasonicSensor")).toObject();
    sensor.insert(QStringLiteral("faults"), faults);
    scenario.insert(QStringLiteral("ultrasonicSensor"), sensor);
    // The name is fixed, so a second call in the same folder overwrites the first.
    const QString path = dir + QStringLiteral("/hostile.json");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(scenario).toJson());
    return path;
}

class SensorE2e : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
    // Runs kavra7-cli as "--port serial:<link> sensor" plus args, with the test's folder as the
    // RunCli folder.
    TCliRun Sensor(const TSimProcess &sim, const QStringList &args)
    {
        return RunCli(QStringLiteral("kavra7-cli"),
                      QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("sensor")}
                          + args,
                      Dir.path());
    }
    // A fresh temporary folder per test holds traces, scenarios and saved files.
    QTemporaryDir Dir;
};

} // namespace

TEST_F(SensorE2e, InfoAndMeasure)
{
    TSimProcess sim(QStringLiteral("ultrasonic-gauge"), {}, Dir.path());
    ASSERT_TRUE(sim.Started);
    const TCliRun info = Sensor(sim, {QStringLiteral("info")});
    EXPECT_EQ(info.ExitCode, 0) << info.Err.toStdString();
    EXPECT_TRUE(info.Out.contains(QStringLiteral("Sensor version: 0.96B185"))) << info.Out.toStdString();

    // --json is a global option placed before "sensor", so this run is built by hand instead of
    // through Sensor.
    const TCliRun measure = RunCli(QStringLiteral("kavra7-cli"),
                                   {QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("--json"),
                                    QStringLiteral("sensor"), QStringLiteral("measure"), QStringLiteral("--count"),
                                    QStringLiteral("2")},
                                   Dir.path());
    ASSERT_EQ(measure.ExitCode, 0) << measure.Err.toStdString();
    const QJsonArray measurements = QJsonDocument::fromJson(measure.Out.toUtf8()).array();
    ASSERT_EQ(measurements.size(), 2);
    for (const QJsonValue &m : measurements) {
        const QJsonArray readings = m.toObject().value(QStringLiteral("readings")).toArray();
        ASSERT_EQ(readings.size(), 2);
        // Each of the two measurements holds the same two readings, about 60 and 40, within 0.1.
        EXPECT_NEAR(readings[0].toDouble(), 60, 0.1);
        EXPECT_NEAR(readings[1].toDouble(), 40, 0.1);
    }
    const TCliRun params = Sensor(sim, {QStringLiteral("params")});
    EXPECT_EQ(params.ExitCode, 0);
    EXPECT_TRUE(params.Out.contains(QStringLiteral("LayerMax = 2")));
}

TEST_F(SensorE2e, OpeningAndClosingOnTheWire)
{
    const QString trace = Dir.filePath(QStringLiteral("trace.txt"));
    TSimProcess sim(QStringLiteral("ultrasonic-gauge"), {}, Dir.path(), {QStringLiteral("--trace"), trace});
    ASSERT_TRUE(sim.Started);
    ASSERT_EQ(Sensor(sim, {QStringLiteral("params")}).ExitCode, 0);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList requests;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Only request lines hold " > #". mid(at + 4) starts after the '#', and section(u' ', 1,
        // 2) drops the first field and keeps the next two.
        const qsizetype at = line.indexOf(QLatin1String(" > #"));
        if (at >= 0)
            requests << line.mid(at + 4).section(u' ', 1, 2).trimmed(); // "@99 *PRDGM" or "SSSE"
    }
    // The list runs from the first request, SSSE, to the last, SSSD. *PRP1K appears twice and
    // *PRP1FP twice in a row, so both the order and the repeats count.
    QStringList expected{"SSSE", "@99 PING", "@99 VS", "@99 VB", "@99 *PRDGM", "@99 *PRK1EN", "@99 *PRP1K", "@99 *PRE1KT",
                         "@99 *PRE1M", "@99 *PRE1AO", "@99 *PRE1AU", "@99 *PRE1FL", "@99 *PRE1AD"};
    // Adds *PRE1C1 to *PRE1C8 in rising order.
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("@99 *PRE1C%1").arg(n);
    expected << QStringList{"@99 *PRP1HT", "@99 *PRP1HR", "@99 *PRP1K",   "@99 *PRP1AX", "@99 *PRP1SFX", "@99 *PRP1SAX",
                            "@99 *PRP1SLX", "@99 *PRP1N", "@99 *PRP1VX", "@99 *PRP1FP", "@99 *PRP1FP", "@99 *PRP1EAX",
                            "@99 *PRP1EEX", "*SSM \"U\"", "SSSD"};
    ASSERT_GE(requests.size(), expected.size());
    // Only the tail is compared, so anything traced before these requests does not matter.
    EXPECT_EQ(requests.mid(requests.size() - expected.size()), expected);
}

TEST_F(SensorE2e, FullSaveHoldsTheSensorsSignalsAndLoadWritesThemBack)
{
    TSimProcess sim(QStringLiteral("ultrasonic-gauge"), {}, Dir.path());
    ASSERT_TRUE(sim.Started);
    const QString saved = Dir.filePath(QStringLiteral("coat.zqp"));
    // --full saves coat.zqp together with .ardat, .amdat and .pic files of the same base name.
    const TCliRun save = Sensor(sim, {QStringLiteral("save"), saved, QStringLiteral("--full")});
    ASSERT_EQ(save.ExitCode, 0) << save.Err.toStdString();
    for (const char *extension : {"zqp", "ardat", "amdat", "pic"})
        EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("coat.") + QLatin1String(extension)))) << extension;

    // the same scenario in process holds the same seeded signals
    std::unique_ptr<TGaugeSimulator> twin = TGaugeSimulator::FromScenario(QStringLiteral("ultrasonic-gauge"));
    ASSERT_TRUE(twin && twin->UltrasonicSensor());
    const QVector<double> reference = RawSamples(Dir.filePath(QStringLiteral("coat.ardat")));
    const QVector<double> measurement = RawSamples(Dir.filePath(QStringLiteral("coat.amdat")));
    ASSERT_EQ(reference.size(), 2048);
    ASSERT_EQ(measurement.size(), 2048);
    // Each of the 2048 samples of both signals must match the in-process simulator to within 1e-9.
    for (int i = 0; i < 2048; ++i) {
        ASSERT_NEAR(reference[i], twin->UltrasonicSensor()->Reference[i], 1e-9) << i;
        ASSERT_NEAR(measurement[i], twin->UltrasonicSensor()->Measurement[i], 1e-9) << i;
    }

    // a changed measurement signal goes into the sensor and comes out again
    QFile amdat(Dir.filePath(QStringLiteral("coat.amdat")));
    ASSERT_TRUE(amdat.open(QIODevice::ReadOnly));
    // The file is split on CRLF, and only lines starting ".S" are samples. SampleLine rebuilds
    // each one from the unchanged second field and half the third, so a value of 0.8 becomes 0.4.
    // halved keeps file order, so halved[i] is sample i.
    QStringList lines = QString::fromLatin1(amdat.readAll()).split(QStringLiteral("\r\n"));
    amdat.close();
    QVector<double> halved;
    for (QString &line : lines) {
        if (!line.startsWith(QLatin1String(".S")))
            continue;
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        halved.append(parts[2].toDouble() / 2);
        line = TZQRawSignalFile::SampleLine(parts[1].toDouble(), halved.last());
    }
    // Truncate drops the old content before the edited lines go back as Latin-1, the way they were
    // read.
    ASSERT_TRUE(amdat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    amdat.write(lines.join(QStringLiteral("\r\n")).toLatin1());
    amdat.close();
    // Loading coat.zqp is expected to take the edited coat.amdat beside it into the sensor.
    const TCliRun load = Sensor(sim, {QStringLiteral("load"), saved});
    ASSERT_EQ(load.ExitCode, 0) << load.Err.toStdString();
    // A fresh full save reads the sensor back, and again.amdat must hold the halved values.
    const TCliRun again = Sensor(sim, {QStringLiteral("save"), Dir.filePath(QStringLiteral("again.zqp")), QStringLiteral("--full")});
    ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    const QVector<double> back = RawSamples(Dir.filePath(QStringLiteral("again.amdat")));
    ASSERT_EQ(back.size(), 2048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR(back[i], halved[i], 1e-9) << i;
}

TEST_F(SensorE2e, HostileSensorAnswersFailWithTheCommandsCode)
{
    // Sensor faults are added to the shipped scenario; the measure and save commands must both
    // fail with exit 1.
    const QString scenario = HostileScenario(Dir.path(), {{QStringLiteral("readingCounter"), 200},
                                                          {QStringLiteral("curveSamples"), 5000}});
    TSimProcess sim(scenario, {}, Dir.path());
    ASSERT_TRUE(sim.Started);
    const TCliRun measure = Sensor(sim, {QStringLiteral("measure")});
    EXPECT_EQ(measure.ExitCode, 1);
    // The error carries the failing command's code.
    EXPECT_TRUE(measure.Err.contains(QStringLiteral("Measuring failed: -4200"))) << measure.Err.toStdString();
    const TCliRun save = Sensor(sim, {QStringLiteral("save"), Dir.filePath(QStringLiteral("x.zqp"))});
    EXPECT_EQ(save.ExitCode, 1);
    // A failed save leaves no .zqp behind.
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("x.zqp"))));
}

TEST_F(SensorE2e, UsageAndMissingFiles)
{
    TSimProcess sim(QStringLiteral("ultrasonic-gauge"), {}, Dir.path());
    ASSERT_TRUE(sim.Started);
    // Exit 2 marks usage errors: an unknown subcommand, a count of 0, and --full on info.
    EXPECT_EQ(Sensor(sim, {QStringLiteral("bogus")}).ExitCode, 2);
    EXPECT_EQ(Sensor(sim, {QStringLiteral("measure"), QStringLiteral("--count"), QStringLiteral("0")}).ExitCode, 2);
    EXPECT_EQ(Sensor(sim, {QStringLiteral("info"), QStringLiteral("--full")}).ExitCode, 2);
    // A load file that does not exist is a run failure (exit 1), not a usage error.
    EXPECT_EQ(Sensor(sim, {QStringLiteral("load"), Dir.filePath(QStringLiteral("none.zqp"))}).ExitCode, 1);
    // dalvo7-cli with the demo port rejects the sensor command as a usage error, exit 2.
    const TCliRun coating = RunCli(QStringLiteral("dalvo7-cli"),
                                   {QStringLiteral("--port"), QStringLiteral("demo"), QStringLiteral("sensor"),
                                    QStringLiteral("info")},
                                   Dir.path());
    EXPECT_EQ(coating.ExitCode, 2);
}
