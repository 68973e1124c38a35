/*
 * Makes one tree insert on the gauge happen at most once, even when an answer is lost. Insert
 * first notes the first free tree index, with retries. Each attempt then reads the current free
 * index and scans the entries from the noted index up to it for an element of the pending type and
 * handle. It inserts only when no such element is found and the current slot reads as free.
 * FPending, FFirstFree and FNoted are shared by Insert, Scan, Matches and DeleteInserted, so
 * DeleteInserted works on the range and element of the last Insert.
 */
#include "TreeElementInsert.h"

#include "comm/steps/GaugeFileSteps.h"

#include "comm/TransactionSettingsGuard.h"

namespace {
// Flags value that an "A" read gives for an empty tree slot; Scan only lets an insert go ahead
// when the entry at the current free index carries it.
constexpr uint16_t FreeSlot = 0xFFFF;
constexpr int ResyncMs = 600;
} // namespace

TTreeElementInsert::TTreeElementInsert(TGaugeFileSteps &steps) : FSteps(steps) {}

bool TTreeElementInsert::FreeIndex(uint16_t &index)
{
    TGauge2FileTreeGetInfo &info = FSteps.Gauge().FileTreeGetInfo;
    // A failed request or an empty reply reports no free index and leaves index as it was.
    if (!info.Execute(true) || info.Reply.Count() == 0)
        return false;
    index = info.FreeSector;
    return true;
}

bool TTreeElementInsert::Matches() const
{
    const TGauge2FileTreeGet &entry = FSteps.Gauge().FileTreeGet;
    // Both the type (Flags) and the handle must equal the pending ones for an element to count as
    // the one being inserted.
    return entry.Flags == FPending.ElementType && entry.Handle == FPending.Handle;
}

TTreeElementInsert::TScan TTreeElementInsert::Scan(uint16_t current, int &foundIndex)
{
    TGauge2FileTreeGet &entry = FSteps.Gauge().FileTreeGet;
    foundIndex = -1;
    // The counter is uint32_t so that a current of 0xFFFF still ends the loop instead of wrapping.
    // Example: FFirstFree 40 and current 42 reads 40 and 41 looking for the element, then 42,
    // which must be free.
    for (uint32_t index = FFirstFree; index <= current; ++index) {
        // Replies of 15 bytes or fewer carry no entry, so the scan fails rather than judge zeroed
        // fields.
        if (!entry.Execute(QStringLiteral("A"), uint16_t(index)) || entry.Reply.Count() <= 15)
            return scFailed;
        // Only indices below the current free one can hold an element that an earlier attempt
        // added without its answer arriving.
        if (index < current && Matches()) {
            foundIndex = int(index);
            return scFound;
        }
        if (index == current)
            return entry.Flags == FreeSlot ? scFree : scFailed;
    }
    return scFailed;
}

bool TTreeElementInsert::Insert(const TPending &pending)
{
    FPending = pending;
    FNewIndex = FNewHandle = -1;
    FNoted = false;
    TTransferLog &log = FSteps.Log();
    TZYKComm2Item &item = FSteps.Gauge().Connection();
    // A repeated insert would insert twice: every attempt is made here.
    TTransactionSettingsGuard settings(item);
    item.SetRetryMax(0);

    log.BeginLine(QStringLiteral("Get free treeindex before insert >"));
    // A resynchronisation is needed only before a retry; a cancel or a failed resync ends the
    // noting, and the insert then fails.
    for (int attempt = 0; attempt < TGaugeFileSteps::Attempts && !FNoted; ++attempt) {
        if ((attempt > 0 && !FSteps.Resynchronise(ResyncMs)) || item.CancelRequested())
            break;
        FNoted = FreeIndex(FFirstFree);
    }
    log.EndLine(FNoted ? QStringLiteral("OK [Index=%1]").arg(FFirstFree) : QStringLiteral("Error"));
    if (!FNoted)
        return false;

    TGauge2 &gauge = FSteps.Gauge();
    log.BeginLine(QStringLiteral("TreeElement insert >"));
    QString result = QStringLiteral("Error");
    // The loop ends as soon as FNewIndex is set, either by an element found in the scan or by an
    // answered insert.
    for (int attempt = 0; attempt < TGaugeFileSteps::Attempts && FNewIndex < 0; ++attempt) {
        if (item.CancelRequested() || (attempt > 0 && !FSteps.Resynchronise(ResyncMs)))
            break;
        uint16_t current = 0;
        // Without a readable free index this attempt is used up without inserting.
        if (!FreeIndex(current))
            continue;
        int found = -1;
        const TScan scan = Scan(current, found);
        if (scan == scFound) {
            FNewIndex = found;
            FNewHandle = gauge.FileTreeGet.Handle;
            break;
        }
        if (scan != scFree) {
            // The current free index is unchanged since the noting, yet its slot is unreadable or
            // not free; the log tells this apart from other failures.
            result = current == FFirstFree ? QStringLiteral("Error (Same treeindex)") : QStringLiteral("Error");
            continue;
        }
        TGauge2FileTreeInsert &insert = gauge.FileTreeInsert;
        const bool answered = insert.Execute(FPending.AsChild ? 1 : 0, FPending.ElementType, FPending.Level, FPending.Reference,
                                             FPending.Following, FPending.Handle, FPending.Name, FPending.User);
        // An answered insert with NewIndex 0 sets nothing, so the next attempt scans again.
        if (answered && insert.NewIndex > 0) {
            FNewIndex = insert.NewIndex;
            FNewHandle = insert.NewHandle;
        } else if (!answered) {
            // An unanswered insert may still have been carried out on the gauge; the next
            // attempt's scan finds it instead of inserting a second one.
            FSteps.ErrorCheck(ResyncMs);
        }
    }
    // A directory (type 1) is accepted without a handle; every other type needs a handle other
    // than NoHandle, or both results go back to -1.
    const bool valid = FNewIndex > 0 && (FPending.ElementType == 1 || FNewHandle != NoHandle);
    if (!valid)
        FNewIndex = FNewHandle = -1;
    log.EndLine(valid ? QStringLiteral("OK") : result);
    return valid;
}

bool TTreeElementInsert::DeleteInserted()
{
    // Nothing was noted, so no insert was sent and there is nothing to delete.
    if (!FNoted)
        return true;
    TGauge2FileTreeGet &entry = FSteps.Gauge().FileTreeGet;
    uint16_t current = 0;
    bool looked = false;
    for (int attempt = 0; attempt < TGaugeFileSteps::Attempts && !looked; ++attempt)
        looked = (attempt == 0 || FSteps.Resynchronise(ResyncMs)) && FreeIndex(current);
    if (!looked)
        return false;
    bool done = true;
    // Each entry in the noted range is read with retries. One that cannot be read makes the result
    // false, but the later entries are still checked.
    for (uint32_t index = FFirstFree; index < current; ++index) {
        bool read = false;
        for (int attempt = 0; attempt < TGaugeFileSteps::Attempts && !read; ++attempt)
            read = (attempt == 0 || FSteps.Resynchronise(ResyncMs)) && entry.Execute(QStringLiteral("A"), uint16_t(index))
                && entry.Reply.Count() > 15;
        if (!read) {
            done = false;
            continue;
        }
        if (Matches())
            done = FSteps.DeleteTreeEntry(uint16_t(index)) && done;
    }
    FNewIndex = FNewHandle = -1;
    return done;
}
