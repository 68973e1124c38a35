// Writing to the gauge end to end: the command line uploads batch files to
// gaugesim on a pseudo-terminal; what the gauge then holds is read from the
// simulator's state.

#include "CliProcess.h"
#include "GaugeRun.h"
#include "GaugeState.h"

#include "sim/GaugeSimulator.h"
#include "store/batch/BatchObject.h"
#include "store/batch/GaugeReading.h"
#include "store/ultrasonic/ZQParamBlock.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QJsonObject Point(const QJsonObject &parameters, int point, int calibration)
{
    return parameters.value(QStringLiteral("CalPnt%1[%2]").arg(point).arg(calibration)).toObject();
}

class UploadE2e : public ::testing::Test
{
protected:
    // Runs before every test here: the application comes first, then a fresh fixture batch named
    // "Girder 9" is written into this test's own temporary directory, so no test sees another's
    // files.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FDir.isValid());
        Batch = WriteFixture(FDir.filePath(QStringLiteral("Girder 9.dv7")), QStringLiteral("Girder 9"));
    }
    QString Dir() const { return FDir.path(); }

    // Owns the per-test directory; it is removed with the fixture, and every gauge run, log and
    // download of a test lives under it.
    QTemporaryDir FDir;
    // Path of the batch file that WriteFixture made in SetUp; the tests upload it and later
    // compare downloads against it.
    QString Batch;
};

} // namespace

// Everything lands at its index on an F+N gauge: both calibrations, a point
// not in use with raw value -1, the series' limits for both systems; and a
// download gives the batch's fields back.
TEST_F(UploadE2e, BatchGoesIntoTheDirectoryAndComesBackTheSame)
{
    // Starts the simulator from the "demo" scenario with no faults; the third argument keeps its
    // files in the test directory.
    TGaugeRun gauge(QStringLiteral("demo"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // "--log" asks for a communication log, which is checked at the end of this test for the order
    // of the last writes.
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Bridge 12"),
                                   QStringLiteral("--log"), Dir() + QStringLiteral("/upload.log")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The printed target uses backslashes between levels, while the download below names the same
    // entry with a slash.
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Solvanta 7 Demo\\Bridge 12\\Girder 9"));
    const TCliRun back = gauge.Cli({QStringLiteral("download"), QStringLiteral("Bridge 12/Girder 9"), QStringLiteral("--to"),
                                    Dir() + QStringLiteral("/back")});
    ASSERT_EQ(back.ExitCode, 0) << back.Err.toStdString();
    const QJsonObject state = gauge.State();

    // The batch must sit one level down, in the "entries" of the "Bridge 12" element, not at the
    // top of the tree.
    const QJsonObject bridge = FindEntry(state[QStringLiteral("tree")].toArray(), QStringLiteral("Bridge 12"));
    const QJsonObject entry = FindEntry(bridge[QStringLiteral("entries")].toArray(), QStringLiteral("Girder 9"));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry[QStringLiteral("user")].toString(), QStringLiteral("QA Team"));
    const QJsonObject p = entry[QStringLiteral("parameters")].toObject();
    EXPECT_EQ(p[QStringLiteral("ParTarget")].toInt(), 1);
    EXPECT_EQ(p[QStringLiteral("ParMeasMode")].toInt(), 2);
    EXPECT_EQ(p[QStringLiteral("CalTyp")].toInt(), 7);
    EXPECT_EQ(p[QStringLiteral("ParBlkSize")].toInt(), 5);
    EXPECT_EQ(p[QStringLiteral("ParSensName")].toString(), QStringLiteral("FN 1.5"));
    // Both calibrations are checked with the same expectations; SCOPED_TRACE tags any failure with
    // the calibration number.
    for (int c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(p[QStringLiteral("CalTyp[%1]").arg(c)].toInt(), 7);
        EXPECT_EQ(p[QStringLiteral("CalAvail[%1]").arg(c)].toInt(), 1);
        // The first point's raw value differs per calibration: c = 1 gives 1843211 and c = 2 gives
        // 1843212, so swapped calibrations would fail here.
        EXPECT_EQ(Point(p, 0, c)[QStringLiteral("raw")].toInt(), 1843211 + c - 1);
        EXPECT_EQ(Point(p, 1, c)[QStringLiteral("um")].toDouble(), 98.5);
        EXPECT_EQ(Point(p, 2, c)[QStringLiteral("raw")].toInt(), -1);  // not in use
        EXPECT_EQ(Point(p, 2, c)[QStringLiteral("um")].toDouble(), 50.0);
        // Point 4 has no thickness check; only its raw value of -1 is expected.
        EXPECT_EQ(Point(p, 4, c)[QStringLiteral("raw")].toInt(), -1);
        EXPECT_EQ(p[QStringLiteral("ParHiLim[%1]").arg(c)].toDouble(), 250.0);
        EXPECT_EQ(p[QStringLiteral("ParLoLim[%1]").arg(c)].toDouble(), 120.0);
        EXPECT_EQ(p[QStringLiteral("ParOffset[%1]").arg(c)].toDouble(), 1.5);
        EXPECT_EQ(p[QStringLiteral("ParRough[%1]").arg(c)].toDouble(), 2.5);
    }
    // A successful upload removes no file on the gauge.
    EXPECT_EQ(Changes(state, QStringLiteral("removeFile")), QStringList());

    // The fixture and the downloaded copy are opened as batches and compared field by field, so
    // the round trip is judged on parsed values rather than bytes.
    TBatchObject original(Batch);
    TBatchObject again(Dir() + QStringLiteral("/back/Girder 9.dv7"));
    ASSERT_FALSE(again.FileRejected());
    EXPECT_EQ(again.BatchName(), original.BatchName());
    EXPECT_EQ(again.User(), original.User());
    EXPECT_EQ(again.TargetNumber(), original.TargetNumber());
    EXPECT_EQ(again.MeasMode(), original.MeasMode());
    EXPECT_EQ(again.CalTypeNumber(), original.CalTypeNumber());
    EXPECT_EQ(again.CalTypeText(), original.CalTypeText());
    EXPECT_EQ(again.BlockSize(), original.BlockSize());
    // Limits, offset and roughness of the first series must survive the trip; the streamed input
    // names which of the four failed.
    for (const TStatInput input : {siUpperLimit, siLowerLimit, siOffset, siRough})
        EXPECT_EQ(again.Series(0).Input(input), original.Series(0).Input(input)) << input;
    // Only the first two calibration records and their first two points are compared.
    for (int record = 0; record < 2; ++record)
        for (int point = 0; point < 2; ++point) {
            EXPECT_EQ(again.CalibrationData().PointRaw(record, point), original.CalibrationData().PointRaw(record, point));
            EXPECT_EQ(again.CalibrationData().PointThickness(record, point), original.CalibrationData().PointThickness(record, point));
        }

    QFile log(Dir() + QStringLiteral("/upload.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is read as Latin-1 and split on CRLF, dropping empty pieces so that a trailing line
    // break adds no blank line.
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The write ends with the block size and the closed parameter file (PC mode is left after it).
    const qsizetype close = lines.indexOf(QRegularExpression(QStringLiteral(".*Close parameter file > OK")));
    // Greater than zero, not just found: the check below reads the line before the close, so index
    // 0 or -1 (not found) must stop the test here.
    ASSERT_GT(close, 0) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[close - 1].endsWith(QLatin1String("Write \"ParBlkSize\" > OK"))) << lines[close - 1].toStdString();
    // The very first logged request must be the query for the active batch's tree index.
    EXPECT_TRUE(lines.first().contains(QLatin1String("Get active batch treeindex >"))) << lines.first().toStdString();
}

// A refused "ParHiLim" takes back everything: no element, no file of the
// handle, and the files it made are removed again.
TEST_F(UploadE2e, RefusedLimitRollsEverythingBack)
{
    // The fault list refuses the "ParHiLim" write, so the upload fails after it has already
    // created files on the gauge.
    TGaugeRun gauge(QStringLiteral("demo"), {QStringLiteral("nak=FPW(ParHiLim)")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Bridge 12")});
    // A failed write gives exit code 1, unlike the usage error (2) that bad names give.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("Failed to create file: Girder 9 !"))) << run.Err.toStdString();
    const QJsonObject state = gauge.State();
    EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9")), 0);
    // No "files" key may remain in the state; on failure the message dumps whatever files are
    // left.
    EXPECT_FALSE(state.contains(QStringLiteral("files"))) << QJsonDocument(state[QStringLiteral("files")].toArray()).toJson().toStdString();
    QStringList created = Changes(state, QStringLiteral("createFile"));
    QStringList removed = Changes(state, QStringLiteral("removeFile"));
    // The upload made three files; sorting both lists makes the comparison ignore the order of
    // removal.
    EXPECT_EQ(created.size(), 3);
    created.sort();
    removed.sort();
    EXPECT_EQ(removed, created);
    // Every element inserted must also have been deleted, so the tree ends as it began.
    EXPECT_EQ(Changes(state, QStringLiteral("insert")), Changes(state, QStringLiteral("delete")));
}

// The gauge carried out the first insert but its answer got lost: the
// element is found again instead of being inserted twice.
TEST_F(UploadE2e, LostInsertAnswerGivesOneElement)
{
    // The run must still succeed under this fault list, with a single element and no delete as the
    // check that nothing was inserted twice.
    TGaugeRun gauge(QStringLiteral("demo"), {QStringLiteral("drop=FTI:1")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Bridge 12")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject state = gauge.State();
    EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9")), 1);
    EXPECT_EQ(Changes(state, QStringLiteral("insert")).size(), 1);
    EXPECT_TRUE(Changes(state, QStringLiteral("delete")).isEmpty());
}

// The last insert attempt is carried out but its answer lost: the write
// fails, and the rollback still finds the element and deletes it.
TEST_F(UploadE2e, ElementOfALostLastInsertAnswerIsDeletedOnRollback)
{
    // Under these faults the upload must fail yet leave one recorded insert, which the rollback
    // deletes.
    TGaugeRun gauge(QStringLiteral("demo"), {QStringLiteral("nak=FTI:1,2"), QStringLiteral("drop=FTI:3")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Bridge 12")});
    EXPECT_EQ(run.ExitCode, 1);
    const QJsonObject state = gauge.State();
    EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9")), 0);
    EXPECT_FALSE(state.contains(QStringLiteral("files")));
    EXPECT_EQ(Changes(state, QStringLiteral("insert")).size(), 1);
    // Comparing the delete list with the insert list, not just its size, checks that the deleted
    // element is the inserted one.
    EXPECT_EQ(Changes(state, QStringLiteral("delete")), Changes(state, QStringLiteral("insert")));
}

TEST_F(UploadE2e, FullMemoryChangesNothing)
{
    QString error;
    // A scenario is loaded in-process only to change its model; FromScenario fills error when it
    // returns nothing.
    auto full = TGaugeSimulator::FromScenario(QStringLiteral("demo"), &error);
    ASSERT_TRUE(full) << error.toStdString();
    // Raising usage offset 1 to 13000 makes the stored state report a memory too full for the
    // upload.
    full->Model().UsageOffset[1] = 13000;
    const QString scenario = Dir() + QStringLiteral("/full.json");
    // The changed model is saved as a scenario file, and that path is what the gauge run below
    // starts from.
    ASSERT_TRUE(full->WriteState(scenario, &error)) << error.toStdString();
    TGaugeRun gauge(scenario, {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // No "--to" is given; the failure must come from the full memory, not from a missing target.
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("Full memory capacity !"))) << run.Err.toStdString();
    // No "changes" key at all: the gauge refused before any create, insert or write took place.
    EXPECT_FALSE(gauge.State().contains(QStringLiteral("changes")));
}

// Names are checked before the gauge is touched; a bad one is a usage error.
TEST_F(UploadE2e, BadNamesAreRefusedBeforeAnythingIsWritten)
{
    TGaugeRun gauge(QStringLiteral("demo"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // One name per rule: "Girder 3", a name with a slash, a name of exactly 16 characters, and one
    // beginning with a euro sign.
    for (const QString &name : {QStringLiteral("Girder 3"), QStringLiteral("a/b"), QStringLiteral("sixteen chars xx"),
                                QStringLiteral("\u20ac sign")}) {
        const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Bridge 12"),
                                       QStringLiteral("--name"), name});
        // Exit code 2 marks a usage error; the failure message carries the name that was accepted
        // by mistake.
        EXPECT_EQ(run.ExitCode, 2) << name.toStdString() << ": " << run.Err.toStdString();
    }
    // All four runs together left the gauge without a single change.
    EXPECT_FALSE(gauge.State().contains(QStringLiteral("changes")));
}

// A compact gauge: an empty entry is filled; a filled one is refused and
// keeps its readings.
TEST_F(UploadE2e, CompactGaugeFillsOnlyAnEmptyEntry)
{
    // The "compact-gauge" scenario has fixed entries: "Batch 01" is expected to be refused and
    // "Batch 03" to be filled.
    TGaugeRun gauge(QStringLiteral("compact-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun filled = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Batch 01")});
    EXPECT_EQ(filled.ExitCode, 1);
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Batch 03")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject state = gauge.State();

    QString error;
    // A fresh simulator from the same scenario supplies the untouched tree, so "Batch 01" can be
    // compared with how it started.
    auto original = TGaugeSimulator::FromScenario(QStringLiteral("compact-gauge"), &error);
    ASSERT_TRUE(original) << error.toStdString();
    const QJsonArray before = original->State()[QStringLiteral("tree")].toArray();
    const QJsonArray after = state[QStringLiteral("tree")].toArray();
    // Whole entry objects are compared, so any change to its readings or parameters after the
    // refused upload fails.
    EXPECT_EQ(FindEntry(after, QStringLiteral("Batch 01")), FindEntry(before, QStringLiteral("Batch 01")));

    const QJsonObject entry = FindEntry(after, QStringLiteral("Batch 03"));
    const QJsonObject p = entry[QStringLiteral("parameters")].toObject();
    EXPECT_EQ(p[QStringLiteral("ParMeasMode")].toInt(), 2);
    EXPECT_EQ(p[QStringLiteral("CalTyp[1]")].toInt(), 7);
    // Point 2 of calibration 1 keeps the scenario's raw value 777 even though the fill wrote the
    // mode, calibration type and limits.
    EXPECT_EQ(Point(p, 2, 1)[QStringLiteral("raw")].toInt(), 777);  // points go unchanged here
    EXPECT_EQ(p[QStringLiteral("ParHiLim[1]")].toDouble(), 250.0);
    EXPECT_EQ(p[QStringLiteral("ParBlkSize")].toInt(), 5);
    // The filled entry holds exactly one series.
    EXPECT_EQ(entry[QStringLiteral("series")].toArray().size(), 1);
}

// Writes a Settings.ini with RestoreReadings=1 in the [Debug] group under home + "/config/Dalvo
// 7", creating the directories first.
void RestoreReadingsSetting(const QString &home)
{
    const QString config = home + QStringLiteral("/config/Dalvo 7");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/Settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Debug]\r\nRestoreReadings=1\r\n");
}

// With RestoreReadings the readings go along as 3-byte records, and the
// batch is not marked as one with time stamps.
TEST_F(UploadE2e, RestoredReadingsArriveAsTheyWere)
{
    RestoreReadingsSetting(Dir());
    {
        // The inner block closes the batch object before the CLI reads the same file.
        TBatchObject batch(Batch);
        batch.SetTimeStamp(true);
        ASSERT_TRUE(batch.SetModified(false));
    }
    // The fault list here is the same one the parameter set test uses; the upload must still end
    // with code 0.
    TGaugeRun gauge(QStringLiteral("demo"), {QStringLiteral("drop=FFW:2")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject entry = FindEntry(gauge.State()[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9"));
    // Although the fixture was just given time stamps, the uploaded batch must carry ParGetTime 0.
    EXPECT_EQ(entry[QStringLiteral("parameters")][QStringLiteral("ParGetTime")].toInt(), 0);
    const QJsonArray readings = entry[QStringLiteral("series")][0][QStringLiteral("readings")].toArray();
    ASSERT_EQ(readings.size(), 4);
    // Readings come back within 0.05 of their values (0.1 for the last), the third reading being
    // absent and stored as JSON null.
    EXPECT_NEAR(readings[0].toDouble(), 101.5, 0.05);
    EXPECT_NEAR(readings[1].toDouble(), 99.0, 0.05);
    EXPECT_TRUE(readings[2].isNull());
    EXPECT_NEAR(readings[3].toDouble(), 250.25, 0.1);
}

// A parameter set goes to the gauge in pieces within the frame limit (one
// piece's answer lost on the way), is read back, and carries its new
// handle; a batch naming it gets that handle.
TEST_F(UploadE2e, ParameterSetArrivesWholeUnderItsNewHandle)
{
    TGaugeRun gauge(QStringLiteral("ultrasonic-gauge"), {QStringLiteral("drop=FFW:2")}, Dir());
    ASSERT_TRUE(gauge.Started());
    // The ultrasonic scenario is driven with the kavra7-cli program rather than the default one.
    const QString kavra = QStringLiteral("kavra7-cli");
    const QString files = Dir() + QStringLiteral("/files");
    // Downloads the parameter set "Epoxy on concre" and the batch "DirectMode" into one directory,
    // giving the .zqp and .zq7 files used below.
    const TCliRun download = gauge.Cli({QStringLiteral("download"), QStringLiteral("Parameter sets/Epoxy on concre"),
                                        QStringLiteral("DirectMode"), QStringLiteral("--to"), files}, kavra);
    ASSERT_EQ(download.ExitCode, 0) << download.Err.toStdString();
    const TCliRun set = gauge.Cli({QStringLiteral("upload"), files + QStringLiteral("/Epoxy on concre.zqp"), QStringLiteral("--name"),
                                   QStringLiteral("Epoxy copy")}, kavra);
    ASSERT_EQ(set.ExitCode, 0) << set.Err.toStdString();
    {
        // The batch is pointed at the new set by name before its upload, so the upload has to look
        // up the copy's handle.
        TBatchObject batch(files + QStringLiteral("/DirectMode.zq7"));
        batch.SetText(TBatchObject::tfCalTypeText, QStringLiteral("Epoxy copy"));
        ASSERT_TRUE(batch.SetModified(false));
    }
    const TCliRun batch = gauge.Cli({QStringLiteral("upload"), files + QStringLiteral("/DirectMode.zq7"), QStringLiteral("--name"),
                                     QStringLiteral("Floor 2")}, kavra);
    ASSERT_EQ(batch.ExitCode, 0) << batch.Err.toStdString();
    const QJsonObject state = gauge.State();

    const QJsonArray tree = state[QStringLiteral("tree")].toArray();
    const QJsonObject original = FindEntry(FindEntry(tree, QStringLiteral("Parameter sets"))[QStringLiteral("entries")].toArray(),
                                           QStringLiteral("Epoxy on concre"));
    const QJsonObject copy = FindEntry(tree, QStringLiteral("Epoxy copy"));
    ASSERT_FALSE(copy.isEmpty());
    const int handle = copy[QStringLiteral("handle")].toInt();
    // The expected block is the original set's block with only the handle replaced; its size must
    // equal TZQParamBlock::Size before bytes 1 and 2 are overwritten.
    QByteArray expected = QByteArray::fromHex(original[QStringLiteral("block")].toString().toLatin1());
    ASSERT_EQ(expected.size(), TZQParamBlock::Size);
    // The handle goes in low byte first: a handle of 0x0123 puts 0x23 in byte 1 and 0x01 in byte
    // 2.
    expected[1] = char(handle & 0xFF);
    expected[2] = char(handle >> 8);
    // Both sides are turned to hex, so a failure prints readable bytes and upper and lower case
    // hex in the state cannot differ.
    EXPECT_EQ(QByteArray::fromHex(copy[QStringLiteral("block")].toString().toLatin1()).toHex(), expected.toHex());
    EXPECT_EQ(copy[QStringLiteral("user")].toString(), QStringLiteral("PC"));
    const QJsonObject floor = FindEntry(tree, QStringLiteral("Floor 2"));
    // The batch uploaded as "Floor 2" must refer to the copy by the handle the copy got.
    EXPECT_EQ(floor[QStringLiteral("parameters")][QStringLiteral("ZQParSetHdl")].toInt(), handle);
}

// A failed fill of a compact entry removes only the files it made and
// makes the batch active again that was active before.
TEST_F(UploadE2e, FailedCompactFillLeavesTheGaugeAsItWas)
{
    // The fill of "Batch 03" is made to fail at the "ParHiLim" write on the compact gauge.
    TGaugeRun gauge(QStringLiteral("compact-gauge"), {QStringLiteral("nak=FPW(ParHiLim)")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch, QStringLiteral("--to"), QStringLiteral("Batch 03")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("Failed to create file: Batch 03 !"))) << run.Err.toStdString();
    const QJsonObject state = gauge.State();
    QString error;
    auto original = TGaugeSimulator::FromScenario(QStringLiteral("compact-gauge"), &error);
    ASSERT_TRUE(original) << error.toStdString();
    const QJsonObject before = original->State();
    // The whole tree must equal the scenario's untouched tree.
    EXPECT_EQ(state[QStringLiteral("tree")], before[QStringLiteral("tree")]);
    // "Batch 04" is the active batch that must be active again after the failed fill.
    EXPECT_EQ(state[QStringLiteral("activeBatch")].toString(), QStringLiteral("Batch 04"));
    QStringList created = Changes(state, QStringLiteral("createFile"));
    QStringList removed = Changes(state, QStringLiteral("removeFile"));
    created.sort();
    removed.sort();
    EXPECT_EQ(removed, created);
    // Two files were made and the same two removed; the sorted lists make the order of removal
    // irrelevant.
    EXPECT_EQ(created.size(), 2);
}

// Readings the gauge refuses to store fail the upload, which is taken back.
TEST_F(UploadE2e, RefusedReadingsWriteFailsTheUpload)
{
    RestoreReadingsSetting(Dir());
    // RestoreReadings is on so the readings are written, and the "*" fault form here covers every
    // such write rather than one numbered call.
    TGaugeRun gauge(QStringLiteral("demo"), {QStringLiteral("nak=FFW:*")}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun run = gauge.Cli({QStringLiteral("upload"), Batch});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QLatin1String("Failed to create file: Girder 9 !"))) << run.Err.toStdString();
    const QJsonObject state = gauge.State();
    EXPECT_EQ(CountNamed(state[QStringLiteral("tree")].toArray(), QStringLiteral("Girder 9")), 0);
    EXPECT_FALSE(state.contains(QStringLiteral("files")));
}
