/*
 * Models the form for setting up a new batch on a gauge. Start builds the sensor-mode and
 * calibration-mode lists from the gauge's sensor flags; for a Hall sensor the list comes from the
 * target balls it reports. SetUpScreen then decides, for the chosen mode, which calibration
 * points, limits and block-size range apply to systems 1 and 2. The form sends edits through the
 * setters, and CopyFromBatch fills the same state from an existing batch with FLoading set. Check
 * validates the texts, and BuildBatch turns the state into a new TBatchObject; WrittenSystems maps
 * each system to a calibration record and a series.
 */
#include "NewBatchSetup.h"

#include "GaugeElementName.h"

#include "store/batch/BatchObject.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Bits of FGauge.SensorFlags, tested by HasFerrous, HasNonFerrous, Hall and Ultrasonic.
enum : quint8 { Ferrous = 1, NonFerrous = 2, HallSensor = 4, ParameterSets = 8 };

// The class name is the translation context, so every text of this file is translated under it.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TNewBatchSetup", text);
}

// What a calibration mode of an F or N sensor shows; the row is the
// calibration type number - 1.
struct TModeRow
{
    const char *Text;
    int MinimumBlockSize;
    unsigned Points;       // bit k: point k shown (0 = zero point)
    // Which of block size, upper and lower limit, offset, roughness and NDFT the mode shows.
    bool BlockSize, Limits, Offset, Rough, NDFT;
};

// The only row whose minimum block size depends on the entered offsets (see SetUpCoatingScreen).
constexpr int AustralianRow = 3;
constexpr int FirstFerrousOnlyRow = 5;   // SSPC, ISO, PSPC
// Indexed by calibration type number - 1; for example, Australian is row 3 and type 4.
constexpr std::array<TModeRow, 8> ModeRows{{
    {"Factory", 1, 0b00000, false, true, false, false, false},
    {"Manual", 1, 0b11111, true, true, true, true, false},
    {"Swedish", 5, 0b00110, true, true, true, true, false},
    {"Australian", 3, 0b00011, true, true, true, true, false},
    {"Rough", 1, 0b00110, true, true, true, false, false},
    {"SSPC", 3, 0b00111, true, true, true, true, false},
    {"ISO", 5, 0b00111, true, true, true, true, false},
    {"PSPC", 1, 0b00111, false, false, true, true, true},
}};
// Offered after Factory with type numbers 2..6, so "Zero + 2 Points" is type 4.
constexpr std::array<const char *, 5> HallModes{"Zero only", "Zero + 1 Point", "Zero + 2 Points", "Zero + 3 Points",
                                                "Zero + 4 Points"};
// Compact gauges keep only the zero point and points 1 and 2 of any mode.
constexpr unsigned CompactPoints = 0b00111;

// The last firmware of group-3 gauges without data logging for F and N sensors.
const QString LastFirmwareWithoutLogging = QStringLiteral("2.13D");

// The name at index i labels the limit TStatInput(i) in the error texts of CheckValues.
const std::array<const char *, NewBatchLimitCount> LimitNames{"Upper limit", "Lower limit", "Offset", "Roughness", "NDFT"};

// True only when the text parses and the result is not NaN; this decides the Australian minimum
// block size.
bool IsNumber(const QString &text, int baseUnit)
{
    const std::optional<double> value = TNewBatchSetup::ParseValue(text, baseUnit);
    return value && !std::isnan(*value);
}

} // namespace

const QString TNewBatchSetup::NotSetText = QStringLiteral("---");
const QString TNewBatchSetup::ZeroPointText = QStringLiteral("0 µm");
const QString TNewBatchSetup::CantModifyCalText = QStringLiteral("You cannot modify an existing calibration!");
const QString TNewBatchSetup::TargetBallErrorText = QStringLiteral("Reading sensor data error !");

TNewBatchSetup::TNewBatchSetup(TNewBatchGauge gauge, TThicknessFormat format)
    : FGauge(std::move(gauge)), FFormat(format)
{
}

bool TNewBatchSetup::HasFerrous() const { return FGauge.SensorFlags & Ferrous; }
bool TNewBatchSetup::HasNonFerrous() const { return FGauge.SensorFlags & NonFerrous; }
bool TNewBatchSetup::Hall() const { return FGauge.SensorFlags & HallSensor; }
bool TNewBatchSetup::Ultrasonic() const { return FGauge.SensorFlags & ParameterSets; }

// ---- showing

bool TNewBatchSetup::Start(const QString &batchName, const QString &userName, const TTargetBallQuery &queryTargetBalls)
{
    FError.clear();
    BatchName = batchName;
    UserName = userName;
    FCantModifyCal = false;
    TSystemState &system1 = MutableSystem(1);
    TSystemState &system2 = MutableSystem(2);
    // A Hall sensor uses system 1 under the caption "Hall"; system 2 applies only with an N
    // system.
    system1.Applies = HasFerrous() || Hall();
    system1.Caption = Hall() ? Tr("Hall") : Tr("Ferrous");
    system2.Applies = HasNonFerrous();
    system2.Caption = Tr("Non-Ferrous");
    system1.Visible = system1.Applies;
    system2.Visible = system2.Applies;
    ClearLimits();
    FillCalibrationModes();
    FCalibrationMode = 0;
    FillSensorModes();
    // Target balls are appended to FSensorModes, which FillSensorModes leaves empty for Hall. On
    // failure Start returns false with FError set and leaves the rest of the screen unset.
    if (Hall() && !QueryTargetBalls(queryTargetBalls)) {
        FError = TargetBallErrorText;
        return false;
    }
    // The first mode is preselected; -1 means there is none to choose.
    FSensorMode = FSensorModes.empty() ? -1 : 0;
    // A choice exists only for Hall target balls or for a sensor with both systems.
    FSensorModeEnabled = Hall() || (HasFerrous() && HasNonFerrous());
    // Index 1 is "Continuous mode", the start for Hall sensors.
    FMeasuringMode = Hall() ? 1 : 0;
    // FCalibrationMode is 0 here, so the screen first shows Factory or the first parameter set.
    SetUpScreen();
    return true;
}

void TNewBatchSetup::FillSensorModes()
{
    // Each entry carries the target number it stands for, so that a sensor
    // with only an N system writes "NonFerrous" rather than whatever its
    // place in a shorter list would mean.
    FSensorModes.clear();
    // Hall sensors get their modes from the target balls instead.
    if (Hall())
        return;
    if (HasFerrous())
        FSensorModes.push_back({Tr("Ferrous"), 1});
    if (HasNonFerrous())
        FSensorModes.push_back({Tr("NonFerrous"), 2});
    // Auto (code 3) exists only with both systems.
    if (HasFerrous() && HasNonFerrous())
        FSensorModes.push_back({Tr("Auto"), 3});
}

bool TNewBatchSetup::QueryTargetBalls(const TTargetBallQuery &query)
{
    // A gauge that never answers "---" must not keep us asking: the index
    // travels as one byte.
    for (int i = 0; i < MaxTargetBalls; ++i) {
        QString name;
        // A missing callback or a failed query fails the whole Start.
        if (!query || !query(i, name))
            return false;
        // An empty name or "---" ends the list. Otherwise ball i gets code i + 1, for at most
        // MaxTargetBalls entries.
        if (name.isEmpty() || name == NotSetText)
            break;
        FSensorModes.push_back({name, i + 1});
    }
    return true;
}

void TNewBatchSetup::FillCalibrationModes()
{
    // Each entry carries its calibration type number: without SSPC and ISO
    // (no F system) PSPC sits at another place but must still be written
    // as PSPC.
    FCalibrationModes.clear();
    // Ultrasonic sensors choose a parameter set by name; the set's handle serves as its code.
    if (Ultrasonic()) {
        for (const TParameterSetChoice &set : FGauge.ParameterSets)
            FCalibrationModes.push_back({set.Name, set.Handle});
        return;
    }
    // Factory is always first, with type 1.
    FCalibrationModes.push_back({Tr(ModeRows[0].Text), 1});
    if (Hall()) {
        for (std::size_t k = 0; k < HallModes.size(); ++k)
            FCalibrationModes.push_back({Tr(HallModes[k]), int(k) + 2});
        return;
    }
    // Sensors for which CoatingSensor() is false get only Factory.
    if (!CoatingSensor())
        return;
    // Rows 1..4 (Manual, Swedish, Australian, Rough) with types 2..5.
    for (int row = 1; row < FirstFerrousOnlyRow; ++row)
        FCalibrationModes.push_back({Tr(ModeRows[std::size_t(row)].Text), row + 1});
    if (HasFerrous()) {
        FCalibrationModes.push_back({Tr(ModeRows[5].Text), 6});
        FCalibrationModes.push_back({Tr(ModeRows[6].Text), 7});
    }
    // PSPC (type 8) is left out on compact gauges.
    if (!Compact())
        FCalibrationModes.push_back({Tr(ModeRows[7].Text), 8});
}

QString TNewBatchSetup::SensorModeLabel() const
{
    return Hall() ? Tr("Target ball") : Tr("Sensor mode");
}

QString TNewBatchSetup::CalibrationLabel() const
{
    return Ultrasonic() ? Tr("Parameter") : Tr("Calibration");
}

QStringList TNewBatchSetup::MeasuringModes()
{
    return {Tr("Single reading"), Tr("Continuous mode")};
}

QStringList TNewBatchSetup::GraphicsModes()
{
    return {Tr("off"), Tr("on")};
}

QStringList TNewBatchSetup::DataLoggingModes() const
{
    QStringList modes{Tr("Current reading"), Tr("Automatic")};
    // Hall adds Minimum and Maximum as indices 2 and 3.
    if (Hall())
        modes << Tr("Minimum") << Tr("Maximum");
    return modes;
}

QStringList TNewBatchSetup::MeasuringRates()
{
    return {QStringLiteral("1 / sec"), QStringLiteral("2 / sec"), QStringLiteral("5 / sec"), QStringLiteral("10 / sec"),
            QStringLiteral("20 / sec")};
}

bool TNewBatchSetup::DataLoggingVisible() const
{
    if (Compact())
        return false;
    // The version is compared as plain text. Versions sorting up to "2.13D", such as "2.13C", hide
    // logging for F and N sensors; "2.14A" sorts after it and shows logging.
    if (!Hall() && QString::compare(FGauge.FirmwareVersion, LastFirmwareWithoutLogging) <= 0)
        return false;
    // Otherwise logging applies only in continuous mode.
    return FMeasuringMode == 1;
}

void TNewBatchSetup::SetMeasuringMode(int position)
{
    FMeasuringMode = std::clamp(position, 0, 1);
}

void TNewBatchSetup::SetSensorMode(int position)
{
    // An index outside the list means no sensor mode (-1).
    FSensorMode = position >= 0 && position < int(FSensorModes.size()) ? position : -1;
}

void TNewBatchSetup::SetDataLoggingMode(int position)
{
    // Clamped to the modes this sensor offers, so Minimum and Maximum can only be chosen for Hall.
    FDataLoggingMode = std::clamp(position, 0, int(DataLoggingModes().size()) - 1);
}

// ---- the screen of a calibration mode

void TNewBatchSetup::SetUpScreen()
{
    // The code of the chosen mode, or Factory (1) when the index is out of range.
    const int code = CalibrationMode() >= 0 && CalibrationMode() < int(FCalibrationModes.size())
        ? FCalibrationModes[std::size_t(CalibrationMode())].Code : 1;
    if (Ultrasonic()) {
        ShowPoints(0, 1);
        ShowPoints(0, 2);
        SetBlockSizeRange(1, true);
        ShowLimits({});
    } else if (Hall()) {
        // Zero + n points: the zero point from "Zero only" on, point k from the k-th mode after it.
        const int shown = std::clamp(code - 1, 0, NewBatchPointCount);
        ShowPoints((1u << shown) - 1, 1);
        ShowPoints((1u << shown) - 1, 2);
        SetBlockSizeRange(1, false);
        // Hall shows the upper limit, lower limit and offset only.
        ShowLimits({true, true, true, false, false});
    } else if (CoatingSensor()) {
        // The row is the type number - 1, as in ModeRows.
        SetUpCoatingScreen(code - 1);
    } else {
        ShowPoints(0, 1);
        ShowPoints(0, 2);
        SetBlockSizeRange(1, false);
        ShowLimits({});
    }
}

void TNewBatchSetup::SetUpCoatingScreen(int row)
{
    // A type outside 1..8 leaves the screen as it was and sets FError, which CopyCalibrationMode
    // turns into a failure.
    if (row < 0 || row >= int(ModeRows.size())) {
        FError = Tr("Calibration out of range (%1) !").arg(row);
        return;
    }
    const TModeRow &mode = ModeRows[std::size_t(row)];
    int minimum = mode.MinimumBlockSize;
    // Australian: minimum 5 when every applying system holds a numeric offset, otherwise 3.
    if (row == AustralianRow) {
        bool offsets = true;
        for (int s = 1; s <= 2; ++s) {
            if (System(s).Applies)
                offsets = offsets && IsNumber(System(s).Limits[siOffset], FFormat.BaseUnit);
        }
        minimum = offsets ? 5 : 3;
    }
    TSystemState &system2 = MutableSystem(2);
    // Rows 5..7 (SSPC, ISO, PSPC) fix the sensor mode to the first entry and hide system 2
    // whenever an F system exists.
    if (row >= FirstFerrousOnlyRow) {
        // These methods belong to the F system; a sensor without one keeps
        // its N system, as it would otherwise have nothing to enter.
        FSensorMode = FSensorModes.empty() ? -1 : 0;
        FSensorModeEnabled = false;
        system2.Visible = system2.Applies && !HasFerrous();
    } else {
        system2.Visible = system2.Applies;
        // The mode becomes selectable again only when there is more than one to choose.
        FSensorModeEnabled = FSensorModes.size() > 1;
    }
    const unsigned points = Compact() ? mode.Points & CompactPoints : mode.Points;
    ShowPoints(points, 1);
    ShowPoints(points, 2);
    SetBlockSizeRange(minimum, mode.BlockSize);
    ShowLimits({mode.Limits, mode.Limits, mode.Offset, mode.Rough, mode.NDFT});
}

void TNewBatchSetup::ShowPoints(unsigned mask, int system)
{
    TSystemState &state = MutableSystem(system);
    for (int k = 0; k < NewBatchPointCount; ++k) {
        TCalPointState &point = state.Points[std::size_t(k)];
        // Bit k of mask shows point k; compact gauges show points but never let them be edited.
        point.Visible = mask & (1u << k);
        point.Enabled = point.Visible && !Compact();
        // Every point is reset: the zero point gets its fixed text, the others are cleared, and
        // Raw -1 marks no raw value.
        point.Text = k == 0 ? ZeroPointText : QString();
        point.Raw = -1;
        point.Active = false;
        point.ActiveEnabled = false;
    }
}

void TNewBatchSetup::ShowLimits(const std::array<bool, NewBatchLimitCount> &visible)
{
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // A limit whose visibility is unchanged keeps its text; one that appears or disappears is
        // cleared in every system.
        if (FLimitVisible[i] == visible[i])
            continue;
        for (TSystemState &system : FSystems)
            system.Limits[i].clear();
        FLimitVisible[i] = visible[i];
    }
}

void TNewBatchSetup::SetBlockSizeRange(int minimum, bool visible)
{
    FMinimumBlockSize = minimum;
    // The current size is pulled into minimum..MaxBlockSize; it is not reset to the minimum here.
    FBlockSize = std::clamp(FBlockSize, minimum, MaxBlockSize);
    FBlockSizeVisible = visible;
}

bool TNewBatchSetup::SetBlockSize(int size)
{
    // Out-of-range sizes are rejected and leave the size unchanged.
    if (size < FMinimumBlockSize || size > MaxBlockSize)
        return false;
    FBlockSize = size;
    return true;
}

void TNewBatchSetup::ClearLimits()
{
    for (TSystemState &system : FSystems) {
        for (QString &text : system.Limits)
            text.clear();
    }
}

void TNewBatchSetup::ChooseCalibrationMode(int position)
{
    // Out-of-range positions are ignored.
    if (position < 0 || position >= int(FCalibrationModes.size()))
        return;
    FCalibrationMode = position;
    // Choosing a parameter set changes neither the screen nor the block size.
    if (Ultrasonic())
        return;
    FCantModifyCal = false;
    FError.clear();
    SetUpScreen();
    // Set after SetUpScreen, so the size starts at the new mode's minimum.
    FBlockSize = FMinimumBlockSize;
}

int TNewBatchSetup::FindCalibrationMode(const QString &text) const
{
    for (std::size_t i = 0; i < FCalibrationModes.size(); ++i) {
        if (FCalibrationModes[i].Text.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// ---- fields

void TNewBatchSetup::SetLimitText(int system, TStatInput which, const QString &text)
{
    MutableSystem(system).Limits[std::size_t(which)] = text;
    // On compact gauges both systems share every limit except NDFT; 3 - system maps 1 to 2 and 2
    // to 1.
    if (Compact() && which != siNDFT)
        MutableSystem(3 - system).Limits[std::size_t(which)] = text;
}

void TNewBatchSetup::SetPointText(int system, int point, const QString &text)
{
    TCalPointState &state = MutableSystem(system).Points.at(std::size_t(point));
    state.Text = text;
    // While loading, or on a compact gauge, a new text keeps the copied raw value; otherwise
    // editing drops the raw value and the active mark.
    if (FLoading || Compact())
        return;
    state.Raw = -1;
    state.Active = false;
    state.ActiveEnabled = false;
}

void TNewBatchSetup::SetPointActive(int system, int point, bool active)
{
    TCalPointState &state = MutableSystem(system).Points.at(std::size_t(point));
    state.Active = active;
    // A point holding a raw value is locked while it is active.
    if (!FLoading && !Compact() && state.Raw >= 0)
        state.Enabled = !active;
}

void TNewBatchSetup::DeleteCalibrationPoints(int system)
{
    TSystemState &state = MutableSystem(system);
    for (int k = 0; k < NewBatchPointCount; ++k) {
        TCalPointState &point = state.Points[std::size_t(k)];
        // The zero point keeps its fixed text.
        if (k > 0) {
            point.Text.clear();
            point.Enabled = point.Visible && !Compact();
        }
        point.Raw = -1;
        point.Active = false;
        point.ActiveEnabled = false;
    }
}

// ---- values with units

std::optional<double> TNewBatchSetup::ParseValue(const QString &text, int baseUnit)
{
    QString trimmed = text.trimmed();
    // Empty or "---" means not set (NoValue), which is accepted. nullopt is kept for text that
    // does not parse.
    if (trimmed.isEmpty() || trimmed == NotSetText)
        return NoValue;
    // Lets "µm" match the unit "um".
    trimmed.replace(QStringLiteral("µ"), QStringLiteral("u"));
    if (trimmed.startsWith(u'+'))
        trimmed.remove(0, 1);
    qsizetype end = 0;
    // The numeric prefix is digits, '-', '.' and ','; the rest, trimmed, is the unit.
    while (end < trimmed.size() && (trimmed[end].isDigit() || trimmed[end] == u'-' || trimmed[end] == u'.' || trimmed[end] == u','))
        ++end;
    // ParseThickness reads any other unit text as micrometres; a typing
    // slip must not set a limit a thousand times off.
    static const QStringList Units{QString(), QStringLiteral("um"), QStringLiteral("mm"), QStringLiteral("cm"),
                                   QStringLiteral("m"), QStringLiteral("mil"), QStringLiteral("mils"),
                                   QStringLiteral("thou"), QStringLiteral("tho"), QStringLiteral("in"), QStringLiteral("inch")};
    // "12 mm" passes with unit "mm"; "12 nm" or "mm" alone is rejected.
    if (end == 0 || !Units.contains(trimmed.mid(end).trimmed()))
        return std::nullopt;
    const double value = ParseThickness(trimmed, baseUnit);
    if (std::isnan(value) || std::isinf(value))
        return std::nullopt;
    return value;
}

QString TNewBatchSetup::FormatValue(double micrometres) const
{
    // Values not set, or NaN, are shown as "---".
    if (IsNoValue(micrometres) || std::isnan(micrometres))
        return NotSetText;
    return FormatThickness(micrometres, 0, FFormat).Text;
}

// ---- copying from a batch file

bool TNewBatchSetup::IsCompatible(const TBatchObject &batch) const
{
    // Name and serial must both be known and match the batch's probe.
    return !FGauge.SensorName.isEmpty() && !FGauge.SensorSerial.isEmpty() && batch.ProbeType() == FGauge.SensorName
        && batch.ProbeSerial() == FGauge.SensorSerial;
}

bool TNewBatchSetup::CopyFromBatch(const QString &name, const TBatchObject *batch)
{
    FError.clear();
    // FLoading makes SetPointText and SetPointActive keep the copied raw values and enabled
    // states.
    FLoading = true;
    ClearLimits();
    bool copied = true;
    // An empty name or no batch only clears the limits and counts as success.
    if (name.isEmpty() || !batch) {
        // "------": the limits are cleared and nothing is copied.
    } else if (!CopyCalibrationMode(*batch)) {
        copied = false;
    } else {
        CopyLimits(*batch);
        // Only non-ultrasonic batches with a calibration type carry point records.
        if (batch->ProbeClass() != pcUltrasonic && batch->CalTypeNumber() > 0)
            CopyCalibrations(*batch);
        // The batch's block size is clamped into the range set for the copied mode.
        SetBlockSize(std::clamp(int(batch->BlockSize()), FMinimumBlockSize, MaxBlockSize));
        FSensorMode = -1;
        // The sensor mode is found by code, not by position; it stays -1 when the batch's target
        // is not offered.
        for (std::size_t i = 0; i < FSensorModes.size(); ++i) {
            if (FSensorModes[i].Code == batch->TargetNumber())
                FSensorMode = int(i);
        }
        // Measuring modes 1..2 become indices 0..1; any other value keeps the current mode.
        if (batch->MeasMode() >= 1 && batch->MeasMode() <= 2)
            FMeasuringMode = batch->MeasMode() - 1;
        UserName = batch->User().left(GaugeNameMax);
        FCantModifyCal = true;
    }
    FLoading = false;
    // FLoading is cleared on failure too.
    return copied;
}

bool TNewBatchSetup::CopyCalibrationMode(const TBatchObject &batch)
{
    if (batch.ProbeClass() == pcUnknown) {
        FError = Tr("The batch does not say which sensor measured it.");
        return false;
    }
    const bool parameterSet = batch.ProbeClass() == pcUltrasonic;
    int position = -1;
    for (std::size_t i = 0; i < FCalibrationModes.size(); ++i) {
        const TCodedChoice &mode = FCalibrationModes[i];
        // Parameter sets match by name and other modes by type number; the last match wins.
        if (parameterSet ? mode.Text == batch.CalTypeText() : mode.Code == batch.CalTypeNumber())
            position = int(i);
    }
    if (position < 0 && parameterSet) {
        FError = Tr("The parameter set \"%1\" of the batch is not on the gauge.").arg(batch.CalTypeText());
        return false;
    }
    if (position < 0) {
        FError = Tr("Calibration out of range (%1) !").arg(batch.CalTypeNumber() - 1);
        return false;
    }
    FCalibrationMode = position;
    SetUpScreen();
    // SetUpScreen can set FError for a type outside the table, which makes the copy fail.
    return FError.isEmpty();
}

void TNewBatchSetup::CopyLimits(const TBatchObject &batch)
{
    // Pairs of (series in the batch, system on the screen).
    std::vector<std::pair<int, int>> blocks;   // series, system
    switch (batch.ProbeClass()) {
    case pcF: blocks = {{0, 1}}; break;
    case pcN: blocks = {{0, 2}}; break;
    case pcFH: blocks = {{0, 1}}; break;
    case pcFN: {
        // For FN, three series give last = 2, so series 1 goes to system 1 and series 2 to system
        // 2. With one or two series, series 0 goes to system 2 when the target is 2, otherwise to
        // system 1.
        const int last = std::max(1, batch.SeriesCount() - 1);
        if (last > 1) {
            for (int s = 1; s <= std::min(last, 2); ++s)
                blocks.push_back({s, s});
        } else {
            blocks = {{0, batch.TargetNumber() == 2 ? 2 : 1}};
        }
        break;
    }
    default: break;
    }
    for (const auto &[series, system] : blocks) {
        // Series the batch lacks are skipped.
        if (series >= batch.SeriesCount())
            continue;
        for (int i = 0; i < NewBatchLimitCount; ++i) {
            const TStatInput which = TStatInput(i);
            // Only visible limits are filled; the rest stay cleared.
            if (LimitVisible(which))
                SetLimitText(system, which, FormatValue(batch.Series(series).Input(which)));
        }
    }
}

void TNewBatchSetup::CopyCalibrations(const TBatchObject &batch)
{
    // Up to two consecutive records are copied, the first into system first-record's system and
    // the next into system 2. F copies records 1 and 2, N copies record 2 only, and FH with target
    // 2 copies records 3 and 4.
    int first = 1;
    int system = 1;
    switch (batch.ProbeClass()) {
    case pcN: first = 2; system = 2; break;
    case pcFH: first = batch.TargetNumber() + 1; break;
    default: break;
    }
    for (int k = 0; k < 2 && system + k <= 2; ++k)
        CopyRecord(batch, first + k, system + k);
}

void TNewBatchSetup::CopyRecord(const TBatchObject &batch, int number, int system)
{
    const TCalibrationData &cal = batch.CalibrationData();
    // Records are zero-based; type numbers start at 1.
    const int record = number - 1;
    TSystemState &state = MutableSystem(system);
    for (int k = 0; k < NewBatchPointCount; ++k) {
        TCalPointState &point = state.Points[std::size_t(k)];
        point.Raw = cal.PointRaw(record, k);
        // A point with a raw value stays locked.
        point.Enabled = point.Visible && point.Raw < 0 && !Compact();
        if (k > 0) {
            const float thickness = cal.PointThickness(record, k);
            // The zero point keeps its fixed text; a NaN thickness is shown as not set.
            point.Text = FormatThickness(std::isnan(thickness) ? NoValue : double(thickness), 0, FFormat).Text;
        }
        // State 2 means active, matching what BuildBatch writes.
        point.Active = cal.PointState(record, k) == 2;
        point.ActiveEnabled = point.Active;
    }
}

// ---- checking and building the batch

QString TNewBatchSetup::Check(const QStringList &siblings) const
{
    // The first failing check returns its text; an empty result means the batch can be built.
    if (Ultrasonic() && FGauge.ParameterSets.empty())
        return Tr("The gauge holds no parameter set. A batch for this sensor needs one: create a parameter set first.");
    if (Hall() && FSensorModes.empty())
        return Tr("The sensor reports no target ball, so no batch can be set up for it.");
    if (!CalibrationVisible() || CalibrationMode() < 0 || CalibrationMode() >= int(FCalibrationModes.size()))
        return Tr("No calibration mode is selected.");
    // Compact gauges pass no sibling names to the name check.
    QString error = GaugeElementNameError(BatchName, Compact() ? QStringList() : siblings);
    if (error.isEmpty())
        error = GaugeUserNameError(UserName);
    if (error.isEmpty())
        error = CheckValues();
    if (error.isEmpty() && (FBlockSize < FMinimumBlockSize || FBlockSize > MaxBlockSize))
        error = Tr("The block size must be between %1 and %2.").arg(FMinimumBlockSize).arg(MaxBlockSize);
    return error;
}

QString TNewBatchSetup::CheckValues() const
{
    // Nothing to check when the system parameters are hidden.
    if (!SystemParameterVisible())
        return {};
    for (const TSystemState &system : FSystems) {
        if (!system.Visible)
            continue;
        for (int i = 0; i < NewBatchLimitCount; ++i) {
            const QString &text = system.Limits[std::size_t(i)];
            // Empty and "---" pass, because ParseValue returns NoValue for them.
            if (LimitVisible(TStatInput(i)) && !ParseValue(text, FFormat.BaseUnit))
                return Tr("%1 (%2): \"%3\" is not a thickness.").arg(Tr(LimitNames[std::size_t(i)]), system.Caption, text);
        }
        // The zero point (k = 0) has a fixed text and is not checked.
        for (int k = 1; k < NewBatchPointCount; ++k) {
            const TCalPointState &point = system.Points[std::size_t(k)];
            if (point.Visible && !ParseValue(point.Text, FFormat.BaseUnit))
                return Tr("Point %1 (%2): \"%3\" is not a thickness.").arg(k).arg(system.Caption, point.Text);
        }
    }
    return {};
}

std::vector<TNewBatchSetup::TWrittenSystem> TNewBatchSetup::WrittenSystems() const
{
    // Tested in this order; a later match overrides an earlier one.
    std::vector<TWrittenSystem> systems;
    // Each entry is {system, calibration number, series}, as BuildBatch reads them.
    if (HasFerrous() && !HasNonFerrous())
        systems = {{1, 1, 0}};
    if (HasNonFerrous() && !HasFerrous())
        systems = {{2, 2, 0}};
    if (HasFerrous() && HasNonFerrous())
        systems = {{1, 1, 0}, {2, 2, 1}};
    if (Hall()) {
        // Hall writes system 1 into record target + 1; for example, target 2 goes to record 3.
        // With no target chosen, target 1 is assumed.
        const int target = FSensorMode >= 0 ? FSensorModes[std::size_t(FSensorMode)].Code : 1;
        systems = {{1, target + 1, 0}};
    }
    // Ultrasonic batches get no calibration records or limits from here.
    if (Ultrasonic())
        systems.clear();
    return systems;
}

int TNewBatchSetup::SeriesCountToWrite() const
{
    // Ultrasonic batches always get six series; dual F/N sensors get two.
    if (Ultrasonic())
        return 6;
    return HasFerrous() && HasNonFerrous() && !Hall() ? 2 : 1;
}

std::unique_ptr<TBatchObject> TNewBatchSetup::BuildBatch(double nowDays) const
{
    auto batch = std::make_unique<TBatchObject>(QString());
    // at() throws when no mode is chosen, so Check must have passed first.
    const TCodedChoice calibration = FCalibrationModes.at(std::size_t(FCalibrationMode));
    batch->SetInteger(TBatchObject::ifSeriesCount, SeriesCountToWrite());
    batch->SetText(TBatchObject::tfGaugeType, FGauge.GaugeName);
    batch->SetText(TBatchObject::tfGaugeSerial, FGauge.GaugeSerial);
    batch->SetText(TBatchObject::tfProbeType, FGauge.SensorName);
    batch->SetText(TBatchObject::tfProbeSerial, FGauge.SensorSerial);
    batch->SetText(TBatchObject::tfBatchName, BatchName);
    batch->SetText(TBatchObject::tfUser, UserName);
    // Stored indices are written 1-based.
    batch->SetInteger(TBatchObject::ifMeasMode, FMeasuringMode + 1);
    batch->SetInteger(TBatchObject::ifTargetNumber, FSensorMode >= 0 ? FSensorModes[std::size_t(FSensorMode)].Code : 0);
    batch->SetInteger(TBatchObject::ifGraphic, Graphics + 1);
    batch->SetInteger(TBatchObject::ifDataLoggingMode, FDataLoggingMode + 1);
    batch->SetInteger(TBatchObject::ifMeasuringRate, MeasuringRate + 1);
    batch->SetInteger(TBatchObject::ifCalTypeNumber, calibration.Code);
    batch->SetText(TBatchObject::tfCalTypeText, calibration.Text);
    batch->SetInteger(TBatchObject::ifBlockSize, FBlockSize);
    batch->SetDate(TBatchObject::dfCreateDate, nowDays);
    batch->SetDate(TBatchObject::dfChangeDate, nowDays);
    // Without system parameters, only the header fields are written.
    if (!SystemParameterVisible())
        return batch;
    TCalibrationData &cal = batch->CalibrationData();
    for (const TWrittenSystem &written : WrittenSystems()) {
        const TSystemState &system = System(written.System);
        const int record = written.CalibrationNumber - 1;
        bool active = false;
        for (int k = 0; k < NewBatchPointCount; ++k) {
            const TCalPointState &point = system.Points[std::size_t(k)];
            // Text that is empty or does not parse is written as NoValue.
            const double value = ParseValue(point.Text, FFormat.BaseUnit).value_or(NoValue);
            cal.SetPointThickness(record, k, float(value));
            cal.SetPointState(record, k, point.Active ? 2 : 1);
            // Only active points keep their raw value; the rest are written as -1.
            cal.SetPointRaw(record, k, point.Active ? point.Raw : -1);
            active = active || point.Active;
        }
        cal.SetType(record, calibration.Code);
        // A record counts as available only when at least one point is active.
        cal.SetAvailable(record, active ? 1 : 0);
        TStatData &series = batch->Series(written.Series);
        for (int i = 0; i < NewBatchLimitCount; ++i)
            series.SetInput(TStatInput(i), ParseValue(system.Limits[std::size_t(i)], FFormat.BaseUnit).value_or(NoValue));
    }
    return batch;
}
