#pragma once

#include "EchoDetection.h"
#include "EchoSynthesis.h"
#include "GaugeServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The ultrasonic sensor behind the gauge: it answers the line commands the PC
// sends to address 99 while the gauge is in sensor service mode. It holds the
// measuring parameters, the raw reference and measurement signals, and
// evaluates the measurement signal with the parameters (docs/simulator.md).
class TUltrasonicSensor
{
public:
    // Answers that break the sensor's own layouts, for tests of the PC side.
    struct TFaults
    {
        int ReadingCounter = -1;  // "*NTX" reports this many readings
        int EchoCounter = -1;     // "*XTEKN"
        int EchoFlagCount = -1;   // "*NFP"
        int CurveSamples = -1;    // the curve stream carries this many samples
    };

    TUltrasonicSensor();

    // The "ultrasonicSensor" object of a scenario; version is the sensor's
    // version text when the object names none.
    static TUltrasonicSensor FromJson(const QJsonObject &json, const QString &version);
    QJsonObject State() const;

    TSimAnswer Handle(quint8 commandByte, const QByteArray &data);
    // The command word as the trace and the fault rules name it ("*PRE1AO", "VS").
    QString CommandName(quint8 commandByte, const QByteArray &data) const;

    TSimSensorParameters Params;
    TSimSensorParameters SavedParams;   // what "PLP" restores
    TSimSensorParameters FactoryParams; // what "PDS" sets
    TSimSpecimen Specimen;
    QString Version = QStringLiteral("0.96B185");
    double CorrectionFactor = 1.0;
    double Temperature = 23.5;
    bool ReferenceValid = true;
    bool Trigger = false;
    bool ParameterError = false;
    quint16 ResetFlag = 0x0001;
    QVector<QPair<quint8, quint32>> ParameterErrors; // "*XPER": stage, offset
    QVector<double> Reference;    // raw signals, 2048 samples each
    QVector<double> Measurement;
    int Shots = 0;                // measurements with a new signal
    TSimEvaluation Evaluation;
    TFaults Faults;
    QStringList Received;         // every command word, in order
    QStringList Finishing;        // the "*XTF..." commands of the last signal load

    // Synthesises both signals anew (range changed, new measurement).
    void Regenerate();
    void Evaluate();

private:
    TSimAnswer ParamRead(const QByteArray &name);
    TSimAnswer ParamWrite(const QByteArray &rest);
    TSimAnswer RawRead(QVector<double> &signal, const QByteArray &args);
    TSimAnswer RawWrite(QVector<double> &signal, const QByteArray &args);
    TSimAnswer CurveStart(bool measurement, const QByteArray &args);
    TSimAnswer CurveNext();
    TSimAnswer Status() const;
    TSimAnswer Readings() const;
    TSimAnswer EchoFlags() const;
    TSimAnswer EchoDetail(char which) const;
    QByteArray CurveStream(const QVector<double> &signal, double gain, int lastIndex, bool markers) const;

    QByteArray FStream;   // the rest of the curve stream
};
