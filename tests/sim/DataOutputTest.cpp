/*
 * Tests the simulator's data output by deriving a scenario from full-gauge with a dataOutput
 * section added, loading it through TSimTestLink and collecting the request frames the simulated
 * gauge sends on its own as texts. Writing "*EW 26 02" turns the output on and "*EW 26 01" turns
 * it off. The tests check which items go out, in what order, and that output resumes where it
 * paused. "*K" key presses change the rendered display, and the "O" key makes a reading that goes
 * out as data output. A malformed section makes scenario loading fail with an error naming
 * dataOutput.
 */
#include "SimTestLink.h"

#include "sim/GaugeDisplay.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

// The gauge's data output from the scenario, its keys and its display.

namespace {

// full-gauge with a data-output section, written to dir.
QString ScenarioWithOutput(const QTemporaryDir &dir, const QJsonArray &items)
{
    // The dataOutput section gets a 5 ms interval and the given items. The written file lives in
    // dir and is removed with it.
    QFile in(TGaugeSimulator::ScenarioPath(QStringLiteral("full-gauge")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(in.readAll()).object();
    json.insert(QStringLiteral("dataOutput"), QJsonObject{{QStringLiteral("intervalMs"), 5}, {QStringLiteral("items"), items}});
    const QString path = dir.filePath(QStringLiteral("scenario.json"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(json).toJson());
    return path;
}

// Only request frames count as output; the gauge's answers to the test's own commands are fkAnswer
// and are left out.
QStringList Texts(const QList<TTelegramData> &telegrams)
{
    QStringList texts;
    for (const TTelegramData &t : telegrams)
        if (t.Kind == fkRequest)
            texts << QString::fromLatin1(t.Data.Content());
    return texts;
}

} // namespace

TEST(SimDataOutput, ScenarioItemsGoOutOnlyWhileTheSwitchIsOn)
{
    QTemporaryDir dir;
    TSimTestLink link(ScenarioWithOutput(dir, {25.4, QStringLiteral("7 26.1 um"), QStringLiteral("27.0"),
                                               QStringLiteral("---"), QStringLiteral("9 30.2 µm")}));
    ASSERT_TRUE(link.Sim);
    // 60 ms spans twelve 5 ms intervals, so output that was on would already have sent something.
    link.Wait(60);
    EXPECT_TRUE(Texts(link.Received).isEmpty()); // the scenario has the output off

    ASSERT_EQ(link.Send(QStringLiteral("*EW 26 02")).Kind, quint32(fkAnswer));
    // 150 ms spans thirty intervals, well beyond the five items.
    link.Wait(150);
    // The measurement is numbered by the gauge (Girder 4 held 64 readings);
    // texts go out as they stand, "µm" as one Latin-1 byte (encoded frame).
    EXPECT_EQ(Texts(link.Received),
              QStringList({QStringLiteral("65 25.4 um"), QStringLiteral("7 26.1 um"), QStringLiteral("27.0"),
                           QStringLiteral("---"), QStringLiteral("9 30.2 µm")}));
    EXPECT_EQ(link.Received.last().Encoded, 1);
    // Only the bare number 25.4 became a measurement and was numbered 65; the texts did not raise
    // the count beyond that.
    EXPECT_EQ(link.Model().ReadingCount(21), 65u);

    link.Send(QStringLiteral("*EW 26 01"));
    const QJsonObject state = link.Sim->State()[QStringLiteral("state")][QStringLiteral("dataOutput")].toObject();
    EXPECT_FALSE(state[QStringLiteral("on")].toBool());
    // The state lists both switch values written, 2 then 1, and all five items sent.
    EXPECT_EQ(state[QStringLiteral("switches")].toArray(), QJsonArray({2, 1}));
    EXPECT_EQ(state[QStringLiteral("sent")].toArray().size(), 5);
}

TEST(SimDataOutput, OutputPausesWhenSwitchedOffAndGoesOnWhereItStopped)
{
    QTemporaryDir dir;
    TSimTestLink link(ScenarioWithOutput(dir, {QStringLiteral("1 10.0 um"), QStringLiteral("2 11.0 um")}));
    ASSERT_TRUE(link.Sim);
    link.Send(QStringLiteral("*EW 26 02"));
    QElapsedTimer timer;
    timer.start();
    // This polls in 1 ms steps for up to 2 s until the first item is out, then switches off at
    // once so the second item is still held back.
    while (Texts(link.Received).isEmpty() && timer.elapsed() < 2000)
        link.Wait(1);
    link.Send(QStringLiteral("*EW 26 01"));
    link.Wait(60);
    EXPECT_EQ(Texts(link.Received), QStringList{QStringLiteral("1 10.0 um")});
    link.Send(QStringLiteral("*EW 26 02"));
    link.Wait(60);
    // After switching on again, the second item follows and the first is not repeated.
    EXPECT_EQ(Texts(link.Received), QStringList({QStringLiteral("1 10.0 um"), QStringLiteral("2 11.0 um")}));
}

TEST(SimDataOutput, KeysChangeTheDisplayAndOMeasures)
{
    TSimTestLink link(QStringLiteral("full-gauge"));
    link.Send(QStringLiteral("*EW 26 02"));
    // The rendered pixels before any key serve as the reference for each change below.
    const QByteArray start = TGaugeDisplay(link.Model()).Pixels();

    link.Send(QStringLiteral("*K \"2\""));
    EXPECT_EQ(link.Model().DisplayPage, 2);
    const QByteArray page2 = TGaugeDisplay(link.Model()).Pixels();
    EXPECT_NE(page2, start);
    link.Send(QStringLiteral("*K \"D\""));
    EXPECT_NE(TGaugeDisplay(link.Model()).Pixels(), page2); // the highlighted line moved
    link.Send(QStringLiteral("*K \"E\""));
    // "E" brings back exactly the starting image.
    EXPECT_EQ(TGaugeDisplay(link.Model()).Pixels(), start);

    const double before = link.Model().LastReading;
    link.Send(QStringLiteral("*K \"O\""));
    EXPECT_NE(link.Model().LastReading, before);
    EXPECT_EQ(link.Model().ReadingCount(21), 65u);
    EXPECT_NE(TGaugeDisplay(link.Model()).Pixels(), start);
    // The key's answer first, then the reading as data output.
    ASSERT_GE(link.Received.size(), 2);
    // The key's answer is the second-to-last frame and the reading's output frame the last one.
    EXPECT_EQ(link.Received[link.Received.size() - 2].Kind, quint32(fkAnswer));
    EXPECT_EQ(Texts(link.Received), QStringList{QStringLiteral("65 %1 um").arg(link.Model().LastReading, 0, 'f', 1)});
    EXPECT_EQ(link.Model().KeysPressed, QStringList({QStringLiteral("2"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("O")}));
}

TEST(SimDataOutput, BadSectionIsRefused)
{
    QTemporaryDir dir;
    // An item given as an empty JSON object makes the whole section invalid.
    const QString path = ScenarioWithOutput(dir, {QJsonObject{}});
    QString error;
    EXPECT_FALSE(TGaugeSimulator::FromScenario(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("dataOutput"))) << error.toStdString();
}
