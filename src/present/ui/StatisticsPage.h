#pragma once

#include "present/LimitEditing.h"

#include <QWidget>

struct TStatisticsTexts;
class QFormLayout;
class QGroupBox;
class QLineEdit;

// The statistics frame of one series: counts, statistics, limits, process
// capability and NDFT, grouped and shown as the texts say. Limits, NDFT and
// block size are fields; the page reports when one is left or typed in.
class TStatisticsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TStatisticsPage(const TStatisticsTexts &texts, QWidget *parent = nullptr);

    void SetBlockSizeText(const QString &text);
    // The fields the person may change.
    QList<QLineEdit *> EditableFields() const;

signals:
    void LimitFieldLeft(TLimitField field, const QString &text);
    void BlockSizeEdited(const QString &text);
    void BlockSizeLeft(const QString &text);

private:
    QGroupBox *AddGroup(const QString &caption, QFormLayout *&form);
    void AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name);
    QLineEdit *AddEntry(QFormLayout *form, const QString &caption, const QString &text, const char *name,
                        bool editable);
    QLineEdit *AddLimitEntry(QFormLayout *form, const QString &caption, const QString &text, const char *name,
                             bool editable, TLimitField field);

    QLineEdit *FUpperLimit = nullptr;
    QLineEdit *FLowerLimit = nullptr;
    QLineEdit *FNDFT = nullptr;
    QLineEdit *FBlockSize = nullptr;
};
