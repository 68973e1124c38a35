#pragma once

#include "DisplayPicture.h"

#include <QString>
#include <QStringList>

#include <functional>

class IUserDialog;
class TGauge2;

// The gauge operated from the PC: a key pressed, then the display read back
// line by line into a picture. The display's size comes from the first
// line's answer (16 bytes: 128 x 64 monochrome, 40 bytes: 160 x 160 grey);
// the gauge group only decides the size shown before that. A failed line
// read ends the refresh; the rows not read stay white.
class TGaugeRemote
{
public:
    // The keys the gauge takes: "1", "2", "3", "U", "D", "O", "E".
    static const QStringList KeyNames;

    enum TRefresh { rfDone, rfBusy, rfFailed };

    // gaugeGroup 1 or 2: compact gauge with the monochrome display; 3 grey.
    TGaugeRemote(TGauge2 &gauge, int gaugeGroup, IUserDialog *dialog = nullptr);

    // Presses key (none when empty), waits about 110 ms and reads the whole
    // display. rfBusy when a refresh is running already (nothing is done).
    TRefresh Refresh(const QString &key = {});
    bool Busy() const { return FBusy; }
    // Whether the last key press was answered.
    bool KeyAnswered() const { return FKeyAnswered; }
    // Rows read by the last refresh.
    int LinesRead() const { return FLinesRead; }
    const TDisplayPicture &Picture() const { return FPicture; }

    // Before each line is read (the row shows the red progress line) and
    // after its pixels were set; the picture may change size at line 0.
    std::function<void(int line)> OnLineStart;
    std::function<void(int line)> OnLineRead;
    // Waiting: processes pending events (the default sleeps only).
    std::function<void()> OnIdle;

private:
    bool ReadLine(int line);

    TGauge2 &FGauge;
    IUserDialog *FDialog;
    int FWidth;
    int FHeight;
    bool FBusy = false;
    bool FKeyAnswered = false;
    int FLinesRead = 0;
    TDisplayPicture FPicture;
};
