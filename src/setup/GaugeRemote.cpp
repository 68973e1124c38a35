/*
 * Mirrors the gauge's display on the PC by reading it line by line into a TDisplayPicture, after
 * an optional key press. Refresh refuses re-entry, sends the key, waits while running the idle
 * hook, then reads every row through ReadLine. ReadLine marks its row red until the data arrives
 * and on the first line takes the display size from the answer's format. The callbacks report
 * progress for each line.
 */
#include "GaugeRemote.h"

#include "base/UserDialog.h"
#include "comm/commands/Gauge2.h"

#include <QScopedValueRollback>
#include <QThread>

const QStringList TGaugeRemote::KeyNames = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("O"),
                                            QStringLiteral("E")};

namespace {
// 128x64 monochrome, or 160x160 grey for gauge group 3.
constexpr int MonoWidth = 128, MonoHeight = 64, GreySize = 160;
}

TGaugeRemote::TGaugeRemote(TGauge2 &gauge, int gaugeGroup, IUserDialog *dialog)
    : FGauge(gauge)
    , FDialog(dialog)
    , FWidth(gaugeGroup == 3 ? GreySize : MonoWidth)
    , FHeight(gaugeGroup == 3 ? GreySize : MonoHeight)
{
    FPicture.Reset(FWidth, FHeight);
}

TGaugeRemote::TRefresh TGaugeRemote::Refresh(const QString &key)
{
    if (FBusy)
        return rfBusy;
    // FBusy is restored on every return, so a failed refresh does not block the next; a call made
    // from OnIdle meanwhile gets rfBusy.
    const QScopedValueRollback busy(FBusy, true);
    FPicture.Reset(FWidth, FHeight);
    FLinesRead = 0;
    FKeyAnswered = false;
    if (!key.isEmpty()) {
        FKeyAnswered = FGauge.Key.Execute(key);
        if (FDialog)
            FDialog->Beep();
    }
    // The gauge redraws its screen after a key.
    for (int round = 0; round < 11; ++round) {
        if (OnIdle)
            OnIdle();
        QThread::msleep(10);
    }
    for (int line = 0; line < FHeight; ++line) {
        if (!ReadLine(line))
            return rfFailed;
    }
    return rfDone;
}

bool TGaugeRemote::ReadLine(int line)
{
    // The row stays red if its read fails.
    FPicture.FillRow(line, TDisplayPicture::Red);
    if (OnLineStart)
        OnLineStart(line);
    TGauge2DisplayLine &read = FGauge.DisplayLine;
    read.LineFormat.clear();
    if (!read.Execute(uint8_t(line)) || read.LineFormat.isEmpty())
        return false;
    if (line == 0) {
        // The first answer tells the display's size.
        const bool grey = read.LineFormat == QLatin1String("7X00");
        const int width = grey ? GreySize : MonoWidth;
        const int height = grey ? GreySize : MonoHeight;
        if (width != FWidth || height != FHeight) {
            FWidth = width;
            FHeight = height;
            FPicture.Reset(FWidth, FHeight);
        }
    }
    FPicture.SetRow(line, read.Pixels.data());
    ++FLinesRead;
    if (OnLineRead)
        OnLineRead(line);
    return true;
}
