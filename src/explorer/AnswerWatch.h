#pragma once

#include "comm/ZYKComm2Item.h"

// Counts answers that arrived with a bad checksum while it lives. The
// connection item hands such an answer to the waiting transaction as an
// empty payload, which a read must not take for a real answer.
class TAnswerWatch
{
public:
    explicit TAnswerWatch(const TZYKComm2Item &item) : FItem(item), FStart(item.BadCheckSumCount()) {}

    int BadAnswers() const { return int(FItem.BadCheckSumCount() - FStart); }

private:
    const TZYKComm2Item &FItem;
    quint32 FStart;
};
