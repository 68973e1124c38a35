/*
 * Keeps a parameter set's domain tables consistent and converts between coupling classes and
 * coupling times. NormaliseZQSet runs the rest, expectancy and clipping passes in that order. Each
 * pass switches off the domains it cannot use. The rest and clipping passes then reorder their
 * tables with a bubble sort driven by a swap predicate. Each helper reports whether it changed
 * anything, and the results are combined with |= rather than ||, so every pass runs even after an
 * earlier one reported a change.
 */
#include "ZQSetRules.h"

#include <utility>

namespace {

// Indexed by cmThin, cmMiddle and cmThick; values in ns.
constexpr double kCouplingTimes[] = {45, 90, 150};

// Orders neighbours until no swap happens; mustSwap(a, b) says whether a
// has to come after b.
template <typename TDomain, typename TPredicate>
bool SortDomains(std::array<TDomain, kZQDomainCount> &domains, TPredicate mustSwap)
{
    bool changed = false;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < domains.size(); ++i) {
            if (mustSwap(domains[i], domains[i + 1])) {
                std::swap(domains[i], domains[i + 1]);
                swapped = changed = true;
            }
        }
    }
    // True when at least one swap happened; an already ordered table costs one pass and returns
    // false.
    return changed;
}

bool SwitchOff(bool &enable)
{
    if (!enable)
        return false;
    enable = false;
    // True only when the flag was on, so an already disabled domain does not count as a change.
    return true;
}

bool NormaliseRestDomains(TZQDiagramData &set)
{
    bool changed = false;
    for (TZQRestDomain &domain : set.Rest) {
        if (domain.RestStart == 0)
            changed |= SwitchOff(domain.RestEnable);
    }
    // Unused domains (start 0) sink to the end and used ones end up in ascending start order; for
    // example, starts 0, 30, 10 become 10, 30, 0 after two swapping passes.
    changed |= SortDomains(set.Rest, [](const TZQRestDomain &a, const TZQRestDomain &b) {
        if (b.RestStart == 0)
            return false;
        return a.RestStart == 0 || a.RestStart > b.RestStart;
    });
    return changed;
}

bool NormaliseExpDomains(TZQDiagramData &set)
{
    bool changed = false;
    // The eighth domain is never switched off here: the editor shows at most
    // five layers, and the sensor keeps what it was given.
    for (int i = 0; i < kZQDomainCount - 1; ++i) {
        TZQExpDomain &domain = set.Exp[std::size_t(i)];
        if (domain.ExpStart == 0 || domain.ExpEnd == 0)
            changed |= SwitchOff(domain.ExpEnable);
    }
    return changed;
}

bool NormaliseClipDomains(TZQDiagramData &set)
{
    bool changed = false;
    for (TZQClipDomain &domain : set.Clip) {
        // Global clipping disables every clip domain; per-domain clipping disables only those
        // without a start.
        if (set.ClipMode == cpGlobal || (set.ClipMode == cpDomain && domain.ClipStart == 0))
            changed |= SwitchOff(domain.ClipEnable);
    }
    const quint8 mode = set.ClipMode;
    // Used domains are ordered by start in every mode; under cpVariable, a domain with neither
    // start nor level also moves behind one that has a level.
    changed |= SortDomains(set.Clip, [mode](const TZQClipDomain &a, const TZQClipDomain &b) {
        if (b.ClipStart != 0 && a.ClipStart > b.ClipStart)
            return true;
        if (mode == cpDomain)
            return a.ClipStart == 0 && b.ClipStart != 0;
        if (mode == cpVariable)
            return a.ClipStart == 0 && a.ClipLevel == 0 && b.ClipLevel != 0;
        return false;
    });
    return changed;
}

} // namespace

double CouplingTimeOfMode(int mode)
{
    // For example, mode 1 gives 90; modes outside thin..thick, cmUserDefined included, give 0.
    return mode >= cmThin && mode <= cmThick ? kCouplingTimes[mode] : 0;
}

quint8 CouplingModeOfTime(double ns)
{
    for (quint8 mode = cmThin; mode <= cmThick; ++mode) {
        // Exact comparison: 90 maps to cmMiddle, while 90.5 or any other time becomes
        // cmUserDefined.
        if (ns == kCouplingTimes[mode])
            return mode;
    }
    return cmUserDefined;
}

int VisibleLayerCount(const TZQDiagramData &set)
{
    return set.LayerMax == 0 ? kZQDefaultLayerCount : set.LayerMax;
}

bool NormaliseZQSet(TZQDiagramData &set)
{
    bool changed = NormaliseRestDomains(set);
    changed |= NormaliseExpDomains(set);
    changed |= NormaliseClipDomains(set);
    return changed;
}
