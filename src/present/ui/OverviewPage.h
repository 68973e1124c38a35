#pragma once

#include "present/OverviewTexts.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class QLineEdit;
class QTextEdit;

// The "Overview" page: the batch parameters and the calibration points.
// Batch name, user, gauge and probe type and serial are fields.
class TOverviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit TOverviewPage(const TOverviewTexts &texts, QWidget *parent = nullptr);

    // The texts with the fields as they are now.
    TOverviewTexts Edits() const;
    QList<QLineEdit *> EditableFields() const;

signals:
    // A character a batch name cannot hold was typed and dropped.
    void CharacterRefused();

private:
    QLabel *AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name);
    QLineEdit *AddEntry(QFormLayout *form, const QString &caption, const QString &text, const char *name);
    QTextEdit *CalibrationPointsBox(const TOverviewTexts &texts);

    QLineEdit *FBatchName = nullptr;
    QLineEdit *FUser = nullptr;
    QLineEdit *FGaugeType = nullptr;
    QLineEdit *FGaugeSerial = nullptr;
    QLineEdit *FProbeType = nullptr;
    QLineEdit *FProbeSerial = nullptr;
};
