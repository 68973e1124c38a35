/*
 * Opens the explorer's busy section on construction and closes it on destruction.
 */
#include "BusySection.h"

#include "GaugeExplorer.h"

TBusySection::TBusySection(TGaugeExplorer &explorer, bool waitBar) : FExplorer(explorer)
{
    FExplorer.BeginBusy(waitBar);
}

TBusySection::~TBusySection()
{
    FExplorer.EndBusy();
}
