#pragma once

#include <QtGlobal>

class TZYKComm2Item;

// Keeps a connection item's receive time-out and retry count as they were
// when the guard was made and puts both back when it goes, however the work
// in between ends. The second constructor also sets new values for that
// work.
class TTransactionSettingsGuard
{
public:
    explicit TTransactionSettingsGuard(TZYKComm2Item &item);
    TTransactionSettingsGuard(TZYKComm2Item &item, quint32 receiveTimeoutMs, quint32 retryMax);
    ~TTransactionSettingsGuard();
    TTransactionSettingsGuard(const TTransactionSettingsGuard &) = delete;
    TTransactionSettingsGuard &operator=(const TTransactionSettingsGuard &) = delete;

private:
    TZYKComm2Item &FItem;
    quint32 FReceiveTimeout;
    quint32 FRetryMax;
};
