/*
 * Saves a connection item's receive time-out and retry count on construction and writes them back
 * on destruction. The three-argument form saves first, through the one-argument constructor, and
 * then applies the new values.
 */
#include "TransactionSettingsGuard.h"

#include "ZYKComm2Item.h"

TTransactionSettingsGuard::TTransactionSettingsGuard(TZYKComm2Item &item)
    : FItem(item), FReceiveTimeout(item.ReceiveTimeout()), FRetryMax(item.RetryMax())
{
}

TTransactionSettingsGuard::TTransactionSettingsGuard(TZYKComm2Item &item, quint32 receiveTimeoutMs, quint32 retryMax)
    : TTransactionSettingsGuard(item)
{
    item.SetReceiveTimeout(receiveTimeoutMs);
    item.SetRetryMax(retryMax);
}

TTransactionSettingsGuard::~TTransactionSettingsGuard()
{
    FItem.SetReceiveTimeout(FReceiveTimeout);
    FItem.SetRetryMax(FRetryMax);
}
