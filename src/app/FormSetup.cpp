/*
 * Setup dialog that edits a copy of the main screen's settings record. showEvent copies the record
 * into FWork and fills the controls from it; done reads the controls back into FWork and, on OK
 * only, stores it in the main screen and reports the chosen serial device to the connection link.
 * Four pages sit in a stacked widget and are chosen by an exclusive group of tool buttons whose
 * ids equal the page indices and the TPage values. For brands without unit settings, ApplyBrand
 * hides the unit group and deletes three page buttons, leaving only the View page reachable.
 */
#include "app/FormSetup.h"

#include "comm/platform/ConnectionLink.h"
#include "app/MainScreen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matters: a unit's index in ComboBaseUnit is the value stored in BaseUnit, so "mm" is 1
// and "thou" is 5.
const char *const UnitNames[] = {"\u00b5m", "mm", "cm", "mils", "inch", "thou"};

// Describes one setup page: the page button's object name, its translatable caption, the page
// widget's object name and the icon resource name.
struct TPageDef
{
    const char *Button;
    const char *Caption;
    const char *Sheet;
    const char *Icon;
};
// Indexed by page number, so the entries must stay in the order the constructor adds the pages and
// the order of the TPage values.
const TPageDef PageDefs[] = {
    {"btnGeneral", QT_TRANSLATE_NOOP("TFormSetup", "General"), "TabSheetGlobal", "setup-general"},
    {"btnInterface", QT_TRANSLATE_NOOP("TFormSetup", "Interface"), "TabSheetPort", "setup-interface"},
    {"btnExport", QT_TRANSLATE_NOOP("TFormSetup", "Export"), "TabSheetExport", "setup-export"},
    {"btnView", QT_TRANSLATE_NOOP("TFormSetup", "View"), "TabSheetView", "setup-view"},
};

QCheckBox *MakeCheck(const QString &text, const char *name, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// An edit with a "..." button beside it.
QWidget *BrowseRow(QLineEdit *&edit, const char *editName, const char *buttonName, QWidget *parent,
                   const std::function<void()> &onBrowse)
{
    // The new edit is passed back through the reference parameter, so the caller's member points
    // at it.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(row);
    edit->setObjectName(QString::fromLatin1(editName));
    auto *button = new QToolButton(row);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(QStringLiteral("..."));
    // The row is the connection's context, so the browse handler is disconnected when the row is
    // destroyed.
    QObject::connect(button, &QToolButton::clicked, row, onBrowse);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

TFormSetup::TFormSetup(TMainScreen &main)
    : QDialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , FMain(main)
{
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(tr("Setup"));

    FPages = new QStackedWidget(this);
    FPages->addWidget(BuildGeneralPage());
    FPages->addWidget(BuildInterfacePage());
    FPages->addWidget(BuildExportPage());
    FPages->addWidget(BuildViewPage());
    // Object names are taken from PageDefs by page index.
    for (int page = 0; page < FPages->count(); ++page)
        FPages->widget(page)->setObjectName(QString::fromLatin1(PageDefs[page].Sheet));

    auto *btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto *body = new QHBoxLayout;
    body->addWidget(BuildPageBar());
    body->addWidget(FPages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint, so it cannot be resized and
    // shrinks when ApplyBrand hides parts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must come last: it hides GroupUnit and deletes buttons, so the pages and the page bar must
    // already exist.
    ApplyBrand();
}

QWidget *TFormSetup::BuildPageBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PageBar"));
    bar->setStyleSheet(QStringLiteral("#PageBar { background: #2f4f6f; }"
                                      "#PageBar QToolButton { color: white; border: none; padding: 6px; }"
                                      "#PageBar QToolButton:checked { background: #4f7fae; }"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 4);
    FPageButtons = new QButtonGroup(this);
    FPageButtons->setExclusive(true);
    // Four is the number of PageDefs entries; each button's id is its page index, which ShowPage
    // and PageButton rely on.
    for (int page = 0; page < 4; ++page) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(PageDefs[page].Button));
        button->setText(tr(PageDefs[page].Caption));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(PageDefs[page].Icon))));
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setFixedWidth(92);
        FPageButtons->addButton(button, page);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(FPageButtons, &QButtonGroup::idClicked, this, [this](int page) { ShowPage(TPage(page)); });
    // Starts on General; ApplyBrand may then switch to View.
    ShowPage(tpGeneral);
    return bar;
}

QWidget *TFormSetup::BuildGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    GroupUnit = new QGroupBox(tr("Unit"), page);
    GroupUnit->setObjectName(QStringLiteral("GroupUnit"));
    auto *unit = new QFormLayout(GroupUnit);
    ComboBaseUnit = new QComboBox(GroupUnit);
    ComboBaseUnit->setObjectName(QStringLiteral("ComboBaseUnit"));
    for (const char *name : UnitNames)
        ComboBaseUnit->addItem(QString::fromUtf8(name));
    unit->addRow(tr("Base unit"), ComboBaseUnit);
    CheckFixDecimal = MakeCheck(tr("Fixed number of decimal points"), "CheckFixDecimal", GroupUnit);
    SpinDecimal = new QSpinBox(GroupUnit);
    SpinDecimal->setObjectName(QStringLiteral("SpinDecimal"));
    SpinDecimal->setRange(0, 9);
    unit->addRow(CheckFixDecimal, SpinDecimal);
    CheckAutoRange = MakeCheck(tr("Automatic selection for high readings"), "CheckAutoRange", GroupUnit);
    unit->addRow(CheckAutoRange);
    ComboSeparator = new QComboBox(GroupUnit);
    ComboSeparator->setObjectName(QStringLiteral("ComboSeparator"));
    // Index 0 is '.' and index 1 is ','; LoadControls and ReadControls use the same mapping.
    ComboSeparator->addItems({QStringLiteral("."), QStringLiteral(",")});
    unit->addRow(tr("Decimal separator"), ComboSeparator);
    layout->addWidget(GroupUnit);

    auto *notes = new QGroupBox(page);
    auto *notesLayout = new QVBoxLayout(notes);
    CheckUseDefaultNotes = MakeCheck(tr("Default document for notes"), "CheckUseDefaultNotes", notes);
    notesLayout->addWidget(CheckUseDefaultNotes);
    notesLayout->addWidget(BrowseRow(EditNotesDefaultDir, "EditNotesDefaultDir", "btnNotesDefaultDir", notes,
                                     [this] { ChooseNotesDocument(); }));
    layout->addWidget(notes);
    layout->addStretch(1);
    return page;
}

QWidget *TFormSetup::BuildInterfacePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral("Alle verfügbaren Geräte werden automatisch im Geräte-Explorer angezeigt. "
                                           "Nur Geräte mit einer RS232 Schnittstelle müssen hier eingestellt werden."),
                            page);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    LabelPort = new QLabel(tr("RS232 Port"), page);
    LabelPort->setObjectName(QStringLiteral("LabelPort"));
    ComboPort = new QComboBox(page);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setMinimumWidth(120);
    row->addWidget(LabelPort);
    row->addWidget(ComboPort);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget *TFormSetup::BuildExportPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    CheckReportPreview = MakeCheck(tr("Show file after export"), "CheckReportPreview", page);
    layout->addWidget(CheckReportPreview);

    auto *elements = new QGroupBox(tr("Elements to be exported"), page);
    auto *elementsLayout = new QHBoxLayout(elements);
    auto *plain = new QVBoxLayout;
    CheckOverview = MakeCheck(tr("Overview"), "CheckOverview", elements);
    CheckStats = MakeCheck(tr("Statistics"), "CheckStats", elements);
    CheckReadings = MakeCheck(tr("Readings"), "CheckReadings", elements);
    CheckNotes = MakeCheck(tr("Notes"), "CheckNotes", elements);
    for (QCheckBox *check : {CheckOverview, CheckStats, CheckReadings, CheckNotes})
        plain->addWidget(check);
    elementsLayout->addLayout(plain);
    auto *reportOnly = new QGroupBox(tr("(only with report)"), elements);
    auto *reportLayout = new QVBoxLayout(reportOnly);
    CheckHisto = MakeCheck(tr("Histogram"), "CheckHisto", reportOnly);
    CheckTrend = MakeCheck(tr("Trenddiagram"), "CheckTrend", reportOnly);
    CheckPicture = MakeCheck(tr("Picture"), "CheckPicture", reportOnly);
    for (QCheckBox *check : {CheckHisto, CheckTrend, CheckPicture})
        reportLayout->addWidget(check);
    elementsLayout->addWidget(reportOnly);
    layout->addWidget(elements);

    auto *output = new QFormLayout;
    ComboReportOutput = new QComboBox(page);
    ComboReportOutput->setObjectName(QStringLiteral("ComboReportOutput"));
    ComboReportOutput->addItems({tr("Presentation (detailed over several pages)"),
                                 tr("Compact (summarized on one page)")});
    output->addRow(tr("Report output:"), ComboReportOutput);
    layout->addLayout(output);

    auto *csv = new QGroupBox(tr("CSV file"), page);
    auto *csvLayout = new QVBoxLayout(csv);
    CheckCsvByteOrderMark = MakeCheck(tr("Byte-order mark (for spreadsheet programs)"), "CheckCsvByteOrderMark", csv);
    CheckCsvBlockRows = MakeCheck(tr("Block rows"), "CheckCsvBlockRows", csv);
    csvLayout->addWidget(CheckCsvByteOrderMark);
    csvLayout->addWidget(CheckCsvBlockRows);
    layout->addWidget(csv);

    auto *exportDir = new QGroupBox(tr("Favourite directory for data export. "), page);
    (new QVBoxLayout(exportDir))->addWidget(BrowseRow(EditExportDir, "EditExportDir", "btnExportDir", exportDir,
                                                      [this] { ChooseExportFolder(); }));
    layout->addWidget(exportDir);
    auto *logo = new QGroupBox(tr("Company logo (only for report)"), page);
    (new QVBoxLayout(logo))->addWidget(BrowseRow(EditCompanyLogo, "EditCompanyLogo", "btnCompanyLogo", logo,
                                                 [this] { ChooseCompanyLogo(); }));
    layout->addWidget(logo);
    layout->addStretch(1);
    return page;
}

QWidget *TFormSetup::BuildViewPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    CheckQuickView = MakeCheck(tr("Quick info of batches"), "CheckQuickView", page);
    CheckShowDeleteReadings = MakeCheck(tr("Show deleted readings"), "CheckShowDeleteReadings", page);
    layout->addWidget(CheckQuickView);
    layout->addWidget(CheckShowDeleteReadings);
    CheckShowDemoGauge = MakeCheck(tr("Show the demo gauge in the gauge list"), "CheckShowDemoGauge", page);
    layout->addWidget(CheckShowDemoGauge);
    layout->addStretch(1);
    return page;
}

void TFormSetup::ApplyBrand()
{
    // Brands that have unit settings keep every page and the unit group.
    if (FMain.Info().Switches().unitSettings)
        return;
    GroupUnit->hide();
    // Only the buttons go; the pages stay in the stack but can no longer be reached. Each button
    // is removed from the group before it is deleted.
    for (TPage page : {tpGeneral, tpInterface, tpExport}) {
        QToolButton *button = PageButton(page);
        FPageButtons->removeButton(button);
        delete button;
    }
    // Switches to View and checks its button, the only one left.
    ShowPage(tpView);
}

QToolButton *TFormSetup::PageButton(TPage page) const
{
    // Returns null for the ids whose buttons ApplyBrand deleted, because the group no longer has
    // them.
    return qobject_cast<QToolButton *>(FPageButtons->button(page));
}

TFormSetup::TPage TFormSetup::CurrentPage() const
{
    // The stack index is used directly as the page value.
    return TPage(FPages->currentIndex());
}

void TFormSetup::ShowPage(TPage page)
{
    FPages->setCurrentIndex(page);
    if (QToolButton *button = PageButton(page))
        button->setChecked(true);
}

void TFormSetup::showEvent(QShowEvent *event)
{
    // Copied on each showing, so edits from an earlier cancelled showing are discarded.
    FWork = FMain.Record();
    LoadControls();
    QDialog::showEvent(event);
}

void TFormSetup::done(int result)
{
    // Runs for both results; after Cancel FWork changes but is never stored, and the next showing
    // overwrites it.
    ReadControls();
    if (result == QDialog::Accepted) {
        FMain.SetRecord(FWork);
        // Stays NoSerialDevice when RS232 is 0 or matches no listed device. The device is raised
        // on every OK, even when the port did not change.
        TDevice chosen = NoSerialDevice();
        for (const TDevice &device : FMain.ConnectionLink()->SerialDevices())
            if (FWork.RS232 != 0 && device.PortNumber == FWork.RS232)
                chosen = device;
        FMain.ConnectionLink()->RaiseDeviceFound(chosen);
    }
    QDialog::done(result);
}

void TFormSetup::RebuildPortList()
{
    TConnectionLink *link = FMain.ConnectionLink();
    ComboPort->clear();
    // "None" always comes first with data 0, which SelectPortEntry uses for RS232 0.
    ComboPort->addItem(tr("None"), 0);
    for (const TDevice &device : link->SerialDevices())
        ComboPort->addItem(QStringLiteral("COM%1").arg(device.PortNumber), device.PortNumber);
    // Without serial ports the list is still filled but cannot be used.
    const bool available = link->SerialPortsAvailable();
    LabelPort->setEnabled(available);
    ComboPort->setEnabled(available);
}

void TFormSetup::SelectPortEntry(int rs232)
{
    // Rebuilds only if the list is empty; after RebuildPortList it always holds at least "None".
    if (ComboPort->count() == 0)
        RebuildPortList();
    // A saved port that is no longer listed, e.g. COM5, makes findText return -1, so nothing is
    // selected and ReadControls then stores 0.
    ComboPort->setCurrentIndex(rs232 != 0 ? ComboPort->findText(QStringLiteral("COM%1").arg(rs232)) : 0);
}

void TFormSetup::LoadControls()
{
    // A stored unit outside the combo's six entries, such as 6 or 7, shows no selection, and
    // ReadControls keeps the stored value.
    ComboBaseUnit->setCurrentIndex(FWork.BaseUnit < ComboBaseUnit->count() ? FWork.BaseUnit : -1);
    CheckFixDecimal->setChecked(FWork.FixDecimal);
    SpinDecimal->setValue(FWork.Decimal);
    CheckAutoRange->setChecked(FWork.AutoRange);
    // Any separator other than '.' is shown as ','.
    ComboSeparator->setCurrentIndex(FWork.DecimalSeparator == QLatin1Char('.') ? 0 : 1);
    CheckUseDefaultNotes->setChecked(FWork.UseDefaultNotes);
    EditNotesDefaultDir->setText(FWork.NotesDefaultDir);
    CheckReportPreview->setChecked(FWork.ReportPreview);
    CheckOverview->setChecked(FWork.ExportOverview);
    CheckStats->setChecked(FWork.ExportStats);
    CheckReadings->setChecked(FWork.ExportReadings);
    CheckNotes->setChecked(FWork.ExportNotes);
    CheckHisto->setChecked(FWork.ExportHisto);
    CheckTrend->setChecked(FWork.ExportTrend);
    CheckPicture->setChecked(FWork.ExportPicture);
    // Any stored value other than 1 shows the first entry.
    ComboReportOutput->setCurrentIndex(FWork.ReportOutput == 1 ? 1 : 0);
    CheckCsvByteOrderMark->setChecked(FWork.CsvByteOrderMark);
    CheckCsvBlockRows->setChecked(FWork.CsvBlockRows);
    EditExportDir->setText(FWork.ExportDir);
    EditCompanyLogo->setText(FWork.CompanyLogo);
    CheckQuickView->setChecked(FWork.QuickView);
    CheckShowDeleteReadings->setChecked(FWork.ShowDeleteReadings);
    CheckShowDemoGauge->setChecked(FWork.ShowDemoGauge);
    // Rebuilt on every showing so the list matches the serial devices present now.
    RebuildPortList();
    SelectPortEntry(FWork.RS232);
}

void TFormSetup::ReadControls()
{
    // A unit the drop-down cannot show (the brand units 6 and 7, whose group
    // is hidden) stays as it was. The brand decides, not whether the General
    // page happens to be showing at OK.
    if (FMain.Info().Switches().unitSettings && ComboBaseUnit->currentIndex() >= 0)
        FWork.BaseUnit = quint8(ComboBaseUnit->currentIndex());
    FWork.FixDecimal = CheckFixDecimal->isChecked();
    FWork.Decimal = SpinDecimal->value();
    FWork.AutoRange = CheckAutoRange->isChecked();
    // 46 and 44 are the character codes of '.' and ','.
    FWork.DecimalSeparator = ComboSeparator->currentIndex() == 0 ? QChar(46) : QChar(44);
    FWork.UseDefaultNotes = CheckUseDefaultNotes->isChecked();
    FWork.NotesDefaultDir = EditNotesDefaultDir->text();
    FWork.ReportPreview = CheckReportPreview->isChecked();
    FWork.ExportOverview = CheckOverview->isChecked();
    FWork.ExportStats = CheckStats->isChecked();
    FWork.ExportReadings = CheckReadings->isChecked();
    FWork.ExportNotes = CheckNotes->isChecked();
    FWork.ExportHisto = CheckHisto->isChecked();
    FWork.ExportTrend = CheckTrend->isChecked();
    FWork.ExportPicture = CheckPicture->isChecked();
    // Stores the combo index itself: 0 for the presentation report, 1 for the compact one.
    FWork.ReportOutput = ComboReportOutput->currentIndex();
    FWork.CsvByteOrderMark = CheckCsvByteOrderMark->isChecked();
    FWork.CsvBlockRows = CheckCsvBlockRows->isChecked();
    FWork.ExportDir = EditExportDir->text();
    FWork.CompanyLogo = EditCompanyLogo->text();
    FWork.QuickView = CheckQuickView->isChecked();
    FWork.ShowDeleteReadings = CheckShowDeleteReadings->isChecked();
    FWork.ShowDemoGauge = CheckShowDemoGauge->isChecked();
    // The port is matched by its displayed text against the devices present at OK; "None", an
    // empty selection or no match leaves 0.
    FWork.RS232 = 0;
    for (const TDevice &device : FMain.ConnectionLink()->SerialDevices())
        if (QStringLiteral("COM%1").arg(device.PortNumber) == ComboPort->currentText())
            FWork.RS232 = quint8(device.PortNumber);
}

void TFormSetup::ChooseNotesDocument()
{
    // The dialog opens at the current text; cancelling returns an empty name and leaves the edit
    // unchanged.
    const QString file = QFileDialog::getOpenFileName(this, QString(), EditNotesDefaultDir->text(),
                                                      QStringLiteral("(*.doc, *.rtf, *.txt) (*.doc *.rtf *.txt)"));
    if (!file.isEmpty())
        EditNotesDefaultDir->setText(QDir::toNativeSeparators(file));
}

void TFormSetup::ChooseExportFolder()
{
    // Only folders can be chosen, starting from the current text.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), EditExportDir->text(),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        EditExportDir->setText(QDir::toNativeSeparators(folder));
}

void TFormSetup::ChooseCompanyLogo()
{
    // Only .jpg and .bmp files are offered; cancelling leaves the edit as it was.
    const QString file = QFileDialog::getOpenFileName(this, QString(), EditCompanyLogo->text(),
                                                      QStringLiteral("(*.jpg, *.bmp) (*.jpg *.bmp)"));
    if (!file.isEmpty())
        EditCompanyLogo->setText(QDir::toNativeSeparators(file));
}
