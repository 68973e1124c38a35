#pragma once

#include "DataOutputPlan.h"
#include "FaultPlan.h"
#include "GaugeModel.h"
#include "GaugeServer.h"
#include "UltrasonicSensor.h"

#include "comm/FrameAssembler.h"
#include "comm/TelegramCodec.h"
#include "comm/ports/GaugePort.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QFile;

// The simulated gauge as a peer on a byte stream: assembles the PC's request
// frames, lets the server answer them, applies the fault plan and the line
// pacing, and sends answers and data-output telegrams through Output().
//
// In-process use:
//   auto sim = TGaugeSimulator::FromScenario("sim/scenarios/full-gauge.json", &error);
//   auto pcSide = TGaugeSimulator::Attach(std::move(sim)); // a TGaugePort for the connection item
// or drive it directly: connect Output(), call Receive() with request bytes.
class TGaugeSimulator : public QObject
{
    Q_OBJECT

public:
    explicit TGaugeSimulator(QObject *parent = nullptr);
    ~TGaugeSimulator() override;

    // A simulator loaded from a scenario (or a state written by --state-out);
    // a bare file name is looked up in the scenario folder of the sources.
    static std::unique_ptr<TGaugeSimulator> FromScenario(const QString &path, QString *error = nullptr);
    static QString ScenarioPath(const QString &nameOrPath);
    // Loads a scenario (or state) into this simulator: the gauge, its faults
    // and the ultrasonic sensor when the scenario has one.
    bool LoadScenario(const QJsonObject &json, QString *error = nullptr);
    // The scenario of the programs' built-in demo gauge: the ultrasonic
    // edition accepts only an ultrasonic gauge.
    static QString DemoScenario(bool ultrasonicEdition)
    {
        return ultrasonicEdition ? QStringLiteral("ultrasonic-gauge") : QStringLiteral("demo");
    }

    // The PC end of an in-process link to sim; the simulator lives as long as
    // that port. Faults that close the link hang the loopback up.
    static std::unique_ptr<TGaugePort> Attach(std::shared_ptr<TGaugeSimulator> sim);

    TGaugeModel &Model() { return *FModel; }
    const TGaugeModel &Model() const { return *FModel; }
    TFaultPlan &Faults() { return FFaults; }

    // Pacing: each byte takes 10 bits of line time at this rate; 0 = none.
    void SetBaudRate(int baud) { FBaud = baud; }
    int BaudRate() const { return FBaud; }
    // Logs every request and answer; false when the file cannot be opened.
    bool OpenTrace(const QString &path, QString *error = nullptr);

    // Another device on the same line (the ultrasonic sensor answers at 99):
    // requests addressed to it go to the responder instead of the gauge.
    // The namer gives the command word the trace and the fault rules use.
    using TResponder = std::function<TSimAnswer(quint8 commandByte, const QByteArray &data)>;
    using TNamer = std::function<QString(quint8 commandByte, const QByteArray &data)>;
    void SetResponder(quint8 address, TResponder responder, TNamer namer = {});

    // The ultrasonic sensor at address 99; it answers only while the gauge is
    // in sensor service mode. Null when the scenario has none.
    void AttachUltrasonicSensor(const TUltrasonicSensor &sensor);
    TUltrasonicSensor *UltrasonicSensor() { return FSensor.get(); }

    // A new connection: the frame assembler and the codec's memory start afresh.
    void ResetLink();
    // Bytes from the PC.
    void Receive(const QByteArray &bytes);

    // A reading measured on the gauge: stored in the active batch and, when
    // the data output is on, sent as a kind-2 telegram ("12 25.4 um").
    void Measure(double micrometres);
    // A data-output text sent as it stands (Latin-1), when the output is on.
    void SendDataOutput(const QByteArray &text);
    bool DataOutputOn() const;
    // The scenario's data output: one item per interval while the output is on.
    TDataOutputPlan &DataOutput() { return FDataOutput; }
    void StartDataOutput();

    QJsonObject State() const;
    bool WriteState(const QString &path, QString *error = nullptr) const;

signals:
    // Bytes for the PC.
    void Output(const QByteArray &bytes);
    // A fault asked for the link to be closed.
    void LinkClosed();

private:
    void HandleFrame(const TBuffer &frame);
    void HandleRequest(const TTelegramData &telegram, int frameLength);
    // What a request is about, for the fault rules: a parameter's name.
    QString Subject(const QString &commandName, const QByteArray &data) const;
    void HandleOtherDevice(quint8 address, const TBuffer &frame);
    // The answer a fault puts in place of the device's own; none when the
    // device answers. key: where the last answer is kept for "repeat".
    std::optional<TSimAnswer> FaultAnswer(const TFaultPlan::TDecision &fault, quint8 command, const QString &key) const;
    QByteArray BuildAnswerFrame(const TSimAnswer &answer, quint8 commandByte);
    void Emit(const QByteArray &bytes, int requestLength, int delayMs, bool close);
    void Trace(const QString &direction, const QString &text, const QByteArray &bytes = {});

    std::unique_ptr<TGaugeModel> FModel;
    TGaugeServer FServer;
    QHash<QString, TSimAnswer> FLastAnswers; // by command word, for repeated answers
    TFaultPlan FFaults;
    TCodecState FCodec;
    TFrameAssembler FAssembler;
    int FBaud = 0;
    QElapsedTimer FClock;
    qint64 FLineFreeUs = 0;
    std::unique_ptr<QFile> FTrace;
    struct TOtherDevice
    {
        TResponder Responder;
        TNamer Namer;
        TCodecState Codec;
    };
    std::map<quint8, TOtherDevice> FResponders;
    std::unique_ptr<TUltrasonicSensor> FSensor;
    TDataOutputPlan FDataOutput;
    QTimer FDataOutputTimer;
    QVector<int> FDataOutputSwitches; // every value the data-output switch took
    QStringList FDataOutputSent;
};
