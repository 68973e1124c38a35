#pragma once

#include "setup/ZQEditorModel.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <vector>

class IUserDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class TAScanDisplay;
class TEchoPanelView;
class TInputBlock;
class TMaterialDatabase;
class TZQColorSchemeStore;
class TZQSensor;
class TZYKComm2Item;
struct TWindowPlacement;

// The ultrasonic parameter editor: the measuring parameters of the sensor
// behind the gauge in field groups bound to the editor model, the A-scan
// with its echo panel, live measuring, the reference and factory commands,
// and parameter-set files. While shown, the gauge stays in its sensor
// service mode.
class TFormParameter : public QDialog
{
    Q_OBJECT

public:
    // connection may be null (no gauge): the editor then works on files only.
    TFormParameter(TZYKComm2Item *connection, IUserDialog &dialog, const QString &dataDir, const QString &appDataDir,
                   QWidget *parent = nullptr);
    ~TFormParameter() override;

    // Remembered position and size ("ParamForm"); applied on the first show.
    void SetPlacement(TWindowPlacement *placement) { FPlacement = placement; }
    void SetMaterialDatabase(TMaterialDatabase *database);
    // The set file loaded as soon as the window has shown (instead of reading
    // the sensor's parameters).
    void SetPendingFile(const QString &fileName) { FPendingFile = fileName; }

    TZQEditorModel &Model() const { return *FModel; }
    TZQSensor &Sensor() const { return *FSensor; }
    TAScanDisplay *Display() const { return FDisplay; }
    // The control bound to a field by its binding name ("Speed1", "ClipStart3").
    QWidget *Control(const QString &name) const;
    bool InputBlocked() const;

    // --- the commands of the buttons and the menu; 0 or a failing code
    int ReadParameters();
    int MeasureNow();
    int TransferNow();
    bool TakeReference();
    int FactoryReset();
    int RestoreParameters();
    void NewSet();
    bool LoadSet(const QString &fileName);
    bool SaveSet(const QString &fileName);
    void Print();
    void ShowColors();
    // The sound-velocity calibration window; on its result 4 the set is
    // transferred, measured and its curve loaded again.
    void OpenSpeedCalibration();
    // The material database window; a picked entry becomes layer's speed
    // and material.
    void PickMaterial(int layer);

signals:
    // A "+" button of a layer: pick a material (name and speed) for it.
    void MaterialPickRequested(int layer);
    // The picture "Determine the sound velocity by means of a material cross-section".
    void SpeedCalibrationRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TProgressDialog;

    QWidget *BuildParameterGroups();
    QWidget *BuildGeneralGroup();
    QWidget *BuildClippingGroup();
    QWidget *BuildAnalyseGroup();
    QWidget *BuildBlockedGroup();
    QWidget *BuildLayerGroup();
    QWidget *BuildViewBar();
    QWidget *BuildButtons();
    QWidget *BoundControl(const QString &name);
    QWidget *DomainRow(const QStringList &names, const std::function<void()> &onDelete);
    void BindModel();

    void EnterServiceMode();
    void LeaveServiceMode();
    void AfterShow();
    void ControlEdited(int binding);
    void Refresh();
    void RefreshControl(int binding);
    void ApplyVisibility();
    void FillRangeItems();
    void UpdateCaption();
    void ShowCode(int code);
    // "Default Paramter" and "Restore Parameter": the sensor command, then all
    // parameters read again.
    int ResetParameters(int (TZQSensor::*command)(TZQDiagramData &));
    void SensorButtonsEnabled();
    void Disconnected();
    void ApplyPlacement();
    void StorePlacement();
    void ShowMenu();
    void ChooseAndLoad();
    void ChooseAndSave();

    IUserDialog &FDialog;
    QString FDataDir;
    QString FAppDataDir;
    std::unique_ptr<TZYKComm2Item> FOwnConnection;
    TZYKComm2Item *FConnection = nullptr;
    std::unique_ptr<TProgressDialog> FProgress;
    std::unique_ptr<TZQSensor> FSensor;
    std::unique_ptr<TZQEditorModel> FModel;
    std::unique_ptr<TZQColorSchemeStore> FSchemes;
    std::unique_ptr<TMaterialDatabase> FMaterials;
    bool FMaterialsReadable = false;
    std::unique_ptr<TZQEditorModel::TBusySection> FDragBusy;
    TInputBlock *FInputBlock = nullptr;
    TWindowPlacement *FPlacement = nullptr;

    std::vector<QWidget *> FControls; // by binding index
    std::vector<QWidget *> FClipRows, FRestRows, FLayerRows, FExpRows;
    QWidget *FCouplingRows = nullptr;
    QWidget *FEchoSelectRow = nullptr;
    QWidget *FLayerMaxRow = nullptr;
    QWidget *FGlobalClipRows = nullptr;
    QHash<int, QWidget *> FGroups; // by the graph's element kind
    QScrollArea *FGroupScroll = nullptr;
    QPlainTextEdit *FRemarks = nullptr;
    TAScanDisplay *FDisplay = nullptr;
    TEchoPanelView *FEchoPanel = nullptr;
    QCheckBox *FAutoTransfer = nullptr;
    QPushButton *FMeasure = nullptr;
    QPushButton *FTransfer = nullptr;
    QPushButton *FReadButton = nullptr;
    QPushButton *FCurveButton = nullptr;
    QPushButton *FReference = nullptr;
    QPushButton *FDefaults = nullptr;
    QPushButton *FRestore = nullptr;
    QPushButton *FMenuButton = nullptr;
    QLabel *FStatus = nullptr;
    QLabel *FCouplingFactor = nullptr;

    QString FPendingFile;
    QString FSetFile;
    QString FFolder;
    bool FFirstShow = true;
    bool FUpdating = false;
};
