/*
 * Dialog for sound-velocity calibration that feeds TZQSpeedCalibration and shows its results. The
 * calibration holds the entered true thicknesses and the accumulated readings. Every
 * MeasurementDone from the editor model arrives queued and is passed to AddMeasurement. Its check
 * either marks the offending layers and beeps, or updates the reading count and velocities.
 * "Measure" only asks the model to measure, and the readings come back by that same signal.
 * Closing writes the thicknesses to the model every time, writes the velocities only on OK, and
 * the dialog result reports whether diagram refresh was left on.
 */
#include "FormCalSpeed.h"

#include "base/UserDialog.h"
#include "setup/ZQEditorModel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Number of layer rows shown when the working set's LayerMax is 0.
constexpr int kDefaultLayerCount = 5;
constexpr int kFlashMs = 300;
// Upper limit of the thickness fields, which have one decimal.
constexpr double kMaxThickness = 99999.9;

const QString kHelpText = QStringLiteral("Please enter the layer thickness values \n"
                                         "you have determined. Put the sensor \n"
                                         "repeatedly onto the reference sample. \n"
                                         "Take readings at several spots of the \n"
                                         "sample.");
const QString kNewHint =
    QStringLiteral("This is to recalculate the results. Any previous results will get lost. ");
const QString kRefreshHint = QStringLiteral("Disable the refresh function to increase the measuring rate.");

// Marks start hidden. ShowCheck shows one when its layer has a hint of that kind, and its tool tip
// carries the hint.
QLabel *MarkLabel(const QString &name, const QString &text)
{
    auto *mark = new QLabel(text);
    mark->setObjectName(name);
    mark->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    mark->setVisible(false);
    return mark;
}
} // namespace

TFormCalSpeed::TFormCalSpeed(TZQEditorModel &model, IUserDialog &dialog, QWidget *parent)
    : QDialog(parent), FModel(model), FDialog(dialog)
{
    setObjectName(QStringLiteral("FormCalSpeed"));
    setWindowTitle(tr("Sound velocity determination"));
    setMinimumWidth(440);

    auto *layers = new QGroupBox(tr("True layer thickness"));
    auto *grid = new QGridLayout(layers);
    BuildLayerRows(grid);

    auto *help = new QPlainTextEdit(kHelpText);
    help->setObjectName(QStringLiteral("HelpText"));
    help->setReadOnly(true);
    // The help text takes focus only by a click. It serves as the parking place for focus after a
    // thickness is confirmed with Enter.
    help->setFocusPolicy(Qt::ClickFocus);
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 6);

    FCheckHint = new QLabel;
    FCheckHint->setObjectName(QStringLiteral("CheckHint"));
    FCheckHint->setStyleSheet(QStringLiteral("color: #c00000;"));
    FCheckHint->setWordWrap(true);

    FCount = new QLabel(QStringLiteral("0"));
    FCount->setObjectName(QStringLiteral("ReadingCount"));
    // Without a filled background, the swapped Window colour set by FlashCount would not be
    // painted.
    FCount->setAutoFillBackground(true);
    FCount->setAlignment(Qt::AlignCenter);
    FCount->setMinimumWidth(FCount->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Number of readings")));
    countRow->addWidget(FCount);
    countRow->addStretch();

    FUpdateGraph = new QCheckBox(tr("Refresh diagram during measurement"));
    FUpdateGraph->setObjectName(QStringLiteral("UpdateGraph"));
    FUpdateGraph->setChecked(true);
    FUpdateGraph->setToolTip(kRefreshHint);
    // Toggling applies to the model at once, so refresh can be switched off in the middle of a
    // measuring series.
    connect(FUpdateGraph, &QCheckBox::toggled, this, [this](bool on) { FModel.SetCurveRefresh(on); });

    FMeasure = new QPushButton(tr("Measure"));
    FMeasure->setObjectName(QStringLiteral("btnMeasure"));
    connect(FMeasure, &QPushButton::clicked, this, &TFormCalSpeed::Measure);
    auto *start = new QPushButton(tr("New"));
    start->setObjectName(QStringLiteral("btnNew"));
    start->setToolTip(kNewHint);
    connect(start, &QPushButton::clicked, this, &TFormCalSpeed::StartOver);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->addButton(start, QDialogButtonBox::ResetRole);
    buttons->addButton(FMeasure, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addWidget(help);
    main->addWidget(layers);
    main->addWidget(FCheckHint);
    main->addLayout(countRow);
    main->addWidget(FUpdateGraph);
    main->addWidget(buttons);

    // Message 1030 arrives queued, after the editor has finished its measurement.
    connect(&FModel, &TZQEditorModel::MeasurementDone, this, &TFormCalSpeed::MeasurementArrived,
            Qt::QueuedConnection);
    // Loads the set's thicknesses and lays out the visible rows before the dialog is first shown.
    StartOver();
}

// Adds one row per layer with the columns label, thickness, velocity, "#" count mark and "!"
// deviation mark. ShowLayers later hides the rows the set does not use.
void TFormCalSpeed::BuildLayerRows(QGridLayout *grid)
{
    for (int n = 0; n < kZQLayerCount; ++n) {
        const QString number = QString::number(n + 1);
        FLayerLabel[n] = new QLabel(tr("Layer %1").arg(number));
        auto *field = new QDoubleSpinBox;
        field->setObjectName(QStringLiteral("Thickness") + number);
        field->setDecimals(1);
        field->setRange(0, kMaxThickness);
        field->setSuffix(QStringLiteral(" µm"));
        field->setAlignment(Qt::AlignRight);
        // Without keyboard tracking, valueChanged fires only when a value is confirmed, so the
        // calibration never sees half-typed numbers.
        field->setKeyboardTracking(false);
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, n](double value) { ThicknessChanged(n, value); });
        // editingFinished fires on Enter or on focus loss. The field still has focus only after
        // Enter, and only then is focus moved away.
        connect(field, &QAbstractSpinBox::editingFinished, this, [this, field] {
            if (field->hasFocus())
                findChild<QPlainTextEdit *>(QStringLiteral("HelpText"))->setFocus();
        });
        FThickness[n] = field;
        FVelocity[n] = new QLabel;
        FVelocity[n]->setObjectName(QStringLiteral("Velocity") + number);
        FVelocity[n]->setMinimumWidth(FVelocity[n]->fontMetrics().horizontalAdvance(QStringLiteral("=> 00000 m/s")));
        FWrongCount[n] = MarkLabel(QStringLiteral("WrongCount") + number, QStringLiteral("#"));
        FDeviation[n] = MarkLabel(QStringLiteral("Deviation") + number, QStringLiteral("!"));
        grid->addWidget(FLayerLabel[n], n, 0);
        grid->addWidget(field, n, 1);
        grid->addWidget(FVelocity[n], n, 2);
        grid->addWidget(FWrongCount[n], n, 3);
        grid->addWidget(FDeviation[n], n, 4);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(3, 12);
    grid->setColumnMinimumWidth(4, 12);
}

void TFormCalSpeed::StartOver()
{
    // Start resets the calibration from the working set. The fields are then filled from its
    // thicknesses rather than the other way round.
    FCalibration.Start(FModel.Working());
    for (int n = 0; n < kZQLayerCount; ++n) {
        // Blocking signals stops setValue from calling SetThickness with the value that was just
        // read from the calibration.
        const QSignalBlocker quiet(FThickness[n]);
        FThickness[n]->setValue(FCalibration.Thickness(n));
    }
    FUpdateGraph->setChecked(true);
    FModel.SetCurveRefresh(true);
    HideMarks();
    ShowLayers();
    ShowResults();
}

void TFormCalSpeed::ShowLayers()
{
    // LayerMax is read from the working set on every call. For example, 3 shows rows 1..3, 0 shows
    // kDefaultLayerCount rows, and values above kZQLayerCount are capped.
    const int layerMax = FModel.Working().LayerMax;
    const int visible = layerMax == 0 ? kDefaultLayerCount : qMin(int(layerMax), kZQLayerCount);
    for (int n = 0; n < kZQLayerCount; ++n) {
        const bool shown = n < visible;
        FLayerLabel[n]->setVisible(shown);
        FThickness[n]->setVisible(shown);
        FVelocity[n]->setVisible(shown);
        // Marks of hidden rows are hidden too. Marks of visible rows keep their current state.
        if (!shown) {
            FWrongCount[n]->setVisible(false);
            FDeviation[n]->setVisible(false);
        }
    }
}

void TFormCalSpeed::ShowResults()
{
    FCount->setText(QString::number(FCalibration.Count()));
    for (int n = 0; n < kZQLayerCount; ++n) {
        FVelocity[n]->setText(FCalibration.VelocityText(n));
        // An out-of-bounds layer keeps its velocity text but turns red. Its tool tip gives the
        // rounded raw value and the accepted range.
        const bool refused = FCalibration.OutOfBounds(n);
        FVelocity[n]->setStyleSheet(refused ? QStringLiteral("color: #c00000;") : QString());
        FVelocity[n]->setToolTip(refused ? tr("%1 m/s lies outside %2..%3 m/s and is not taken.")
                                               .arg(qRound(FCalibration.RawVelocity(n)))
                                               .arg(TZQSpeedCalibration::kMinSpeed)
                                               .arg(TZQSpeedCalibration::kMaxSpeed)
                                         : QString());
    }
}

void TFormCalSpeed::HideMarks()
{
    FCheckHint->clear();
    for (int n = 0; n < kZQLayerCount; ++n) {
        FWrongCount[n]->setVisible(false);
        FDeviation[n]->setVisible(false);
    }
}

void TFormCalSpeed::ShowCheck(const TZQSpeedCalibration::TCheck &check)
{
    // Each later assignment overwrites the hint. Running from the last layer down, with WrongCount
    // after Deviation, leaves the lowest-numbered layer with any hint, and that layer's count text
    // if it has both. Example: a deviation on layer 2 and a wrong count on layer 4 leave "Layer 2:
    // <deviation>".
    for (int n = kZQLayerCount - 1; n >= 0; --n) {
        for (const QString &hint : {check.Deviation[n], check.WrongCount[n]}) {
            if (!hint.isEmpty())
                FCheckHint->setText(tr("Layer %1: %2").arg(n + 1).arg(hint));
        }
    }
    for (int n = 0; n < kZQLayerCount; ++n) {
        FWrongCount[n]->setToolTip(check.WrongCount[n]);
        FWrongCount[n]->setVisible(!check.WrongCount[n].isEmpty());
        FDeviation[n]->setToolTip(check.Deviation[n]);
        FDeviation[n]->setVisible(!check.Deviation[n].isEmpty());
    }
}

void TFormCalSpeed::MeasurementArrived()
{
    // Old marks are cleared and rows refreshed before the check, because the new measurement may
    // have changed the working set's LayerMax.
    HideMarks();
    ShowLayers();
    const TZQSpeedCalibration::TCheck check = FCalibration.AddMeasurement(FModel.Working());
    ShowCheck(check);
    // A rejected measurement leaves the count and velocities as they were. Only the marks and the
    // beep report it.
    if (!check.Accepted) {
        FDialog.Beep();
        return;
    }
    ShowResults();
    FlashCount();
}

// Swaps the label's Window and WindowText colours, then after kFlashMs sets an empty QPalette
// again. Because the timer uses the label as its context, the reset is dropped if the label no
// longer exists.
void TFormCalSpeed::FlashCount()
{
    QPalette flashed = FCount->palette();
    const QColor back = flashed.color(QPalette::Window);
    flashed.setColor(QPalette::Window, flashed.color(QPalette::WindowText));
    flashed.setColor(QPalette::WindowText, back);
    FCount->setPalette(flashed);
    QTimer::singleShot(kFlashMs, FCount, [label = FCount] { label->setPalette(QPalette()); });
}

void TFormCalSpeed::Measure()
{
    // The button stays disabled for the length of the Measure call, so it cannot be triggered
    // twice. The readings themselves arrive through MeasurementArrived.
    FMeasure->setEnabled(false);
    const int code = FModel.Measure();
    FMeasure->setEnabled(true);
    // Zero and kBusy pass silently, and any other code is shown with its number.
    if (code != 0 && code != TZQEditorModel::kBusy)
        FDialog.ShowMessage(tr("Measuring failed (%1).").arg(code));
}

void TFormCalSpeed::ThicknessChanged(int layer, double value)
{
    FCalibration.SetThickness(layer, value);
}

void TFormCalSpeed::TakeVelocities()
{
    QStringList refused;
    for (int n = 0; n < kZQLayerCount; ++n) {
        // A positive velocity is written rounded, for example 2345.6 becomes Speed3 = 2346 for
        // layer 3. Out-of-bounds layers are collected for a single message. Layers with neither
        // are skipped without notice.
        if (FCalibration.Velocity(n) > 0)
            FModel.SetValue(QStringLiteral("Speed%1").arg(n + 1), qRound(FCalibration.Velocity(n)));
        else if (FCalibration.OutOfBounds(n))
            refused << tr("Layer %1: %2 m/s").arg(n + 1).arg(qRound(FCalibration.RawVelocity(n)));
    }
    if (!refused.isEmpty())
        FDialog.ShowMessage(tr("A sound velocity outside %1..%2 m/s is not taken; check the layer thickness.")
                                .arg(TZQSpeedCalibration::kMinSpeed)
                                .arg(TZQSpeedCalibration::kMaxSpeed) +
                            QStringLiteral("\r\n\r\n") + refused.join(QStringLiteral("\r\n")));
}

void TFormCalSpeed::done(int result)
{
    // interpretText commits any text that was typed but not confirmed, which keyboard tracking
    // being off would otherwise leave out. This reaches the calibration through valueChanged
    // before the thicknesses are read.
    for (QDoubleSpinBox *field : FThickness)
        field->interpretText();
    std::array<double, kZQLayerCount> thickness{};
    for (int n = 0; n < kZQLayerCount; ++n)
        thickness[n] = FCalibration.Thickness(n);
    // Thicknesses go back to the model on any close, Cancel included. Velocities follow only on
    // OK.
    FModel.SetThicknesses(thickness);
    if (result == Accepted)
        TakeVelocities();
    FModel.SetCurveRefresh(true);
    // The result code is replaced by rsRefresh or rsNoRefresh, so result() no longer tells OK from
    // Cancel.
    QDialog::done(FUpdateGraph->isChecked() ? rsRefresh : rsNoRefresh);
}
