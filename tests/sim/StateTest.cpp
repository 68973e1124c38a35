/*
 * Checks that the gauge simulator's state JSON holds what a PC upload sent and loads back as an
 * equal gauge. It also checks that every built-in scenario survives a trip through its own state,
 * and that malformed scenarios are refused with an error naming the cause. Upload drives the
 * simulator through the test link, and the first test reads the resulting tree entry, parameters
 * and change record from State(). It then writes the state to a file and compares a reloaded
 * simulator's state, after dropping session-only fields and index numbers.
 */
#include "SimTestLink.h"

#include "sim/Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

// The state written on exit holds what the PC uploaded, as micrometres and
// named parameters, and loads again as the same gauge.

namespace {

// High bit ORed onto the first command letter of each frame sent with SendRaw.
constexpr int Star = 0x80;

// Returns the first entry whose "batch" or "directory" matches, or an empty object. A lookup on a
// missing parent then yields an empty array, and ASSERT_FALSE(batch.isEmpty()) fails instead of
// crashing.
QJsonObject FindEntry(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("batch")).toString() == name
            || entry.value(QStringLiteral("directory")).toString() == name)
            return entry;
    }
    return {};
}

// Removes every "index" key at any depth so the reload comparison ignores numbering. Qt hands out
// JSON values by copy, so each child is copied, stripped and written back, and the rebuilt
// container is reassigned to value.
void StripIndexes(QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (QJsonValueRef item : array) {
            QJsonValue copy = item;
            StripIndexes(copy);
            item = copy;
        }
        value = array;
    } else if (value.isObject()) {
        QJsonObject object = value.toObject();
        object.remove(QStringLiteral("index"));
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue copy = it.value();
            StripIndexes(copy);
            it.value() = copy;
        }
        value = object;
    }
}

// What an upload sends: handle, readings file with two readings, parameter
// file with a few parameters, the tree entry.
int Upload(TSimTestLink &link)
{
    // The handle is the first word of the *FFH reply payload; every later frame names it, and the
    // state must report the same number.
    const int handle = WordAt(Payload(link.Send(QStringLiteral("*FFH"))), 0);
    // Opens a file of type 2 on the handle, recorded as the "createFile 2" change; the second
    // opening below uses type 3.
    link.SendRaw(Bytes({Star | 'F', 'F', 'N', 2}) + Word(handle) + Bytes({0}));
    link.Send(QStringLiteral("*FFW"), Bytes({0x00, 0x90, 0x4E})); // 100 µm
    link.Send(QStringLiteral("*FFW"), Bytes({0x66, 0x96, 0x4C})); // 25.4 µm
    // The third reading has no value and must appear as JSON null.
    link.Send(QStringLiteral("*FFW"), Bytes({0xFF, 0x7F, 0x5B})); // no value
    link.Send(QStringLiteral("*FFC"));
    link.SendRaw(Bytes({Star | 'F', 'F', 'N', 3}) + Word(handle) + Bytes({0}));
    // The state lists parameters by name, with indexed ones such as ParHiLim[1] and CalName[1]
    // carrying the index in brackets.
    link.SendRaw(Bytes({Star | 'F', 'P', 'W', 3, 0, 1}));                           // ParTarget
    link.SendRaw(Bytes({Star | 'F', 'P', 'W', 13, 0, 0x00, 0x00, 0x7A, 0x43}));      // ParHiLim 250
    link.SendRaw(Bytes({Star | 'F', 'P', 'W', 18, 1}) + QByteArray("Steel plate"));  // CalName[1]
    link.Send(QStringLiteral("*FFC"));
    // Inserts the batch into the tree under the handle, with name and user "PC" separated by a
    // NUL; this is the "insert 2" change.
    link.SendRaw(Bytes({Star | 'F', 'T', 'I', 0, 2, 2}) + Word(7) + Word(0) + Word(handle) + "Girder 5"
                 + QByteArray(1, '\0') + "PC");
    return handle;
}

} // namespace

TEST(SimState, UploadShowsInTheStateAndSurvivesAReload)
{
    TSimTestLink link;
    const int handle = Upload(link);
    const QJsonObject state = link.Sim->State();
    // The test expects the starting tree to hold "Bridge 12", with the upload landing inside its
    // entries as "Girder 5".
    const QJsonObject bridge = FindEntry(state.value(QStringLiteral("tree")).toArray(), QStringLiteral("Bridge 12"));
    const QJsonObject batch = FindEntry(bridge.value(QStringLiteral("entries")).toArray(), QStringLiteral("Girder 5"));
    ASSERT_FALSE(batch.isEmpty());
    EXPECT_EQ(batch.value(QStringLiteral("handle")).toInt(), handle);
    EXPECT_EQ(batch.value(QStringLiteral("user")).toString(), QStringLiteral("PC"));
    const QJsonArray readings = batch[QStringLiteral("series")][0][QStringLiteral("readings")].toArray();
    ASSERT_EQ(readings.size(), 3);
    EXPECT_DOUBLE_EQ(readings[0].toDouble(), 100.0);
    // 25.4 µm comes back as the value the uploaded encoding actually holds, so the exact number is
    // checked, not 25.4.
    EXPECT_DOUBLE_EQ(readings[1].toDouble(), 25.39990234375);
    EXPECT_TRUE(readings[2].isNull());
    const QJsonObject parameters = batch.value(QStringLiteral("parameters")).toObject();
    EXPECT_EQ(parameters.value(QStringLiteral("ParTarget")).toInt(), 1);
    EXPECT_DOUBLE_EQ(parameters.value(QStringLiteral("ParHiLim[1]")).toDouble(), 250.0);
    EXPECT_EQ(parameters.value(QStringLiteral("CalName[1]")).toString(), QStringLiteral("Steel plate"));

    // The session's record: what was created, in order, and the longest frame.
    QStringList changes;
    // Each change is flattened to "what type handle" so the whole record compares in order as one
    // list.
    for (const QJsonValue &change : state.value(QStringLiteral("changes")).toArray())
        changes << QStringLiteral("%1 %2 %3").arg(change[QStringLiteral("what")].toString())
                       .arg(change[QStringLiteral("type")].toInt()).arg(change[QStringLiteral("handle")].toInt());
    const QString h = QString::number(handle);
    EXPECT_EQ(changes, QStringList({"createFile 2 " + h, "createFile 3 " + h, "insert 2 " + h}));
    // Only a lower bound is checked, so the exact size of the longest frame is not pinned.
    EXPECT_GT(state[QStringLiteral("state")][QStringLiteral("largestRequest")].toInt(), 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QString error;
    ASSERT_TRUE(link.Sim->WriteState(path, &error)) << error.toStdString();
    std::unique_ptr<TGaugeSimulator> reloaded = TGaugeSimulator::FromScenario(path, &error);
    ASSERT_TRUE(reloaded) << error.toStdString();
    // The record belongs to the session, not to the gauge's content.
    QJsonObject recorded = state;
    // Only the saved side drops "changes", so the equality below also requires a freshly loaded
    // simulator to report no "changes" key at all.
    recorded.remove(QStringLiteral("changes"));
    QJsonObject session = recorded[QStringLiteral("state")].toObject();
    session.remove(QStringLiteral("largestRequest"));
    recorded[QStringLiteral("state")] = session;
    QJsonValue before = recorded;
    QJsonObject reloadedState = reloaded->State();
    QJsonObject reloadedSession = reloadedState[QStringLiteral("state")].toObject();
    reloadedSession.remove(QStringLiteral("largestRequest"));
    reloadedState[QStringLiteral("state")] = reloadedSession;
    QJsonValue after = reloadedState;
    StripIndexes(before);
    StripIndexes(after);
    EXPECT_EQ(before, after) << QJsonDocument(before.toObject()).toJson().toStdString() << QJsonDocument(after.toObject()).toJson().toStdString();
}

TEST(SimState, EveryScenarioSurvivesItsOwnState)
{
    // Nothing is stripped here, so index numbers and session fields must also come out identical
    // after LoadScenario.
    for (const char *name : {"full-gauge", "compact-gauge", "hall-gauge", "ultrasonic-gauge", "demo"}) {
        QString error;
        std::unique_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QString::fromLatin1(name), &error);
        ASSERT_TRUE(sim) << name << ": " << error.toStdString();
        const QJsonObject state = sim->State();
        TGaugeSimulator reloaded;
        ASSERT_TRUE(reloaded.LoadScenario(state, &error)) << name << ": " << error.toStdString();
        EXPECT_EQ(reloaded.State(), state) << name;
    }
}

TEST(SimState, BrokenScenariosAreRefusedWithAReason)
{
    struct TCase
    {
        const char *json;
        const char *reason;
    };
    // Each document fails for one cause, and the error must contain the given word. The causes are
    // an entry with neither batch nor directory, an unknown parameter, a wrongly typed value, a
    // directory in a compact gauge, an active batch naming nothing, and the fault "drop=0".
    const QList<TCase> cases = {
        {R"({"tree": [{"file": "x"}]})", "needs"},
        {R"({"tree": [{"batch": "B", "parameters": {"NoSuchName": 1}}]})", "NoSuchName"},
        {R"({"tree": [{"batch": "B", "parameters": {"ParHiLim[1]": "high"}}]})", "ParHiLim"},
        {R"({"gauge": {"compact": true}, "tree": [{"directory": "D"}]})", "compact"},
        {R"({"activeBatch": "Nowhere"})", "Nowhere"},
        {R"({"faults": ["drop=0"]})", "drop=0"},
    };
    for (const TCase &c : cases) {
        // A fresh model and fault plan per case, so what a refused load left behind cannot affect
        // the next case.
        TGaugeModel model;
        TFaultPlan faults;
        QString error;
        EXPECT_FALSE(TScenario::Load(QJsonDocument::fromJson(c.json).object(), model, faults, &error)) << c.json;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.json << " -> " << error.toStdString();
    }
}
