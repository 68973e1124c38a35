/*
 * Keeps the A-scan's view window in data units (time 0..range end in ns, amplitude -100..100 %)
 * and maps it to pixels. SetRange fixes the outer range and resets the window. Apply, AutoZoom,
 * ZoomToRect, Shift and Wheel compute new bounds and pull time into 0..range end through ClampTime
 * and amplitude into full scale through Fit. They then hand the bounds to SetWindow, which turns a
 * non-finite or empty axis back into the full view. The pixel conversions read the current window,
 * so drawing and mouse hit tests use the state left by the last change.
 */
#include "setup/AScanView.h"

#include "store/ultrasonic/ZQDiagramData.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest amplitude span that vaZoomInAmplitude still narrows, and the least height
// ZoomToRect widens a rectangle to.
constexpr double MinAmplitudeSpan = 20;
// Percent added below and above the echo amplitudes before AutoZoom rounds outward.
constexpr double AutoZoomMargin = 3;

// Keeps [low, high] of the given span inside [lowest, highest] by moving it.
void Fit(double &low, double &high, double lowest, double highest)
{
    // The span is capped at the width of the limits, then the window slides inside them; e.g.
    // 90..130 in -100..100 keeps span 40, low clamps to 60 and high becomes 100.
    const double span = std::min(high - low, highest - lowest);
    low = std::clamp(low, lowest, highest - span);
    high = low + span;
}

// Widens [low, high] around its centre to at least span.
void Widen(double &low, double &high, double span)
{
    // A wide enough window stays put; a narrower one keeps its centre, so 40..50 widened to 20
    // becomes 35..55 and may stick out until Fit or ClampTime moves it back.
    if (high - low >= span)
        return;
    const double centre = (low + high) / 2;
    low = centre - span / 2;
    high = centre + span / 2;
}

} // namespace

// A range end that is zero, negative or NaN becomes 300 ns; range is compared before it is
// clamped, so an out-of-range number counts as a change and resets the view.
void TAScanView::SetRange(double rangeEnd, int range)
{
    if (!(rangeEnd > 0))
        rangeEnd = 300;
    if (rangeEnd == FRangeEnd && range == FRange)
        return;
    FRangeEnd = rangeEnd;
    FRange = std::clamp(range, 0, 4);
    Reset();
}

// Exact comparisons hold because Reset, the SetWindow fallbacks and the zoom-out clamps store the
// limit values themselves.
bool TAScanView::IsFull() const
{
    return FXMin == 0 && FXMax == FRangeEnd && FYMin == -FullScale && FYMax == FullScale;
}

void TAScanView::Reset()
{
    FXMin = 0;
    FXMax = FRangeEnd;
    FYMin = -FullScale;
    FYMax = FullScale;
}

void TAScanView::SetWindow(double xMin, double xMax, double yMin, double yMax)
{
    // Values from a damaged set stay inside the full view.
    if (std::isfinite(xMin) && std::isfinite(xMax)) {
        xMin = std::clamp(xMin, 0.0, FRangeEnd);
        xMax = std::clamp(xMax, 0.0, FRangeEnd);
    }
    if (std::isfinite(yMin) && std::isfinite(yMax)) {
        yMin = std::clamp(yMin, -FullScale, FullScale);
        yMax = std::clamp(yMax, -FullScale, FullScale);
    }
    if (std::isfinite(xMin) && std::isfinite(xMax) && xMax > xMin) {
        FXMin = xMin;
        FXMax = xMax;
    } else {
        FXMin = 0;
        FXMax = FRangeEnd;
    }
    if (std::isfinite(yMin) && std::isfinite(yMax) && yMax > yMin) {
        FYMin = yMin;
        FYMax = yMax;
    } else {
        FYMin = -FullScale;
        FYMax = FullScale;
    }
}

// The plot is width - 39 pixels wide, right of the 40-pixel margin; e.g. window 0..300 in an area
// 339 wide puts 150 ns at 40 + 150 = 190.
int TAScanView::TimeToX(double time, QSize area) const
{
    const double t = std::clamp(time, FXMin, FXMax);
    return LeftMargin + int(std::lround((area.width() - 39) * (t - FXMin) / (FXMax - FXMin)));
}

// Y grows downwards, so the window minimum sits BottomMargin above the bottom; e.g. height 219,
// window -100..100: 0 % maps to 219 - 9 - 100 = 110.
int TAScanView::AmplitudeToY(double amplitude, QSize area) const
{
    const double a = std::clamp(amplitude, FYMin, FYMax);
    return area.height() - BottomMargin - int(std::lround((area.height() - 19) * (a - FYMin) / (FYMax - FYMin)));
}

// Inverse of TimeToX without the clamp, so margin pixels give times before the window; the width
// is kept at least 1 to avoid a division by zero.
double TAScanView::XToTime(int x, QSize area) const
{
    const int width = std::max(area.width() - 39, 1);
    return FXMin + (x - LeftMargin) * (FXMax - FXMin) / width;
}

// Inverse of AmplitudeToY, likewise unclamped and with a height of at least 1.
double TAScanView::YToAmplitude(int y, QSize area) const
{
    const int height = std::max(area.height() - 19, 1);
    return FYMin + (area.height() - BottomMargin - y) * (FYMax - FYMin) / height;
}

QRect TAScanView::PlotRect(QSize area) const
{
    return QRect(QPoint(LeftMargin, TopMargin), QPoint(area.width() - 1, area.height() - BottomMargin));
}

// Returns the step of the first threshold the span reaches, largest first, so a 300 ns span steps
// by 20 and a 45 % span by 2; spans below 10 return themselves.
double TAScanView::ZoomStep(double span)
{
    static constexpr struct { double from, step; } steps[] = {
        {5000, 500}, {2000, 200}, {1000, 100}, {500, 50}, {200, 20}, {100, 10}, {50, 5}, {20, 2}, {10, 1}};
    for (const auto &s : steps)
        if (span >= s.from)
            return s.step;
    return span;
}

// Steps come from the window before the action, and the result compares all four bounds, so an
// action stopped at its limit returns false.
bool TAScanView::Apply(TAScanViewAction action, const TZQDiagramData &data)
{
    const double x0 = FXMin, x1 = FXMax, y0 = FYMin, y1 = FYMax;
    const double timeStep = TimeStep();
    const double amplitudeStep = AmplitudeStep();
    // Panning moves at least a nanosecond, also deep in a zoom.
    const double pan = std::max(1.0, std::round(timeStep / 5));
    switch (action) {
    case vaAutoZoom: AutoZoom(data); break;
    case vaFullView: Reset(); break;
    case vaPanRight:
        // Pans right only while a whole step still fits before the range end.
        if (FXMax + pan <= FRangeEnd)
            Shift(pan, 0);
        break;
    case vaPanLeft:
        // Left pan is refused once the window starts within 1 ns of zero.
        if (FXMin > 1)
            Shift(-pan, 0);
        break;
    // Amplitude pans move by one percent; Shift keeps the window within full scale.
    case vaPanUp: Shift(0, 1); break;
    case vaPanDown: Shift(0, -1); break;
    case vaZoomInAmplitude:
        // One step comes off each side, so a 200 % span with step 20 becomes 160; at 20 % or less
        // nothing changes.
        if (FYMax - FYMin > MinAmplitudeSpan) {
            FYMin += amplitudeStep;
            FYMax -= amplitudeStep;
        }
        break;
    case vaZoomOutAmplitude:
        FYMin = std::max(FYMin - amplitudeStep, -FullScale);
        FYMax = std::min(FYMax + amplitudeStep, FullScale);
        break;
    case vaZoomInTime:
        // The least time span is 20 ns times Range + 1, e.g. 60 ns at Range 2.
        if (FXMax - FXMin > 20.0 * (FRange + 1)) {
            FXMin += timeStep;
            FXMax -= timeStep;
        }
        break;
    case vaZoomOutTime:
        FXMin = std::max(FXMin - timeStep, 0.0);
        FXMax = std::min(FXMax + timeStep, FRangeEnd);
        break;
    }
    return x0 != FXMin || x1 != FXMax || y0 != FYMin || y1 != FYMax;
}

void TAScanView::AutoZoom(const TZQDiagramData &data)
{
    // Without echoes there is no echo window to zoom to.
    if (data.EchoCounter <= 0) {
        Reset();
        return;
    }
    // SetWindow falls back to the full view on an empty window.
    SetWindow(data.XMin, data.XMax, std::ceil(data.YMin - AutoZoomMargin), std::floor(data.YMax + AutoZoomMargin));
}

void TAScanView::ZoomToRect(const QRect &pixels, QSize area)
{
    const QRect r = pixels.normalized();
    // A click without a drag gives a rectangle at most one pixel across, which resets instead of
    // zooming.
    if (r.width() <= 1 || r.height() <= 1) {
        Reset();
        return;
    }
    double x0 = XToTime(r.left(), area), x1 = XToTime(r.right(), area);
    // The bottom pixel maps to the lower amplitude because Y grows downwards.
    double y0 = YToAmplitude(r.bottom(), area), y1 = YToAmplitude(r.top(), area);
    // The least span doubles with each Range step: 20 ns at Range 0, 320 ns at Range 4.
    Widen(x0, x1, 20.0 * (1 << FRange));
    Widen(y0, y1, MinAmplitudeSpan);
    ClampTime(x0, x1);
    Fit(y0, y1, -FullScale, FullScale);
    SetWindow(x0, x1, y0, y1);
}

void TAScanView::Shift(double dt, double da)
{
    // All four bounds move together and are then pushed back inside the range, so a shift past an
    // edge stops there with the span kept.
    double x0 = FXMin + dt, x1 = FXMax + dt, y0 = FYMin + da, y1 = FYMax + da;
    ClampTime(x0, x1);
    Fit(y0, y1, -FullScale, FullScale);
    SetWindow(x0, x1, y0, y1);
}

bool TAScanView::Wheel(bool later)
{
    const double step = TimeStep();
    // The step comes from the current span; a step crossing either end is refused with false
    // instead of being clamped.
    if (later ? FXMax + step > FRangeEnd : FXMin < step)
        return false;
    Shift(later ? step : -step, 0);
    return true;
}

void TAScanView::ClampTime(double &low, double &high) const
{
    // The time limits are 0 and the current range end.
    Fit(low, high, 0, FRangeEnd);
}
