#pragma once

#include "setup/GaugeRemote.h"

#include <QDialog>
#include <QImage>

#include <map>

class IUserDialog;
class QLabel;
class QPushButton;
class TGauge2;

// The remote control of the gauge: a drawn gauge with its display mirrored
// from the device and its seven keys as click areas (btnF1 ... btnEsc). A
// click presses the key and reads the whole display again, a red line
// showing the progress; "Save as..." writes the display as a bitmap, or as
// PNG for a name ending in ".png".
class TFormGaugeControl : public QDialog
{
    Q_OBJECT
public:
    // gaugeGroup 1 or 2: compact gauge (128 x 64 display), 3: 160 x 160.
    TFormGaugeControl(TGauge2 &gauge, int gaugeGroup, IUserDialog &dialog, const QString &folder,
                      QWidget *parent = nullptr);

    // A key area clicked (or the first read with an empty key).
    void KeyClick(const QString &key);
    void SaveAsClick();
    const TGaugeRemote &Remote() const { return FRemote; }
    // The display as shown.
    QImage DisplayImage() const;
    QPushButton *KeyButton(const QString &key) const { return FKeys.at(key); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Build();
    void ShowPicture();

    TGaugeRemote FRemote;
    IUserDialog &FDialog;
    QString FFolder;
    int FGroup;
    QLabel *FDisplay = nullptr;
    QPushButton *FSaveAs = nullptr;
    std::map<QString, QPushButton *> FKeys;
    QString FCaption;
};
