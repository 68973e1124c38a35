// The gauge's display and keys from the command line, against gaugesim on a
// pseudo-terminal and on TCP.

#include "CliProcess.h"

#include "sim/GaugeDisplay.h"
#include "sim/GaugeSimulator.h"
#include "support/PictureDecode.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives empty bytes when the file cannot be opened, so a picture that was never written fails the
// callers' checks.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture equals the display of the gauge in that state, pixel for pixel.
void ExpectDisplayOf(const TDecodedPicture &picture, const QString &state)
{
    // Rebuilds the gauge from the state file the simulator wrote and renders its display with
    // TGaugeDisplay. Every pixel is compared after ShadeColour, in mono form when the model's
    // display is sdkMono.
    QString error;
    auto gauge = TGaugeSimulator::FromScenario(state, &error);
    ASSERT_TRUE(gauge) << error.toStdString();
    const TGaugeDisplay display(gauge->Model());
    ASSERT_TRUE(picture.Valid());
    ASSERT_EQ(picture.Width, display.Width());
    ASSERT_EQ(picture.Height, display.Lines());
    const QByteArray shades = display.Pixels();
    const bool mono = gauge->Model().Display == sdkMono;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            ASSERT_EQ(picture.Pixel(x, y), ShadeColour(shades[y * picture.Width + x], mono)) << x << "," << y;
}

// Starts a simulator that writes its state to state, runs dalvo7-cli against its link and returns
// the run. EXPECT is used instead of ASSERT because the function returns a value.
TCliRun RunAgainst(const QString &scenario, const QStringList &faults, const QStringList &command, QTemporaryDir &dir,
                   const QString &state)
{
    TSimProcess sim(scenario, faults, dir.path(), {QStringLiteral("--state-out"), state});
    EXPECT_TRUE(sim.Started);
    return RunCli(QStringLiteral("dalvo7-cli"), QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link} + command,
                  dir.path());
}

} // namespace

TEST(ScreenE2e, DisplayPictureOfEachDisplayKind)
{
    EnsureApp();
    struct TCase { const char *scenario; const char *file; int width; int height; };
    // The test decodes by extension: .png as PNG and anything else as BMP.
    for (const TCase c : {TCase{"full-gauge", "d.png", 160, 160}, TCase{"compact-gauge", "d.bmp", 128, 64}}) {
        SCOPED_TRACE(c.scenario);
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("state.json"));
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        const TCliRun run = RunAgainst(QString::fromLatin1(c.scenario), {}, {QStringLiteral("screen"), QStringLiteral("--out"), file},
                                       dir, state);
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QByteArray bytes = ReadAll(file);
        const TDecodedPicture picture = file.endsWith(QLatin1String(".png")) ? DecodePng(bytes) : DecodeBmp(bytes);
        EXPECT_EQ(picture.Width, c.width);
        EXPECT_EQ(picture.Height, c.height);
        ExpectDisplayOf(picture, state);
    }
}

TEST(ScreenE2e, KeyOShowsTheNewReadingAndTheGaugeRecordsIt)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    const QString before = dir.filePath(QStringLiteral("before.png"));
    const QString after = dir.filePath(QStringLiteral("after.png"));
    // Each RunAgainst starts a new simulator from the scenario, so before.png shows the untouched
    // display, and its state goes to a file that is never read.
    ASSERT_EQ(RunAgainst(QStringLiteral("full-gauge"), {}, {QStringLiteral("screen"), QStringLiteral("--out"), before}, dir,
                         dir.filePath(QStringLiteral("unused.json")))
                  .ExitCode,
              0);
    const TCliRun run = RunAgainst(QStringLiteral("full-gauge"), {},
                                   {QStringLiteral("key"), QStringLiteral("O"), QStringLiteral("--out"), after}, dir, state);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const TDecodedPicture picture = DecodePng(ReadAll(after));
    ExpectDisplayOf(picture, state);
    // Pressing O must change what the display shows.
    EXPECT_NE(picture.Pixels, DecodePng(ReadAll(before)).Pixels);

    QFile stateFile(state);
    ASSERT_TRUE(stateFile.open(QIODevice::ReadOnly));
    const QJsonObject gauge = QJsonDocument::fromJson(stateFile.readAll()).object();
    // The state lists exactly the keys sent, and the reading count after the key press.
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("keys")].toArray(), QJsonArray{QStringLiteral("O")});
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("readingsMeasured")].toInt(), 65);
}

TEST(ScreenE2e, AFailedLineReadWritesNoPicture)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.png"));
    const TCliRun run = RunAgainst(QStringLiteral("full-gauge"), {QStringLiteral("mute=DL:40")},
                                   {QStringLiteral("screen"), QStringLiteral("--out"), file}, dir,
                                   dir.filePath(QStringLiteral("state.json")));
    // No file at all is written, so a failed read never leaves a partial picture.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("could not be read"))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST(ScreenE2e, KeysAndScreenOverTcp)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    QProcess sim;
    sim.setProgram(Binary(QStringLiteral("sim/gaugesim")));
    // With --tcp 0 the test learns the address from the first output line, which must start with
    // "tcp:".
    sim.setArguments({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--scenario"), QStringLiteral("compact-gauge"),
                      QStringLiteral("--state-out"), state});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray banner;
    // Reads standard output until a newline arrives or 10 s pass without data.
    while (!banner.contains('\n') && sim.waitForReadyRead(10000))
        banner += sim.readAllStandardOutput();
    const QString port = QString::fromLatin1(banner.trimmed());
    ASSERT_TRUE(port.startsWith(QLatin1String("tcp:"))) << banner.toStdString();
    const QString file = dir.filePath(QStringLiteral("menu.png"));
    // The banner text is passed unchanged as --port, and keys 2 and D are sent in one command.
    const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"),
                               {QStringLiteral("--port"), port, QStringLiteral("key"), QStringLiteral("2"), QStringLiteral("D"),
                                QStringLiteral("--out"), file},
                               dir.path());
    // The simulator is ended and waited for before the picture and its state file are checked.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    ExpectDisplayOf(DecodePng(ReadAll(file)), state);
    QFile stateFile(state);
    ASSERT_TRUE(stateFile.open(QIODevice::ReadOnly));
    const QJsonObject gauge = QJsonDocument::fromJson(stateFile.readAll()).object();
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("keys")].toArray(), QJsonArray({QStringLiteral("2"), QStringLiteral("D")}));
    // The keys are recorded in the order they were sent, and the display ends on page 2.
    EXPECT_EQ(gauge[QStringLiteral("state")][QStringLiteral("displayPage")].toInt(), 2);
}
