#pragma once

#include "comm/ZYKComm2Item.h"

#include <memory>
#include <vector>

class IZYKComm2Owner;

// The connection items of a manager; freeing an item closes it.
class TZYKComm2Connection
{
public:
    explicit TZYKComm2Connection(IZYKComm2Owner *owner) : FOwner(owner) {}
    ~TZYKComm2Connection() { Clear(); }
    TZYKComm2Connection(const TZYKComm2Connection &) = delete;
    TZYKComm2Connection &operator=(const TZYKComm2Connection &) = delete;

    TZYKComm2Item *Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TZYKComm2Item *Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    void Delete(int index);
    void Clear();
    // As many items as the source, each copying the source item's BaudRate and Port.
    void Assign(const TZYKComm2Connection &source);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    IZYKComm2Owner *FOwner;
    std::vector<std::unique_ptr<TZYKComm2Item>> FItems;
};
