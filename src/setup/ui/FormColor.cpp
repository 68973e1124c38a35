/*
 * Live editor for the colour scheme held by TZQColorSchemeStore. Each edit copies the store's
 * scheme, changes one value and writes the copy back through Change, so the store's users see it
 * at once. A radio group selects the entry being edited, and the embedded QColorDialog and the HLS
 * spin boxes both edit that entry's colour. The three sliders set grid intensity and the two
 * domain transparencies. The FUpdating flag marks updates the code makes to its own controls, so
 * their change signals are not taken as edits. Show remembers the scheme so Cancel can bring it
 * back.
 */
#include "setup/ui/FormColor.h"

#include "base/UserDialog.h"
#include "setup/ui/AScanRenderer.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Both tables are indexed by TZQColorEntry and must follow the enum's order. EntryNames become the
// "rb"/"pn" object names.
const char *const EntryCaptions[ceEntryCount] = {
    "Background", "Axis", "Graph", "Clipping domain", "Blocked domain", "Blocked echos", "Coupling echos",
    "1. Layer", "2. Layer", "3. Layer", "4. Layer", "5. Layer", "6. Layer", "7. Layer", "8. Layer"};

const char *const EntryNames[ceEntryCount] = {
    "Background", "Axis", "Graph", "ClipArea", "RestArea", "BlockedEcho", "CouplingEcho",
    "Layer1", "Layer2", "Layer3", "Layer4", "Layer5", "Layer6", "Layer7", "Layer8"};

// The alpha channel is dropped, since TColorRef carries only red, green and blue.
TColorRef RefOf(const QColor &color)
{
    return ColorRef(color.red(), color.green(), color.blue());
}

// A colour panel that selects its entry when clicked.
class TColorPanel : public QLabel
{
public:
    TColorPanel(QRadioButton *button, QWidget *parent) : QLabel(parent), FButton(button)
    {
        // The panel shows its colour through the palette's Window role, which ShowScheme sets.
        // Auto-fill is needed for that role to be painted.
        setFixedSize(40, 18);
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
    }

protected:
    // Forwarding to click() emits the group's idClicked, so a click on the panel selects the entry
    // just as a click on its button does.
    void mousePressEvent(QMouseEvent *) override { FButton->click(); }

private:
    QRadioButton *FButton;
};

} // namespace

TFormColor::TFormColor(TZQColorSchemeStore &store, IUserDialog &dialog, const QString &dataDir, QWidget *parent)
    : QDialog(parent)
    , FStore(store)
    , FDialog(dialog)
    , FDataDir(dataDir)
{
    setObjectName(QStringLiteral("FormColor"));
    setWindowTitle(tr("Edit colors"));
    auto *layout = new QHBoxLayout(this);
    auto *entries = new QGroupBox(this);
    auto *entryLayout = new QGridLayout(entries);
    BuildEntries(entryLayout);
    layout->addWidget(entries);
    auto *right = new QVBoxLayout;
    right->addWidget(BuildPicker());
    right->addWidget(BuildSliders());
    right->addWidget(BuildButtons());
    layout->addLayout(right, 1);
    connect(&FStore, &TZQColorSchemeStore::Changed, this, [this] {
        if (!FUpdating)
            ShowScheme();
    });
    ShowScheme();
}

void TFormColor::BuildEntries(QGridLayout *grid)
{
    FEntries = new QButtonGroup(this);
    // The button id equals the entry index. Layer entries from ceLayer1 + ShownLayerCount on are
    // still created, only hidden, so the panel and button indices stay aligned with the enum.
    for (int i = 0; i < ceEntryCount; ++i) {
        auto *button = new QRadioButton(tr(EntryCaptions[i]), grid->parentWidget());
        button->setObjectName(QStringLiteral("rb") + QLatin1String(EntryNames[i]));
        auto *panel = new TColorPanel(button, grid->parentWidget());
        panel->setObjectName(QStringLiteral("pn") + QLatin1String(EntryNames[i]));
        FPanels[std::size_t(i)] = panel;
        FEntries->addButton(button, i);
        grid->addWidget(panel, i, 0);
        grid->addWidget(button, i, 1);
        const bool hiddenLayer = i >= ceLayer1 + ShownLayerCount;
        button->setVisible(!hiddenLayer);
        panel->setVisible(!hiddenLayer);
    }
    // The stretch row after the last entry keeps the rows packed at the top.
    grid->setRowStretch(ceEntryCount, 1);
    connect(FEntries, &QButtonGroup::idClicked, this, [this](int id) { SelectEntry(TZQColorEntry(id)); });
}

QWidget *TFormColor::BuildPicker()
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    FPicker = new QColorDialog(box);
    FPicker->setObjectName(QStringLiteral("ColorPicker"));
    // With no buttons, the non-native dialog and the Qt::Widget flag, the colour dialog sits
    // inside the form as an ordinary child widget.
    FPicker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    FPicker->setWindowFlags(Qt::Widget);
    layout->addWidget(FPicker, 1);
    connect(FPicker, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
        if (!FUpdating)
            PickColor(color);
    });

    auto *scale = new QGroupBox(tr("HLS (0..240)"), box);
    auto *form = new QFormLayout(scale);
    auto spin = [&](const char *name, const QString &caption) {
        auto *s = new QSpinBox(scale);
        s->setObjectName(QLatin1String(name));
        // All three spin boxes share the range 0..HlsMax, the scale named in the group title.
        s->setRange(0, HlsMax);
        form->addRow(caption, s);
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!FUpdating)
                HlsEdited();
        });
        return s;
    };
    FHue = spin("Hue", tr("Hue"));
    FLightness = spin("Lightness", tr("Lum"));
    FSaturation = spin("Saturation", tr("Sat"));
    layout->addWidget(scale, 0, Qt::AlignTop);
    return box;
}

QWidget *TFormColor::BuildSliders()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    auto slider = [&](const char *name, const QString &caption, int low, int high) {
        auto *s = new QSlider(Qt::Horizontal, box);
        s->setObjectName(QLatin1String(name));
        s->setRange(low, high);
        form->addRow(caption, s);
        return s;
    };
    FIntensity = slider("Intensity", tr("Intensity"), -TZQColorScheme::MaxIntensity, TZQColorScheme::MaxIntensity);
    FIntensity->setValue(-90);
    FClipAlpha = slider("ClipAlpha", tr("Clipping transparency"), 0, 255);
    FRestAlpha = slider("RestAlpha", tr("Blocked transparency"), 0, 255);
    // The sliders act on every value change, so the scheme changes live while a slider is dragged.
    connect(FIntensity, &QSlider::valueChanged, this, [this](int v) { if (!FUpdating) SetGridIntensity(v); });
    connect(FClipAlpha, &QSlider::valueChanged, this, [this](int v) { if (!FUpdating) SetClipAlpha(v); });
    connect(FRestAlpha, &QSlider::valueChanged, this, [this](int v) { if (!FUpdating) SetRestAlpha(v); });
    return box;
}

QWidget *TFormColor::BuildButtons()
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menu = new QPushButton(tr("Menu"), box);
    menu->setObjectName(QStringLiteral("btnMenu"));
    auto *ok = new QPushButton(tr("OK"), box);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), box);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(menu);
    layout->addStretch(1);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    connect(menu, &QPushButton::clicked, this, &TFormColor::ShowMenu);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, which checks for changes. OK accepts and keeps
    // the scheme.
    connect(cancel, &QPushButton::clicked, this, &TFormColor::reject);
    return box;
}

void TFormColor::Show()
{
    // The scheme remembered here is what reject compares against and restores.
    FRemembered = FStore.Scheme();
    SelectEntry(ceBackground);
    show();
}

void TFormColor::SelectEntry(TZQColorEntry entry)
{
    FEntry = entry;
    if (QAbstractButton *button = FEntries->button(entry))
        button->setChecked(true);
    // ShowPicked loads the entry's colour into the picker and spin boxes under FUpdating, so the
    // selection itself is not an edit.
    ShowPicked(TAScanRenderer::Color(FStore.Scheme().EntryColor(entry)));
}

void TFormColor::PickColor(const QColor &color)
{
    TZQColorScheme scheme = FStore.Scheme();
    scheme.SetEntryColor(FEntry, RefOf(color));
    Change(scheme);
    // The picker already shows the colour. This call brings the HLS spin boxes in line with it.
    ShowPicked(color);
}

void TFormColor::SetGridIntensity(int intensity)
{
    TZQColorScheme scheme = FStore.Scheme();
    scheme.SetGridIntensity(intensity);
    Change(scheme);
}

void TFormColor::SetClipAlpha(int alpha)
{
    TZQColorScheme scheme = FStore.Scheme();
    // Clamping keeps the alpha within 0..255 even though the slider range already limits it.
    scheme.ClipAlpha = std::clamp(alpha, 0, 255);
    Change(scheme);
}

void TFormColor::SetRestAlpha(int alpha)
{
    TZQColorScheme scheme = FStore.Scheme();
    scheme.RestAlpha = std::clamp(alpha, 0, 255);
    Change(scheme);
}

void TFormColor::Change(const TZQColorScheme &scheme)
{
    // With FUpdating set, the store's Changed handler skips its ShowScheme while the store is
    // written. ShowScheme then runs exactly once afterwards.
    FUpdating = true;
    const bool written = FStore.SetScheme(scheme);
    FUpdating = false;
    ShowScheme();
    if (!written)
        FDialog.ShowMessage(FStore.Error());
}

bool TFormColor::LoadScheme(const QString &fileName)
{
    FUpdating = true;
    const bool loaded = FStore.LoadFile(fileName);
    FUpdating = false;
    ShowScheme();
    // Reselecting the current entry loads its colour from the loaded scheme into the picker and
    // spin boxes.
    SelectEntry(FEntry);
    if (!loaded)
        FDialog.ShowMessage(FStore.Error());
    return loaded;
}

bool TFormColor::SaveScheme(const QString &fileName)
{
    const bool saved = FStore.SaveFile(fileName);
    if (!saved)
        FDialog.ShowMessage(FStore.Error());
    return saved;
}

void TFormColor::RestoreColors()
{
    if (FDialog.AskQuestion(tr("Reset colors ?")) != IUserDialog::TAnswer::Yes)
        return;
    // Restored() replaces the whole scheme. The current entry is then reselected, so the picker
    // shows its restored colour.
    Change(TZQColorScheme::Restored());
    SelectEntry(FEntry);
}

void TFormColor::reject()
{
    // With no change, reject closes without asking. Answering anything but Yes keeps the dialog
    // open, and Yes writes the remembered scheme back before closing.
    if (!(FStore.Scheme() == FRemembered)) {
        if (FDialog.AskQuestion(tr("Discard changes?")) != IUserDialog::TAnswer::Yes)
            return;
        Change(FRemembered);
    }
    QDialog::reject();
}

THlsColor TFormColor::PickedHls() const
{
    return RgbToHls(RefOf(FPicker->currentColor()));
}

void TFormColor::ShowScheme()
{
    const TZQColorScheme &scheme = FStore.Scheme();
    for (int i = 0; i < ceEntryCount; ++i) {
        QPalette palette = FPanels[std::size_t(i)]->palette();
        palette.setColor(QPalette::Window, TAScanRenderer::Color(scheme.EntryColor(TZQColorEntry(i))));
        FPanels[std::size_t(i)]->setPalette(palette);
    }
    // The sliders are set under FUpdating, so their valueChanged does not write the same values
    // back to the store.
    FUpdating = true;
    FIntensity->setValue(scheme.GridIntensity);
    FClipAlpha->setValue(scheme.ClipAlpha);
    FRestAlpha->setValue(scheme.RestAlpha);
    FUpdating = false;
}

void TFormColor::ShowPicked(const QColor &color)
{
    FUpdating = true;
    FPicker->setCurrentColor(color);
    const THlsColor hls = RgbToHls(RefOf(color));
    FHue->setValue(hls.Hue);
    FLightness->setValue(hls.Lightness);
    FSaturation->setValue(hls.Saturation);
    FUpdating = false;
}

void TFormColor::HlsEdited()
{
    // The spin boxes' HLS is turned into RGB. The picker is then updated under FUpdating, so
    // PickColor does not run and ShowPicked does not overwrite the typed HLS values with ones
    // converted back from RGB.
    const TColorRef color = HlsToRgb({FHue->value(), FLightness->value(), FSaturation->value()});
    TZQColorScheme scheme = FStore.Scheme();
    scheme.SetEntryColor(FEntry, color);
    Change(scheme);
    FUpdating = true;
    FPicker->setCurrentColor(TAScanRenderer::Color(color));
    FUpdating = false;
}

void TFormColor::ShowMenu()
{
    // The menu runs modally at the cursor. An empty file name from a chooser means it was
    // cancelled, and nothing happens. "Close" accepts, which keeps the current scheme without
    // asking.
    QMenu menu(this);
    const QStringList filters{tr("Color schemes (*.ZQC *.zqc)")};
    menu.addAction(tr("Load colors"), this, [this, filters] {
        const QString file = FDialog.ChooseFile(tr("Load colors"), FDataDir, filters);
        if (!file.isEmpty())
            LoadScheme(file);
    });
    menu.addAction(tr("Save colors"), this, [this, filters] {
        const QString file = FDialog.ChooseSaveFile(tr("Save colors"), FDataDir, filters, QStringLiteral("zqc"));
        if (!file.isEmpty())
            SaveScheme(file);
    });
    menu.addAction(tr("Restore colors"), this, &TFormColor::RestoreColors);
    menu.addSeparator();
    menu.addAction(tr("Close"), this, &TFormColor::accept);
    menu.exec(QCursor::pos());
}
