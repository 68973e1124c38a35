/*
 * Derives the areas of the A-scan graph, in time and amplitude, from a parameter set: blocked and
 * clipping domains, the two global clip lines, expectancy domains and echo markers. Domain starts
 * are stored relative to the coupling echo, and the coupling echo time is added to them. A domain
 * ends at the start of the next enabled domain of its kind, or at the set's range end. LayerTime
 * and LayerDepth convert between depth in a layer and time through the layer speeds and earlier
 * readings. The editor uses these areas for hit testing and dragging.
 */
#include "setup/AScanGeometry.h"

#include <algorithm>

// Sensor software versions compared with VersionAtLeast: the first turns on a movable first clip
// start in the editor, and the second turns on hatching.
const QString AScanVariableStartVersion = QStringLiteral("0.96B185");
const QString AScanHatchVersion = QStringLiteral("0.96B186");

namespace {

constexpr double FullScale = 100;
constexpr double ZeroBandHalf = 1;
constexpr double NoEchoHeight = 25;
constexpr double TimePerMicrometre = 2000; // ns x m/s per µm, there and back
constexpr quint8 ClipVariable = 2;
constexpr quint8 ClipGlobal = 0;

// A domain from start to end in time, from its level to a full scale.
TAScanArea Domain(TAScanElementKind kind, int number, double start, double end, double level, bool towardsSameSign)
{
    TAScanArea area;
    area.Kind = kind;
    area.Number = number;
    area.TimeStart = start;
    area.TimeEnd = end;
    area.Level = level;
    // Example: a blocked domain, with towardsSameSign false, at level 30 spans -100 to 30 with its
    // level on top, and at level -30 it spans -30 to 100. A clipping domain passes ClipInvert
    // here, which reverses that choice.
    const bool up = towardsSameSign ? level >= 0 : level < 0;
    area.AmplitudeLow = up ? level : -FullScale;
    area.AmplitudeHigh = up ? FullScale : level;
    area.LevelIsTop = !up;
    return area;
}

} // namespace

int TAScanGeometry::EchoCount() const
{
    // The echo counter is clamped to the size of the echo array, so a bad count can never index
    // past it.
    return std::clamp(FData.EchoCounter, 0, kZQEchoCount);
}

int TAScanGeometry::NextRest(int number) const
{
    // Only enabled domains with a positive start count as next. 0 means there is none.
    for (int n = number + 1; n <= kZQDomainCount; ++n) {
        const TZQRestDomain &d = FData.Rest[std::size_t(n - 1)];
        if (d.RestEnable && d.RestStart > 0)
            return n;
    }
    return 0;
}

int TAScanGeometry::NextClip(int number) const
{
    for (int n = number + 1; n <= kZQDomainCount; ++n)
        if (FData.Clip[std::size_t(n - 1)].ClipEnable)
            return n;
    return 0;
}

std::vector<TAScanArea> TAScanGeometry::BlockedAreas() const
{
    std::vector<TAScanArea> areas;
    const double rangeEnd = FData.RangeEnd();
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const TZQRestDomain &d = FData.Rest[std::size_t(n - 1)];
        if (!d.RestEnable || !(d.RestStart > 0))
            continue;
        const int next = NextRest(n);
        const double end = next ? FData.CouplingEcho + FData.Rest[std::size_t(next - 1)].RestStart : rangeEnd;
        TAScanArea area = Domain(ekBlocked, n, FData.CouplingEcho + d.RestStart, end, d.RestLevel, false);
        // A level of 0 would make a band of zero height, so it is drawn as a narrow band from -1
        // to 1.
        if (d.RestLevel == 0) {
            area.ZeroBand = true;
            area.AmplitudeLow = -ZeroBandHalf;
            area.AmplitudeHigh = ZeroBandHalf;
        }
        areas.push_back(area);
    }
    return areas;
}

bool TAScanGeometry::ClipDomainShown(int number) const
{
    if (FData.ClipMode == ClipGlobal)
        return false;
    const TZQClipDomain &d = FData.Clip[std::size_t(number - 1)];
    if (!d.ClipEnable)
        return false;
    if (FData.ClipMode != ClipVariable)
        return true;
    // In variable mode a domain is shown only while its place among the enabled domains is below
    // the echo counter. Example: with the counter at 3 and domains 1, 2 and 4 enabled, domain 4
    // has place 3 and is hidden.
    int place = 0;
    for (int n = 1; n <= number; ++n)
        place += FData.Clip[std::size_t(n - 1)].ClipEnable ? 1 : 0;
    return place < FData.EchoCounter;
}

std::vector<TAScanArea> TAScanGeometry::ClipAreas() const
{
    std::vector<TAScanArea> areas;
    if (FData.ClipMode == ClipGlobal)
        return areas;
    const bool hatched = FData.ClipMode == ClipVariable && FData.EchoCounter > 0
                         && TZQDiagramData::VersionAtLeast(FData.SensorSWVersion, AScanHatchVersion);
    for (int n = 1; n <= kZQDomainCount; ++n) {
        if (!ClipDomainShown(n))
            continue;
        const TZQClipDomain &d = FData.Clip[std::size_t(n - 1)];
        const int next = NextClip(n);
        // NextClip does not need a positive start, so the bound is checked here, and an unbounded
        // domain runs to the range end.
        const bool bounded = next && FData.Clip[std::size_t(next - 1)].ClipStart > 0;
        const double end = bounded ? FData.CouplingEcho + FData.Clip[std::size_t(next - 1)].ClipStart : FData.RangeEnd();
        TAScanArea area = Domain(ekClipping, n, FData.CouplingEcho + d.ClipStart, end, d.ClipLevel, d.ClipInvert);
        area.Hatched = hatched;
        areas.push_back(area);
    }
    return areas;
}

double TAScanGeometry::GlobalClipEnd() const
{
    // Outside global mode the lines end at the first enabled clip domain's start, and in global
    // mode they span the whole range.
    if (FData.ClipMode != ClipGlobal)
        for (const TZQClipDomain &d : FData.Clip)
            if (d.ClipEnable)
                return FData.CouplingEcho + d.ClipStart;
    return FData.RangeEnd();
}

std::vector<TAScanArea> TAScanGeometry::GlobalClipLines() const
{
    const double end = GlobalClipEnd();
    std::vector<TAScanArea> lines;
    for (const auto &[number, level] : {std::pair{PositiveClipLine, FData.PosGlobalClip},
                                        std::pair{NegativeClipLine, FData.NegGlobalClip}}) {
        TAScanArea line;
        line.Kind = ekClipping;
        line.Number = number;
        line.TimeStart = FData.CouplingEcho;
        line.TimeEnd = end;
        // A clip line is flat, with its level, low and high all equal.
        line.Level = line.AmplitudeLow = line.AmplitudeHigh = level;
        lines.push_back(line);
    }
    return lines;
}

bool TAScanGeometry::LayerTime(int layer, double micrometres, double &time) const
{
    if (layer < 1 || layer > kZQLayerCount)
        return false;
    time = FData.CouplingEcho;
    // Adds each earlier layer's reading and the given depth in the last layer. Example: coupling
    // echo at 50, a first reading of 100 µm at 5000 m/s adding 40, and 50 µm of layer 2 at 2500
    // m/s adding 40, giving 130.
    for (int k = 1; k <= layer; ++k) {
        const double speed = FData.Speed[std::size_t(k - 1)];
        // A speed that is zero, negative or NaN makes the conversion fail.
        if (!(speed > 0))
            return false;
        const double depth = k < layer ? FData.Reading[std::size_t(k - 1)] : micrometres;
        time += depth * TimePerMicrometre / speed;
    }
    return true;
}

bool TAScanGeometry::LayerDepth(int layer, double time, double &micrometres) const
{
    double layerStart = 0;
    if (!LayerTime(layer, 0, layerStart))
        return false;
    // This inverts LayerTime from the layer's start time. Example: time 170 with the layer
    // starting at 90 at 2500 m/s gives 100 µm.
    micrometres = FData.Speed[std::size_t(layer - 1)] * (time - layerStart) / TimePerMicrometre;
    return true;
}

std::vector<TAScanArea> TAScanGeometry::ExpectancyAreas() const
{
    std::vector<TAScanArea> areas;
    for (int n = 1; n <= kZQDomainCount; ++n) {
        const TZQExpDomain &d = FData.Exp[std::size_t(n - 1)];
        double start = 0, end = 0;
        // The domain number also serves as the layer number, and disabled, empty or unconvertible
        // domains are skipped.
        if (!d.ExpEnable || d.ExpStart == d.ExpEnd || !LayerTime(n, d.ExpStart, start) || !LayerTime(n, d.ExpEnd, end))
            continue;
        TAScanArea area;
        area.Kind = ekExpectancy;
        area.Number = n;
        area.TimeStart = std::min(start, end);
        area.TimeEnd = std::max(start, end);
        area.AmplitudeHigh = NoEchoHeight;
        // The height comes from the first used echo from record n + 2 onward, and without one it
        // is NoEchoHeight.
        for (int record = n + 2; record <= EchoCount(); ++record) {
            const TZQEcho &echo = FData.Echo[std::size_t(record - 1)];
            if (echo.EchoState == kZQEchoUsed) {
                area.AmplitudeHigh = echo.Amplitude;
                break;
            }
        }
        area.Level = area.AmplitudeHigh;
        // For a negative echo amplitude the bounds are swapped, so AmplitudeLow stays at or below
        // AmplitudeHigh.
        if (area.AmplitudeHigh < 0)
            std::swap(area.AmplitudeLow, area.AmplitudeHigh);
        areas.push_back(area);
    }
    return areas;
}

std::vector<TAScanArea> TAScanGeometry::EchoMarkers() const
{
    std::vector<TAScanArea> markers;
    // Records 1 and 2 get no marker, so record 3 becomes marker 1. Each marker runs from 0 to the
    // echo's amplitude.
    for (int record = 3; record <= EchoCount(); ++record) {
        const TZQEcho &echo = FData.Echo[std::size_t(record - 1)];
        TAScanArea marker;
        marker.Kind = ekEchoSelection;
        marker.Number = record - 2;
        marker.TimeStart = marker.TimeEnd = echo.Position;
        marker.AmplitudeLow = std::min(0.0, echo.Amplitude);
        marker.AmplitudeHigh = std::max(0.0, echo.Amplitude);
        markers.push_back(marker);
    }
    return markers;
}
