#pragma once

#include <QSet>
#include <QtGlobal>

class TGauge2FileTreeGet;

// One level of the gauge's tree, walked with "N" requests from a starting
// index. A status above 0 is the level's regular end. A failed request, an
// answer of 15 bytes or fewer (a NAK to the PC leaves no more) or an index
// seen before in this walk (the gauge's links form a loop) end it too, as a
// broken level: asking on with such an answer would start over at index 0
// or go round for ever.
class TTreeLevelWalk
{
public:
    enum TStep { twEntry, twEnd, twBroken };

    // visited is shared by the levels of one walk over several levels.
    TTreeLevelWalk(quint16 start, QSet<quint16> &visited);

    // The index to ask "N" with next.
    quint16 Index() const { return FIndex; }
    // Judges the answer to "N" with Index(); an entry moves the walk on.
    TStep Next(bool answered, const TGauge2FileTreeGet &answer);

    // Judges the answer that starts a level ("A", "D"): twEntry when the
    // level has a starting index, twEnd when it is empty.
    static TStep Start(bool answered, const TGauge2FileTreeGet &answer);

private:
    quint16 FIndex;
    QSet<quint16> &FVisited;
};
