#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TTransferLog;

// The transfer window: PC and gauge pictures, the progress of a transfer,
// the file being transferred, the step-by-step log (only with the
// Debug/LogFile switch) and a cancel button. It shows what the transfer
// log holds; Cancel asks the running operation to stop.
class TFormTransfer : public QDialog
{
    Q_OBJECT

public:
    TFormTransfer(TTransferLog &log, bool showLog, QWidget *parent = nullptr);

    // The picture of a group 1-2 gauge (compact), else that of a group-3 gauge.
    void SetCompactGauge(bool compact);
    QProgressBar *ProgressBar() const { return FProgress; }
    QLabel *FileLabel() const { return FFile; }
    QPlainTextEdit *LogMemo() const { return FMemo; }
    QPushButton *CancelButton() const { return FCancel; }

signals:
    void CancelRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QWidget *BuildPictures();

    TTransferLog &FLog;
    QLabel *FGaugePicture = nullptr;
    QProgressBar *FProgress = nullptr;
    QLabel *FFile = nullptr;
    QPlainTextEdit *FMemo = nullptr;
    QPushButton *FCancel = nullptr;
};
