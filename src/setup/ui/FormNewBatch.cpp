/*
 * Implements the "New batch" dialog on top of TNewBatchSetup. Prepare creates the setup from the
 * gauge inputs and shows it; afterwards each user edit is passed to the setup, and most edits call
 * Refresh, which copies texts, list items, selections, visibility and enabled states back from the
 * setup. In parallel a worker thread searches a folder for sensor-compatible batches; its result
 * comes back queued to the dialog's thread, tagged with a generation number, and a batch picked
 * from that list is copied into the setup. OK checks the setup, builds the batch and hands it to
 * WriteBatch; the dialog ends with nbWritten, nbFailed or nbCancelled. FSetup is used unchecked by
 * Refresh and by the field handlers, so Prepare has to succeed before any of them runs.
 */
#include "FormNewBatch.h"

#include "base/UserDialog.h"
#include "setup/ui/UnitEntryFilter.h"
#include "setup/CompatibleBatches.h"
#include "setup/GaugeElementName.h"
#include "store/batch/BatchObject.h"
#include "store/tagged/QelTextForms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Row 0 of the source list, meaning that no batch is copied; it cannot be deleted.
const QString NoSource = QStringLiteral("------");
// Object-name stems of the limit fields, in the same order as TStatInput, which the code builds as
// TStatInput(i).
const std::array<const char *, NewBatchLimitCount> LimitFields{"UpperLimit", "LowerLimit", "Offset", "Rough", "NDFT"};
// Marked for translation only; tr() translates each caption when the label is built, in the
// TFormNewBatch context.
const std::array<const char *, NewBatchLimitCount> LimitCaptions{
    QT_TRANSLATE_NOOP("TFormNewBatch", "Upper limit"), QT_TRANSLATE_NOOP("TFormNewBatch", "Lower limit"),
    QT_TRANSLATE_NOOP("TFormNewBatch", "Offset"), QT_TRANSLATE_NOOP("TFormNewBatch", "Roughness"),
    QT_TRANSLATE_NOOP("TFormNewBatch", "NDFT")};

// Items and selection of a list field, rebuilt only when they changed.
void ShowChoices(QComboBox *box, const QStringList &items, int index)
{
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    const QSignalBlocker block(box);
    // The items are replaced only when they differ, so a Refresh after every edit does not rebuild
    // unchanged lists.
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
    // An index past the end clears the selection, e.g. three items with index 3 give −1; the
    // change is made with the box's signals blocked.
    box->setCurrentIndex(index < items.size() ? index : -1);
}

QStringList Texts(const std::vector<TCodedChoice> &choices)
{
    QStringList texts;
    for (const TCodedChoice &choice : choices)
        texts << choice.Text;
    return texts;
}

// Writes only when the text differs, because setText puts the cursor at the end and would disturb
// a field the user is typing in.
void ShowText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A fixed-list combo box; Refresh fills the boxes made here without items.
QComboBox *Choice(const char *name, const QStringList &items = {})
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setEditable(false);
    return box;
}

QLabel *Label(const QString &text, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

// Only builds and wires the widgets; the setup they work on is created later by Prepare.
TFormNewBatch::TFormNewBatch(IUserDialog &dialog, QWidget *parent) : QDialog(parent), FDialog(dialog)
{
    setObjectName(QStringLiteral("FormNewBatch"));
    setWindowTitle(tr("New batch"));
    BuildLayout();
    ConnectFields();
}

// The search thread's lambda uses this object, so it has to end before the dialog is destroyed.
TFormNewBatch::~TFormNewBatch()
{
    StopSearch();
}

// ---- layout

void TFormNewBatch::BuildLayout()
{
    auto *columns = new QHBoxLayout;
    columns->addWidget(BuildSettingsColumn());

    FSystemParameter = new QGroupBox(tr("System parameter"));
    FSystemParameter->setObjectName(QStringLiteral("GroupBoxSystemParameter"));
    auto *systems = new QVBoxLayout(FSystemParameter);
    auto *systemRow = new QHBoxLayout;
    systemRow->addWidget(BuildSystemGroup(1));
    systemRow->addWidget(BuildSystemGroup(2));
    systems->addLayout(systemRow);
    FCantModifyCal = Label(TNewBatchSetup::CantModifyCalText, QStringLiteral("LabelCantModifyCal"));
    FCantModifyCal->setStyleSheet(QStringLiteral("color: #b00000"));
    systems->addWidget(FCantModifyCal);
    systems->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(FSystemParameter, 1);
    right->addWidget(BuildSourceGroup());
    columns->addLayout(right, 1);

    FOk = new QPushButton(tr("OK"));
    FOk->setObjectName(QStringLiteral("btnOK"));
    FOk->setDefault(true);
    FCancel = new QPushButton(tr("Cancel"));
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);

    auto *all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);
}

QWidget *TFormNewBatch::BuildSettingsColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *gauge = new QGroupBox(tr("Gauge data"));
    auto *gaugeLayout = new QHBoxLayout(gauge);
    auto *gaugeForm = new QFormLayout;
    FGaugeName = Label({}, QStringLiteral("GaugeName"));
    FGaugeSerial = Label({}, QStringLiteral("GaugeSerial"));
    FSensorName = Label({}, QStringLiteral("SensorName"));
    FSensorSerial = Label({}, QStringLiteral("SensorSerial"));
    gaugeForm->addRow(tr("Gauge:"), FGaugeName);
    gaugeForm->addRow(tr("Serial no.:"), FGaugeSerial);
    gaugeForm->addRow(tr("Sensor:"), FSensorName);
    gaugeForm->addRow(tr("Sensor serial no.:"), FSensorSerial);
    FPicture = Label({}, QStringLiteral("GaugePicture"));
    gaugeLayout->addLayout(gaugeForm, 1);
    gaugeLayout->addWidget(FPicture);
    layout->addWidget(gauge);

    auto *batch = new QGroupBox(tr("Batch"));
    auto *form = new QFormLayout(batch);
    // The gauge's name alphabet; "/" is refused by the check on OK with a reason.
    const QRegularExpression alphabet(QStringLiteral("[A-Za-z0-9+\\-*/ :,.()_]{0,15}"));
    FBatchName = new QLineEdit;
    FBatchName->setObjectName(QStringLiteral("BatchName"));
    FBatchName->setMaxLength(GaugeNameMax);
    FBatchName->setValidator(new QRegularExpressionValidator(alphabet, FBatchName));
    FUserName = new QLineEdit;
    FUserName->setObjectName(QStringLiteral("UserName"));
    FUserName->setMaxLength(GaugeNameMax);
    FUserName->setValidator(new QRegularExpressionValidator(alphabet, FUserName));
    FUserLabel = Label(tr("User:"), QStringLiteral("LabelUser"));
    form->addRow(tr("Batch name:"), FBatchName);
    form->addRow(FUserLabel, FUserName);
    FMeasuringMode = Choice("MeasuringMode", TNewBatchSetup::MeasuringModes());
    form->addRow(tr("Measuring mode:"), FMeasuringMode);
    FSensorModeLabel = Label({}, QStringLiteral("LabelSensorMode"));
    FSensorMode = Choice("SensorTargetMode");
    form->addRow(FSensorModeLabel, FSensorMode);
    FGraphicsLabel = Label(tr("Graphics:"), QStringLiteral("LabelGrafics"));
    FGraphics = Choice("Grafics", TNewBatchSetup::GraphicsModes());
    form->addRow(FGraphicsLabel, FGraphics);
    FCalibrationLabel = Label({}, QStringLiteral("LabelCalibrationMode"));
    FCalibrationMode = Choice("CalibrationMode");
    form->addRow(FCalibrationLabel, FCalibrationMode);
    FBlockSizeLabel = Label(tr("Block size:"), QStringLiteral("LabelBlockSize"));
    FBlockSize = Choice("BlockSize");
    form->addRow(FBlockSizeLabel, FBlockSize);
    layout->addWidget(batch);

    FDataLogging = new QGroupBox(tr("Data logging"));
    FDataLogging->setObjectName(QStringLiteral("GroupBoxDatalogging"));
    auto *logging = new QFormLayout(FDataLogging);
    FDataLoggingMode = Choice("DataLoggingMode");
    FRateLabel = Label(tr("Measuring rate:"), QStringLiteral("LabelMeasuringRate"));
    FMeasuringRate = Choice("MeasuringRate", TNewBatchSetup::MeasuringRates());
    logging->addRow(tr("Mode:"), FDataLoggingMode);
    logging->addRow(FRateLabel, FMeasuringRate);
    layout->addWidget(FDataLogging);
    layout->addStretch();
    return column;
}

QWidget *TFormNewBatch::BuildSourceGroup()
{
    auto *group = new QGroupBox(tr("Sensor compatible batches"));
    auto *layout = new QGridLayout(group);
    FPath = Label({}, QStringLiteral("LabelPath"));
    FPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *folder = new QPushButton(tr("..."));
    folder->setObjectName(QStringLiteral("btnDirSelect"));
    // The folder button is only as wide as its text plus 24 px.
    folder->setFixedWidth(folder->fontMetrics().horizontalAdvance(folder->text()) + 24);
    FSources = new QListWidget;
    FSources->setObjectName(QStringLiteral("BatchSelectBox"));
    FSources->setMaximumHeight(110);
    FDeleteSource = new QPushButton(tr("Delete batch"));
    FDeleteSource->setObjectName(QStringLiteral("btnDelete"));
    layout->addWidget(FPath, 0, 0);
    layout->addWidget(folder, 0, 1);
    layout->addWidget(FSources, 1, 0, 1, 2);
    layout->addWidget(FDeleteSource, 2, 0, 1, 2, Qt::AlignRight);
    layout->setColumnStretch(0, 1);
    connect(folder, &QPushButton::clicked, this, &TFormNewBatch::OnChooseFolder);
    return group;
}

QGroupBox *TFormNewBatch::BuildSystemGroup(int system)
{
    // System 1 and 2 are stored at indices 0 and 1 of the per-system arrays.
    const std::size_t s = std::size_t(system - 1);
    const QString number = QString::number(system);
    auto *group = new QGroupBox;
    group->setObjectName(QStringLiteral("GroupBoxSystem") + number);
    FSystemBox[s] = group;
    auto *grid = new QGridLayout(group);
    // One unit filter serves every edit in the group and is owned by the group box.
    auto *filter = new TUnitEntryFilter(group);
    int row = 0;
    for (int k = 0; k < NewBatchPointCount; ++k, ++row) {
        // For system 2, point 3 the suffix is "S2P3", giving the names "LabelS2P3", "CalS2P3" and
        // "cbActiveS2P3".
        const QString suffix = QStringLiteral("S%1P%2").arg(system).arg(k);
        FPointLabel[s][std::size_t(k)] = Label(k == 0 ? tr("Zero point") : tr("Point %1").arg(k), QStringLiteral("Label") + suffix);
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("Cal") + suffix);
        // The zero point can never be typed into; its text comes only from the setup through
        // Refresh.
        edit->setReadOnly(k == 0);
        edit->setMinimumWidth(90);
        edit->installEventFilter(filter);
        FPoint[s][std::size_t(k)] = edit;
        auto *active = new QCheckBox(tr("Active"));
        active->setObjectName(QStringLiteral("cbActive") + suffix);
        FPointActive[s][std::size_t(k)] = active;
        grid->addWidget(FPointLabel[s][std::size_t(k)], row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(active, row, 2);
    }
    for (int i = 0; i < NewBatchLimitCount; ++i, ++row) {
        // For system 1 the upper limit gets the label name "LabelUpperLimit1" and the edit name
        // "UpperLimit1".
        FLimitLabel[s][std::size_t(i)] = Label(tr(LimitCaptions[std::size_t(i)]), QStringLiteral("Label%1%2").arg(QLatin1String(LimitFields[std::size_t(i)]), number));
        auto *edit = new QLineEdit;
        edit->setObjectName(QLatin1String(LimitFields[std::size_t(i)]) + number);
        edit->installEventFilter(filter);
        FLimit[s][std::size_t(i)] = edit;
        grid->addWidget(FLimitLabel[s][std::size_t(i)], row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
    }
    FDeleteCal[s] = new QPushButton(tr("Delete calibration points"));
    FDeleteCal[s]->setObjectName(QStringLiteral("btnDelCal") + number);
    // After both loops row is NewBatchPointCount + NewBatchLimitCount, so the delete button sits
    // below the last limit, and the row after it takes the spare height.
    grid->addWidget(FDeleteCal[s], row, 0, 1, 3);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

void TFormNewBatch::ConnectFields()
{
    // textEdited fires only for typing, not for setText in Refresh, so these handlers cannot loop;
    // name edits do not call Refresh.
    connect(FBatchName, &QLineEdit::textEdited, this, [this](const QString &text) { FSetup->BatchName = text; });
    connect(FUserName, &QLineEdit::textEdited, this, [this](const QString &text) { FSetup->UserName = text; });
    // activated fires only for the user's choices, so the lists Refresh sets up do not call back
    // into the setup.
    connect(FMeasuringMode, &QComboBox::activated, this, [this](int i) { FSetup->SetMeasuringMode(i); Refresh(); });
    connect(FSensorMode, &QComboBox::activated, this, [this](int i) { FSetup->SetSensorMode(i); Refresh(); });
    connect(FGraphics, &QComboBox::activated, this, [this](int i) { FSetup->Graphics = i; });
    connect(FDataLoggingMode, &QComboBox::activated, this, [this](int i) { FSetup->SetDataLoggingMode(i); Refresh(); });
    connect(FMeasuringRate, &QComboBox::activated, this, [this](int i) { FSetup->MeasuringRate = i; });
    connect(FCalibrationMode, &QComboBox::activated, this, &TFormNewBatch::OnCalibrationModeChosen);
    // The block size is taken from the item's text, because the list starts at the setup's minimum
    // block size and not at 0.
    connect(FBlockSize, &QComboBox::activated, this, [this](int) { FSetup->SetBlockSize(FBlockSize->currentText().toInt()); });
    for (int system = 1; system <= 2; ++system) {
        const std::size_t s = std::size_t(system - 1);
        for (int k = 0; k < NewBatchPointCount; ++k) {
            // system is 1-based and k counts points from 0, exactly as the setup expects them.
            connect(FPoint[s][std::size_t(k)], &QLineEdit::textEdited, this, [this, system, k](const QString &text) {
                FSetup->SetPointText(system, k, text);
                Refresh();
            });
            connect(FPointActive[s][std::size_t(k)], &QCheckBox::clicked, this, [this, system, k](bool checked) {
                FSetup->SetPointActive(system, k, checked);
                Refresh();
            });
        }
        for (int i = 0; i < NewBatchLimitCount; ++i) {
            connect(FLimit[s][std::size_t(i)], &QLineEdit::textEdited, this, [this, system, i](const QString &text) {
                FSetup->SetLimitText(system, TStatInput(i), text);
                Refresh();
            });
        }
        connect(FDeleteCal[s], &QPushButton::clicked, this, [this, system] {
            FSetup->DeleteCalibrationPoints(system);
            Refresh();
        });
    }
    // currentRowChanged also fires for programmatic changes; the places that must not copy a batch
    // block the list's signals around them.
    connect(FSources, &QListWidget::currentRowChanged, this, &TFormNewBatch::OnSourceChosen);
    connect(FDeleteSource, &QPushButton::clicked, this, &TFormNewBatch::OnDeleteSource);
    connect(FOk, &QPushButton::clicked, this, &TFormNewBatch::OnOk);
    connect(FCancel, &QPushButton::clicked, this, &TFormNewBatch::reject);
}

// ---- showing

bool TFormNewBatch::Prepare(const TInputs &inputs)
{
    // A new setup replaces the old one, so calling Prepare again starts from the new inputs.
    FInputs = inputs;
    FSetup = std::make_unique<TNewBatchSetup>(inputs.Gauge, inputs.Format);
    // OK and Cancel are enabled again, since a previous OnOk may have left them off.
    FOk->setEnabled(true);
    FCancel->setEnabled(true);
    FGaugeName->setText(inputs.Gauge.GaugeName);
    FGaugeSerial->setText(inputs.Gauge.GaugeSerial);
    FSensorName->setText(inputs.Gauge.SensorName);
    FSensorSerial->setText(inputs.Gauge.SensorSerial);
    // The gauge picture is 56 px for a compact setup and 88 px otherwise.
    const int size = FSetup->Compact() ? 56 : 88;
    FPicture->setPixmap(QIcon(QStringLiteral(":/icons/gauge.svg")).pixmap(size, size));
    // The user name is cut to GaugeNameMax characters before the setup sees it.
    if (!FSetup->Start(inputs.BatchName, inputs.UserName.left(GaugeNameMax), inputs.TargetBalls)) {
        FDialog.Beep();
        FDialog.ShowMessage(FSetup->Error());
        // On failure the setup's error has been shown and neither Refresh nor the batch search has
        // run.
        return false;
    }
    Refresh();
    SearchBatches(inputs.Folder);
    return true;
}

void TFormNewBatch::Refresh()
{
    const TNewBatchSetup &setup = *FSetup;
    ShowText(FBatchName, setup.BatchName);
    FBatchName->setEnabled(setup.BatchNameEnabled());
    ShowText(FUserName, setup.UserName);
    FUserName->setVisible(setup.UserNameVisible());
    FUserLabel->setVisible(setup.UserNameVisible());
    ShowChoices(FMeasuringMode, TNewBatchSetup::MeasuringModes(), setup.MeasuringMode());
    FMeasuringMode->setEnabled(setup.MeasuringModeEnabled());
    // The setup supplies the label text; the colon is added here.
    FSensorModeLabel->setText(setup.SensorModeLabel() + u':');
    ShowChoices(FSensorMode, Texts(setup.SensorModes()), setup.SensorMode());
    FSensorMode->setEnabled(setup.SensorModeEnabled());
    FSensorMode->setVisible(setup.SensorModeVisible());
    FSensorModeLabel->setVisible(setup.SensorModeVisible());
    ShowChoices(FGraphics, TNewBatchSetup::GraphicsModes(), setup.Graphics);
    FGraphics->setVisible(setup.GraphicsVisible());
    FGraphicsLabel->setVisible(setup.GraphicsVisible());
    ShowChoices(FDataLoggingMode, setup.DataLoggingModes(), setup.DataLoggingMode());
    ShowChoices(FMeasuringRate, TNewBatchSetup::MeasuringRates(), setup.MeasuringRate);
    FDataLogging->setVisible(setup.DataLoggingVisible());
    FMeasuringRate->setEnabled(setup.MeasuringRateEnabled());
    FRateLabel->setEnabled(setup.MeasuringRateEnabled());
    FCalibrationLabel->setText(setup.CalibrationLabel() + u':');
    ShowChoices(FCalibrationMode, Texts(setup.CalibrationModes()), setup.CalibrationMode());
    FCalibrationMode->setVisible(setup.CalibrationVisible());
    FCalibrationLabel->setVisible(setup.CalibrationVisible());
    QStringList sizes;
    // With a minimum of 3 and a MaxBlockSize of 10 the list is "3" to "10", and a block size of 5
    // selects index 2.
    for (int n = setup.MinimumBlockSize(); n <= TNewBatchSetup::MaxBlockSize; ++n)
        sizes << QString::number(n);
    ShowChoices(FBlockSize, sizes, setup.BlockSize() - setup.MinimumBlockSize());
    FBlockSize->setVisible(setup.BlockSizeVisible());
    FBlockSizeLabel->setVisible(setup.BlockSizeVisible());
    FSystemParameter->setVisible(setup.SystemParameterVisible());
    RefreshSystem(1);
    RefreshSystem(2);
    FCantModifyCal->setVisible(setup.CantModifyCalVisible());
}

void TFormNewBatch::RefreshSystem(int system)
{
    const std::size_t s = std::size_t(system - 1);
    // The setup's state for the system decides caption, visibility, point texts and limit texts.
    const TSystemState &state = FSetup->System(system);
    FSystemBox[s]->setVisible(state.Visible);
    FSystemBox[s]->setTitle(state.Caption);
    bool anyPoint = false;
    for (std::size_t k = 0; k < std::size_t(NewBatchPointCount); ++k) {
        const TCalPointState &point = state.Points[k];
        FPointLabel[s][k]->setVisible(point.Visible);
        FPoint[s][k]->setVisible(point.Visible);
        FPointActive[s][k]->setVisible(point.Visible);
        ShowText(FPoint[s][k], point.Text);
        FPoint[s][k]->setEnabled(point.Enabled);
        // The box's signals are blocked while setChecked applies the setup's state, so the change
        // is not reported.
        const QSignalBlocker block(FPointActive[s][k]);
        FPointActive[s][k]->setChecked(point.Active);
        FPointActive[s][k]->setEnabled(point.ActiveEnabled);
        anyPoint = anyPoint || point.Visible;
    }
    // "Delete calibration points" is shown when at least one point of the system is visible, and
    // never for a compact setup.
    FDeleteCal[s]->setVisible(anyPoint && !FSetup->Compact());
    for (std::size_t i = 0; i < std::size_t(NewBatchLimitCount); ++i) {
        // Whether a kind of limit is shown is decided per kind, equally for both systems; the text
        // comes from the system's state.
        const bool visible = FSetup->LimitVisible(TStatInput(i));
        FLimitLabel[s][i]->setVisible(visible);
        FLimit[s][i]->setVisible(visible);
        ShowText(FLimit[s][i], state.Limits[i]);
    }
}

// ---- the user's changes

void TFormNewBatch::OnCalibrationModeChosen(int position)
{
    // An error from the setup is shown, but the source reset and the Refresh below run all the
    // same.
    FSetup->ChooseCalibrationMode(position);
    if (!FSetup->Error().isEmpty())
        FDialog.ShowMessage(FSetup->Error());
    // The list returns to "------" quietly: OnSourceChosen is not run and nothing is copied;
    // Delete is switched off directly.
    const QSignalBlocker block(FSources);
    FSources->setCurrentRow(0);
    FDeleteSource->setEnabled(false);
    Refresh();
}

void TFormNewBatch::OnSourceChosen(int row)
{
    // Row 0 ("------") and no row (−1) cannot be deleted.
    FDeleteSource->setEnabled(row > 0);
    // Signals arriving before Prepare has created the setup are ignored.
    if (row < 0 || !FSetup)
        return;
    if (row == 0) {
        // An empty name with no batch object tells the setup that no batch is copied.
        FSetup->CopyFromBatch(QString(), nullptr);
    } else {
        const QString name = FSources->item(row)->text();
        // The chosen name is opened from the searched folder; when the file is rejected, nothing
        // is copied and no further message is shown here.
        TBatchObject source(QDir(FFolder).filePath(name), &FDialog);
        if (!source.FileRejected() && !FSetup->CopyFromBatch(name, &source))
            FDialog.ShowMessage(FSetup->Error());
    }
    Refresh();
}

void TFormNewBatch::OnDeleteSource()
{
    const int row = FSources->currentRow();
    // No selection, row 0, or any answer but Yes leaves the file in place.
    if (row <= 0 || FDialog.AskQuestion(tr("Are you sure ?")) != IUserDialog::TAnswer::Yes)
        return;
    const QString file = QDir(FFolder).filePath(FSources->item(row)->text());
    // Into the desktop's trash where there is one, as the file list deletes.
    if (QFile::exists(file) && !QFile::moveToTrash(file) && !QFile::remove(file)) {
        FDialog.ShowMessage(tr("%1 could not be deleted.").arg(file));
        return;
    }
    // Selecting row 0 afterwards runs OnSourceChosen(0), which tells the setup that no batch is
    // copied and switches Delete off.
    delete FSources->takeItem(row);
    FSources->setCurrentRow(0);
}

void TFormNewBatch::OnChooseFolder()
{
    // The browser starts at the current folder; cancelling it returns an empty string and the
    // search is kept.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Sensor compatible batches"), FFolder);
    if (!folder.isEmpty())
        SearchBatches(folder);
}

void TFormNewBatch::OnOk()
{
    // Both buttons are off while the batch is checked and written, and come back only when the
    // check fails.
    FOk->setEnabled(false);
    FCancel->setEnabled(false);
    // The check gets the sibling names from the inputs; an empty string means no problem was
    // found.
    const QString problem = FSetup->Check(FInputs.Siblings);
    if (!problem.isEmpty()) {
        FDialog.Beep();
        FDialog.ShowMessage(problem);
        FOk->setEnabled(true);
        FCancel->setEnabled(true);
        return;
    }
    std::unique_ptr<TBatchObject> batch = FSetup->BuildBatch(DaysFromDateTime(QDateTime::currentDateTime()));
    // Without a WriteBatch handler the batch counts as not written.
    const bool written = WriteBatch && WriteBatch(*batch);
    // Unsaved changes are discarded whatever the write gave; the batch object is freed at the end
    // of the method.
    batch->DiscardChanges();
    done(written ? nbWritten : nbFailed);
}

void TFormNewBatch::reject()
{
    // Cancel and Escape both come here; an answer other than Yes keeps the dialog open.
    if (FDialog.AskQuestion(tr("Are you sure ?")) == IUserDialog::TAnswer::Yes)
        done(nbCancelled);
}

void TFormNewBatch::closeEvent(QCloseEvent *event)
{
    // Closing through the window frame asks nothing and counts as a failure, not a cancel.
    event->accept();
    done(nbFailed);
}

QString TFormNewBatch::BatchName() const
{
    // Before Prepare these return an empty string.
    return FSetup ? FSetup->BatchName : QString();
}

QString TFormNewBatch::UserName() const
{
    return FSetup ? FSetup->UserName : QString();
}

// ---- the search for compatible batches

QStringList TFormNewBatch::SourceBatches() const
{
    // The names include "------" in row 0.
    QStringList names;
    for (int i = 0; i < FSources->count(); ++i)
        names << FSources->item(i)->text();
    return names;
}

void TFormNewBatch::SearchBatches(const QString &folder)
{
    // A search still running for another folder is stopped; its results,
    // should any still arrive, carry an old generation and are dropped.
    StopSearch();
    // FFolder is set first, as OnSourceChosen and OnDeleteSource build their file paths from it.
    FFolder = folder;
    // The full path is shown with native separators and a trailing separator.
    FPath->setText(QDir::toNativeSeparators(QDir(folder).absolutePath()) + QDir::separator());
    {
        const QSignalBlocker block(FSources);
        FSources->clear();
        FSources->addItem(NoSource);
        FSources->setCurrentRow(0);
    }
    FDeleteSource->setEnabled(false);
    // Each search gets the next number: if search 1 is stopped and search 2 starts, a late result
    // tagged 1 no longer equals FSearchGeneration and is dropped.
    const unsigned generation = ++FSearchGeneration;
    // The flag is cleared only after StopSearch has waited for the previous thread.
    FStopSearch = false;
    // The thread gets copies of the inputs, so it never reads FInputs itself.
    const QString extension = FInputs.BatchExtension;
    const QString sensor = FInputs.Gauge.SensorName;
    const QString serial = FInputs.Gauge.SensorSerial;
    FSearch.reset(QThread::create([this, generation, folder, extension, sensor, serial] {
        // The search receives a pointer to the stop flag that StopSearch sets.
        const QStringList files = FindCompatibleBatches(folder, extension, sensor, serial, &FStopSearch);
        // The result is queued to this object's thread, so SearchFinished touches the list only on
        // the dialog's thread.
        QMetaObject::invokeMethod(this, [this, generation, files] { SearchFinished(generation, files); }, Qt::QueuedConnection);
    }));
    FSearch->start();
}

void TFormNewBatch::SearchFinished(unsigned generation, const QStringList &files)
{
    if (generation != FSearchGeneration)
        return;
    const QSignalBlocker block(FSources);
    // The found names are appended after "------" without a selection change being reported.
    FSources->addItems(files);
}

void TFormNewBatch::StopSearch()
{
    if (!FSearch)
        return;
    // Sets the flag, then blocks until the thread's function has returned.
    FStopSearch = true;
    FSearch->wait();
    // The QThread object is deleted here, after it has finished.
    FSearch.reset();
}

void TFormNewBatch::WaitForSearch()
{
    if (FSearch)
        FSearch->wait();
    // Delivers the queued SearchFinished call before returning, so the list is complete once this
    // returns.
    QCoreApplication::processEvents();
}
