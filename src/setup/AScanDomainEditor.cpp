/*
 * Edits the A-scan's domains by mouse and by menu. HitTest turns the areas computed by
 * TAScanGeometry into pixel rectangles through TAScanView, tests the mouse against their edges
 * with a tolerance and returns the first element hit, in a fixed order, together with its movable
 * edges and cursor. Drag always starts from a copy of the set taken at the button press and from
 * the press position, and it converts the whole pixel delta into time and amplitude, so repeated
 * drag events do not add up rounding. Menu edits change the set in place and report through their
 * return value whether anything changed.
 */
#include "setup/AScanDomainEditor.h"

#include "setup/AScanView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double FullScale = 100;
constexpr quint8 ClipGlobal = 0;
constexpr quint8 ClipVariable = 2;
constexpr quint8 AnalyseSelected = 4;

// An edge is hit within t pixels of it and within the rectangle's span widened by t. The inside is
// hit only more than t pixels from every edge, so no point counts as both. Example: Left 100,
// Right 200, Top 50, Bottom 150 with t = 3: (102, 80) hits geLeft, (101, 52) hits geLeft and
// geTop, and (150, 100) hits geInside.
int HitFlags(const TGraphSelect &r, QPoint p)
{
    constexpr int t = TAScanDomainEditor::Tolerance;
    const bool withinY = p.y() >= r.Top - t && p.y() <= r.Bottom + t;
    const bool withinX = p.x() >= r.Left - t && p.x() <= r.Right + t;
    int hits = 0;
    if (std::abs(p.x() - r.Left) <= t && withinY)
        hits |= geLeft;
    if (std::abs(p.x() - r.Right) <= t && withinY)
        hits |= geRight;
    if (std::abs(p.y() - r.Top) <= t && withinX)
        hits |= geTop;
    if (std::abs(p.y() - r.Bottom) <= t && withinX)
        hits |= geBottom;
    if (p.x() > r.Left + t && p.x() < r.Right - t && p.y() > r.Top + t && p.y() < r.Bottom - t)
        hits |= geInside;
    return hits;
}

Qt::CursorShape CursorFor(const TGraphSelect &s)
{
    // Echo markers always get the pointing hand, since they cannot be dragged.
    if (s.Kind == ekEchoSelection)
        return Qt::PointingHandCursor;
    const int grabbed = s.Grabbed();
    const bool horizontal = grabbed & (geLeft | geRight);
    const bool vertical = grabbed & (geTop | geBottom);
    if (horizontal && vertical)
        return Qt::SizeFDiagCursor;
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return grabbed & geWhole ? Qt::SizeAllCursor : Qt::ArrowCursor;
}

TGraphSelect Rectangle(const TAScanArea &area, const TAScanView &view, QSize size)
{
    TGraphSelect s;
    s.Kind = area.Kind;
    s.Number = area.Number;
    s.LevelIsTop = area.LevelIsTop;
    s.Left = view.TimeToX(area.TimeStart, size);
    s.Right = view.TimeToX(area.TimeEnd, size);
    s.Top = view.AmplitudeToY(area.AmplitudeHigh, size);
    s.Bottom = view.AmplitudeToY(area.AmplitudeLow, size);
    // Echo markers have equal start and end times, so they are widened to a few pixels to make
    // them hittable.
    if (area.Kind == ekEchoSelection) {
        s.Left -= 1;
        s.Right += 2;
    } else if (area.Kind == ekExpectancy) {
        s.Right += 1;
    }
    s.Width = s.Right - s.Left;
    s.Height = s.Bottom - s.Top;
    return s;
}

bool InView(const TAScanArea &area, const TAScanView &view)
{
    // An area that is only partly in the view's time range still counts as in view.
    return area.TimeEnd >= view.XMin() && area.TimeStart <= view.XMax();
}

// Movable edges of a clipping or blocked domain.
int DomainMask(const TZQDiagramData &data, const TAScanArea &area, bool bounded)
{
    // The level edge is the top or the bottom, depending on which side of the area the level lies.
    // The right edge is the next domain's start, so it may move only when there is such a bounding
    // domain.
    int mask = geWhole | (area.LevelIsTop ? geTop : geBottom) | geLeft;
    if (bounded)
        mask |= geRight;
    // In variable clip mode the right edge is fixed, and the left edge moves only for domain 1
    // with a sensor version at least AScanVariableStartVersion.
    if (area.Kind == ekClipping && data.ClipMode == ClipVariable) {
        mask &= ~geRight;
        const bool firstMovable = area.Number == 1 && TZQDiagramData::VersionAtLeast(data.SensorSWVersion, AScanVariableStartVersion);
        if (!firstMovable)
            mask &= ~geLeft;
    }
    return mask;
}

// Pixels to data units of the current view.
struct TScale
{
    double TimePerPixel;
    double AmplitudePerPixel;
};

TScale ScaleOf(const TAScanView &view, QSize area)
{
    // A width or height at or below the margins is taken as 1 pixel, so the division never divides
    // by zero. Example: a time span of 200 over a width of 439 gives 0.5 per pixel.
    return {(view.XMax() - view.XMin()) / std::max(area.width() - 39, 1),
            (view.YMax() - view.YMin()) / std::max(area.height() - 19, 1)};
}

// A domain start moved by dt; a start too close to the coupling echo is refused.
bool MoveStart(double &start, double dt, bool &refused)
{
    const double moved = start + dt;
    // A refused move leaves start unchanged. The flag is only ever set, never cleared, so one
    // refusal marks the whole drag result.
    if (moved <= TAScanDomainEditor::MinStart) {
        refused = true;
        return false;
    }
    start = moved;
    return true;
}

void MoveLevel(double &level, double da)
{
    level = std::clamp(level + da, -FullScale, FullScale);
}

void DragDomain(TAScanDragResult &r, const TGraphSelect &s, int grabbed, TScale scale, QPoint delta)
{
    TZQDiagramData &d = r.Data;
    const TAScanGeometry geometry(d);
    const double dt = delta.x() * scale.TimePerPixel;
    // Screen y grows downwards, so moving the mouse up raises the amplitude.
    const double da = -delta.y() * scale.AmplitudePerPixel;
    const bool clip = s.Kind == ekClipping;
    const int n = s.Number;
    // The lambda returns a reference to the start of domain number, counted from 1, in Clip or in
    // Rest.
    auto start = [&d, clip](int number) -> double & {
        return clip ? d.Clip[std::size_t(number - 1)].ClipStart : d.Rest[std::size_t(number - 1)].RestStart;
    };
    double &level = clip ? d.Clip[std::size_t(n - 1)].ClipLevel : d.Rest[std::size_t(n - 1)].RestLevel;
    if (grabbed & geWhole)
        grabbed = s.Movable & (geLeft | geTop | geBottom);
    if (grabbed & geLeft && delta.x() != 0)
        MoveStart(start(n), dt, r.Refused);
    if (grabbed & geRight && delta.x() != 0) {
        // The right edge is the next enabled domain's start, so that start moves, and without a
        // next domain nothing moves.
        const int next = clip ? geometry.NextClip(n) : geometry.NextRest(n);
        if (next)
            MoveStart(start(next), dt, r.Refused);
    }
    if (grabbed & (geTop | geBottom) && delta.y() != 0)
        MoveLevel(level, da);
}

void DragClipLine(TAScanDragResult &r, const TGraphSelect &s, TScale scale, QPoint delta)
{
    if (delta.y() == 0)
        return;
    const bool positive = s.Number == PositiveClipLine;
    double &level = positive ? r.Data.PosGlobalClip : r.Data.NegGlobalClip;
    const double moved = level - delta.y() * scale.AmplitudePerPixel;
    // A move past the line's half of the scale is ignored, not clamped. Example: a level of 98
    // moved up by 10 pixels at 0.5 per pixel would reach 103, so it stays at 98.
    if (positive ? moved < 0 || moved > FullScale : moved < -FullScale || moved > 0)
        return; // beyond its half of the scale the line stays
    level = moved;
}

void DragExpectancy(TAScanDragResult &r, const TGraphSelect &s, int grabbed, TScale scale, QPoint delta)
{
    if (delta.x() == 0)
        return;
    TZQExpDomain &domain = r.Data.Exp[std::size_t(s.Number - 1)];
    const TAScanGeometry geometry(r.Data);
    const double dt = delta.x() * scale.TimePerPixel;
    double startTime = 0, endTime = 0, start = 0, end = 0;
    // The ends are kept as depths in micrometres within the layer, so each one goes to time, is
    // shifted by dt and comes back to a depth. If a layer number or speed is invalid, nothing
    // changes.
    if (!geometry.LayerTime(s.Number, domain.ExpStart, startTime) || !geometry.LayerTime(s.Number, domain.ExpEnd, endTime)
        || !geometry.LayerDepth(s.Number, startTime + dt, start) || !geometry.LayerDepth(s.Number, endTime + dt, end))
        return;
    if (grabbed & geWhole) {
        // A whole drag shifts both ends by the same time and is refused when the new start would
        // not stay above MinExpStart.
        if (start > TAScanDomainEditor::MinExpStart) {
            domain.ExpStart = start;
            domain.ExpEnd = end;
        } else {
            r.Refused = true;
        }
        return;
    }
    if (grabbed & geLeft) {
        // The left edge must stay above MinExpStart and at least MinExpWidth below the end,
        // otherwise it stays and the drag is refused.
        if (start > TAScanDomainEditor::MinExpStart && start < domain.ExpEnd - TAScanDomainEditor::MinExpWidth)
            domain.ExpStart = start;
        else
            r.Refused = true;
    }
    if (grabbed & geRight) {
        // This check uses the start as already moved by the left edge. An end too close to the
        // start is set to start + MinExpWidth and reported as refused.
        if (end > domain.ExpStart + TAScanDomainEditor::MinExpWidth) {
            domain.ExpEnd = end;
        } else {
            domain.ExpEnd = domain.ExpStart + TAScanDomainEditor::MinExpWidth;
            r.Refused = true;
        }
    }
}

// A slot for a new domain: the first one not in use.
template <typename TDomains, typename TInUse>
int FreeSlot(const TDomains &domains, TInUse inUse)
{
    // Slots are numbered from 1, and 0 means every slot is in use.
    for (std::size_t i = 0; i < domains.size(); ++i)
        if (!inUse(domains[i]))
            return int(i) + 1;
    return 0;
}

} // namespace

int TGraphSelect::Grabbed() const
{
    // Example: Hits geLeft | geTop with Movable geLeft | geRight | geWhole gives geLeft. An inside
    // hit gives geWhole only when no movable edge was hit.
    int grabbed = Hits & Movable & (geLeft | geTop | geRight | geBottom);
    if (!grabbed && Hits & geInside && Movable & geWhole)
        grabbed = geWhole;
    return grabbed;
}

TGraphSelect TAScanDomainEditor::HitTest(const TZQDiagramData &data, const TAScanView &view, QSize area, QPoint pos)
{
    const TAScanGeometry geometry(data);
    auto test = [&](const TAScanArea &element, int movable, TGraphSelect &out) {
        if (!InView(element, view))
            return false;
        TGraphSelect s = Rectangle(element, view, area);
        s.Movable = movable;
        s.Hits = HitFlags(s, pos);
        // Hits on fixed edges alone do not select an element. An inside hit does, even without
        // geWhole, in which case Grabbed is 0 and the cursor stays an arrow.
        if (!(s.Hits & (movable | geInside)))
            return false;
        s.StartPos = s.CurrentPos = pos;
        s.Cursor = CursorFor(s);
        out = s;
        return true;
    };
    TGraphSelect found;
    // Echo markers take part only when the set's Analyse field equals AnalyseSelected.
    if (data.Analyse == AnalyseSelected)
        for (const TAScanArea &marker : geometry.EchoMarkers())
            if (test(marker, geLeft, found))
                return found;
    for (const TAScanArea &domain : geometry.ExpectancyAreas())
        if (domain.Number <= data.ReadingCounter + 1 && test(domain, geLeft | geRight | geWhole, found))
            return found;
    for (const TAScanArea &line : geometry.GlobalClipLines())
        if (line.TimeEnd > line.TimeStart && test(line, geTop | geWhole, found))
            return found;
    for (const TAScanArea &domain : geometry.ClipAreas()) {
        const int next = geometry.NextClip(domain.Number);
        const bool bounded = next && data.Clip[std::size_t(next - 1)].ClipStart > 0;
        if (test(domain, DomainMask(data, domain, bounded), found))
            return found;
    }
    for (const TAScanArea &domain : geometry.BlockedAreas())
        if (test(domain, DomainMask(data, domain, geometry.NextRest(domain.Number) != 0), found))
            return found;
    return {};
}

TAScanDragResult TAScanDomainEditor::Drag(const TZQDiagramData &atPress, const TGraphSelect &selection,
                                          const TAScanView &view, QSize area, QPoint pos)
{
    TAScanDragResult r;
    // The result starts as a copy of atPress, and the delta is taken from StartPos, so each call
    // yields the complete drag since the press.
    r.Data = atPress;
    const QPoint delta = pos - selection.StartPos;
    const TScale scale = ScaleOf(view, area);
    const int grabbed = selection.Grabbed();
    switch (selection.Kind) {
    case ekEchoSelection:
        // An echo marker never moves, and any movement is reported as refused.
        r.Refused = delta != QPoint();
        break;
    case ekExpectancy:
        DragExpectancy(r, selection, grabbed, scale, delta);
        break;
    case ekClipping:
        // A negative number marks one of the global clip lines rather than a clipping domain.
        if (selection.Number < 0)
            DragClipLine(r, selection, scale, delta);
        else
            DragDomain(r, selection, grabbed, scale, delta);
        break;
    case ekBlocked:
        DragDomain(r, selection, grabbed, scale, delta);
        break;
    case ekNone:
        break;
    }
    // Comparing with atPress means a drag that returns to its start reports no change.
    r.Changed = !(r.Data == atPress);
    return r;
}

bool TAScanDomainEditor::CreateClipDomain(TZQDiagramData &data, double time, double amplitude)
{
    // Stored starts are relative to the coupling echo. Example: with the coupling echo at 10 and
    // time 10.03, the start is 0.03, which is not above MinStart, so nothing is created.
    const double start = time - data.CouplingEcho;
    const int n = FreeSlot(data.Clip, [](const TZQClipDomain &d) { return d.ClipEnable; });
    if (data.ClipMode == ClipGlobal || !n || start <= MinStart)
        return false;
    // The first free slot gets the start and the amplitude clamped to ±100.
    data.Clip[std::size_t(n - 1)] = {false, true, start, std::clamp(amplitude, -FullScale, FullScale)};
    return true;
}

bool TAScanDomainEditor::CreateBlockedDomain(TZQDiagramData &data, double time, double amplitude)
{
    const double start = time - data.CouplingEcho;
    const int n = FreeSlot(data.Rest, [](const TZQRestDomain &d) { return d.RestEnable; });
    if (!n || start <= MinStart)
        return false;
    data.Rest[std::size_t(n - 1)] = {start, std::clamp(amplitude, -FullScale, FullScale), true};
    return true;
}

bool TAScanDomainEditor::InvertClipDomain(TZQDiagramData &data, int number)
{
    // The domain number is checked to lie from 1 to kZQDomainCount. The flag toggles whether or
    // not the domain is enabled.
    if (number < 1 || number > kZQDomainCount)
        return false;
    bool &invert = data.Clip[std::size_t(number - 1)].ClipInvert;
    invert = !invert;
    return true;
}

bool TAScanDomainEditor::DeleteDomain(TZQDiagramData &data, TAScanElementKind kind, int number)
{
    if (number < 1 || number > kZQDomainCount)
        return false;
    const std::size_t i = std::size_t(number - 1);
    switch (kind) {
    // The slot is reset to a default-constructed domain of its kind.
    case ekClipping: data.Clip[i] = {}; return true;
    case ekBlocked: data.Rest[i] = {}; return true;
    case ekExpectancy: data.Exp[i] = {}; return true;
    default: return false;
    }
}

bool TAScanDomainEditor::SetEchoSelected(TZQDiagramData &data, int layer, bool selected)
{
    if (layer < 1 || layer > kZQDomainCount)
        return false;
    data.EchoSelect[std::size_t(layer - 1)] = selected;
    return true;
}
