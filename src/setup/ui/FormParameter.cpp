/*
 * Builds and drives the sensor parameter editor: a dialog of bound controls, an A-scan graph with
 * an echo panel, and sensor command buttons, all over a TZQEditorModel that holds the working
 * parameter set. Each control is made by BoundControl from the binding table ZQValueBindings and
 * stored at its binding index in FControls. Edits go through ControlEdited into the model, and the
 * model's Changed signal runs Refresh, which writes every value back and colours it by whether the
 * sensor has it yet. Showing the dialog enters the sensor's service mode on a zero timer and then
 * reads the parameters or loads a pending file; hiding stores the window placement and leaves
 * service mode. Long sensor work runs inside TBusySection scopes, and TProgressDialog puts the
 * sensor's status texts on the graph while other messages go to the caller's dialog.
 */
#include "FormParameter.h"

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "comm/ZYKComm2Item.h"
#include "setup/ZQColorSchemeStore.h"
#include "setup/ZQSensor.h"
#include "setup/ZQSetRules.h"
#include "setup/ui/AScanDisplay.h"
#include "setup/ui/EchoPanelView.h"
#include "setup/ui/FormCalSpeed.h"
#include "setup/ui/FormColor.h"
#include "setup/ui/FormMaterialDB.h"
#include "setup/ui/InputBlock.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Both strings are compared with the sensor's version through TZQDiagramData::VersionAtLeast in
// ApplyVisibility: the first decides whether the coupling rows show, the second whether domain 1
// keeps its start field in variable clipping.
const QString CouplingRowsVersion = QStringLiteral("0.93B180");
const QString DomainOneStartVersion = QStringLiteral("0.96B185");

// Looks a binding name up in a fixed table of translatable captions and translates it at call time
// in the TFormParameter context; a name not in the table, such as "ClipStart1", comes back
// unchanged as its own caption, which Print relies on for every bound control.
QString Caption(const QString &name)
{
    static const QHash<QString, const char *> captions{
        {"Range", QT_TRANSLATE_NOOP("TFormParameter", "Measuring range")},
        {"Optimize", QT_TRANSLATE_NOOP("TFormParameter", "Optimize")},
        {"SuppressMultiEchos", QT_TRANSLATE_NOOP("TFormParameter", "Suppress multiple echos")},
        {"CouplingMode", QT_TRANSLATE_NOOP("TFormParameter", "Coupling")},
        {"CouplingTimeMax", QT_TRANSLATE_NOOP("TFormParameter", "Coupling time max.")},
        {"ClipMode", QT_TRANSLATE_NOOP("TFormParameter", "Clipping")},
        {"PosGlobalClip", QT_TRANSLATE_NOOP("TFormParameter", "Positive clip level")},
        {"NegGlobalClip", QT_TRANSLATE_NOOP("TFormParameter", "Negative clip level")},
        {"ExtremaMode", QT_TRANSLATE_NOOP("TFormParameter", "Extremes")},
        {"MinStepHeight", QT_TRANSLATE_NOOP("TFormParameter", "Min. step height")},
        {"Analyse", QT_TRANSLATE_NOOP("TFormParameter", "Analyse")},
        {"LayerMax", QT_TRANSLATE_NOOP("TFormParameter", "Layers")},
        {"User", QT_TRANSLATE_NOOP("TFormParameter", "User")},
    };
    // QHash::value gives nullptr for a missing key, which selects the fallback to the name itself.
    const char *text = captions.value(name);
    return text ? QCoreApplication::translate("TFormParameter", text) : name;
}

// The items of a list control, in the order of the integer the model stores: ControlEdited sends
// currentIndex and RefreshControl sets it back, so for bfCouplingMode the value 0 shows "thin" and
// 3 "User defined". For bfLayerMax index 0 shows "Unknown" and index 1 shows "1". Any other field
// gets an empty combo box.
QStringList ListItems(TZQBoundField field)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("TFormParameter", text); };
    switch (field) {
    case bfCouplingMode:
        return {tr("thin"), tr("middle"), tr("thick"), tr("User defined")};
    case bfClipMode:
        return {tr("global clipping"), tr("domain clipping"), tr("variable clipping")};
    case bfExtremaMode:
        return {tr("absolute"), tr("local extremes")};
    case bfAnalyse:
        return {tr("all echos"), tr("first echo"), tr("last echo"), tr("highest echo"), tr("select echos")};
    case bfLayerMax:
        return {tr("Unknown"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                QStringLiteral("5")};
    default:
        return {};
    }
}

// Percent and time values show one decimal, every other numeric kind none; 12.34 shows "12.3" as
// vkTime and "12" as vkSpeed.
int Decimals(TZQValueKind kind)
{
    return kind == vkPercent || kind == vkTime ? 1 : 0;
}

// Expectancy start and end are tested before the kind switch, so they always get micrometres
// whatever their value kind; kinds without a case return an empty unit, and WithUnit then adds no
// label.
QString UnitOf(const TValueData &data)
{
    if (data.Field == bfExpStart || data.Field == bfExpEnd)
        return QStringLiteral("\u00b5m");
    switch (data.ValueKind) {
    case vkPercent: return QStringLiteral("%");
    case vkTime: return QStringLiteral("ns");
    case vkSpeed: return QStringLiteral("m/s");
    default: return {};
    }
}

// Text values pass through unchanged; numbers are formatted fixed-point with the kind's decimals,
// so a speed of 5920 becomes "5920" and a percent value of 2.5 becomes "2.5".
QString FieldText(const TValueData &data, const QVariant &value)
{
    if (data.ValueKind == vkText)
        return value.toString();
    return QString::number(value.toDouble(), 'f', Decimals(data.ValueKind));
}

// No range check here; callers pass an index from FindZQValueBinding or from a loop over
// FControls, which has one slot per binding.
const TValueData &Binding(int index)
{
    return ZQValueBindings()[std::size_t(index)];
}

} // namespace

// Forwards to the editor's dialog; the sensor's progress texts go over the graph.
class TFormParameter::TProgressDialog : public IUserDialog
{
public:
    // Holds both by reference; the form owns this adapter through FProgress, so it lives no longer
    // than the form.
    TProgressDialog(IUserDialog &target, TFormParameter &form) : FTarget(target), FForm(form) {}
    void ShowMessage(const QString &text) override { FTarget.ShowMessage(text); }
    TAnswer AskQuestion(const QString &text, bool withCancel) override { return FTarget.AskQuestion(text, withCancel); }
    // FDisplay is checked because the sensor and model receive this adapter in the constructor
    // before the graph widget is created.
    void ShowStatus(const QString &text) override
    {
        if (FForm.FDisplay)
            FForm.FDisplay->SetProgress(text);
    }
    void ShowProgress(qint64 step, qint64 total) override { FTarget.ShowProgress(step, total); }
    void Beep() override { FTarget.Beep(); }

private:
    IUserDialog &FTarget;
    TFormParameter &FForm;
};

TFormParameter::TFormParameter(TZYKComm2Item *connection, IUserDialog &dialog, const QString &dataDir,
                               const QString &appDataDir, QWidget *parent)
    : QDialog(parent)
    , FDialog(dialog)
    , FDataDir(dataDir)
    , FAppDataDir(appDataDir)
    , FFolder(dataDir)
{
    setObjectName(QStringLiteral("FormParameter"));
    // Without a caller's connection the form creates and owns one; FConnection points at whichever
    // is in use.
    if (!connection) {
        FOwnConnection = std::make_unique<TZYKComm2Item>();
        connection = FOwnConnection.get();
    }
    FConnection = connection;
    // Order matters: the adapter exists before the sensor, and the sensor before the model,
    // because each is handed the previous one.
    FProgress = std::make_unique<TProgressDialog>(dialog, *this);
    FSensor = std::make_unique<TZQSensor>(*FConnection, FProgress.get());
    FModel = std::make_unique<TZQEditorModel>(*FSensor, *FProgress, dataDir);
    FSchemes = std::make_unique<TZQColorSchemeStore>(appDataDir);
    // A database that exists but cannot be read is not offered new entries,
    // so nothing is written over it.
    FMaterials = std::make_unique<TMaterialDatabase>();
    // PickMaterial also tests FMaterialsReadable and shows the load error instead of opening the
    // database dialog.
    FMaterialsReadable = FMaterials->Load(QDir(dataDir).filePath(TMaterialDatabase::FileName));
    if (FMaterialsReadable)
        FModel->SetMaterialDatabase(FMaterials.get());
    // The layer group's buttons only emit these signals; these connections route them to the
    // form's own handlers.
    connect(this, &TFormParameter::SpeedCalibrationRequested, this, &TFormParameter::OpenSpeedCalibration);
    connect(this, &TFormParameter::MaterialPickRequested, this, &TFormParameter::PickMaterial);
    FInputBlock = new TInputBlock(this);
    // One slot per binding, filled by BoundControl as the groups are built; a binding that never
    // gets a control stays null, and RefreshControl, Print and Control skip or report it as null.
    FControls.assign(ZQValueBindings().size(), nullptr);

    FDisplay = new TAScanDisplay;
    FDisplay->setObjectName(QStringLiteral("Graph"));
    FDisplay->setMinimumSize(480, 320);
    // The form's eventFilter watches mouse releases on the graph to end the busy section a drag
    // opened.
    FDisplay->installEventFilter(this);
    FEchoPanel = new TEchoPanelView;
    FEchoPanel->setObjectName(QStringLiteral("EchoPanel"));
    FEchoPanel->setFixedWidth(190);
    // Both views start with the store's current scheme; BindModel keeps them in step when the
    // store changes.
    FDisplay->SetScheme(FSchemes->Scheme());
    FEchoPanel->SetScheme(FSchemes->Scheme());

    auto *graphColumn = new QWidget;
    auto *graphLayout = new QVBoxLayout(graphColumn);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->addWidget(BuildViewBar());
    auto *graphRow = new QHBoxLayout;
    graphRow->addWidget(FDisplay, 1);
    graphRow->addWidget(FEchoPanel);
    graphLayout->addLayout(graphRow, 1);
    graphLayout->addWidget(BuildButtons());

    auto *splitter = new QSplitter;
    // The parameter column goes left, the graph column right; stretch factor 1 on index 1 gives
    // extra width to the graph.
    splitter->addWidget(BuildParameterGroups());
    splitter->addWidget(graphColumn);
    splitter->setStretchFactor(1, 1);

    FStatus = new QLabel;
    FStatus->setObjectName(QStringLiteral("StatusBar"));
    FStatus->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(FStatus);

    // These run after all widgets exist: BindModel connects to FDisplay and FGroups, and
    // FillRangeItems needs the Range combo box made by BuildGeneralGroup.
    BindModel();
    FillRangeItems();
    UpdateCaption();
    resize(1180, 760);
}

TFormParameter::~TFormParameter()
{
    // The model's callbacks capture this, so they are cleared before the form's members are torn
    // down; the drag's busy section is ended here while the model it refers to still exists.
    FModel->OnInputBlock = nullptr;
    FModel->OnReferenceNeeded = nullptr;
    FModel->OnParameterErrorLines = nullptr;
    FModel->OnDisconnect = nullptr;
    FDragBusy.reset();
}

void TFormParameter::SetMaterialDatabase(TMaterialDatabase *database)
{
    FModel->SetMaterialDatabase(database);
}

// Returns null both for a name not in the binding table and for a binding that has no control.
QWidget *TFormParameter::Control(const QString &name) const
{
    const int index = FindZQValueBinding(name);
    return index < 0 ? nullptr : FControls[std::size_t(index)];
}

bool TFormParameter::InputBlocked() const
{
    return FInputBlock->Blocked();
}

// ---- building

QWidget *TFormParameter::BoundControl(const QString &name)
{
    // Creates the widget for a binding name by its control kind, wires its edit signal to
    // ControlEdited with the binding index, and registers it in FControls. The name must be in the
    // binding table, which the assert checks in debug builds.
    const int index = FindZQValueBinding(name);
    Q_ASSERT(index >= 0);
    const TValueData &data = Binding(index);
    QWidget *control = nullptr;
    switch (data.Kind) {
    case ckCheckBox: {
        auto *box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [this, index] { ControlEdited(index); });
        control = box;
        break;
    }
    case ckList: {
        auto *list = new QComboBox;
        list->addItems(ListItems(data.Field));
        // activated fires only for a user's choice, so setCurrentIndex in RefreshControl does not
        // come back as an edit.
        connect(list, &QComboBox::activated, this, [this, index] { ControlEdited(index); });
        control = list;
        break;
    }
    case ckField: {
        auto *edit = new QLineEdit;
        // Text fields get 140 pixels and a length cap of kZQTextLength; numeric fields 64 pixels.
        edit->setMaximumWidth(data.ValueKind == vkText ? 140 : 64);
        if (data.ValueKind == vkText)
            edit->setMaxLength(kZQTextLength);
        // editingFinished fires on Enter or when focus leaves, so a number is checked once, not on
        // every keystroke.
        connect(edit, &QLineEdit::editingFinished, this, [this, index] { ControlEdited(index); });
        control = edit;
        break;
    }
    }
    // The object name equals the binding name, which lets eventFilter find the binding of a
    // double-clicked control.
    control->setObjectName(name);
    control->installEventFilter(this);
    FControls[std::size_t(index)] = control;
    return control;
}

// A line of a labelled field with its unit.
static QWidget *WithUnit(QWidget *control, const QString &unit)
{
    // With an empty unit the control is returned as is; otherwise it sits in a margin-free row
    // with a unit label and a trailing stretch.
    if (unit.isEmpty())
        return control;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addWidget(new QLabel(unit));
    layout->addStretch();
    return row;
}

QWidget *TFormParameter::BuildGeneralGroup()
{
    auto *group = new QGroupBox(tr("General"));
    auto *form = new QFormLayout(group);
    // Each general field becomes one form row of caption and control, with its unit from the
    // binding.
    for (const char *name : {"Range", "Optimize", "SuppressMultiEchos", "ExtremaMode", "MinStepHeight"}) {
        const QString field = QString::fromLatin1(name);
        form->addRow(Caption(field), WithUnit(BoundControl(field), UnitOf(Binding(FindZQValueBinding(field)))));
    }
    // The coupling rows sit in their own widget so ApplyVisibility can hide both at once for
    // sensors below CouplingRowsVersion.
    FCouplingRows = new QWidget;
    auto *coupling = new QFormLayout(FCouplingRows);
    coupling->setContentsMargins(0, 0, 0, 0);
    coupling->addRow(Caption(QStringLiteral("CouplingMode")), BoundControl(QStringLiteral("CouplingMode")));
    // This unit is given directly as "ns" rather than through UnitOf.
    coupling->addRow(Caption(QStringLiteral("CouplingTimeMax")),
                     WithUnit(BoundControl(QStringLiteral("CouplingTimeMax")), QStringLiteral("ns")));
    form->addRow(FCouplingRows);
    return group;
}

// Builds one horizontal row of controls from binding names. Enable check boxes are labelled with
// the binding's 1-based index (Index 0 shows "1"), the invert box with "inv", and fields get their
// unit. An empty onDelete adds no delete button. The row always ends with a stretch, which
// BuildLayerGroup relies on when it inserts before the last item.
QWidget *TFormParameter::DomainRow(const QStringList &names, const std::function<void()> &onDelete)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &name : names) {
        const TValueData &data = Binding(FindZQValueBinding(name));
        QWidget *control = BoundControl(name);
        if (data.Field == bfClipEnable || data.Field == bfRestEnable || data.Field == bfExpEnable)
            static_cast<QCheckBox *>(control)->setText(QString::number(data.Index + 1));
        else if (data.Field == bfClipInvert)
            static_cast<QCheckBox *>(control)->setText(tr("inv"));
        layout->addWidget(data.Kind == ckField ? WithUnit(control, UnitOf(data)) : control);
    }
    if (onDelete) {
        auto *remove = new QToolButton;
        remove->setText(QStringLiteral("\u00d7"));
        remove->setToolTip(tr("Delete domain"));
        connect(remove, &QToolButton::clicked, this, onDelete);
        layout->addWidget(remove);
    }
    layout->addStretch();
    return row;
}

QWidget *TFormParameter::BuildClippingGroup()
{
    auto *group = new QGroupBox(tr("Clipping"));
    // FGroups maps an element kind to its group box, so a press on a domain in the graph scrolls
    // the parameter column to that group.
    FGroups[ekClipping] = group;
    auto *layout = new QVBoxLayout(group);
    auto *mode = new QFormLayout;
    mode->addRow(Caption(QStringLiteral("ClipMode")), BoundControl(QStringLiteral("ClipMode")));
    layout->addLayout(mode);
    FGlobalClipRows = new QWidget;
    auto *global = new QFormLayout(FGlobalClipRows);
    global->setContentsMargins(0, 0, 0, 0);
    for (const char *name : {"PosGlobalClip", "NegGlobalClip"})
        global->addRow(Caption(QString::fromLatin1(name)),
                       WithUnit(BoundControl(QString::fromLatin1(name)), QStringLiteral("%")));
    layout->addWidget(FGlobalClipRows);
    // One row per domain with names "ClipEnable1", "ClipInvert1" and so on; the delete lambda
    // keeps the 0-based i for the model.
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        FClipRows.push_back(DomainRow({"ClipEnable" + n, "ClipInvert" + n, "ClipStart" + n, "ClipLevel" + n},
                                      [this, i] { FModel->DeleteDomain(TZQEditorModel::dkClip, i); }));
        layout->addWidget(FClipRows.back());
    }
    return group;
}

QWidget *TFormParameter::BuildAnalyseGroup()
{
    auto *group = new QGroupBox(tr("Echo analysis"));
    FGroups[ekEchoSelection] = group;
    auto *form = new QFormLayout(group);
    form->addRow(Caption(QStringLiteral("Analyse")), BoundControl(QStringLiteral("Analyse")));
    // The echo check boxes get their own row widget, which ApplyVisibility shows only when Analyse
    // is anSelected.
    FEchoSelectRow = new QWidget;
    auto *boxes = new QHBoxLayout(FEchoSelectRow);
    boxes->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kZQDomainCount; ++i) {
        auto *box = static_cast<QCheckBox *>(BoundControl(QStringLiteral("EchoSelect%1").arg(i + 1)));
        box->setText(QString::number(i + 1));
        boxes->addWidget(box);
    }
    boxes->addStretch();
    form->addRow(FEchoSelectRow);
    return group;
}

QWidget *TFormParameter::BuildBlockedGroup()
{
    auto *group = new QGroupBox(tr("Blocked domains"));
    FGroups[ekBlocked] = group;
    auto *layout = new QVBoxLayout(group);
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        FRestRows.push_back(DomainRow({"RestEnable" + n, "RestStart" + n, "RestLevel" + n},
                                      [this, i] { FModel->DeleteDomain(TZQEditorModel::dkRest, i); }));
        layout->addWidget(FRestRows.back());
    }
    return group;
}

QWidget *TFormParameter::BuildLayerGroup()
{
    auto *group = new QGroupBox(tr("Layers"));
    FGroups[ekExpectancy] = group;
    auto *layout = new QVBoxLayout(group);
    // The layer-count row is its own widget so ApplyVisibility can hide it when all echoes are
    // analysed.
    FLayerMaxRow = new QWidget;
    auto *layerMax = new QFormLayout(FLayerMaxRow);
    layerMax->setContentsMargins(0, 0, 0, 0);
    layerMax->addRow(Caption(QStringLiteral("LayerMax")), BoundControl(QStringLiteral("LayerMax")));
    layout->addWidget(FLayerMaxRow);

    // Created here for its connection but added to the layout last, below the layer rows.
    auto *calibration = new QPushButton(tr("Sound velocity..."));
    calibration->setObjectName(QStringLiteral("SpeedCalibration"));
    calibration->setToolTip(tr("Determine the sound velocity by means of a material cross-section"));
    // Signal-to-signal: the constructor connects SpeedCalibrationRequested to
    // OpenSpeedCalibration.
    connect(calibration, &QPushButton::clicked, this, &TFormParameter::SpeedCalibrationRequested);

    layout->addWidget(new QLabel(tr("Expectancy domains")));
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        FExpRows.push_back(DomainRow({"ExpEnable" + n, "ExpStart" + n, "ExpEnd" + n},
                                     [this, i] { FModel->DeleteDomain(TZQEditorModel::dkExp, i); }));
        layout->addWidget(FExpRows.back());
    }
    layout->addWidget(new QLabel(tr("Sound velocity and material")));
    for (int i = 0; i < kZQLayerCount; ++i) {
        const QString n = QString::number(i + 1);
        // Layer rows have no delete button. The number label goes in at position 0 and the pick
        // button at count - 1, the stretch's place, so the button sits after the fields and before
        // the stretch.
        QWidget *row = DomainRow({"Speed" + n, "Material" + n}, {});
        auto *pick = new QToolButton;
        pick->setText(QStringLiteral("+"));
        pick->setToolTip(tr("Material database"));
        // Emits the 0-based layer; PickMaterial turns it into the names "Speed1" and "Material1"
        // for layer 0.
        connect(pick, &QToolButton::clicked, this, [this, i] { emit MaterialPickRequested(i); });
        auto *rowLayout = static_cast<QHBoxLayout *>(row->layout());
        rowLayout->insertWidget(0, new QLabel(n));
        rowLayout->insertWidget(rowLayout->count() - 1, pick);
        FLayerRows.push_back(row);
        layout->addWidget(row);
    }
    layout->addWidget(calibration);
    return group;
}

QWidget *TFormParameter::BuildParameterGroups()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(BuildGeneralGroup());
    layout->addWidget(BuildClippingGroup());
    layout->addWidget(BuildAnalyseGroup());
    layout->addWidget(BuildBlockedGroup());
    layout->addWidget(BuildLayerGroup());

    auto *user = new QGroupBox(tr("Remarks"));
    auto *userLayout = new QFormLayout(user);
    userLayout->addRow(Caption(QStringLiteral("User")), BoundControl(QStringLiteral("User")));
    // The remarks are not a bound control; LoadSet fills them, SaveSet, NewSet and Print read or
    // clear them.
    FRemarks = new QPlainTextEdit;
    FRemarks->setObjectName(QStringLiteral("Remarks"));
    FRemarks->setMaximumHeight(70);
    userLayout->addRow(FRemarks);
    layout->addWidget(user);
    layout->addStretch();

    auto *scroll = new QScrollArea;
    FGroupScroll = scroll;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    // The scroll area is kept at least as wide as the content's size hint plus 24 pixels.
    scroll->setMinimumWidth(content->sizeHint().width() + 24);
    return scroll;
}

QWidget *TFormParameter::BuildViewBar()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    struct TViewButton
    {
        const char *Text;
        const char *Hint;
        int Code;
    };
    // Each button passes its code to TAScanDisplay::ViewAction, which interprets it. Code 3, the
    // "Full" button, is also what ViewResetRequested sends, and code 2, the "Auto" button, is what
    // AfterShow uses after a read.
    const TViewButton buttons[] = {
        {"Auto", QT_TR_NOOP("Auto zoom on the echoes"), 2}, {"Full", QT_TR_NOOP("Full screen"), 3},
        {"t+", QT_TR_NOOP("Zoom in (time)"), 10},            {"t\u2212", QT_TR_NOOP("Zoom out (time)"), 11},
        {"A+", QT_TR_NOOP("Zoom in (amplitude)"), 8},        {"A\u2212", QT_TR_NOOP("Zoom out (amplitude)"), 9},
        {"\u2190", QT_TR_NOOP("Pan left"), 5},               {"\u2192", QT_TR_NOOP("Pan right"), 4},
        {"\u2191", QT_TR_NOOP("Pan up"), 7},                 {"\u2193", QT_TR_NOOP("Pan down"), 6},
    };
    for (const TViewButton &def : buttons) {
        auto *button = new QToolButton;
        button->setText(QString::fromUtf8(def.Text));
        button->setToolTip(tr(def.Hint));
        const int code = def.Code;
        connect(button, &QToolButton::clicked, this, [this, code] { FDisplay->ViewAction(code); });
        layout->addWidget(button);
    }
    auto *domainZoom = new QToolButton;
    domainZoom->setText(tr("Domain zooming"));
    domainZoom->setCheckable(true);
    // The two connections keep button and graph in step in both directions, so a change of domain
    // zooming on the graph also updates the button.
    connect(domainZoom, &QToolButton::toggled, FDisplay, &TAScanDisplay::SetDomainZooming);
    connect(FDisplay, &TAScanDisplay::DomainZoomingChanged, domainZoom, &QToolButton::setChecked);
    layout->addWidget(domainZoom);
    auto *cursor = new QCheckBox(tr("Show cursor"));
    connect(cursor, &QCheckBox::toggled, FDisplay, &TAScanDisplay::SetShowCursor);
    layout->addWidget(cursor);
    layout->addStretch();
    FCouplingFactor = new QLabel;
    FCouplingFactor->setObjectName(QStringLiteral("CouplingFactor"));
    layout->addWidget(FCouplingFactor);
    return bar;
}

QWidget *TFormParameter::BuildButtons()
{
    auto *panel = new QWidget;
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each button gets an object name so it can be found by name.
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    FMeasure = button(tr("Measure"), "Measure");
    FTransfer = button(tr("Transfer parameters to sensor"), "TransferParameters");
    FReadButton = button(tr("Load Parameter"), "LoadParameter");
    FCurveButton = button(tr("Load Curve"), "LoadCurve");
    FReference = button(tr("Reference"), "Reference");
    FDefaults = button(tr("Default Paramter"), "DefaultParameter");
    FRestore = button(tr("Restore Parameter"), "RestoreParameter");
    FMenuButton = button(tr("Menu"), "Menu");
    FAutoTransfer = new QCheckBox(tr("Transfer parameter changes to sensor automatically"));
    FAutoTransfer->setObjectName(QStringLiteral("AutoTransfer"));
    // It is checked before its toggled connection exists, so this first state is not passed to the
    // model here.
    FAutoTransfer->setChecked(true);

    // Each command returns a code that ShowCode filters before any message is shown.
    connect(FMeasure, &QPushButton::clicked, this, [this] { ShowCode(MeasureNow()); });
    connect(FTransfer, &QPushButton::clicked, this, [this] { ShowCode(TransferNow()); });
    connect(FReadButton, &QPushButton::clicked, this, [this] { ShowCode(ReadParameters()); });
    connect(FCurveButton, &QPushButton::clicked, this, [this] {
        const int code = FModel->LoadCurve();
        // Sensor work writes its status onto the graph through TProgressDialog, so each command
        // clears that text when it ends.
        FDisplay->SetProgress({});
        ShowCode(code);
    });
    connect(FReference, &QPushButton::clicked, this, [this] { TakeReference(); });
    connect(FDefaults, &QPushButton::clicked, this, [this] { ShowCode(FactoryReset()); });
    connect(FRestore, &QPushButton::clicked, this, [this] { ShowCode(RestoreParameters()); });
    connect(FMenuButton, &QPushButton::clicked, this, &TFormParameter::ShowMenu);
    // With automatic transfer on, SensorButtonsEnabled disables Measure and Transfer.
    connect(FAutoTransfer, &QCheckBox::toggled, this, [this](bool on) {
        FModel->SetAutoTransfer(on);
        SensorButtonsEnabled();
    });

    layout->addWidget(FAutoTransfer, 0, 0, 1, 3);
    layout->addWidget(FMeasure, 1, 0);
    layout->addWidget(FTransfer, 1, 1);
    layout->addWidget(FReadButton, 1, 2);
    layout->addWidget(FReference, 2, 0);
    layout->addWidget(FDefaults, 2, 1);
    layout->addWidget(FRestore, 2, 2);
    layout->addWidget(FCurveButton, 1, 3);
    layout->addWidget(FMenuButton, 2, 3);
    return panel;
}

void TFormParameter::BindModel()
{
    // While the model blocks input for sensor work the graph's menu is disabled as well.
    FModel->OnInputBlock = [this](bool blocked) {
        FInputBlock->SetBlocked(blocked);
        FDisplay->SetMenuEnabled(!blocked);
    };
    // The model gets TakeReference's result: true when no sensor is connected or a reference was
    // taken, false when the user gives up a failed retry.
    FModel->OnReferenceNeeded = [this] { return TakeReference(); };
    FModel->OnParameterErrorLines = [this] { return FSensor->ParameterErrorDetails(); };
    // Closing the link returns a failure text, shown only when it is not empty.
    FModel->OnDisconnect = [this] {
        const QString failure = FSensor->CloseLink();
        if (!failure.isEmpty())
            FDialog.ShowMessage(failure);
    };
    connect(FModel.get(), &TZQEditorModel::Changed, this, &TFormParameter::Refresh);
    // Same view action as the "Full" button.
    connect(FModel.get(), &TZQEditorModel::ViewResetRequested, this, [this] { FDisplay->ViewAction(3); });
    connect(FModel.get(), &TZQEditorModel::Disconnected, this, &TFormParameter::Disconnected);
    connect(FModel.get(), &TZQEditorModel::AutoTransferDone, this, &TFormParameter::ShowCode);
    auto *referenceCurve = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    // Ctrl+R toggles the reference curve in the model and then clears the progress text like the
    // buttons' commands.
    connect(referenceCurve, &QShortcut::activated, this, [this] {
        const int code = FModel->ToggleReferenceCurve();
        FDisplay->SetProgress({});
        ShowCode(code);
    });

    connect(FDisplay, &TAScanDisplay::DataEdited, this,
            [this](const TZQDiagramData &edited) { FModel->TakeEdited(edited); });
    // A drag on the graph opens a busy section that stays open until eventFilter sees the mouse
    // release.
    connect(FDisplay, &TAScanDisplay::DragStarted, this,
            [this] { FDragBusy = std::make_unique<TZQEditorModel::TBusySection>(*FModel); });
    connect(FDisplay, &TAScanDisplay::Beep, this, [this] { FDialog.Beep(); });
    // A press on a domain brings the group of its kind into view.
    connect(FDisplay, &TAScanDisplay::DomainPressed, this, [this](TAScanElementKind kind, int) {
        // Kinds without a registered group give null and nothing scrolls.
        if (QWidget *group = FGroups.value(int(kind)))
            FGroupScroll->ensureWidgetVisible(group, 0, 0);
    });
    connect(FSchemes.get(), &TZQColorSchemeStore::Changed, this, [this] {
        FDisplay->SetScheme(FSchemes->Scheme());
        FEchoPanel->SetScheme(FSchemes->Scheme());
    });
}

// ---- showing and hiding: the sensor service mode

void TFormParameter::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as restoring from the taskbar, leave the sensor alone; only a
    // programmatic show enters service mode. The first show also applies the stored placement and
    // fills the controls.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (FFirstShow) {
        FFirstShow = false;
        ApplyPlacement();
        Refresh();
    }
    // The zero timer lets the window appear before the sensor is contacted.
    QTimer::singleShot(0, this, &TFormParameter::EnterServiceMode);
}

void TFormParameter::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    StorePlacement();
    LeaveServiceMode();
}

void TFormParameter::EnterServiceMode()
{
    // The timer can fire after the window was hidden again; then nothing is sent to the sensor.
    if (!isVisible())
        return;
    const bool open = FConnection->State() == isOpen;
    FReference->setEnabled(open);
    if (open) {
        // Ok marks the model connected with the sensor version and rebuilds the range items, whose
        // ends depend on that version; the refused and no-sensor cases only report.
        switch (FSensor->EnterServiceMode()) {
        case TZQSensor::TServiceResult::ServiceModeRefused:
            FDialog.ShowMessage(TZQSensor::ServiceModeErrorText);
            break;
        case TZQSensor::TServiceResult::NoSensor:
            FDialog.Beep();
            FStatus->setText(TZQSensor::NoSensorText);
            FDialog.ShowMessage(TZQSensor::NoSensorText);
            break;
        case TZQSensor::TServiceResult::Ok:
            FModel->SetSensorConnected(true, FSensor->Version());
            FStatus->setText(tr("Sensor %1").arg(FSensor->Version()));
            FillRangeItems();
            // AfterShow runs on another zero timer so the reads start after this method has
            // updated the buttons and visibility.
            QTimer::singleShot(0, this, &TFormParameter::AfterShow);
            break;
        }
    } else {
        FStatus->setText(tr("disconnected"));
    }
    SensorButtonsEnabled();
    ApplyVisibility();
    FModel->Shown();
}

void TFormParameter::AfterShow()
{
    // A pending file takes precedence over reading the sensor; std::exchange clears it so it is
    // loaded only once.
    if (!FPendingFile.isEmpty()) {
        const QString file = std::exchange(FPendingFile, QString());
        LoadSet(file);
    } else {
        const int code = ReadParameters();
        // Opening shows the echoes, not the whole empty range.
        if (code == 0)
            FDisplay->ViewAction(2);
        ShowCode(code);
    }
}

void TFormParameter::LeaveServiceMode()
{
    // The model is told first, then a drag's busy section ends and input is unblocked, so nothing
    // stays locked after the dialog hides, and the model is marked disconnected before the sensor
    // is spoken to.
    FModel->Hidden();
    FDragBusy.reset();
    FInputBlock->SetBlocked(false);
    FModel->SetSensorConnected(false);
    // Without a link there is nothing to tell the gauge; only the address goes back.
    if (FConnection->State() != isOpen) {
        FConnection->SetReceiveAdr(TZQSensor::GaugeAddress);
        return;
    }
    // Each failure text from leaving service mode is shown as its own message.
    for (const QString &failure : FSensor->LeaveServiceMode())
        FDialog.ShowMessage(failure);
}

void TFormParameter::Disconnected()
{
    FStatus->setText(tr("disconnected"));
    SensorButtonsEnabled();
}

void TFormParameter::SensorButtonsEnabled()
{
    // The read and reset commands need only a connection; Measure and Transfer also need manual
    // transfer. Connected with automatic transfer on, only those two are disabled.
    const bool connected = FModel->SensorConnected();
    const bool manual = !FModel->AutoTransfer();
    FMeasure->setEnabled(connected && manual);
    FTransfer->setEnabled(connected && manual);
    FReadButton->setEnabled(connected);
    FCurveButton->setEnabled(connected);
    FReference->setEnabled(connected);
    FDefaults->setEnabled(connected);
    FRestore->setEnabled(connected);
}

void TFormParameter::ApplyPlacement()
{
    // Without a placement record nothing is restored; the constructor's 1180 by 760 size stays.
    if (!FPlacement)
        return;
    const TWindowBounds &bounds = FPlacement->Bounds;
    const QRect wanted(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The stored bounds of a fresh Settings.ini are a placeholder, not a size.
    if (bounds.Width >= 400 && bounds.Height >= 300 && (!screen || screen->availableVirtualGeometry().intersects(wanted)))
        setGeometry(wanted);
    // The maximised state is applied even when the bounds were rejected.
    if (FPlacement->State == wsMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormParameter::StorePlacement()
{
    if (!FPlacement)
        return;
    // Bounds are stored only when not maximised, so the normal size survives for the next restore.
    FPlacement->State = isMaximized() ? wsMaximized : wsNormal;
    if (!isMaximized()) {
        const QRect g = geometry();
        FPlacement->Bounds = {g.left(), g.top(), g.width(), g.height()};
    }
}

// ---- fields

bool TFormParameter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDisplay && event->type() == QEvent::MouseButtonRelease && FDragBusy) {
        // After the graph has handled the release: the poll and transfer may run again.
        QTimer::singleShot(0, this, [this] { FDragBusy.reset(); });
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click counts only when the watched object is the registered control of a
        // binding of its name; the model then gets the binding for RestoreSynchronised and the
        // event is consumed.
        const int index = FindZQValueBinding(watched->objectName());
        if (index >= 0 && FControls[std::size_t(index)] == watched) {
            FModel->RestoreSynchronised(index);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormParameter::ControlEdited(int binding)
{
    // Refresh sets FUpdating while it writes values, so changes it causes are not taken as user
    // edits.
    if (FUpdating)
        return;
    const TValueData &data = Binding(binding);
    QWidget *control = FControls[std::size_t(binding)];
    QVariant value;
    switch (data.Kind) {
    case ckCheckBox: value = static_cast<QCheckBox *>(control)->isChecked(); break;
    case ckList: value = static_cast<QComboBox *>(control)->currentIndex(); break;
    case ckField: {
        const QString text = static_cast<QLineEdit *>(control)->text().trimmed();
        if (data.ValueKind == vkText) {
            value = text;
            break;
        }
        bool ok = false;
        // A comma is taken as the decimal point, so "12,5" becomes 12.5; text that is still not a
        // number beeps and the control shows the model's value again.
        const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            FDialog.Beep();
            RefreshControl(binding);
            return;
        }
        value = number;
        break;
    }
    }
    // When the model rejects the value the control is set back to what the model holds.
    if (!FModel->SetValue(binding, value))
        RefreshControl(binding);
    // A speed or material edit always offers the layer's entry to the model's material handling,
    // whether SetValue accepted it or not.
    if (data.Field == bfSpeed || data.Field == bfMaterial)
        FModel->OfferMaterial(data.Index);
}

void TFormParameter::RefreshControl(int binding)
{
    const TValueData &data = Binding(binding);
    QWidget *control = FControls[std::size_t(binding)];
    // Bindings without a control are skipped.
    if (!control)
        return;
    const QVariant value = FModel->Value(binding);
    // Signals are blocked while the value is written, so setChecked and setText do not trigger
    // ControlEdited.
    const QSignalBlocker blocker(control);
    switch (data.Kind) {
    case ckCheckBox: static_cast<QCheckBox *>(control)->setChecked(value.toBool()); break;
    case ckList: static_cast<QComboBox *>(control)->setCurrentIndex(value.toInt()); break;
    case ckField: {
        auto *edit = static_cast<QLineEdit *>(control);
        const QString text = FieldText(data, value);
        // The text is set only when it differs, leaving an unchanged field's cursor and selection
        // alone.
        if (edit->text() != text)
            edit->setText(text);
        break;
    }
    }
    // Red: not yet in the sensor; blue (check boxes black): as the sensor has it.
    const bool modified = FModel->IsModified(binding);
    // A modified field turns red, an unmodified field blue, unmodified check boxes and lists
    // black.
    const char *colour = modified ? "red" : (data.Kind == ckField ? "blue" : "black");
    const QString sheet = QStringLiteral("color: %1;").arg(QLatin1String(colour));
    // The sheet is set only when it changes; the "modified" property carries the same state.
    if (control->styleSheet() != sheet)
        control->setStyleSheet(sheet);
    control->setProperty("modified", modified);
}

void TFormParameter::Refresh()
{
    FUpdating = true;
    for (int i = 0; i < int(FControls.size()); ++i)
        RefreshControl(i);
    FUpdating = false;
    ApplyVisibility();
    const TZQDiagramData &set = FModel->Working();
    FDisplay->SetData(set);
    FEchoPanel->SetData(set);
    // "%4.2f" shows a factor of 0.8 as "0.80".
    FCouplingFactor->setText(tr("Coupling: %1").arg(QString::asprintf("%4.2f", set.CouplingFactor)));
    SensorButtonsEnabled();
}

void TFormParameter::ApplyVisibility()
{
    const TZQDiagramData &set = FModel->Working();
    const QString version = FModel->SensorVersion();
    // With no sensor version the coupling rows show.
    FCouplingRows->setVisible(version.isEmpty() || TZQDiagramData::VersionAtLeast(version, CouplingRowsVersion));
    // The maximum coupling time is editable only in user-defined coupling mode.
    Control(QStringLiteral("CouplingTimeMax"))->setEnabled(set.CouplingMode == cmUserDefined);
    const bool domains = set.ClipMode != cpGlobal;
    const bool domainOneStart = TZQDiagramData::VersionAtLeast(version, DomainOneStartVersion);
    for (int i = 0; i < kZQDomainCount; ++i) {
        FClipRows[std::size_t(i)]->setVisible(domains);
        // Start fields show except in variable clipping, where only domain 1 keeps one, and only
        // on sensors at least DomainOneStartVersion; in variable mode domain 2 is always hidden.
        const bool startShown = set.ClipMode != cpVariable || (i == 0 && domainOneStart);
        Control(QStringLiteral("ClipStart%1").arg(i + 1))->parentWidget()->setVisible(startShown);
    }
    FEchoSelectRow->setVisible(set.Analyse == anSelected);
    FLayerMaxRow->setVisible(set.Analyse != anAllEchoes);
    // Layer and expectancy rows beyond the set's visible layer count are hidden.
    const int layers = VisibleLayerCount(set);
    for (int i = 0; i < kZQLayerCount; ++i) {
        FLayerRows[std::size_t(i)]->setVisible(i < layers);
        FExpRows[std::size_t(i)]->setVisible(i < layers);
    }
}

void TFormParameter::FillRangeItems()
{
    // Rebuilds the five range items 0 to 4 with end times from RangeEnd for the sensor version.
    // The current index is kept across the rebuild; on the first fill the combo box is still
    // empty, currentIndex is -1, and the working set's Range is used instead.
    auto *list = static_cast<QComboBox *>(Control(QStringLiteral("Range")));
    const QString version = FModel->SensorVersion();
    const QSignalBlocker blocker(list);
    const int current = list->currentIndex();
    list->clear();
    for (int range = 0; range <= 4; ++range)
        list->addItem(QStringLiteral("%1 ns").arg(TZQDiagramData::RangeEnd(range, version), 0, 'f', 0));
    list->setCurrentIndex(current < 0 ? FModel->Working().Range : current);
}

void TFormParameter::UpdateCaption()
{
    const QString title = QApplication::applicationName();
    // Without a set file the caption is the application name alone; otherwise the set's name is
    // added, or the file name when the name is empty or "---", giving "App - probe.zqp".
    if (FSetFile.isEmpty()) {
        setWindowTitle(title);
        return;
    }
    const QString name = FModel->Working().Name;
    const bool unnamed = name.isEmpty() || name == QLatin1String("---");
    setWindowTitle(title + QStringLiteral(" - ") + (unnamed ? QFileInfo(FSetFile).fileName() : name));
}

void TFormParameter::ShowCode(int code)
{
    // The busy result only means the command waits for the running one.
    if (code != 0 && code != TZQEditorModel::kBusy && code != TZQEditorModel::kNoSensor)
        FDialog.ShowMessage(QString::number(code));
}

// ---- sensor commands

int TFormParameter::ReadParameters()
{
    // The curve is loaded only after a successful read with a sensor connected; the progress text
    // is cleared in every case.
    int code = FModel->ReadAll();
    if (code == 0 && FModel->SensorConnected())
        code = FModel->LoadCurve();
    FDisplay->SetProgress({});
    return code;
}

void TFormParameter::OpenSpeedCalibration()
{
    // Only the rsNoRefresh result goes on to transfer the parameters and then load the curve; any
    // other result returns here.
    TFormCalSpeed calibration(*FModel, FDialog, this);
    if (calibration.exec() != TFormCalSpeed::rsNoRefresh)
        return;
    int code = TransferNow();
    if (code == 0)
        code = FModel->LoadCurve();
    FDisplay->SetProgress({});
    ShowCode(code);
}

void TFormParameter::PickMaterial(int layer)
{
    if (!FMaterialsReadable) {
        FDialog.ShowMessage(FMaterials->ErrorString());
        return;
    }
    TFormMaterialDB materials(*FMaterials, FDialog, this);
    // Results below kPickedBase mean no entry was picked.
    if (materials.exec() < TFormMaterialDB::kPickedBase)
        return;
    const TMaterialEntry entry = materials.PickedEntry();
    const QString n = QString::number(layer + 1);
    // Speed and name go to the model by binding name for the 0-based layer, so layer 0 sets
    // "Speed1" and "Material1".
    FModel->SetValue(QStringLiteral("Speed") + n, entry.Speed);
    FModel->SetValue(QStringLiteral("Material") + n, entry.Name);
}

int TFormParameter::MeasureNow()
{
    const int code = FModel->Measure();
    FDisplay->SetProgress({});
    return code;
}

int TFormParameter::TransferNow()
{
    // The graph's menu stays off for the length of the transfer.
    FDisplay->SetMenuEnabled(false);
    const int code = FModel->Transfer();
    FDisplay->SetMenuEnabled(true);
    FDisplay->SetProgress({});
    return code;
}

bool TFormParameter::TakeReference()
{
    // Without a sensor it returns true at once, so a caller through OnReferenceNeeded carries on.
    if (!FModel->SensorConnected())
        return true;
    std::optional<TZQEditorModel::TBusySection> busy;
    // std::optional lets the section be ended explicitly before ClearMeasurement.
    if (!FModel->Busy())
        busy.emplace(*FModel); // the poll holds its own while it asks
    FDialog.ShowMessage(TZQSensor::ReferencePromptText);
    // Retries while the sensor reports Failed and the user answers Yes; any other answer beeps and
    // returns false, and the busy section ends with the scope.
    for (;;) {
        FDisplay->SetProgress(tr("Reference signal"));
        const TZQSensor::TReferenceResult result = FSensor->TakeReference();
        FDisplay->SetProgress({});
        if (result != TZQSensor::TReferenceResult::Failed)
            break;
        const QString question = TZQSensor::ReferenceErrorText + QStringLiteral("\n\n") + tr("Retry?");
        if (FDialog.AskQuestion(question) != IUserDialog::TAnswer::Yes) {
            FDialog.Beep();
            return false;
        }
    }
    FDialog.Beep();
    // The section ends before ClearMeasurement so the model is not busy when the measurement is
    // cleared.
    busy.reset();
    FModel->ClearMeasurement();
    return true;
}

int TFormParameter::FactoryReset()
{
    return ResetParameters(&TZQSensor::FactoryReset);
}

int TFormParameter::RestoreParameters()
{
    return ResetParameters(&TZQSensor::Restore);
}

// Shared by the factory reset and restore commands through a member pointer. It does nothing and
// returns 0 when no sensor is connected or the model is busy. The command works on a scratch copy
// of the working set, and the model's values then come from a full read.
int TFormParameter::ResetParameters(int (TZQSensor::*command)(TZQDiagramData &))
{
    if (!FModel->SensorConnected() || FModel->Busy())
        return 0;
    int code = 0;
    {
        // The busy scope closes before ReadAll, which runs unbusied.
        TZQEditorModel::TBusySection busy(*FModel);
        TZQDiagramData scratch = FModel->Working();
        code = (FSensor.get()->*command)(scratch);
    }
    if (code == 0)
        code = FModel->ReadAll();
    if (code == 0) {
        FDialog.Beep();
        FDialog.ShowMessage(TZQSensor::FactoryResetDoneText);
    }
    return code;
}

// ---- the menu and parameter-set files

void TFormParameter::ShowMenu()
{
    QMenu menu(this);
    menu.addAction(tr("New parameter set"), this, &TFormParameter::NewSet);
    menu.addAction(tr("Load parameter set"), this, &TFormParameter::ChooseAndLoad);
    menu.addAction(tr("Save parameter set"), this, &TFormParameter::ChooseAndSave);
    menu.addAction(tr("Print..."), this, &TFormParameter::Print);
    menu.addSeparator();
    menu.addAction(tr("Colors"), this, &TFormParameter::ShowColors);
    menu.addSeparator();
    menu.addAction(tr("Exit"), this, &TFormParameter::close);
    // The menu opens just below the Menu button.
    menu.exec(FMenuButton->mapToGlobal(QPoint(0, FMenuButton->height())));
}

void TFormParameter::NewSet()
{
    const QString question = tr("Any settings will get lost") + QStringLiteral("\r\n") + tr("Continue ?");
    if (FDialog.AskQuestion(question) != IUserDialog::TAnswer::Yes)
        return;
    TZQDiagramData set;
    // The new set is reset for the connected sensor's version, or with an empty version without
    // one, and normalised before it replaces the model's set; "New" as file name makes the caption
    // show the set name.
    set.Reset(FModel->SensorConnected() ? FModel->SensorVersion() : QString());
    NormaliseZQSet(set);
    FSetFile = tr("New");
    FRemarks->clear();
    ShowCode(FModel->ReplaceSet(set));
    UpdateCaption();
}

void TFormParameter::ChooseAndLoad()
{
    // FFolder starts at the data folder and follows each successful load or save.
    const QString file = FDialog.ChooseFile(tr("Load parameter set"), FFolder, {tr("Parameter sets (*.zqp)")});
    if (!file.isEmpty())
        LoadSet(file);
}

void TFormParameter::ChooseAndSave()
{
    const QString file = FDialog.ChooseSaveFile(tr("Save parameter set"), FFolder,
                                                {tr("Parameter sets (*.zqp)"), tr("Parameter sets with signals (*.full)")},
                                                QStringLiteral("zqp"));
    if (!file.isEmpty())
        SaveSet(file);
}

bool TFormParameter::LoadSet(const QString &fileName)
{
    // The file is read into a copy of the working set; the model's set is replaced only after a
    // successful read.
    TZQDiagramData set = FModel->Working();
    // The sensor is handed to the file reader only while connected.
    TZQParamFile file(FProgress.get(), FModel->SensorConnected() ? FSensor.get() : nullptr);
    bool read = false;
    {
        TZQEditorModel::TBusySection busy(*FModel);
        // The loading flag is set only around the read, inside the busy section.
        FModel->SetLoading(true);
        read = file.Read(set, fileName, true);
        FModel->SetLoading(false);
    }
    FDisplay->SetProgress({});
    if (!read) {
        // Without an error text from the reader a generic "Can't read" message names the file.
        FDialog.ShowMessage(file.ErrorString().isEmpty() ? tr("Can't read %1").arg(fileName) : file.ErrorString());
        return false;
    }
    // A curve kept for comparison follows the "Z" echo it was measured with.
    if (file.ComparisonKept())
        FDisplay->SetComparisonZPosition(set.Echo[1].Position);
    FFolder = QFileInfo(fileName).absolutePath();
    FSetFile = fileName;
    // The remarks field shows the set's text lines joined with newlines.
    FRemarks->setPlainText(set.TextLines().join(QLatin1Char('\n')));
    ShowCode(FModel->ReplaceSet(set));
    UpdateCaption();
    return true;
}

bool TFormParameter::SaveSet(const QString &fileName)
{
    QString target = fileName;
    // A name without suffix gets ".zqp": "probe" becomes "probe.zqp", while "probe.full" keeps its
    // suffix.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".zqp");
    TZQDiagramData set = FModel->Working();
    // Remark lines are stored with CRLF line ends.
    set.Text = FRemarks->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    // Any suffix containing "full", in any case, marks a save with signals.
    const bool withSignals = QFileInfo(target).suffix().toLower().contains(QLatin1String("full"));
    TZQParamFile file(FProgress.get(), FModel->SensorConnected() ? FSensor.get() : nullptr);
    bool written = false;
    {
        TZQEditorModel::TBusySection busy(*FModel);
        written = file.Write(set, target);
    }
    FDisplay->SetProgress({});
    // A set saved with signals is only whole when every block arrived; the
    // writer has shown the read error, this says what it means for the set.
    if (withSignals && (!FModel->SensorConnected() || !FSensor->SignalsComplete())) {
        FDialog.ShowMessage(tr("The raw signals could not be read completely from the sensor; "
                               "the saved set %1 is incomplete.")
                                .arg(QFileInfo(target).fileName()));
        return false;
    }
    if (!written) {
        FDialog.ShowMessage(file.ErrorString());
        return false;
    }
    FFolder = QFileInfo(target).absolutePath();
    FSetFile = target;
    UpdateCaption();
    return true;
}

void TFormParameter::Print()
{
    // Prints the graph in the top half of the page, then one line per visible control, the
    // readings and the remarks.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    FDisplay->Print(painter, QRect(page.left(), page.top(), page.width(), page.height() / 2));
    const TZQDiagramData &set = FModel->Working();
    // The text starts 20 units below the graph; each line advances by the font height plus 10.
    int y = page.top() + page.height() / 2 + 20;
    const int line = painter.fontMetrics().height() + 10;
    painter.drawText(page.left(), y, tr("Parameter name") + QStringLiteral(": ") + set.Name);
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        const QWidget *control = FControls[i];
        // Only controls visible in the dialog are printed, matching what ApplyVisibility shows.
        if (!control || !control->isVisibleTo(this))
            continue;
        const TValueData &data = ZQValueBindings()[i];
        QString text;
        // Check boxes print "X" or "---", lists their current item, fields their text with the
        // unit.
        if (data.Kind == ckCheckBox)
            text = FModel->Value(int(i)).toBool() ? QStringLiteral("X") : QStringLiteral("---");
        else if (data.Kind == ckList)
            text = static_cast<const QComboBox *>(control)->currentText();
        else
            text = static_cast<const QLineEdit *>(control)->text() + QLatin1Char(' ') + UnitOf(data);
        y += line;
        // A new page starts when the next line would pass the page bottom less one line.
        if (y > page.bottom() - line) {
            printer.newPage();
            y = page.top() + line;
        }
        // Values not yet in the sensor print in red, as they show in the dialog.
        painter.setPen(FModel->IsModified(int(i)) ? Qt::red : Qt::black);
        painter.drawText(page.left(), y, Caption(data.Name) + QStringLiteral(": ") + text);
    }
    painter.setPen(Qt::black);
    y += line;
    QString readings = tr("Readings") + QLatin1Char(':');
    // With a ReadingCounter of 0 the line reads only "Readings:".
    for (int i = 0; i < std::min(set.ReadingCounter, kZQLayerCount); ++i)
        readings += QString::asprintf("  %5.1f um", set.Reading[std::size_t(i)]);
    painter.drawText(page.left(), y, readings);
    y += line;
    painter.drawText(page.left(), y, FRemarks->toPlainText());
}

void TFormParameter::ShowColors()
{
    // The colour dialog is prepared with Show and then run modally; scheme changes reach the views
    // through the store's Changed signal.
    TFormColor colors(*FSchemes, FDialog, FAppDataDir, this);
    colors.Show();
    colors.exec();
}
