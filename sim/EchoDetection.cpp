/*
 * Evaluate turns a sampled signal into echoes and readings. A first FindRegions pass over the
 * whole signal, with global clip levels, gives the tip echo (the first region) and the coupling
 * echo (the strongest one within CouplingTime after the tip). A second pass from just after the
 * coupling echo gives up to eight candidates, which ApplyRules flags as used or discarded.
 * Readings are the time gaps between consecutive used echoes times the layer speeds. Every method
 * is static and works only on what is passed in.
 */
#include "EchoDetection.h"

#include "EchoSynthesis.h"

#include <cmath>

namespace {

constexpr double MergeGapNs = 5.0;      // lobes of one pulse closer than this are one echo
constexpr double MultipleToleranceNs = 1.5;
constexpr int DefaultLayerLimit = 5;

// The sign of the level picks the side: a positive level counts samples above it, a negative one
// samples below it, and invert flips the sign first. Example: level 0.05 inverted counts v <
// -0.05.
bool Beyond(double v, double level, bool invert)
{
    if (invert)
        level = -level;
    return level > 0 ? v > level : v < level;
}

bool Global(double v, const TSimSensorParameters &p)
{
    return v > p.PosClip || v < p.NegClip;
}

// The enabled domain whose start lies last before sinceCoupling; -1 for none.
template <typename TDomain>
int DomainAt(const std::array<TDomain, 8> &domains, double sinceCoupling)
{
    int found = -1;
    for (int n = 0; n < 8; ++n)
        if (domains[n].Enable && domains[n].Start > 0 && domains[n].Start <= sinceCoupling
            && (found < 0 || domains[n].Start > domains[found].Start))
            found = n;
    return found;
}

} // namespace

TEchoDetection::TRegion TEchoDetection::Refine(const QVector<double> &s, int peak, double dt)
{
    // least-squares parabola through the five samples around the peak
    TRegion r{peak, peak * dt, s[peak]};
    // Within two samples of either end there are not five samples to fit, so the raw peak is kept.
    if (peak < 2 || peak + 2 >= s.size())
        return r;
    double sumY = 0, sumXY = 0, sumXXY = 0;
    for (int x = -2; x <= 2; ++x) {
        const double y = s[peak + x];
        sumY += y;
        sumXY += x * y;
        sumXXY += x * x * y;
    }
    // For x = -2..2 the least-squares parabola a + b·x + c·x² has b = ΣxY/10, c = (Σx²Y − 2ΣY)/14
    // and a = ΣY/5 − 2c, since Σx² = 10 and Σx⁴ = 34.
    const double slope = sumXY / 10.0;
    const double curvature = (sumXXY - 2.0 * sumY) / 14.0;
    // Zero curvature means a flat or straight run with no vertex.
    if (curvature == 0)
        return r;
    // The vertex lies at −b/(2c), clamped to one sample on either side. Example: samples 0.2, 0.5,
    // 0.6, 0.4, 0.1 give b = −0.03 and c ≈ −0.107, so the shift is about −0.14 and the refined
    // position lies 0.14 samples before the peak.
    const double shift = std::clamp(-slope / (2 * curvature), -1.0, 1.0);
    const double offset = sumY / 5.0 - 2.0 * curvature;
    r.Position = (peak + shift) * dt;
    r.Amplitude = offset + slope * shift + curvature * shift * shift;
    return r;
}

QVector<TEchoDetection::TRegion> TEchoDetection::FindRegions(const QVector<double> &s, const TSimSensorParameters &p,
                                                             double dt, double couplingTime, int from)
{
    QVector<TRegion> regions;
    // Counting samples closer than MergeGapNs belong to one echo; with dt = 0.8 ns, gap = 6
    // samples, and never fewer than 1.
    const int gap = std::max(1, int(MergeGapNs / dt));
    int variableDomain = 0;
    auto counts = [&](int i) {
        const double v = s[i];
        // In the first pass (couplingTime < 0) or in global mode, only PosClip and NegClip apply.
        if (couplingTime < 0 || p.ClipMode == 0)
            return Global(v, p);
        const double since = i * dt - couplingTime;
        if (p.ClipMode == 1) {
            const int n = DomainAt(p.Clip, since);
            if (n < 0 || p.Clip[n].Level == 0)
                return Global(v, p);
            return Beyond(v, p.Clip[n].Level, p.Clip[n].Invert);
        }
        // variable clipping: domain 1 from its start, each further one from the echo before
        if (since < p.VariableClipStart || variableDomain >= 8)
            return Global(v, p);
        const auto &domain = p.Clip[variableDomain];
        if (!domain.Enable || domain.Level == 0)
            return Global(v, p);
        return Beyond(v, domain.Level, domain.Invert);
    };
    int i = std::max(0, from);
    while (i < s.size()) {
        if (!counts(i)) {
            ++i;
            continue;
        }
        int peak = i;
        int last = i;
        // The region grows while counting samples are at most gap apart; non-counting samples in
        // between are skipped, and the peak is the sample of largest magnitude.
        for (int j = i; j < s.size() && j - last <= gap; ++j) {
            if (!counts(j))
                continue;
            last = j;
            if (std::abs(s[j]) > std::abs(s[peak]))
                peak = j;
        }
        regions.append(Refine(s, peak, dt));
        // The domain advances by the region's first sample, not its peak.
        if (couplingTime >= 0 && p.ClipMode == 2 && i * dt - couplingTime >= p.VariableClipStart)
            ++variableDomain;
        // Resumes one gap past the region's last sample, so its tail cannot start a new region.
        i = last + gap + 1;
    }
    return regions;
}

bool TEchoDetection::Blocked(const TSimSensorParameters &p, double sinceCoupling, double amplitude)
{
    if (!p.RestFlag)
        return false;
    const int n = DomainAt(p.Rest, sinceCoupling);
    if (n < 0)
        return false;
    const double level = p.Rest[n].Level;
    // A zero level blocks only near-silent echoes (|amplitude| < 0.01); a positive level blocks
    // echoes below it, a negative level echoes above it.
    if (level == 0)
        return std::abs(amplitude) < 0.01;
    return level > 0 ? amplitude < level : amplitude > level;
}

TSimEvaluation TEchoDetection::Evaluate(const QVector<double> &signal, const TSimSensorParameters &p, double correction)
{
    TSimEvaluation e;
    const double dt = TEchoSynthesis::SampleSpacing(p.Range);
    const QVector<TRegion> early = FindRegions(signal, p, dt, -1, 0);
    if (early.isEmpty())
        return e;
    e.HasTip = true;
    e.Tip = {early[0].Position, early[0].Amplitude, early[0].Peak, efUsed};
    // Regions come in time order, so the search stops at the first one more than CouplingTime
    // after the tip; no region in that window means no coupling echo and no readings.
    for (int k = 1; k < early.size(); ++k) {
        const TRegion &r = early[k];
        if (r.Position - e.Tip.Position > p.CouplingTime)
            break;
        if (!e.HasCoupling || std::abs(r.Amplitude) > std::abs(e.Coupling.Amplitude))
            e.Coupling = {r.Position, r.Amplitude, r.Peak, efUsed};
        e.HasCoupling = true;
    }
    if (!e.HasCoupling)
        return e;
    // Amplitude relative to 0.9, capped at 0.999; e.g. amplitude −0.45 gives 0.5.
    e.CouplingFactor = std::min(0.999, std::abs(e.Coupling.Amplitude) / 0.9);
    // Starting one merge gap past the coupling peak keeps the coupling echo out of the candidates.
    const int after = e.Coupling.SampleIndex + int(MergeGapNs / dt) + 1;
    for (const TRegion &r : FindRegions(signal, p, dt, e.Coupling.Position, after)) {
        if (e.Candidates.size() == MaxCandidates)
            break;
        e.Candidates.append({r.Position, r.Amplitude, r.Peak, 0});
    }
    // The first seven candidate times are kept whatever flags ApplyRules gives them.
    for (int k = 0; k < 7 && k < e.Candidates.size(); ++k)
        e.VariableClipTimes[k] = e.Candidates[k].Position;
    ApplyRules(e, p);

    double previous = e.Coupling.Position;
    for (const TSimDetectedEcho &echo : std::as_const(e.Candidates)) {
        if (!(echo.Flags & efUsed))
            continue;
        const int layer = int(e.Readings.size());
        const double speed = p.Speed[layer];
        // ns × m/s ÷ 1000 gives µm, halved for the round trip; e.g. 40 ns at 2375 m/s with
        // correction 1 gives 47.5 µm. A speed of 0 or less gives 0. At most eight candidates keep
        // layer within Speed.
        e.Readings.append(speed > 0 ? (echo.Position - previous) * speed / 2000.0 * correction : 0.0);
        previous = echo.Position;
    }
    return e;
}

void TEchoDetection::ApplyRules(TSimEvaluation &e, const TSimSensorParameters &p)
{
    // Rules are tried in a fixed order and the first that applies sets the flag: blocked,
    // multiple, expectancy, selection, then the layer limit; in single modes, echoes that pass all
    // of them only become eligible.
    const double zero = e.Coupling.Position;
    const bool single = p.Analyse >= 1 && p.Analyse <= 3;
    const int limit = single ? 1 : (p.LayerMax == 0 ? DefaultLayerLimit : p.LayerMax);
    QVector<std::pair<double, double>> layers; // (echo time, layer time) of the used echoes
    double previous = zero;
    QVector<int> eligible;
    for (int k = 0; k < e.Candidates.size(); ++k) {
        TSimDetectedEcho &echo = e.Candidates[k];
        bool multiple = false;
        // An echo within MultipleToleranceNs of an earlier used echo's time plus a whole number of
        // that echo's layer times counts as a multiple.
        for (const auto &[time, layerTime] : layers)
            for (double m = time + layerTime; layerTime > 0 && m < echo.Position + MultipleToleranceNs; m += layerTime)
                multiple = multiple || std::abs(m - echo.Position) < MultipleToleranceNs;
        const int layer = single ? 0 : int(layers.size());
        const auto &exp = p.Exp[std::min(layer, 7)];
        // Time since the last used echo (or the coupling echo), checked against the expectancy
        // window of the layer this echo would become; in single modes, always layer 0's window.
        const double within = echo.Position - previous;
        if (Blocked(p, echo.Position - zero, echo.Amplitude))
            echo.Flags = efBlocked;
        else if (p.SuppressMultiEchos && multiple)
            echo.Flags = efMultiple;
        else if (p.ExpFlag && exp.Enable && (within < exp.Start || within > exp.End))
            echo.Flags = efExpectancy;
        else if (p.Analyse == 4 && !(p.EchoSelect & (1u << std::min(k, 7))))
            echo.Flags = efSelection;
        else if (single)
            eligible.append(k);
        else if (layers.size() >= limit)
            echo.Flags = efLayerLimit;
        else {
            echo.Flags = efUsed;
            layers.append({echo.Position, echo.Position - previous});
            previous = echo.Position;
        }
    }
    // Analyse 1, 2 and 3 use the first, last or strongest eligible echo; the other eligible ones
    // get efSelection.
    if (!single || eligible.isEmpty())
        return;
    int chosen = eligible.first();
    if (p.Analyse == 2)
        chosen = eligible.last();
    if (p.Analyse == 3)
        for (int k : eligible)
            if (std::abs(e.Candidates[k].Amplitude) > std::abs(e.Candidates[chosen].Amplitude))
                chosen = k;
    for (int k : eligible)
        e.Candidates[k].Flags = k == chosen ? efUsed : efSelection;
}
