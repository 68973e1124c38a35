#pragma once

#include "Buffer.h"
#include "ErrMsg.h"
#include "TelegramData.h"

#include <QtGlobal>

#include <array>
#include <vector>

// Ties the gauge's answers to the requests they belong to. The gauge answers
// in order and numbers its answers: the answer to the empty line (the ping)
// carries 32, every further answer one more, up to 127. After a time-out, a
// garbled answer or a failed send nothing tells whether an older answer is
// still on its way, so before the next request a ping must be answered with
// 32: everything older has arrived by then and is passed over.
//
// It also keeps the answer times of the connection, so a read that may be
// repeated safely need not wait the whole time-out for an answer that is lost.
class TAnswerPairing
{
public:
    // Answer times needed before a read waits less than the full time-out.
    static constexpr int MinSamples = 20;
    // The shortest quick wait, whatever the answer times say.
    static constexpr quint32 QuickFloorMs = 40;

    // A new link: nothing is known of the gauge's counter or its pace.
    void Reset();

    bool ResyncNeeded() const { return FResyncNeeded; }
    // Time-out, garbled answer, failed send or cancel: the next request
    // waits for a ping answered with 32.
    void LostTrack() { FResyncNeeded = true; }

    // Whether telegram (decoded with result decode) answers request.
    bool Belongs(const TBuffer &request, const TTelegramData &telegram, TErrMsg decode) const;
    // An answer was taken for request.
    void Taken(const TBuffer &request, const TTelegramData &telegram, TErrMsg decode);

    // The read commands that a caller may repeat safely after a lost answer
    // (file read, parameter read, tree read, quick info); the ping goes with
    // them.
    static bool IsRepeatableRead(const TBuffer &request);
    static bool IsPing(const TBuffer &request);

    // How long to wait for the answer to request: the full time-out, or,
    // for a repeatable read on a connection whose answer times are known,
    // three times their 95th percentile or twice the longest of them,
    // whichever is more (at least QuickFloorMs, at most the full time-out):
    // a link or machine that stalls now and then keeps waiting long enough. After a quick wait ran out, every request waits fully
    // until a read is answered again, so a gauge that is only slow is not
    // taken for a lost one twice.
    quint32 WaitMs(const TBuffer &request, quint32 fullTimeoutMs) const;
    bool IsQuickWait(const TBuffer &request, quint32 fullTimeoutMs) const
    {
        return WaitMs(request, fullTimeoutMs) < fullTimeoutMs;
    }
    void QuickWaitRanOut() { FQuickFailed = true; }
    // The time from the end of a send to its answer.
    void AddAnswerTime(qint64 ns);
    // The 95th percentile of the answer times kept, in ns (0 without any).
    qint64 AnswerTimeP95() const;
    qint64 LongestAnswerTime() const;

private:
    static int CounterOf(const TTelegramData &telegram) { return telegram.AnswerByte + 32; }

    bool FResyncNeeded = false;
    bool FQuickFailed = false;
    // The counter the next answer of each sender must carry; 0 when unknown
    // or when the counter has stopped at its top.
    std::array<quint8, 256> FExpected{};
    std::vector<qint64> FAnswerTimes;
    size_t FNextTime = 0;
};
