#pragma once

#include "setup/NewBatchSetup.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class IUserDialog;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;
class TBatchObject;

// The modal "New batch" dialog: a thin window over TNewBatchSetup. It lays
// out the controls, shows the set-up's state and forwards every change the
// user makes; the rules live in the set-up. Controls carry the object names
// of the form (BatchName, CalibrationMode, UpperLimit1, CalS1P2 ...).
class TFormNewBatch : public QDialog
{
    Q_OBJECT
public:
    // Modal results.
    enum TResult { nbWritten = 1, nbFailed = 2, nbCancelled = 3 };

    struct TInputs
    {
        TNewBatchGauge Gauge;
        QString BatchName;
        QString UserName;
        QString Folder;             // the PC folder searched for compatible batches
        QString BatchExtension;     // "dv7" or "zq7"
        QStringList Siblings;       // names beside the new batch on the gauge
        TThicknessFormat Format;
        TNewBatchSetup::TTargetBallQuery TargetBalls;
    };
    // The batch write with PC mode around it; true when the gauge holds the batch.
    using TBatchWriter = std::function<bool(const TBatchObject &batch)>;

    TFormNewBatch(IUserDialog &dialog, QWidget *parent = nullptr);
    ~TFormNewBatch() override;

    // Sets the dialog up for a gauge. False when it cannot be shown (the
    // target balls could not be read); the message was shown then.
    bool Prepare(const TInputs &inputs);
    TBatchWriter WriteBatch;

    QString BatchName() const;
    QString UserName() const;
    // The folder searched and the files found there ("------" first).
    QString Folder() const { return FFolder; }
    QStringList SourceBatches() const;
    // Starts the search for compatible batches in folder.
    void SearchBatches(const QString &folder);
    // Waits for a running search (tests).
    void WaitForSearch();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildLayout();
    QWidget *BuildSettingsColumn();
    QWidget *BuildSourceGroup();
    QGroupBox *BuildSystemGroup(int system);
    void ConnectFields();
    void Refresh();
    void RefreshSystem(int system);
    void OnCalibrationModeChosen(int position);
    void OnSourceChosen(int row);
    void OnDeleteSource();
    void OnChooseFolder();
    void OnOk();
    void StopSearch();
    void SearchFinished(unsigned generation, const QStringList &files);

    IUserDialog &FDialog;
    std::unique_ptr<TNewBatchSetup> FSetup;
    TInputs FInputs;
    QString FFolder;
    std::unique_ptr<QThread> FSearch;
    std::atomic_bool FStopSearch{false};
    unsigned FSearchGeneration = 0;

    QLineEdit *FBatchName = nullptr;
    QLabel *FUserLabel = nullptr;
    QLineEdit *FUserName = nullptr;
    QComboBox *FMeasuringMode = nullptr;
    QLabel *FSensorModeLabel = nullptr;
    QComboBox *FSensorMode = nullptr;
    QLabel *FGraphicsLabel = nullptr;
    QComboBox *FGraphics = nullptr;
    QGroupBox *FDataLogging = nullptr;
    QComboBox *FDataLoggingMode = nullptr;
    QLabel *FRateLabel = nullptr;
    QComboBox *FMeasuringRate = nullptr;
    QLabel *FCalibrationLabel = nullptr;
    QComboBox *FCalibrationMode = nullptr;
    QLabel *FBlockSizeLabel = nullptr;
    QComboBox *FBlockSize = nullptr;
    QLabel *FPath = nullptr;
    QListWidget *FSources = nullptr;
    QPushButton *FDeleteSource = nullptr;
    QGroupBox *FSystemParameter = nullptr;
    std::array<QGroupBox *, 2> FSystemBox{};
    std::array<std::array<QLabel *, NewBatchPointCount>, 2> FPointLabel{};
    std::array<std::array<QLineEdit *, NewBatchPointCount>, 2> FPoint{};
    std::array<std::array<QCheckBox *, NewBatchPointCount>, 2> FPointActive{};
    std::array<std::array<QLabel *, NewBatchLimitCount>, 2> FLimitLabel{};
    std::array<std::array<QLineEdit *, NewBatchLimitCount>, 2> FLimit{};
    std::array<QPushButton *, 2> FDeleteCal{};
    QLabel *FCantModifyCal = nullptr;
    QLabel *FGaugeName = nullptr;
    QLabel *FGaugeSerial = nullptr;
    QLabel *FSensorName = nullptr;
    QLabel *FSensorSerial = nullptr;
    QLabel *FPicture = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FCancel = nullptr;
};
