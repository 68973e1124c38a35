#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

// What the ultrasonic parameter editor needs from the sensor: the parameter
// set read and written with the "*PR"/"*PW" line commands, measurements and
// the measurement curve, and the status flags the editor polls. Every call
// returns 0 or the code of the first command that failed; the editor shows
// the code. The sensor class talks to the sensor through the gauge; the
// editor's rules are tested against a fake.
struct TZQSensorStatus
{
    bool Trigger = false;        // the sensor's trigger key is pressed
    bool ReferenceValid = false; // a reference measurement is stored
    bool ParameterError = false; // the sensor refused its parameter set
};

// The first lines of a parameter-error log: when it was written, a rule.
inline QStringList ZQParameterErrorLogHeader(const QDateTime &now)
{
    return {QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("--------------------------")};
}

class IZQParameterSensor
{
public:
    virtual ~IZQParameterSensor() = default;

    // Reads every parameter into set (the fields the sensor holds).
    virtual int ReadParameters(TZQDiagramData &set) = 0;
    // Writes the parameters of set. With synchronised, only the fields whose
    // value differs from it are written (the modified ones); without, all.
    virtual int WriteParameters(const TZQDiagramData &set, const TZQDiagramData *synchronised) = 0;
    // Measures, with a new signal or on the last one, and reads the readings
    // and echoes into set.
    virtual int Measure(TZQDiagramData &set, bool newSignal) = 0;
    // Loads the measurement curve of the last measurement into set.
    virtual int LoadCurve(TZQDiagramData &set) = 0;
    // Loads the sensor's stored reference curve into set; a sensor that
    // keeps none fails with -1.
    virtual int LoadReferenceCurve(TZQDiagramData &) { return -1; }
    // One status poll; false when the transaction failed (the editor then
    // disconnects).
    virtual bool ReadStatus(TZQSensorStatus &status) = 0;
};
