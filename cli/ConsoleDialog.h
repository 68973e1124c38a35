/*
 * A console IUserDialog for the command line. Messages go straight to stderr, and questions are
 * printed and always answered No. The status text is only stored, and progress is drawn as a
 * 30-column bar redrawn on one line. Messages first erase any shown bar, and LastMessage lets
 * callers avoid printing a text twice.
 */
#pragma once

#include "CliCommand.h"

#include "base/UserDialog.h"

#include <QTextStream>

#include <algorithm>
#include <unistd.h>

// Messages and status texts go to stderr; progress is a bar that redraws
// itself in place when stderr is a terminal.
class TConsoleDialog : public IUserDialog
{
public:
    // The terminal check runs once; when stderr is not a terminal, progress is never drawn.
    explicit TConsoleDialog(QTextStream &err) : FErr(err), FTerminal(isatty(STDERR_FILENO)) {}

    void ShowMessage(const QString &text) override
    {
        EndBar();
        FErr << PrintableText(text) << Qt::endl;
        FLastMessage = text;
    }
    TAnswer AskQuestion(const QString &text, bool) override
    {
        ShowMessage(text);
        return TAnswer::No;
    }
    void ShowStatus(const QString &text) override { FStatus = text; }
    void ShowProgress(qint64 step, qint64 total) override
    {
        if (!FTerminal)
            return;
        if (total <= 0) {
            EndBar();
            return;
        }
        constexpr int Width = 30;
        // For step 15 of 60, filled = 15*30/60 = 7 columns and the percentage is 25. std::min caps
        // filled at 30 when step exceeds total.
        const int filled = int(std::min<qint64>(Width, step * Width / total));
        FErr << '\r' << '[' << QString(filled, u'#') << QString(Width - filled, u' ') << "] "
             << qSetFieldWidth(3) << int(step * 100 / total) << qSetFieldWidth(0) << "% " << PrintableText(FStatus.left(40))
             << "\x1b[K" << Qt::flush;
        FBarShown = true;
    }
    void Beep() override {}
    QString Status() const { return FStatus; }
    QString LastMessage() const { return FLastMessage; }

private:
    void EndBar()
    {
        if (FBarShown)
            FErr << "\r\x1b[K" << Qt::flush;
        FBarShown = false;
    }

    QTextStream &FErr;
    bool FTerminal;
    bool FBarShown = false;
    QString FStatus;
    QString FLastMessage;
};
