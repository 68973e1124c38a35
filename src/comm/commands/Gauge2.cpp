/*
 * Wraps one connection item. The constructor saves the item's telegram handler and installs one
 * that forwards to it; the destructor puts the saved handler back, so the item is never left
 * calling a handler bound to a destroyed facade. The parameter operations read the directory once
 * into a list, then look entries up by upper-case name to read or write values by their ID.
 * Resynchronise pings the gauge under temporary time-out and retry settings, pausing through
 * Pause, which keeps the item idle-processing.
 */
#include "Gauge2.h"

#include "comm/TransactionSettingsGuard.h"

#include <QElapsedTimer>

#include <thread>

TGauge2::TGauge2(TZYKComm2Item &connection) : FConnection(connection)
{
    FPreviousOnTelegram = FConnection.OnTelegram;
    FConnection.OnTelegram = [this](QObject *sender, const TTelegramData &telegram, TBuffer &response) {
        if (FPreviousOnTelegram)
            FPreviousOnTelegram(sender, telegram, response);
    };
}

TGauge2::~TGauge2()
{
    FConnection.OnTelegram = FPreviousOnTelegram;
}

bool TGauge2::ReadParamList(TGauge2ParamList &list)
{
    list.clear();
    // A gauge that refuses the count keeps no parameter table; a count that
    // got no answer tells nothing.
    if (!FileParamRead.ReadParamCount())
        return FileParamRead.Refused();
    const int count = FileParamRead.ParamCount;
    list.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        // A failed entry ends the read with false; the list keeps its full size, with default
        // entries from index i on.
        if (!FileParamRead.ReadParamEntry(uint8_t(i)))
            return false;
        TGauge2ParamEntry &entry = list[size_t(i)];
        entry.Typ = FileParamRead.ParamTyp;
        entry.Size = FileParamRead.ParamCount;
        entry.ID = FileParamRead.ParamID;
        // Names are stored upper case and cut to MaxParamName, so FindParam's exact comparison of
        // the upper-cased name finds any name of up to 20 characters regardless of case; a longer
        // name never matches.
        entry.Name = FileParamRead.ParamName.toUpper().left(MaxParamName);
    }
    return true;
}

int TGauge2::FindParam(const TGauge2ParamList &list, const QString &name)
{
    const QString wanted = name.toUpper();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name == wanted)
            return int(i);
    }
    return -1;
}

bool TGauge2::ReadParamByName(const TGauge2ParamList &list, const QString &name, uint8_t sub, TBuffer &value)
{
    value = TBuffer{};
    const int index = FindParam(list, name);
    if (index < 0)
        return false;
    if (!FileParamRead.ReadParamValue(list[size_t(index)].ID, sub))
        return false;
    value = FileParamRead.ParamValue;
    // An empty value counts as failure even when the transaction itself succeeded.
    return value.Count() != 0;
}

bool TGauge2::WriteParamByName(const TGauge2ParamList &list, const QString &name, const TBuffer &data, uint8_t sub)
{
    const int index = FindParam(list, name);
    if (index < 0)
        return false;
    return FileParamWrite.Execute(list[size_t(index)].ID, sub, data);
}

bool TGauge2::Resynchronise(const TResyncPlan &plan)
{
    // The guard restores the item's time-out and retry count on every return below.
    TTransactionSettingsGuard saved(FConnection);
    if (plan.ReceiveTimeoutMs >= 0)
        FConnection.SetReceiveTimeout(quint32(plan.ReceiveTimeoutMs));
    if (plan.RetryMax >= 0)
        FConnection.SetRetryMax(quint32(plan.RetryMax));
    for (int ping = 0; ping < plan.Pings; ++ping) {
        if (FConnection.State() != isOpen)
            return false;
        if (plan.Pause == TResyncPlan::paBeforeEveryPing)
            Pause(plan.PauseMs);
        // Checked again after the pause, which may have run long or been cut short by a cancel.
        if (FConnection.CancelRequested() || FConnection.State() != isOpen)
            return false;
        if (FConnection.Ping())
            return true;
        if (plan.Pause == TResyncPlan::paAfterFailedPing)
            Pause(plan.PauseMs);
    }
    return false;
}

bool TGauge2::WaitForGauge(int pauseMs)
{
    TResyncPlan plan;
    plan.PauseMs = pauseMs;
    plan.ReceiveTimeoutMs = 1000;
    plan.RetryMax = 0;
    return Resynchronise(plan);
}

void TGauge2::Pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !FConnection.CancelRequested()) {
        FConnection.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
