#pragma once

class TGaugeExplorer;

// The gauge's data output switched on for as long as the guard lives, and
// set back to what it was when the guard ends, whichever way that happens.
// Only gauges that have the switch (group 3, firmware above 2.13G) are
// switched; on others the person has to enable the output on the gauge.
class TDataOutputGuard
{
public:
    explicit TDataOutputGuard(TGaugeExplorer &explorer);
    ~TDataOutputGuard();
    TDataOutputGuard(const TDataOutputGuard &) = delete;
    TDataOutputGuard &operator=(const TDataOutputGuard &) = delete;

    // Whether the gauge has the switch (it was read, and set when needed).
    bool Handled() const { return FHandled; }
    // Sets the output back now; true when nothing had to be done or it
    // worked. A lost link cannot be asked: false then.
    bool Restore();

    static bool GaugeHasSwitch(const TGaugeExplorer &explorer);

private:
    TGaugeExplorer &FExplorer;
    bool FHandled = false;
    bool FSwitchedOn = false;
    bool FRestored = false;
};
