/*
 * Tests TTreeLevelWalk, which judges each answer to a level's N requests and decides whether the
 * level goes on, ends or is broken. Feed refills one TGauge2FileTreeGet with a reply of the given
 * length, entry status and index, then hands it to Next. Walks built on the same visited set share
 * it, so an index seen by any level of one walk counts as a loop. Start judges a level's first
 * answer on its own.
 */
#include "explorer/TreeLevelWalk.h"

#include "comm/commands/FileTreeCommands.h"

#include <gtest/gtest.h>

namespace {

// The answer to one "N" request as the walk sees it.
struct TAnswer
{
    // The defaults describe an ordinary entry answer: answered, 20 bytes, status 0.
    bool answered = true;
    int bytes = 20;
    quint8 status = 0;
    quint16 index = 0;
};

TTreeLevelWalk::TStep Feed(TTreeLevelWalk &walk, TGauge2FileTreeGet &get, const TAnswer &a)
{
    // The reply is rebuilt each time, so only its length varies between answers; its content is
    // always zero bytes.
    get.Reply = TBuffer{};
    for (int k = 0; k < a.bytes; ++k)
        get.Reply.Append(quint8(0));
    get.EntryStatus = a.status;
    get.Index = a.index;
    return walk.Next(a.answered, get);
}

TEST(TreeLevelWalk, EndsRegularlyOrAsBroken)
{
    using W = TTreeLevelWalk;
    struct TCase { const char *what; std::vector<TAnswer> answers; std::vector<W::TStep> steps; };
    // From the cases: status 1 with 16 bytes ends a level. A failed request, a reply under 16
    // bytes, an empty reply, index 0, an index already visited, or the walk's starting index 1
    // each break it.
    const TCase cases[] = {
        {"two entries, then the end", {{true, 20, 0, 5}, {true, 20, 0, 9}, {true, 16, 1, 0}},
         {W::twEntry, W::twEntry, W::twEnd}},
        {"request failed", {{true, 20, 0, 5}, {false, 0, 0, 0}}, {W::twEntry, W::twBroken}},
        {"15 bytes or a NAK's empty payload", {{true, 15, 0, 0}}, {W::twBroken}},
        {"NAK to the PC", {{true, 20, 0, 5}, {true, 0, 0, 0}}, {W::twEntry, W::twBroken}},
        {"index 0 would start over", {{true, 20, 0, 0}}, {W::twBroken}},
        {"back to an entry of this level", {{true, 20, 0, 5}, {true, 20, 0, 9}, {true, 20, 0, 5}},
         {W::twEntry, W::twEntry, W::twBroken}},
        {"back to the start", {{true, 20, 0, 1}}, {W::twBroken}},
    };
    TZYKComm2Item item;
    TGauge2FileTreeGet get(item);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new visited set for each case keeps the cases independent.
        QSet<quint16> visited;
        TTreeLevelWalk walk(1, visited);
        std::vector<W::TStep> steps;
        for (const TAnswer &a : c.answers)
            steps.push_back(Feed(walk, get, a));
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(TreeLevelWalk, LevelsOfOneWalkShareWhatTheyVisited)
{
    TZYKComm2Item item;
    TGauge2FileTreeGet get(item);
    QSet<quint16> visited;
    TTreeLevelWalk top(1, visited);
    EXPECT_EQ(Feed(top, get, {true, 20, 0, 5}), TTreeLevelWalk::twEntry);
    EXPECT_EQ(top.Index(), 5);
    // A directory whose level leads back into the top level.
    TTreeLevelWalk inner(40, visited);
    EXPECT_EQ(Feed(inner, get, {true, 20, 0, 5}), TTreeLevelWalk::twBroken);
}

TEST(TreeLevelWalk, StartOfALevel)
{
    TZYKComm2Item item;
    TGauge2FileTreeGet get(item);
    // A 16-byte reply is enough for Start to accept an entry; the empty reply below is not.
    get.Reply = TBuffer{};
    for (int k = 0; k < 16; ++k)
        get.Reply.Append(quint8(0));
    get.Index = 7;
    EXPECT_EQ(TTreeLevelWalk::Start(true, get), TTreeLevelWalk::twEntry);
    // Status 1 on the first answer means the level is empty.
    get.EntryStatus = 1;
    EXPECT_EQ(TTreeLevelWalk::Start(true, get), TTreeLevelWalk::twEnd);
    EXPECT_EQ(TTreeLevelWalk::Start(false, get), TTreeLevelWalk::twBroken);
    get.Reply = TBuffer{};
    EXPECT_EQ(TTreeLevelWalk::Start(true, get), TTreeLevelWalk::twBroken);
}

} // namespace
