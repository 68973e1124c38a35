#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// View actions of the A-scan; the numbers are the codes the parameter
// editor posts to itself.
enum TAScanViewAction {
    vaAutoZoom = 2,
    vaFullView = 3,
    vaPanRight = 4,
    vaPanLeft = 5,
    vaPanDown = 6,
    vaPanUp = 7,
    vaZoomInAmplitude = 8,
    vaZoomOutAmplitude = 9,
    vaZoomInTime = 10,
    vaZoomOutTime = 11,
};

struct TZQDiagramData;

// The A-scan's view window (time in ns, amplitude in %) and its mapping to
// the pixels of a drawing area: the plot starts 40 pixels from the left and
// leaves 9 pixels at the bottom and 10 at the top.
class TAScanView
{
public:
    static constexpr int LeftMargin = 40;
    static constexpr int BottomMargin = 9;
    static constexpr int TopMargin = 10;
    static constexpr double FullScale = 100;

    TAScanView() = default;
    TAScanView(double rangeEnd, int range) { SetRange(rangeEnd, range); }

    // The measuring range the view lives in (Range-end in ns, Range 0..4);
    // a changed range resets the view to it.
    void SetRange(double rangeEnd, int range);
    double RangeEnd() const { return FRangeEnd; }

    double XMin() const { return FXMin; }
    double XMax() const { return FXMax; }
    double YMin() const { return FYMin; }
    double YMax() const { return FYMax; }
    bool IsFull() const;

    // Sets the window; one whose maximum is not above its minimum gives the
    // full view on that axis.
    void SetWindow(double xMin, double xMax, double yMin, double yMax);
    void Reset();

    // Pixel mapping in an area of the given size; values are clamped to the
    // view first.
    int TimeToX(double time, QSize area) const;
    int AmplitudeToY(double amplitude, QSize area) const;
    double XToTime(int x, QSize area) const;
    double YToAmplitude(int y, QSize area) const;
    QRect PlotRect(QSize area) const;

    // Grid and zoom step for a span.
    static double ZoomStep(double span);
    double TimeStep() const { return ZoomStep(FXMax - FXMin); }
    double AmplitudeStep() const { return ZoomStep(FYMax - FYMin); }

    // Applies a view action; false when it changed nothing. Auto zoom
    // takes the echo window of data.
    bool Apply(TAScanViewAction action, const TZQDiagramData &data);
    // The echo window: time XMin..XMax, amplitude ceil(YMin - 3) to
    // floor(YMax + 3); the full view when there are no echoes or the window
    // is empty.
    void AutoZoom(const TZQDiagramData &data);
    // The rectangle (pixels) becomes the view, widened around its centre to
    // at least 20 x 2^Range ns and 20 %; a degenerate one gives the full view.
    void ZoomToRect(const QRect &pixels, QSize area);
    // Moves the view by the time and amplitude given, within the full range.
    void Shift(double dt, double da);
    // The mouse wheel: one time step later (towards the person) or earlier.
    bool Wheel(bool later);

private:
    void ClampTime(double &low, double &high) const;

    double FRangeEnd = 300;
    int FRange = 0;
    double FXMin = 0;
    double FXMax = 300;
    double FYMin = -FullScale;
    double FYMax = FullScale;
};
