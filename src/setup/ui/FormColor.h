#pragma once

#include "setup/ZQColorSchemeStore.h"

#include <QDialog>

#include <array>

class IUserDialog;
class QButtonGroup;
class QColorDialog;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

// "Edit colors": picks the colours of the ultrasonic editor's graph, echo
// panel and sound-velocity window. Every change goes into the scheme store
// at once (which writes it and tells the graphs to redraw); Cancel puts the
// scheme back as it was when the window was shown. The picker is a colour
// dialog embedded in the window, with hue, lightness and saturation on the
// 0..240 scale beside it.
class TFormColor : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ShownLayerCount = 5;

    TFormColor(TZQColorSchemeStore &store, IUserDialog &dialog, const QString &dataDir, QWidget *parent = nullptr);

    // Remembers the scheme and selects "Background".
    void Show();

    void SelectEntry(TZQColorEntry entry);
    TZQColorEntry SelectedEntry() const { return FEntry; }
    // As if the colour were picked for the selected entry.
    void PickColor(const QColor &color);
    void SetGridIntensity(int intensity);
    void SetClipAlpha(int alpha);
    void SetRestAlpha(int alpha);
    bool LoadScheme(const QString &fileName);
    bool SaveScheme(const QString &fileName);
    // "Restore colors", after asking.
    void RestoreColors();

    QColorDialog *Picker() const { return FPicker; }
    // The picked colour on the 0..240 scale.
    THlsColor PickedHls() const;

public slots:
    void reject() override;

private:
    void BuildEntries(QGridLayout *grid);
    QWidget *BuildPicker();
    QWidget *BuildSliders();
    QWidget *BuildButtons();
    void Change(const TZQColorScheme &scheme);
    void ShowScheme();
    void ShowPicked(const QColor &color);
    void HlsEdited();
    void ShowMenu();

    TZQColorSchemeStore &FStore;
    IUserDialog &FDialog;
    QString FDataDir;
    TZQColorScheme FRemembered;
    TZQColorEntry FEntry = ceBackground;
    bool FUpdating = false;
    QButtonGroup *FEntries = nullptr;
    std::array<QLabel *, ceEntryCount> FPanels{};
    QColorDialog *FPicker = nullptr;
    QSpinBox *FHue = nullptr;
    QSpinBox *FLightness = nullptr;
    QSpinBox *FSaturation = nullptr;
    QSlider *FIntensity = nullptr;
    QSlider *FClipAlpha = nullptr;
    QSlider *FRestAlpha = nullptr;
};
