#pragma once

#include <QWidget>

struct TStatisticsTexts;
class QFormLayout;
class QGroupBox;

// The statistics frame of one series: counts, statistics, limits, process
// capability and NDFT, grouped and shown as the texts say.
class TStatisticsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TStatisticsPage(const TStatisticsTexts &texts, QWidget *parent = nullptr);

private:
    QGroupBox *AddGroup(const QString &caption, QFormLayout *&form);
    void AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name);
};
