#pragma once

class TGaugeExplorer;

// The explorer's busy section for the length of a scope, ended however the
// work ends.
class TBusySection
{
public:
    TBusySection(TGaugeExplorer &explorer, bool waitBar);
    ~TBusySection();
    TBusySection(const TBusySection &) = delete;
    TBusySection &operator=(const TBusySection &) = delete;

private:
    TGaugeExplorer &FExplorer;
};
