/*
 * Builds the overview form from a TOverviewTexts value and returns the edited values. The
 * constructor lays out three group boxes side by side: batch fields, gauge fields, and calibration
 * with its read-only point list. AddEntry and AddField create the rows, and the six line edits
 * they return are kept in members for Edits and EditableFields to read. Only those six values come
 * back through Edits. The creation and change dates and the calibration type are shown as
 * selectable labels and are never read back.
 */
#include "present/ui/OverviewPage.h"

#include "present/ui/BatchNameValidator.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

TOverviewPage::TOverviewPage(const TOverviewTexts &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameOverview"));
    auto *layout = new QHBoxLayout(this);

    auto *batchGroup = new QGroupBox(tr("Batch"), this);
    auto *batchForm = new QFormLayout(batchGroup);
    FBatchName = AddEntry(batchForm, tr("Batch name:"), texts.BatchName, "BatchDataName");
    // The validator is parented to the line edit, so Qt deletes it with the field. Keystrokes it
    // rejects come out as the page's CharacterRefused signal through inputRejected.
    FBatchName->setValidator(new TBatchNameValidator(FBatchName));
    connect(FBatchName, &QLineEdit::inputRejected, this, &TOverviewPage::CharacterRefused);
    FUser = AddEntry(batchForm, tr("User:"), texts.User, "BatchDataUser");
    // These are labels, not entries, so Edits leaves them out of its result.
    AddField(batchForm, tr("Created:"), texts.CreateDate, "BatchDataCreateDate");
    AddField(batchForm, tr("Changed:"), texts.ChangeDate, "BatchDataChangeDate");

    auto *gaugeGroup = new QGroupBox(tr("Gauge"), this);
    auto *gaugeForm = new QFormLayout(gaugeGroup);
    FGaugeType = AddEntry(gaugeForm, tr("Gauge type:"), texts.GaugeType, "BatchDataGaugeType");
    FGaugeSerial = AddEntry(gaugeForm, tr("Gauge serial:"), texts.GaugeSerial, "BatchDataGaugeSerial");
    FProbeType = AddEntry(gaugeForm, tr("Probe type:"), texts.ProbeType, "BatchDataProbeType");
    FProbeSerial = AddEntry(gaugeForm, tr("Probe serial:"), texts.ProbeSerial, "BatchDataProbeSerial");

    // Each group gets stretch factor 1, so the three share the width equally. AlignTop keeps the
    // short forms at their natural height.
    layout->addWidget(batchGroup, 1, Qt::AlignTop);
    layout->addWidget(gaugeGroup, 1, Qt::AlignTop);

    auto *calibrationGroup = new QGroupBox(tr("Calibration"), this);
    auto *calibration = new QVBoxLayout(calibrationGroup);
    // This form has no parent of its own; it is owned once addLayout adds it to the vertical
    // layout below.
    auto *calForm = new QFormLayout;
    AddField(calForm, texts.CalibrationLabel, texts.CalTypeText, "BatchDataCalType");
    calibration->addLayout(calForm);
    QTextEdit *points = CalibrationPointsBox(texts);
    // The box is always created and only hidden, so the group's layout is built the same way
    // either way.
    points->setVisible(texts.CalibrationPointsVisible);
    calibration->addWidget(points, 1);
    layout->addWidget(calibrationGroup, 1);
}

QLabel *TOverviewPage::AddField(QFormLayout *form, const QString &caption, const QString &text, const char *name)
{
    // The label is parented to the page, so Qt deletes it. The Latin-1 name becomes its object
    // name, so findChild can locate it.
    auto *value = new QLabel(text, this);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, value);
    return value;
}

QLineEdit *TOverviewPage::AddEntry(QFormLayout *form, const QString &caption, const QString &text, const char *name)
{
    auto *entry = new QLineEdit(text, this);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setMinimumWidth(120);
    form->addRow(caption, entry);
    return entry;
}

TOverviewTexts TOverviewPage::Edits() const
{
    // Fields not set below keep whatever a default-constructed TOverviewTexts holds, not the texts
    // the page was built from.
    TOverviewTexts edits;
    edits.BatchName = FBatchName->text();
    edits.User = FUser->text();
    edits.GaugeType = FGaugeType->text();
    edits.GaugeSerial = FGaugeSerial->text();
    edits.ProbeType = FProbeType->text();
    edits.ProbeSerial = FProbeSerial->text();
    return edits;
}

QList<QLineEdit *> TOverviewPage::EditableFields() const
{
    // The fields are listed in the order of their form rows.
    return {FBatchName, FUser, FGaugeType, FGaugeSerial, FProbeType, FProbeSerial};
}

QTextEdit *TOverviewPage::CalibrationPointsBox(const TOverviewTexts &texts)
{
    auto *box = new QTextEdit(this);
    box->setObjectName(QStringLiteral("CalibrationPoints"));
    box->setReadOnly(true);
    QString html;
    for (const TCalibrationPointList &list : texts.CalibrationPoints) {
        // Names and points are HTML-escaped so that characters such as < or & show as text. For
        // example, a list named "A<B" with points "1" and "2" becomes
        // <p><b><u>A&lt;B</u></b><br>1<br>2<br></p>.
        html += QStringLiteral("<p><b><u>%1</u></b><br>").arg(list.Name.toHtmlEscaped());
        for (const QString &point : list.Points)
            html += point.toHtmlEscaped() + QStringLiteral("<br>");
        html += QStringLiteral("</p>");
    }
    box->setHtml(html);
    return box;
}
