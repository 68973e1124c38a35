/*
 * Builds each gauge file operation as one logged step on top of the TGauge2 commands. RunStep
 * writes the log line, sets the connection's retry count to 0 for the step and calls the attempt
 * until it is done, aborts or runs out of attempts. Checked turns a failed command into a result
 * by resynchronising and reading the gauge's error byte. The PC-mode calls share
 * FRememberedActiveBatch: EnterPCMode stores the batch it closes, LeavePCMode reopens it and
 * resets it to -1, and OnCheckTimer is switched off on entry and back on when leaving.
 */
#include "GaugeFileSteps.h"

#include "comm/TransactionSettingsGuard.h"

namespace {
// Four upper-case hex digits of the low 16 bits: 10 gives "000A" and -1 gives "FFFF".
QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}
} // namespace

TGaugeFileSteps::TGaugeFileSteps(TGauge2 &gauge, TTransferLog &log) : FGauge(gauge), FLog(log) {}

bool TGaugeFileSteps::Resynchronise(int waitMs)
{
    return FGauge.WaitForGauge(waitMs);
}

bool TGaugeFileSteps::ErrorCheck(int waitMs)
{
    return Resynchronise(waitMs) && FGauge.GetInfo.Execute('G', "E") && FGauge.GetInfo.GaugeE == 0;
}

TGaugeFileSteps::TAttemptResult TGaugeFileSteps::Checked(const TZYKDeviceFunction2 &command, bool commandDone,
                                                         int errorCheckMs)
{
    if (commandDone)
        return arDone;
    // Only a command that got no answer may have been carried out; one the
    // gauge refused was not, whatever its error state says.
    if (command.Refused())
        return arFailed;
    // When the gauge no longer answers, a further attempt cannot help, so the step is aborted
    // instead of repeated.
    if (!Resynchronise(errorCheckMs))
        return arAbort;
    return FGauge.GetInfo.Execute('G', "E") && FGauge.GetInfo.GaugeE == 0 ? arDone : arFailed;
}

bool TGaugeFileSteps::RunStep(const QString &text, int resyncMs, const TAttempt &attempt, const QString &okText,
                              int attempts)
{
    FLog.BeginLine(text);
    TZYKComm2Item &item = FGauge.Connection();
    TTransactionSettingsGuard settings(item);
    item.SetRetryMax(0);
    TAttemptResult result = arFailed;
    // Only arFailed repeats; arDone and arAbort end the loop at once.
    for (int i = 0; i < attempts && result == arFailed; ++i) {
        // A repeat first resynchronises the gauge. A cancel, a connection that is no longer open
        // or a failed resync breaks out with the result still arFailed, so the step logs "Error".
        if (item.CancelRequested() || item.State() != isOpen || (i > 0 && !Resynchronise(resyncMs)))
            break;
        result = attempt();
    }
    const bool done = result == arDone;
    FLog.EndLine(done ? (okText.isEmpty() ? QStringLiteral("OK") : okText) : QStringLiteral("Error"));
    return done;
}

bool TGaugeFileSteps::GetActiveBatch(int &index)
{
    index = 0;
    TGauge2FileBatch &batch = FGauge.FileBatch;
    QString okText;  // read by RunStep when the line ends
    // The ok text gets the index only once the attempt has read it; an OpenHandle of 3 logs "OK
    // [ActBatchIndex=0x0003]".
    const bool done = RunStep(QStringLiteral("Get active batch treeindex >"), 600, [&] {
        if (!batch.Execute('I'))
            return arFailed;
        okText = QStringLiteral("OK [ActBatchIndex=0x%1]").arg(Hex4(batch.OpenHandle));
        return arDone;
    }, okText);
    if (done)
        index = batch.OpenHandle;
    return done;
}

bool TGaugeFileSteps::OpenBatch(int number)
{
    TGauge2FileBatch &batch = FGauge.FileBatch;
    return RunStep(QStringLiteral("Open batch [%1] >").arg(number), 600, [&] {
        if (!batch.Execute('I'))
            return arFailed;
        // A batch that is already open needs no open command.
        if (batch.OpenHandle == number)
            return arDone;
        return Checked(batch, batch.Execute('O', uint16_t(number)), 700);
    });
}

bool TGaugeFileSteps::CloseActiveBatch()
{
    TGauge2FileBatch &batch = FGauge.FileBatch;
    return RunStep(QStringLiteral("Close activebatch >"), 500, [&] {
        if (!batch.Execute('I'))
            return arFailed;
        // With no batch open there is nothing to close.
        if (batch.OpenHandle == TGauge2FileBatch::NoBatch)
            return arDone;
        return Checked(batch, batch.Execute('C'), 500);
    });
}

bool TGaugeFileSteps::OpenFile(uint8_t type, uint16_t handle, uint8_t mode)
{
    return RunStep(QStringLiteral("Open file [Typ:%1  Hdl:%2] >").arg(type).arg(handle), 600, [&] {
        return Checked(FGauge.FileOpen, FGauge.FileOpen.Execute(type, handle, mode), 700);
    });
}

bool TGaugeFileSteps::CloseFile()
{
    return RunStep(QStringLiteral("Close file >"), 500, [&] {
        return FGauge.FileClose.Execute() ? arDone : arFailed;
    });
}

bool TGaugeFileSteps::CreateOrOpenFile(uint8_t type, uint16_t handle, uint8_t number, bool closeAfterwards)
{
    const QString text = QStringLiteral("Create or open new file (Typ=%1 Handle=0x%2 BatchNum=%3 >")
                             .arg(type).arg(Hex4(handle)).arg(number);
    const bool done = RunStep(text, 500, [&] {
        // A file the access table already lists is used as it is; only otherwise is a new one
        // created.
        if (FGauge.FileAccessTable.Execute('G', type, handle, number))
            return arDone;
        return Checked(FGauge.FileNew, FGauge.FileNew.Execute(type, handle, number), 600);
    });
    if (done && closeAfterwards)
        return CloseFile();
    return done;
}

bool TGaugeFileSteps::RemoveFile(uint8_t type, uint16_t handle, uint8_t number)
{
    TGauge2FileAccessTable &table = FGauge.FileAccessTable;
    return RunStep(QStringLiteral("Remove file >"), 600, [&] {
        if (!table.Execute('G', type, handle, number)) {
            // Only an answer that says "no such file" means it is gone; a
            // lost or refused answer says nothing.
            const bool noFile = table.Reply.Count() == 3;
            return noFile ? arDone : arFailed;
        }
        return FGauge.FileDelete.Execute(handle, type, number) ? arDone : arFailed;
    });
}

bool TGaugeFileSteps::DeleteTreeEntry(uint16_t index, int attempts, int resyncMs)
{
    TGauge2FileTreeGet &entry = FGauge.FileTreeGet;
    TGauge2FileTreeDelete &command = FGauge.FileTreeDelete;
    auto gone = [&] { return entry.Execute(QStringLiteral("A"), index) && entry.Reply.Count() > 15 && entry.Flags == 0; };
    FDeleteRefused = false;
    return RunStep(QStringLiteral("Delete treepool entry >"), resyncMs, [&] {
        if (!entry.Execute(QStringLiteral("A"), index) || entry.Reply.Count() <= 15)
            return arFailed;
        if (entry.Flags == 0)
            return arDone;
        // An unanswered delete may still have been carried out: the next
        // attempt reads the entry first.
        if (!command.Execute(index) || command.Reply.Count() != 1)
            return arFailed;
        switch (command.DeleteResult) {
        case TGauge2FileTreeDelete::Done:
            return gone() ? arDone : arFailed;
        case TGauge2FileTreeDelete::Refused:
            // arAbort stops the loop, so a refused delete is not sent again.
            FDeleteRefused = true;
            return arAbort;
        default:
            return arFailed;
        }
    }, {}, attempts);
}

bool TGaugeFileSteps::EnterPCMode(bool closeActiveBatch)
{
    // Cleared first, so that a failure before the active batch is read leaves LeavePCMode nothing
    // to reopen.
    FRememberedActiveBatch = -1;
    // The check timer goes off before PC mode is entered and stays off when entering fails;
    // LeavePCMode switches it on again.
    if (OnCheckTimer)
        OnCheckTimer(false);
    if (!FGauge.PCMode.Execute(1))
        return false;
    if (!closeActiveBatch)
        return true;
    int active = 0;
    if (!GetActiveBatch(active))
        return false;
    FRememberedActiveBatch = active;
    return CloseActiveBatch();
}

bool TGaugeFileSteps::InPCMode(const std::function<bool()> &work)
{
    const bool entered = EnterPCMode(true);
    // work runs only when entering succeeded. LeavePCMode is called first in the return
    // expression, so the && cannot skip it.
    const bool done = entered && work();
    return LeavePCMode() && done;
}

bool TGaugeFileSteps::LeavePCMode()
{
    // A remembered value of 0 or -1 comes from a failed or skipped read of the active batch and
    // reopens nothing either.
    bool done = true;
    // 0xFFFF is "no batch was open": there is nothing to reopen.
    if (FRememberedActiveBatch > 0 && FRememberedActiveBatch != TGauge2FileBatch::NoBatch)
        done = OpenBatch(FRememberedActiveBatch);
    FRememberedActiveBatch = -1;
    // PC mode is left even when reopening the batch failed; either failure makes the result false.
    done = FGauge.PCMode.Execute(0) && done;
    if (OnCheckTimer)
        OnCheckTimer(true);
    return done;
}
