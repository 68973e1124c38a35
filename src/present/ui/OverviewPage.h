#pragma once

#include <QWidget>

struct TOverviewTexts;
class QFormLayout;
class QLabel;
class QTextEdit;

// The "Overview" page: the batch parameters and the calibration points.
class TOverviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit TOverviewPage(const TOverviewTexts &texts, QWidget *parent = nullptr);

private:
    QLabel *AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name);
    QTextEdit *CalibrationPointsBox(const TOverviewTexts &texts);
};
