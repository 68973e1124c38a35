/*
 * Two in-process transports share one TLoopbackLink. A write appends to the peer's pending buffer
 * under the link mutex. The peer drains that buffer in Arrived, either at once when FImmediate is
 * set or later through a call queued on the peer's FContext. The ends array lets each side check
 * whether the other still exists, and each destructor clears its own slot. HangUp closes this side
 * and queues PeerHungUp on the other, which reports the drop once.
 */
#include "LoopbackPort.h"

#include <QMetaObject>

#include <mutex>

struct TLoopbackLink
{
    std::mutex lock;
    QByteArray pending[2];        // bytes waiting for side 0 and side 1
    TLoopbackPort *ends[2] = {};  // guarded by lock
};

std::pair<std::unique_ptr<TLoopbackPort>, std::unique_ptr<TLoopbackPort>> TLoopbackPort::CreatePair()
{
    // Both ports hold the link, so it lives until the second one is destroyed. Sides 0 and 1 index
    // pending and ends.
    auto link = std::make_shared<TLoopbackLink>();
    std::unique_ptr<TLoopbackPort> a(new TLoopbackPort(link, 0));
    std::unique_ptr<TLoopbackPort> b(new TLoopbackPort(link, 1));
    return {std::move(a), std::move(b)};
}

TLoopbackPort::TLoopbackPort(std::shared_ptr<TLoopbackLink> link, int side)
    : FLink(std::move(link)), FSide(side)
{
    FLink->ends[FSide] = this;
}

TLoopbackPort::~TLoopbackPort()
{
    std::lock_guard guard(FLink->lock);
    FLink->ends[FSide] = nullptr;
}

TErrMsg TLoopbackPort::Open(const TPortSettings &)
{
    std::lock_guard guard(FLink->lock);
    // Open needs only that the other port still exists; the other port need not be open itself.
    FOpen = FLink->ends[1 - FSide] != nullptr;
    if (!FOpen)
        SetErrorText(QStringLiteral("The other end of the link is gone"));
    return FOpen ? emNone : emConnect;
}

void TLoopbackPort::Close()
{
    // Clearing this side's pending bytes keeps stale data from being delivered after a reopen.
    FOpen = false;
    std::lock_guard guard(FLink->lock);
    FLink->pending[FSide].clear();
}

bool TLoopbackPort::IsOpen() const
{
    return FOpen;
}

TErrMsg TLoopbackPort::Write(const QByteArray &bytes)
{
    if (!FOpen)
        return emSendData;
    TLoopbackPort *peer = nullptr;
    {
        std::lock_guard guard(FLink->lock);
        peer = FLink->ends[1 - FSide];
        if (!peer)
            return emSendData;
        FLink->pending[1 - FSide].append(bytes);
        // A non-immediate peer is reached through a queued Poll on its context's thread, and the
        // function returns while still holding the lock.
        if (!peer->FImmediate) {
            QMetaObject::invokeMethod(&peer->FContext, [peer] { peer->Poll(); }, Qt::QueuedConnection);
            return emNone;
        }
    }
    // Immediate delivery happens after the lock is released, because the peer's data handler may
    // call Write, and std::mutex is not recursive.
    peer->Arrived();
    return emNone;
}

void TLoopbackPort::PurgeReceive()
{
    std::lock_guard guard(FLink->lock);
    FLink->pending[FSide].clear();
}

void TLoopbackPort::Poll()
{
    Arrived();
}

void TLoopbackPort::Arrived()
{
    QByteArray bytes;
    {
        std::lock_guard guard(FLink->lock);
        // The swap takes all pending bytes in one step. Bytes that reach a closed side are
        // dropped, and Deliver ignores an empty array.
        bytes.swap(FLink->pending[FSide]);
    }
    if (FOpen)
        Deliver(reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int>(bytes.size()));
}

void TLoopbackPort::HangUp()
{
    FOpen = false;
    TLoopbackPort *peer = nullptr;
    {
        std::lock_guard guard(FLink->lock);
        peer = FLink->ends[1 - FSide];
    }
    if (peer)
        QMetaObject::invokeMethod(&peer->FContext, [peer] { peer->PeerHungUp(); }, Qt::QueuedConnection);
}

void TLoopbackPort::PeerHungUp()
{
    // A side that is already closed, through Close or HangUp, reports nothing, so the drop is
    // reported at most once.
    if (!FOpen)
        return;
    FOpen = false;
    ReportState(false, 0);
}
