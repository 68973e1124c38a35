#pragma once

#include <QString>

#include <cstdint>

class TGaugeFileSteps;

// Inserts one element into the gauge's tree so that it is there exactly
// once, also when an answer gets lost: the first free tree index is noted
// before the insert, and a repeated attempt first looks for an element with
// the pending handle and type between that index and the current free one
// (the insert was carried out, only its answer was lost) before it inserts
// again. Directories (handle 0xFFFF) go the same way as batches.
class TTreeElementInsert
{
public:
    static constexpr uint16_t NoHandle = 0xFFFF;

    struct TPending
    {
        bool AsChild = true;       // first entry inside Reference, else after it
        uint8_t ElementType = 2;   // 1 directory, 2 batch, 6 parameter set
        uint8_t Level = 1;
        uint16_t Reference = 1;    // tree index of the directory (or entry)
        uint16_t Following = 0;    // tree index of the entry that will follow; 0 none
        uint16_t Handle = NoHandle;
        QString Name;              // cut to 15 characters on the wire
        QString User;
    };

    explicit TTreeElementInsert(TGaugeFileSteps &steps);

    // "Get free treeindex before insert >" and "TreeElement insert >". True
    // with NewIndex() (and NewHandle()) when the element exists.
    bool Insert(const TPending &pending);
    int NewIndex() const { return FNewIndex; }
    int NewHandle() const { return FNewHandle; }

    // Deletes every element with the pending handle and type found from the
    // free index noted before the insert up to the current one: an insert
    // whose answer was lost left one the caller does not know of. False when
    // one could not be deleted.
    bool DeleteInserted();

private:
    enum TScan { scFound, scFree, scFailed };
    bool FreeIndex(uint16_t &index);
    // Looks at the entries from FFirstFree to current.
    TScan Scan(uint16_t current, int &foundIndex);
    bool Matches() const;

    TGaugeFileSteps &FSteps;
    TPending FPending;
    uint16_t FFirstFree = 0;
    bool FNoted = false;
    int FNewIndex = -1;
    int FNewHandle = -1;
};
