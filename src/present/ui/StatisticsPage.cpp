#include "present/ui/StatisticsPage.h"

#include "present/StatisticsTexts.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TStatisticsPage::TStatisticsPage(const TStatisticsTexts &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameStat"));
    auto *grid = new QGridLayout(this);

    QFormLayout *form = nullptr;
    QGroupBox *readings = AddGroup(tr("Statistics"), form);
    AddField(form, tr("Readings:"), texts.Count, "StatCnt");
    AddField(form, tr("Mean:"), texts.Mean, "StatMean");
    AddField(form, tr("Standard deviation:"), texts.StdDev, "StatStdDev");
    AddField(form, tr("Coefficient of variation:"), texts.CV, "StatVar");
    AddField(form, tr("Median:"), texts.Median, "StatMedian");
    AddField(form, tr("Maximum:"), texts.Max, "StatMax");
    AddField(form, tr("Minimum:"), texts.Min, "StatMin");
    AddField(form, tr("Range:"), texts.Range, "StatMeasArea");
    AddField(form, tr("Block size:"), texts.BlockSize, "StatBlockSize");
    grid->addWidget(readings, 0, 0, 2, 1);

    QGroupBox *limits = AddGroup(texts.LimitsCaption, form);
    if (texts.UpperLimitVisible)
        AddField(form, tr("Upper limit:"), texts.UpperLimit, "StatUpperLimit");
    AddField(form, tr("Lower limit:"), texts.LowerLimit, "StatLowerLimit");
    AddField(form, tr("Limit range:"), texts.LimitRange, "StatLimitArea");
    AddField(form, tr("Offset:"), texts.Offset, "StatOffset");
    AddField(form, tr("Roughness:"), texts.Rough, "StatRough");
    limits->setVisible(texts.LimitsVisible);
    grid->addWidget(limits, 0, 1);

    QGroupBox *distribution = AddGroup(tr("Distribution of readings"), form);
    if (texts.UpperLimitVisible)
        AddField(form, tr("Above the limit:"), texts.AboveCount, "StatUpperCnt");
    AddField(form, tr("Within the limits:"), texts.WithinCount, "StatInCnt");
    AddField(form, tr("Below the limit:"), texts.BelowCount, "StatLowerCnt");
    distribution->setVisible(texts.LimitsVisible);
    grid->addWidget(distribution, 1, 1);

    QGroupBox *capability = AddGroup(tr("Process capability"), form);
    AddField(form, tr("Cp:"), texts.Cp, "StatCp");
    AddField(form, tr("Cpk:"), texts.Cpk, "StatCpk");
    capability->setVisible(texts.LimitsVisible);
    grid->addWidget(capability, 2, 0);

    QGroupBox *ndft = AddGroup(tr("NDFT"), form);
    AddField(form, tr("NDFT:"), texts.NDFT, "StatNDFT");
    AddField(form, tr("Above NDFT:"), texts.NDFTAbove, "StatGTNDFT");
    AddField(form, tr("Below 0.9 x NDFT:"), texts.NDFTBelow, "StatLT09NDFT");
    AddField(form, tr("90/10 rule:"), texts.Rule9010, "Stat9010Rule");
    ndft->setVisible(texts.NDFTVisible);
    grid->addWidget(ndft, 2, 1);

    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

QGroupBox *TStatisticsPage::AddGroup(const QString &caption, QFormLayout *&form)
{
    auto *group = new QGroupBox(caption, this);
    form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    return group;
}

void TStatisticsPage::AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name)
{
    auto *value = new QLabel(text, this);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(110);
    form->addRow(caption, value);
}
