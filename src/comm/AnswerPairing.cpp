/*
 * Pairs the gauge's numbered answers with requests and sizes the wait for them. A transaction asks
 * Belongs before it takes a received telegram and calls Taken afterwards. Taken advances the
 * expected counter of that sender or, after a garbled frame, forgets it and asks for a resync.
 * Answer times go into a ring of the latest 64, which WaitMs reads to shorten the wait for
 * repeatable reads.
 */
#include "AnswerPairing.h"

#include "TelegramCodec.h"

#include <algorithm>

namespace {

// Size of the answer-time ring; once it is full, the oldest entry is overwritten.
constexpr size_t KeptAnswerTimes = 64;
constexpr int TopCounter = 127;

// Starred words of the reads a caller may repeat after a lost answer.
constexpr const char *RepeatableReads[] = {"FFR", "FPR", "FTG", "FBQ"};

bool IsAnswerKind(quint32 kind)
{
    return kind == fkAnswer || kind == fkAnswerForm16;
}

} // namespace

void TAnswerPairing::Reset()
{
    FResyncNeeded = false;
    FQuickFailed = false;
    // Zero means no counter is known, so Belongs accepts any answer from that sender until one has
    // been taken.
    FExpected.fill(0);
    // Another link may answer at another pace.
    FAnswerTimes.clear();
    FNextTime = 0;
}

bool TAnswerPairing::Belongs(const TBuffer &request, const TTelegramData &telegram, TErrMsg decode) const
{
    if (IsPing(request))
        return decode == emNone && IsAnswerKind(telegram.Kind) && CounterOf(telegram) == 32;
    // A garbled answer carries no counter that can be trusted: it is taken
    // (its short payload fails the command) and the next request resyncs.
    if (decode != emNone || !IsAnswerKind(telegram.Kind))
        return true;
    const quint8 expected = FExpected[telegram.SourceAdr];
    return expected == 0 || CounterOf(telegram) == expected;
}

void TAnswerPairing::Taken(const TBuffer &request, const TTelegramData &telegram, TErrMsg decode)
{
    quint8 &expected = FExpected[telegram.SourceAdr];
    if (decode != emNone) {
        expected = 0;
        FResyncNeeded = true;
        return;
    }
    if (!IsAnswerKind(telegram.Kind))
        return;
    const int counter = CounterOf(telegram);
    // After 127 the expectation falls back to 0 (unknown) instead of wrapping, so any counter is
    // accepted until the next ping. For example, counter 40 expects 41 next.
    expected = counter < TopCounter ? quint8(counter + 1) : 0;
    if (IsPing(request))
        FResyncNeeded = false;
    else if (IsRepeatableRead(request))
        FQuickFailed = false;
}

bool TAnswerPairing::IsPing(const TBuffer &request)
{
    return request.Count() == 1 && request[1] == PingCommandByte;
}

bool TAnswerPairing::IsRepeatableRead(const TBuffer &request)
{
    if (IsPing(request))
        return true;
    // A starred command has the top bit set in its first byte. The masked first byte and the next
    // two bytes are compared with the table, so 0x80|'F', 'F', 'R' matches "FFR". Fewer than three
    // bytes never match.
    if (request.Count() < 3 || !(request[1] & 0x80))
        return false;
    const char word[3] = {char(request[1] & 0x7F), char(request[2]), char(request[3])};
    return std::any_of(std::begin(RepeatableReads), std::end(RepeatableReads),
                       [&](const char *read) { return std::equal(word, word + 3, read); });
}

quint32 TAnswerPairing::WaitMs(const TBuffer &request, quint32 fullTimeoutMs) const
{
    if (FQuickFailed || FAnswerTimes.size() < size_t(MinSamples) || !IsRepeatableRead(request))
        return fullTimeoutMs;
    // Example: a 95th percentile of 4 ms and a longest time of 7 ms give max(12, 14) = 14 ms, plus
    // 1 gives 15 ms, which the clamp then raises to QuickFloorMs (40).
    const qint64 quickMs = std::max(3 * AnswerTimeP95(), 2 * LongestAnswerTime()) / 1000000 + 1;
    return quint32(std::clamp<qint64>(quickMs, QuickFloorMs, fullTimeoutMs));
}

void TAnswerPairing::AddAnswerTime(qint64 ns)
{
    if (FAnswerTimes.size() < KeptAnswerTimes) {
        FAnswerTimes.push_back(ns);
    } else {
        FAnswerTimes[FNextTime] = ns;
        FNextTime = (FNextTime + 1) % KeptAnswerTimes;
    }
}

qint64 TAnswerPairing::LongestAnswerTime() const
{
    return FAnswerTimes.empty() ? 0 : *std::max_element(FAnswerTimes.begin(), FAnswerTimes.end());
}

qint64 TAnswerPairing::AnswerTimeP95() const
{
    if (FAnswerTimes.empty())
        return 0;
    std::vector<qint64> sorted = FAnswerTimes;
    // Nearest-rank index: 64 times give (6080 + 99) / 100 - 1 = 60, the 61st smallest; a single
    // time gives index 0.
    const size_t at = (sorted.size() * 95 + 99) / 100 - 1;
    std::nth_element(sorted.begin(), sorted.begin() + at, sorted.end());
    return sorted[at];
}
