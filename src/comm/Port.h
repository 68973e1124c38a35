/*
 * Holds a set of transports as one bit per TPort value in a byte. So portBT (4) is bit value 16,
 * and {portCOM, portUSB} is 2 + 4 = 6.
 */
#pragma once

#include <QtGlobal>

#include <initializer_list>

// The transport of a connection item; selects its device list.
enum TPort : int { portNone = 0, portCOM = 1, portUSB = 2, portIrDA = 3, portBT = 4 };

// A set of transports.
class TPorts
{
public:
    TPorts() = default;
    TPorts(std::initializer_list<TPort> ports)
    {
        for (TPort port : ports)
            Include(port);
    }

    bool Contains(TPort port) const { return FBits & Bit(port); }
    void Include(TPort port) { FBits = static_cast<quint8>(FBits | Bit(port)); }
    void Exclude(TPort port) { FBits = static_cast<quint8>(FBits & ~Bit(port)); }
    bool IsEmpty() const { return FBits == 0; }

    friend bool operator==(TPorts a, TPorts b) { return a.FBits == b.FBits; }

private:
    // Each enum value from 0 to 4 gets its own bit; the byte has room only for values below 8.
    static quint8 Bit(TPort port) { return static_cast<quint8>(1u << static_cast<int>(port)); }
    quint8 FBits = 0;
};
