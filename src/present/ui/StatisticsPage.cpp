/*
 * Builds one series' statistics page as a grid of group boxes, each holding a form layout.
 * AddGroup hands back its new form through a reference parameter, so later AddField and AddEntry
 * calls fill the most recently added group. Values are right-aligned, selectable labels. Block
 * size, the limits and NDFT are line edits. A limit entry emits LimitFieldLeft with its field when
 * it is left. Block size emits BlockSizeEdited while typed in and BlockSizeLeft when left. Groups
 * and rows are shown or added according to the flags in TStatisticsTexts.
 */
#include "present/ui/StatisticsPage.h"

#include "present/StatisticsTexts.h"
#include "setup/ui/UnitEntryFilter.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TStatisticsPage::TStatisticsPage(const TStatisticsTexts &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameStat"));
    // Layout: Statistics fills column 0 over rows 0 and 1; column 1 holds limits in row 0 and
    // distribution in row 1; capability and NDFT share row 2.
    auto *grid = new QGridLayout(this);

    // Each AddGroup call reassigns this pointer to the new group's form.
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
    FBlockSize = AddEntry(form, tr("Block size:"), texts.BlockSize, "StatBlockSize", texts.BlockSizeEditable);
    // textEdited fires only on typing, not on SetBlockSizeText.
    connect(FBlockSize, &QLineEdit::textEdited, this, &TStatisticsPage::BlockSizeEdited);
    // The text is read when the field is left, not when the connection is made.
    connect(FBlockSize, &QLineEdit::editingFinished, this, [this] { emit BlockSizeLeft(FBlockSize->text()); });
    grid->addWidget(readings, 0, 0, 2, 1);

    QGroupBox *limits = AddGroup(texts.LimitsCaption, form);
    FUpperLimit = AddLimitEntry(form, tr("Upper limit:"), texts.UpperLimit, "StatUpperLimit",
                                texts.UpperLimitEditable, lfUpperLimit);
    // The row just added, the upper limit, is hidden rather than left out, so FUpperLimit always
    // exists; EditableFields skips it while it is hidden.
    form->setRowVisible(form->rowCount() - 1, texts.UpperLimitVisible);
    FLowerLimit = AddLimitEntry(form, tr("Lower limit:"), texts.LowerLimit, "StatLowerLimit",
                                texts.LowerLimitEditable, lfLowerLimit);
    AddField(form, tr("Limit range:"), texts.LimitRange, "StatLimitArea");
    AddField(form, tr("Offset:"), texts.Offset, "StatOffset");
    AddField(form, tr("Roughness:"), texts.Rough, "StatRough");
    limits->setVisible(texts.LimitsVisible);
    grid->addWidget(limits, 0, 1);

    QGroupBox *distribution = AddGroup(tr("Distribution of readings"), form);
    // Unlike the upper-limit entry, this row is not added at all when the upper limit is hidden.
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
    // The NDFT entry is always editable; only its group's visibility follows the texts.
    FNDFT = AddLimitEntry(form, tr("NDFT:"), texts.NDFT, "StatNDFT", true, lfNDFT);
    AddField(form, tr("Above NDFT:"), texts.NDFTAbove, "StatGTNDFT");
    AddField(form, tr("Below 0.9 x NDFT:"), texts.NDFTBelow, "StatLT09NDFT");
    AddField(form, tr("90/10 rule:"), texts.Rule9010, "Stat9010Rule");
    ndft->setVisible(texts.NDFTVisible);
    grid->addWidget(ndft, 2, 1);

    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The empty row 3 takes the spare height and keeps the groups at the top.
    grid->setRowStretch(3, 1);
}

QGroupBox *TStatisticsPage::AddGroup(const QString &caption, QFormLayout *&form)
{
    auto *group = new QGroupBox(caption, this);
    // The form belongs to the group, and the caller's pointer now refers to it.
    form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    return group;
}

void TStatisticsPage::AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name)
{
    auto *value = new QLabel(text, this);
    value->setObjectName(QString::fromLatin1(name));
    // The value can be selected and copied but not edited.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(110);
    form->addRow(caption, value);
}

QLineEdit *TStatisticsPage::AddEntry(QFormLayout *form, const QString &caption, const QString &text,
                                     const char *name, bool editable)
{
    auto *entry = new QLineEdit(text, this);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width lines the entries up; read-only entries also lose their frame, so they look
    // like the labels.
    entry->setFixedWidth(130);
    entry->setReadOnly(!editable);
    if (!editable)
        entry->setFrame(false);
    // Right-aligned like the values of the other rows.
    auto *field = new QWidget(this);
    auto *row = new QHBoxLayout(field);
    // Zero margins keep the entry flush with the values in the other rows.
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(entry);
    form->addRow(caption, field);
    return entry;
}

QLineEdit *TStatisticsPage::AddLimitEntry(QFormLayout *form, const QString &caption, const QString &text,
                                          const char *name, bool editable, TLimitField field)
{
    // A missing value leaves the entry empty and shows MissingValueText as the placeholder, so an
    // untouched missing limit is reported as empty text when left.
    QLineEdit *entry = AddEntry(form, caption, text == MissingValueText ? QString() : text, name, editable);
    entry->setPlaceholderText(MissingValueText);
    TUnitEntryFilter::Install(entry);
    // Each entry gets its own lambda carrying its field, so a single signal tells which limit was
    // left.
    connect(entry, &QLineEdit::editingFinished, this, [this, entry, field] { emit LimitFieldLeft(field, entry->text()); });
    return entry;
}

void TStatisticsPage::SetBlockSizeText(const QString &text)
{
    // setText does not emit textEdited, so this does not trigger BlockSizeEdited.
    FBlockSize->setText(text);
}

QList<QLineEdit *> TStatisticsPage::EditableFields() const
{
    QList<QLineEdit *> fields;
    // Order: upper limit, lower limit, NDFT, block size. isVisibleTo(this) judges visibility
    // relative to the page, so the result holds even while the page itself is hidden.
    for (QLineEdit *field : {FUpperLimit, FLowerLimit, FNDFT, FBlockSize}) {
        if (!field->isReadOnly() && field->isVisibleTo(this))
            fields << field;
    }
    return fields;
}
