#pragma once

#include "store/batch/StatData.h"
#include "store/batch/ThicknessUnits.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBatchObject;

// A parameter set on the gauge, as the calibration list of an ultrasonic
// sensor offers it.
struct TParameterSetChoice
{
    QString Name;
    int Handle = 0;
};

// What the new-batch set-up knows of the gauge it is opened for.
struct TNewBatchGauge
{
    QString GaugeName;
    QString GaugeSerial;
    QString SensorName;
    QString SensorSerial;
    QString FirmwareVersion;
    int GaugeGroup = 3;          // 1 and 2: the compact models
    quint8 SensorFlags = 0;      // TSensorFlag bits: F 1, N 2, H 4, P 8
    std::vector<TParameterSetChoice> ParameterSets;
};

// One entry of a list whose meaning is a gauge code rather than its place
// in the list: calibration modes carry their calibration type number
// (or the parameter set's handle), sensor modes their target number.
struct TCodedChoice
{
    QString Text;
    int Code = 0;
};

// One calibration point of a system as the dialog shows it.
struct TCalPointState
{
    bool Visible = false;
    bool Enabled = false;
    QString Text;
    qint32 Raw = -1;          // the gauge's raw reading copied from a batch, -1 for none
    bool Active = false;
    bool ActiveEnabled = false;
};

inline constexpr int NewBatchPointCount = 5;
inline constexpr int NewBatchLimitCount = 5;   // indexed by TStatInput

// One measuring system (1 ferrous or Hall, 2 non-ferrous).
struct TSystemState
{
    bool Applies = false;      // the sensor has this system
    bool Visible = false;
    QString Caption;
    std::array<TCalPointState, NewBatchPointCount> Points;
    std::array<QString, NewBatchLimitCount> Limits;
};

// The rules of the "New batch" dialog without a window: which groups and
// fields a gauge group and sensor offer, the calibration modes and what
// each shows, limits entered with units, copying the settings of a batch
// file measured with the same sensor, the checks before anything is
// written, and the temporary batch handed to the batch write. The window
// binds its controls to this state and forwards the user's changes.
class TNewBatchSetup
{
public:
    static const QString NotSetText;            // "---"
    static const QString ZeroPointText;         // "0 µm"
    static const QString CantModifyCalText;     // "You cannot modify an existing calibration!"
    static const QString TargetBallErrorText;   // "Reading sensor data error !"
    static constexpr int MaxTargetBalls = 255;
    static constexpr int MaxBlockSize = 100;

    // Target ball i (0-based): false when the query failed, else its name
    // ("---" or empty after the last one).
    using TTargetBallQuery = std::function<bool(int index, QString &name)>;

    TNewBatchSetup(TNewBatchGauge gauge, TThicknessFormat format);

    // Sets everything up for a show. False (with Error()) when the target
    // balls of a Hall sensor could not be read.
    bool Start(const QString &batchName, const QString &userName, const TTargetBallQuery &queryTargetBalls);

    const TNewBatchGauge &Gauge() const { return FGauge; }
    bool Compact() const { return FGauge.GaugeGroup == 1 || FGauge.GaugeGroup == 2; }
    bool HasFerrous() const;
    bool HasNonFerrous() const;
    bool Hall() const;
    bool Ultrasonic() const;
    bool CoatingSensor() const { return HasFerrous() || HasNonFerrous(); }
    const QString &Error() const { return FError; }

    // Names.
    QString BatchName;
    QString UserName;
    bool BatchNameEnabled() const { return !Compact(); }
    bool UserNameVisible() const { return !Compact(); }

    // Measuring mode: 0 "Single reading", 1 "Continuous mode".
    static QStringList MeasuringModes();
    int MeasuringMode() const { return FMeasuringMode; }
    bool MeasuringModeEnabled() const { return CoatingSensor() && !Hall(); }
    void SetMeasuringMode(int position);

    // Sensor mode (F, N) or target ball (H).
    QString SensorModeLabel() const;
    const std::vector<TCodedChoice> &SensorModes() const { return FSensorModes; }
    int SensorMode() const { return FSensorMode; }     // -1: nothing selected
    bool SensorModeVisible() const { return CoatingSensor() || Hall(); }
    bool SensorModeEnabled() const { return FSensorModeEnabled; }
    void SetSensorMode(int position);

    // Graphics: 0 "off", 1 "on".
    static QStringList GraphicsModes();
    int Graphics = 0;
    bool GraphicsVisible() const { return Hall() || Ultrasonic(); }

    // Data logging (full model, continuous mode).
    QStringList DataLoggingModes() const;
    static QStringList MeasuringRates();
    int DataLoggingMode() const { return FDataLoggingMode; }
    void SetDataLoggingMode(int position);
    int MeasuringRate = 0;
    bool DataLoggingVisible() const;
    bool MeasuringRateEnabled() const { return FDataLoggingMode == 1; }

    // Calibration mode, or the parameter set of an ultrasonic sensor.
    QString CalibrationLabel() const;
    const std::vector<TCodedChoice> &CalibrationModes() const { return FCalibrationModes; }
    int CalibrationMode() const { return FCalibrationMode; }
    bool CalibrationVisible() const { return !FCalibrationModes.empty(); }
    // The user's choice: sets up the screen, restarts the block size at its
    // minimum and forgets a copied source batch.
    void ChooseCalibrationMode(int position);
    // The position whose entry is text (case-insensitive), or -1.
    int FindCalibrationMode(const QString &text) const;

    // Block size.
    bool BlockSizeVisible() const { return FBlockSizeVisible; }
    int MinimumBlockSize() const { return FMinimumBlockSize; }
    int BlockSize() const { return FBlockSize; }
    // False when size is outside MinimumBlockSize()..100.
    bool SetBlockSize(int size);

    // Systems (1 and 2) with their points and limits.
    bool SystemParameterVisible() const { return !Ultrasonic(); }
    const TSystemState &System(int system) const { return FSystems.at(std::size_t(system - 1)); }
    bool LimitVisible(TStatInput which) const { return FLimitVisible.at(std::size_t(which)); }
    // A typed limit; on the compact models limits, offset and roughness are
    // shared by both systems.
    void SetLimitText(int system, TStatInput which, const QString &text);
    // Typing into a point: its raw reading no longer belongs to it.
    void SetPointText(int system, int point, const QString &text);
    void SetPointActive(int system, int point, bool active);
    void DeleteCalibrationPoints(int system);

    // Copying from a batch file of the same sensor.
    bool CantModifyCalVisible() const { return FCantModifyCal; }
    // "------" (an empty name) clears the limits; otherwise copies batch's
    // settings. False with Error() when the batch cannot be taken over.
    bool CopyFromBatch(const QString &name, const TBatchObject *batch);
    // Whether a batch was measured with the attached sensor.
    bool IsCompatible(const TBatchObject &batch) const;

    // Empty when everything can be written; otherwise the first problem.
    // siblings: the names beside the new batch (none on compact models,
    // where the batch fills an existing entry).
    QString Check(const QStringList &siblings) const;
    // The temporary batch for the batch write (no file behind it).
    std::unique_ptr<TBatchObject> BuildBatch(double nowDays) const;

    // A limit or point text as micrometres: the no-value NaN for an empty
    // text or "---"; nullopt for a text that is no thickness.
    static std::optional<double> ParseValue(const QString &text, int baseUnit);
    QString FormatValue(double micrometres) const;

private:
    struct TWrittenSystem { int System; int CalibrationNumber; int Series; };

    void FillSensorModes();
    bool QueryTargetBalls(const TTargetBallQuery &query);
    void FillCalibrationModes();
    void SetUpScreen();
    void SetUpCoatingScreen(int row);
    void ShowPoints(unsigned mask, int system);
    void ShowLimits(const std::array<bool, NewBatchLimitCount> &visible);
    void SetBlockSizeRange(int minimum, bool visible);
    void ClearLimits();
    bool CopyCalibrationMode(const TBatchObject &batch);
    void CopyLimits(const TBatchObject &batch);
    void CopyCalibrations(const TBatchObject &batch);
    void CopyRecord(const TBatchObject &batch, int record, int system);
    std::vector<TWrittenSystem> WrittenSystems() const;
    int SeriesCountToWrite() const;
    QString CheckValues() const;
    TSystemState &MutableSystem(int system) { return FSystems.at(std::size_t(system - 1)); }

    TNewBatchGauge FGauge;
    TThicknessFormat FFormat;
    QString FError;
    int FMeasuringMode = 0;
    std::vector<TCodedChoice> FSensorModes;
    int FSensorMode = -1;
    bool FSensorModeEnabled = false;
    int FDataLoggingMode = 0;
    std::vector<TCodedChoice> FCalibrationModes;
    int FCalibrationMode = 0;
    bool FBlockSizeVisible = false;
    int FMinimumBlockSize = 1;
    int FBlockSize = 1;
    std::array<TSystemState, 2> FSystems;
    std::array<bool, NewBatchLimitCount> FLimitVisible{};
    bool FCantModifyCal = false;
    bool FLoading = false;
};
