#pragma once

#include "setup/ZQSpeedCalibration.h"

#include <QDialog>

#include <array>

class IUserDialog;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class TZQEditorModel;

// "Sound velocity determination": a thin window over TZQSpeedCalibration.
// It measures through the editor model (the editor's own "Measure" and the
// trigger key reach it too, by MeasurementDone), shows the averaged
// velocities per layer and, on OK, writes them into the working set as
// changed speed fields.
class TFormCalSpeed : public QDialog
{
    Q_OBJECT
public:
    // Modal results: the editor reloads the curve afterwards on rsNoRefresh.
    enum TResult { rsRefresh = 1, rsNoRefresh = 4 };

    TFormCalSpeed(TZQEditorModel &model, IUserDialog &dialog, QWidget *parent = nullptr);

    const TZQSpeedCalibration &Calibration() const { return FCalibration; }

public slots:
    void done(int result) override;
    // "New": starts over with the set's thicknesses.
    void StartOver();
    // Message 1030: the editor measured; the working set holds the readings.
    void MeasurementArrived();

private:
    void BuildLayerRows(QGridLayout *grid);
    void ShowLayers();
    void ShowResults();
    void ShowCheck(const TZQSpeedCalibration::TCheck &check);
    void HideMarks();
    void FlashCount();
    void Measure();
    void TakeVelocities();
    void ThicknessChanged(int layer, double value);

    TZQEditorModel &FModel;
    IUserDialog &FDialog;
    TZQSpeedCalibration FCalibration;

    std::array<QLabel *, kZQLayerCount> FLayerLabel{};
    std::array<QDoubleSpinBox *, kZQLayerCount> FThickness{};
    std::array<QLabel *, kZQLayerCount> FVelocity{};
    std::array<QLabel *, kZQLayerCount> FWrongCount{};
    std::array<QLabel *, kZQLayerCount> FDeviation{};
    QLabel *FCheckHint = nullptr; // the first mark's text, so it is seen without a tool tip
    QLabel *FCount = nullptr;
    QCheckBox *FUpdateGraph = nullptr;
    QPushButton *FMeasure = nullptr;
};
