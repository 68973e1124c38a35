/*
 * Switches the gauge's data output on while the guard lives, and only on gauges with the switch.
 * It is set back once, by Restore or the destructor.
 */
#include "DataOutputGuard.h"

#include "GaugeClassification.h"
#include "GaugeExplorer.h"

bool TDataOutputGuard::GaugeHasSwitch(const TGaugeExplorer &explorer)
{
    const TGaugeTreeNode *root = explorer.Root();
    return root && HasDataOutputSwitch(root->Data);
}

TDataOutputGuard::TDataOutputGuard(TGaugeExplorer &explorer) : FExplorer(explorer)
{
    if (GaugeHasSwitch(explorer))
        FHandled = FExplorer.DataOutputCheck(true, FSwitchedOn);
}

TDataOutputGuard::~TDataOutputGuard()
{
    Restore();
}

bool TDataOutputGuard::Restore()
{
    if (FRestored || !FSwitchedOn)
        return true;
    // FRestored stays false on a closed link, so a later call can still try.
    if (FExplorer.Connection().State() != isOpen)
        return false;
    FRestored = true;
    bool changed = false;
    return FExplorer.DataOutputCheck(false, changed);
}
