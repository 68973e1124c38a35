/*
 * Judges the gauge's answers during a walk over one tree level: Start decides whether the level
 * has a first entry, and Next moves FIndex to each following index and records it in the visited
 * set, which the levels of a walk share, so that a repeated index ends the walk as broken.
 */
#include "TreeLevelWalk.h"

#include "comm/commands/FileTreeCommands.h"

namespace {
// Shorter answers carry no entry (the command leaves every field 0).
constexpr int ShortestEntry = 16;

bool Usable(bool answered, const TGauge2FileTreeGet &answer)
{
    return answered && answer.Reply.Count() >= ShortestEntry;
}
} // namespace

TTreeLevelWalk::TTreeLevelWalk(quint16 start, QSet<quint16> &visited) : FIndex(start), FVisited(visited)
{
    FVisited.insert(start);
}

TTreeLevelWalk::TStep TTreeLevelWalk::Next(bool answered, const TGauge2FileTreeGet &answer)
{
    if (!Usable(answered, answer))
        return twBroken;
    if (answer.EntryStatus != 0)
        return twEnd;
    if (answer.Index == 0 || FVisited.contains(answer.Index))
        return twBroken;
    FVisited.insert(answer.Index);
    FIndex = answer.Index;
    return twEntry;
}

TTreeLevelWalk::TStep TTreeLevelWalk::Start(bool answered, const TGauge2FileTreeGet &answer)
{
    if (!Usable(answered, answer))
        return twBroken;
    return answer.EntryStatus != 0 || answer.Index == 0 ? twEnd : twEntry;
}
