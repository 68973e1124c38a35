#pragma once

#include "setup/ZQParameterSensor.h"
#include "store/ultrasonic/ZQSensorSignals.h"

#include "comm/commands/ModeCommands.h"
#include "comm/commands/SensorCommands.h"

#include <QDateTime>
#include <QStringList>

class IUserDialog;
class TZYKComm2Item;

// The ultrasonic sensor behind the gauge, reached through the gauge's sensor
// service mode on the connection's receive address 99. It reads and writes
// parameter sets, measures, loads curves and raw signals, takes the
// reference, and gathers the parameter-error log. Every operation that talks
// to the sensor returns 0 or the (negative) code of the first command that
// failed; answers are checked for their length before they are decoded.
class TZQSensor : public IZQParameterSensor, public IZQSensorSignals
{
public:
    static constexpr quint8 SensorAddress = 99;
    static constexpr quint8 GaugeAddress = 53;
    static constexpr quint32 ReferenceTimeoutMs = 3500;

    // Codes of the operations the read/write/measure tables give none.
    enum TCode : int {
        ecOk = 0,
        ecNotConnected = -1,
        ecFactoryDefaults = -3000, // "PDS"
        ecSaveDefaults = -3010,    // "PSS"
        ecRestore = -3020,         // "PLP"
        ecVariableClip = -4500,    // "*PRE1TX"
        ecCurveGain = -5000,       // "*PRA5AE"
        ecCurveStart = -5010,      // "*GP" / "*GR"
        ecCurveContinue = -5020,   // "*GC"
        ecCurveOverflow = -5030,   // more samples or markers than the curve holds
    };

    enum class TServiceResult { Ok, ServiceModeRefused, NoSensor };
    enum class TReferenceResult { Ok, NoSensor, Failed };

    static const QString ServiceModeErrorText;   // "Can`t set SensorServiceMode!"
    static const QString NoSensorText;           // "no sensor found"
    static const QString RestoreErrorText;       // "Error restore "
    static const QString ServiceModeRestoreText; // "Can`t restore SensorServiceMode - Please press ESC on gauge."
    static const QString ReferenceErrorText;     // "An error occurred during reference measurement. ..."
    static const QString ReferencePromptText;    // "The reference value must be refreshed. ..."
    static const QString FactoryResetDoneText;   // "System parameters successfully reset to factory settings!"

    // dialog (may be null) shows progress and beeps.
    explicit TZQSensor(TZYKComm2Item &connection, IUserDialog *dialog = nullptr);

    // "SSSE" to the gauge, receive address 99, a ping, the version texts.
    TServiceResult EnterServiceMode();
    // Receive address 53, sensor mode "U" 0, "SSSD"; the messages of what failed.
    QStringList LeaveServiceMode();
    bool Connected() const;
    // Ends the link after the sensor stopped answering: "SB1" and 57600 baud
    // on the connection, then closes it. The message of what failed, or empty.
    QString CloseLink();
    static const QString LowerBaudRateErrorText; // "Can´t set lower baudrate !"

    QString Version() const { return FVersion; }
    TZYKComm2Item &Connection() const { return FConnection; }

    // IZQParameterSensor
    int ReadParameters(TZQDiagramData &set) override;
    int WriteParameters(const TZQDiagramData &set, const TZQDiagramData *synchronised) override;
    int Measure(TZQDiagramData &set, bool newSignal) override;
    int LoadCurve(TZQDiagramData &set) override;
    bool ReadStatus(TZQSensorStatus &status) override;

    // The reference curve into set.Reference (Ctrl+R).
    int LoadReferenceCurve(TZQDiagramData &set) override;
    // Ping, "*MRS" with the long time-out and no retries, "*SF": the reference
    // counts only when the status says it is valid.
    TReferenceResult TakeReference();
    // "PDS" + "PSS" / "PLP", each followed by reading every parameter into set.
    int FactoryReset(TZQDiagramData &set);
    int Restore(TZQDiagramData &set);
    // The lines of a parameter-error log taken now ("*SZ", "*SH", "*XLTT", "*XPER").
    QStringList ParameterErrorLog(const QDateTime &now = QDateTime::currentDateTime());
    // The log without its header: what the sensor reports about the error.
    QStringList ParameterErrorDetails();

    // IZQSensorSignals
    bool IsSensorConnected() const override { return Connected(); }
    QString SensorVersionText() const override { return FVersion; }
    bool SelectRange(quint8 range) override;
    bool WriteSignal(TZQSignal signal, const QVector<double> &samples) override;
    void FinishSignals() override;
    QVector<double> ReadSignal(TZQSignal signal, bool &complete) override;
    // After ReadSignal: false when a block failed since the last Begin.
    bool SignalsComplete() const { return FSignalsComplete; }
    void BeginReadSignals() override { FSignalsComplete = true; }

    // For tests: the version decides which commands are sent.
    void SetVersion(const QString &version) { FVersion = version; }
    void SetConnected(bool connected) { FConnected = connected; }

private:
    bool VersionAbove(const QString &minimum) const;
    bool VersionAtLeast(const QString &minimum) const;
    int ReadGeneral(TZQDiagramData &set);
    int ReadClipping(TZQDiagramData &set);
    int ReadDomains(TZQDiagramData &set);
    int ReadLayers(TZQDiagramData &set);
    bool Write(const QString &name, const QString &argument);
    int WriteGeneral(const TZQDiagramData &set, const TZQDiagramData *sync);
    int WriteClipping(const TZQDiagramData &set, const TZQDiagramData *sync);
    int WriteDomains(const TZQDiagramData &set, const TZQDiagramData *sync);
    int WriteLayers(const TZQDiagramData &set, const TZQDiagramData *sync);
    int ReadEchoes(TZQDiagramData &set);
    int DownloadCurve(TZQDiagramData &set, bool measurement);
    void Wait(quint32 ms);
    void Progress(const QString &text);

    TZYKComm2Item &FConnection;
    IUserDialog *FDialog;
    QString FVersion;
    bool FConnected = false;
    bool FSignalsComplete = true;

    TZQServiceMode FServiceMode{FConnection};
    TGauge2SensorMode FSensorMode{FConnection};
    TZQSensorVersion FVersionPart{FConnection};
    TZQParamRead FRead{FConnection};
    TZQParamWrite FWrite{FConnection};
    TZQMeasure FMeasure{FConnection};
    TZQStatusFlags FStatus{FConnection};
    TZQReadings FReadings{FConnection};
    TZQEchoFlags FEchoFlags{FConnection};
    TZQEchoCount FEchoCount{FConnection};
    TZQEchoDetail FEchoDetail{FConnection};
    TZQReferenceMeasure FReference{FConnection};
    TZQCurveRequest FCurveRequest{FConnection};
    TZQCurveContinue FCurveContinue{FConnection};
    TZQRawSignalRead FRawRead{FConnection};
    TZQRawSignalWrite FRawWrite{FConnection};
    TZQResetFlags FResetFlags{FConnection};
    TZQTemperature FTemperature{FConnection};
    TZQParameterErrors FParameterErrors{FConnection};
    TZQSensorLine FLine{FConnection};
};
