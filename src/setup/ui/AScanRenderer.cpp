/*
 * Paints an A-scan of a parameter set from a view, a colour scheme and paint options, either for a
 * widget image or for print. Paint derives a palette, a data-to-pixel mapping (TPlot) and the
 * domain geometry. It then paints in layers, so that later ones lie on top: background, grid,
 * blocked domains, clipping, expectancy brackets, curves, echo markers and selection, all clipped
 * to the plot. Axes, cursor readout and progress box follow over everything. Render paints a set
 * at its full range for callers that have no view.
 */
#include "setup/ui/AScanRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Curve values at or below this, with half a unit of slack, count as gaps.
constexpr double MissingSample = -999;
// Values from a damaged file must not reach the rasteriser as huge or
// undefined coordinates.
constexpr double CoordinateLimit = 1e5;

double Coordinate(double value)
{
    // For example, 3e6 becomes 1e5, and NaN or infinity becomes -1e5, which lies outside the plot
    // clip.
    return std::isfinite(value) ? std::clamp(value, -CoordinateLimit, CoordinateLimit) : -CoordinateLimit;
}
// The comparison curve uses the axis colour at 70% of its lightness.
constexpr int ComparisonLumaPercent = 70;
constexpr quint8 ClipGlobal = 0;

// Colours of one drawing, print mode applied.
struct TPalette
{
    QColor Background, Axis, Grid, Graph, Reference, Comparison;
    TZQColorScheme Scheme;
    bool Print = false;
};

// Print mode replaces background, axis, grid and comparison colours with fixed ones on white and
// also whitens the scheme's background. Graph and reference keep their colours.
TPalette PaletteOf(const TZQColorScheme &scheme, bool print)
{
    TPalette p;
    p.Scheme = scheme;
    p.Print = print;
    p.Background = print ? Qt::white : TAScanRenderer::Color(scheme.Background);
    p.Axis = print ? Qt::black : TAScanRenderer::Color(scheme.Axis);
    p.Grid = print ? QColor(Qt::lightGray) : TAScanRenderer::Color(scheme.AxisDivider);
    p.Graph = TAScanRenderer::Color(scheme.Graph);
    p.Reference = Qt::red;
    THlsColor axis = RgbToHls(scheme.Axis);
    axis.Lightness = axis.Lightness * ComparisonLumaPercent / 100;
    p.Comparison = print ? QColor(Qt::darkGray) : TAScanRenderer::Color(HlsToRgb(axis));
    if (print)
        p.Scheme.Background = ColorRef(255, 255, 255);
    return p;
}

// The multiples of step from low to high; a bounded number of them.
std::vector<double> Multiples(double low, double high, double step)
{
    constexpr int MaxLines = 1000;
    std::vector<double> values;
    // A non-positive or NaN step, or a non-finite bound, yields no values.
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high))
        return values;
    // Starts at the first multiple not below low: low 12, high 50 and step 10 give 20, 30, 40, 50.
    const double first = std::ceil(low / step);
    // At most 1000 values, so a tiny step cannot stall drawing.
    for (int i = 0; i < MaxLines && (first + i) * step <= high; ++i)
        values.push_back((first + i) * step);
    return values;
}

// Unclamped mapping for curves and lines that may leave the view; the
// painter's clip keeps them inside the plot.
class TPlot
{
public:
    // Holds a reference to the view, so a TPlot must not outlive it.
    TPlot(const TAScanView &view, QSize size) : FView(view), FSize(size) {}
    double X(double t) const
    {
        // Time maps linearly from XMin..XMax onto the plot width, starting at the left margin.
        return Coordinate(TAScanView::LeftMargin + (FSize.width() - 39) * (t - FView.XMin()) / (FView.XMax() - FView.XMin()));
    }
    double Y(double a) const
    {
        // Amplitude grows upward: YMin maps to the bottom margin and larger values lie higher.
        return Coordinate(FSize.height() - TAScanView::BottomMargin
                          - (FSize.height() - 19) * (a - FView.YMin()) / (FView.YMax() - FView.YMin()));
    }
    QRectF Rect(double t0, double t1, double a0, double a1) const
    {
        // Takes the amplitudes in either order; the larger one always becomes the top edge.
        return QRectF(QPointF(X(t0), Y(std::max(a0, a1))), QPointF(X(t1), Y(std::min(a0, a1))));
    }
    QRect Plot() const { return FView.PlotRect(FSize); }
    const TAScanView &View() const { return FView; }
    QSize Size() const { return FSize; }

private:
    const TAScanView &FView;
    QSize FSize;
};

void DrawGrid(QPainter &p, const TPlot &plot, const TPalette &colors)
{
    p.setPen(QPen(colors.Grid, 1, Qt::DotLine));
    const TAScanView &v = plot.View();
    for (double t : Multiples(v.XMin(), v.XMax(), v.TimeStep()))
        p.drawLine(QPointF(plot.X(t), plot.Y(v.YMin())), QPointF(plot.X(t), plot.Y(v.YMax())));
    for (double a : Multiples(v.YMin(), v.YMax(), v.AmplitudeStep()))
        p.drawLine(QPointF(plot.X(v.XMin()), plot.Y(a)), QPointF(plot.X(v.XMax()), plot.Y(a)));
}

void DrawNumber(QPainter &p, const QRectF &r, int number, const QColor &color)
{
    p.setPen(color);
    // A 14-pixel band just inside the top of the rectangle.
    const QRectF label(r.left(), r.top() + 2, r.width(), 14);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::number(number));
}

void FillDomain(QPainter &p, const QRectF &r, TColorRef area, int alpha, bool hatched)
{
    QColor fill = TAScanRenderer::Color(area);
    // Translucent fill first, then an optional full-colour hatch and an opaque outline, so the
    // edge stays visible at any alpha.
    fill.setAlpha(std::clamp(alpha, 0, 255));
    p.fillRect(r, fill);
    if (hatched)
        p.fillRect(r, QBrush(TAScanRenderer::Color(area), Qt::BDiagPattern));
    p.setPen(TAScanRenderer::Color(area));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void DrawBlocked(QPainter &p, const TPlot &plot, const TAScanGeometry &geometry, const TPalette &c)
{
    for (const TAScanArea &a : geometry.BlockedAreas()) {
        const QRectF r = plot.Rect(a.TimeStart, a.TimeEnd, a.AmplitudeLow, a.AmplitudeHigh);
        FillDomain(p, r, c.Scheme.RestArea, c.Scheme.RestAlpha, false);
        // Zero-band areas get an extra dotted frame 2 pixels inside.
        if (a.ZeroBand) {
            p.setPen(QPen(TAScanRenderer::Color(c.Scheme.RestArea), 1, Qt::DotLine));
            p.drawRect(r.adjusted(2, 2, -2, -2));
        }
        // The number is placed at amplitude 100, whatever the area's own amplitude span.
        DrawNumber(p, plot.Rect(a.TimeStart, a.TimeEnd, 100, 100).adjusted(0, 0, 0, 14), a.Number,
                   TAScanRenderer::Color(c.Scheme.RestHighlight));
    }
}

void DrawClipping(QPainter &p, const TPlot &plot, const TAScanGeometry &geometry, const TZQDiagramData &data,
                  const TPalette &c)
{
    const std::vector<TAScanArea> lines = geometry.GlobalClipLines();
    const TAScanArea &upper = lines[0];
    const TAScanArea &lower = lines[1];
    // The band between the two global levels is drawn only when the upper line has a positive time
    // span.
    if (upper.TimeEnd > upper.TimeStart) {
        QColor band = TAScanRenderer::Color(c.Scheme.ClipArea);
        band.setAlpha(std::clamp(c.Scheme.ClipAlpha, 0, 255));
        p.fillRect(plot.Rect(upper.TimeStart, upper.TimeEnd, lower.Level, upper.Level), band);
        p.setPen(TAScanRenderer::Color(c.Scheme.ClipArea));
        for (const TAScanArea &line : lines)
            p.drawLine(QPointF(plot.X(line.TimeStart), plot.Y(line.Level)), QPointF(plot.X(line.TimeEnd), plot.Y(line.Level)));
    }
    // Under global clipping the per-domain areas are not drawn.
    if (data.ClipMode == ClipGlobal)
        return;
    for (const TAScanArea &a : geometry.ClipAreas()) {
        const QRectF r = plot.Rect(a.TimeStart, a.TimeEnd, a.AmplitudeLow, a.AmplitudeHigh);
        FillDomain(p, r, c.Scheme.ClipArea, c.Scheme.ClipAlpha, a.Hatched);
        DrawNumber(p, r, a.Number, TAScanRenderer::Color(c.Scheme.ClipHighlight));
    }
}

void DrawExpectancy(QPainter &p, const TPlot &plot, const TAScanGeometry &geometry, const TPalette &c)
{
    constexpr double Tick = 4;
    for (const TAScanArea &a : geometry.ExpectancyAreas()) {
        // Layer colours are indexed by the 1-based area number.
        p.setPen(QPen(TAScanRenderer::Color(c.Scheme.Layer[std::size_t(a.Number - 1)]), 2));
        const double top = plot.Y(a.AmplitudeHigh), bottom = plot.Y(a.AmplitudeLow);
        const double left = plot.X(a.TimeStart), right = plot.X(a.TimeEnd);
        // Each bracket is an open frame whose 4-pixel ticks point inward from the left and right
        // ends.
        p.drawPolyline(QPolygonF({{left + Tick, top}, {left, top}, {left, bottom}, {left + Tick, bottom}}));
        p.drawPolyline(QPolygonF({{right - Tick, top}, {right, top}, {right, bottom}, {right - Tick, bottom}}));
    }
}

// A curve as polylines broken at missing samples.
void DrawCurve(QPainter &p, const TPlot &plot, const TZQCurve &curve, int count, double rangeEnd, double shift,
               const QPen &pen)
{
    count = std::clamp(count, 0, kZQCurveLength);
    p.setPen(pen);
    QPolygonF line;
    // Runs of a single point are dropped, since a polyline needs two points.
    auto flush = [&] {
        if (line.size() > 1)
            p.drawPolyline(line);
        line.clear();
    };
    for (int i = 0; i < count; ++i) {
        const double value = curve[std::size_t(i)];
        // A missing or non-finite sample ends the current polyline; the next valid sample starts a
        // new one.
        if (!std::isfinite(value) || value <= MissingSample + 0.5) {
            flush();
            continue;
        }
        // Sample i lies at rangeEnd * i / count plus the shift: 500 samples over 1000 ns put
        // sample 250 at 500 ns.
        line << QPointF(plot.X(rangeEnd * i / count + shift), plot.Y(value));
    }
    flush();
}

void DrawCurves(QPainter &p, const TPlot &plot, const TZQDiagramData &data, const TPalette &c,
                const TAScanPaintOptions &options)
{
    const double rangeEnd = data.RangeEnd();
    // Antialiasing is limited to the curves, so the grid and domain edges stay crisp.
    p.setRenderHint(QPainter::Antialiasing, true);
    if (data.ComparisonCounter > 0) {
        // Moves the comparison curve so that its stored Z position lines up with the current
        // second echo. With fewer than two echoes or a position of 0, it is drawn unshifted.
        const double shift = data.EchoCounter >= 2 && options.ComparisonZPosition != 0
                                 ? data.Echo[1].Position - options.ComparisonZPosition : 0;
        DrawCurve(p, plot, data.Comparison, data.ComparisonCounter, rangeEnd, shift, QPen(c.Comparison, 1, Qt::DotLine));
    }
    // Drawn after the comparison and before the reference, so the reference lies on top.
    DrawCurve(p, plot, data.Diagram, data.DiagramCounter, rangeEnd, 0, QPen(c.Graph, 1.5));
    DrawCurve(p, plot, data.Reference, data.ReferenceCounter, rangeEnd, 0, QPen(c.Reference, 1));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The discarding rule of an echo state 1..6, as a small sign.
void DrawRuleIcon(QPainter &p, QPointF centre, int state, const QColor &color)
{
    static const char *const signs[] = {"S", "B", "E", "L", "M", "T"};
    const QRectF box(centre.x() - 6, centre.y() - 6, 12, 12);
    p.setPen(color);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    // The state is clamped to 1..6 before it selects a sign.
    p.drawText(box, Qt::AlignCenter, QString::fromLatin1(signs[std::clamp(state, 1, 6) - 1]));
}

void DrawEchoes(QPainter &p, const TPlot &plot, const TZQDiagramData &data, const TPalette &c)
{
    const QRect area = plot.Plot();
    const int echoes = std::clamp(data.EchoCounter, 0, kZQEchoCount);
    const QFont saved = p.font();
    QFont font = saved;
    font.setPixelSize(10);
    int layer = 0;
    for (int record = 1; record <= echoes; ++record) {
        const TZQEcho &echo = data.Echo[std::size_t(record - 1)];
        const double x = plot.X(echo.Position);
        // Echoes outside the plot width are skipped entirely, labels included.
        if (x < area.left() || x > area.right() + 1)
            continue;
        QString label;
        QColor color;
        // The first two echoes are the coupling echoes, labelled Y and Z.
        if (record <= 2) {
            color = TAScanRenderer::Color(c.Scheme.CouplingEcho);
            label = QString(record == 1 ? u'Y' : u'Z');
        } else if (echo.EchoState == kZQEchoUsed) {
            // Layer numbers count used echoes only, so a discarded echo in between does not skip a
            // number; the count stops at kZQLayerCount.
            layer = std::min(layer + 1, kZQLayerCount);
            color = TAScanRenderer::Color(c.Scheme.Layer[std::size_t(layer - 1)]);
            label = QString::number(layer);
        } else if (echo.EchoState >= 1 && echo.EchoState <= 6) {
            color = TAScanRenderer::Color(c.Scheme.BlockedEcho);
            p.setPen(QPen(color, 1, Qt::DashLine));
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            const double y = plot.Y(echo.Amplitude);
            // The sign sits 9 pixels above a positive amplitude or below a negative one.
            DrawRuleIcon(p, QPointF(x, echo.Amplitude >= 0 ? y - 9 : y + 9), echo.EchoState, color);
            continue;
        } else {
            continue;
        }
        p.setPen(QPen(color, 1));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setFont(font);
        // The label is repeated at the bottom, so it stays readable when the top is covered.
        p.drawText(QRectF(x + 2, area.top(), 20, 12), Qt::AlignLeft | Qt::AlignTop, label);
        p.drawText(QRectF(x + 2, area.bottom() - 12, 20, 12), Qt::AlignLeft | Qt::AlignBottom, label);
    }
    p.setFont(saved);
}

void DrawAxes(QPainter &p, const TPlot &plot, const TPalette &c)
{
    const TAScanView &v = plot.View();
    const QRect area = plot.Plot();
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(c.Axis);
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    const double amplitudeStep = v.AmplitudeStep();
    // Keeps amplitude labels at least 14 pixels apart: with 5 pixels between lines, every third
    // line is labelled.
    const int labelEvery = std::max(1, int(std::ceil(14.0 / std::max(1.0, plot.Y(0) - plot.Y(amplitudeStep)))));
    int index = 0;
    for (double a : Multiples(v.YMin(), v.YMax(), amplitudeStep)) {
        ++index;
        if ((index - 1) % labelEvery)
            continue;
        const double y = plot.Y(a);
        p.drawText(QRectF(0, y - 6, TAScanView::LeftMargin - 3, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QString::asprintf("%.0f%%", a));
    }
    const double timeStep = v.TimeStep();
    // Time labels need at least 36 pixels between them, counted from the first grid line.
    const int timeEvery = std::max(1, int(std::ceil(36.0 / std::max(1.0, plot.X(timeStep) - plot.X(0)))));
    index = 0;
    for (double t : Multiples(v.XMin(), v.XMax(), timeStep)) {
        // Labels within 50 pixels of the right edge are skipped to leave room for the unit text.
        if (index++ % timeEvery || plot.X(t) > area.right() - 50)
            continue;
        p.drawText(QRectF(plot.X(t) + 2, area.bottom() - 13, 40, 12), Qt::AlignLeft | Qt::AlignBottom,
                   QString::asprintf("%.0f", t));
    }
    p.drawText(QRectF(area.right() - 40, area.bottom() - 13, 38, 12), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("ns->"));
}

void DrawSelection(QPainter &p, const TGraphSelect &s, const TPalette &c)
{
    if (s.IsEmpty())
        return;
    QColor frame;
    switch (s.Kind) {
    case ekEchoSelection: frame = Qt::white; break;
    case ekExpectancy: frame = TAScanRenderer::Color(c.Scheme.SelectionFrame); break;
    case ekClipping: frame = TAScanRenderer::Color(c.Scheme.ClipHighlight); break;
    default: frame = TAScanRenderer::Color(c.Scheme.RestHighlight); break;
    }
    p.setPen(QPen(frame, 2));
    const int movable = s.Movable;
    // Only the edges that can be dragged are framed.
    if (movable & geLeft)
        p.drawLine(s.Left, s.Top, s.Left, s.Bottom);
    if (movable & geRight)
        p.drawLine(s.Right, s.Top, s.Right, s.Bottom);
    if (movable & geTop)
        p.drawLine(s.Left, s.Top, s.Right, s.Top);
    if (movable & geBottom)
        p.drawLine(s.Left, s.Bottom, s.Right, s.Bottom);
    // Numbers are redrawn in the frame colour for clipping and blocked domains.
    if ((s.Kind == ekClipping || s.Kind == ekBlocked) && s.Number > 0)
        DrawNumber(p, QRectF(s.Left, s.Top, s.Width, s.Height), s.Number, frame);
}

void DrawCursor(QPainter &p, const TPlot &plot, const TZQDiagramData &data, int x)
{
    const QRect area = plot.Plot();
    if (x < area.left() || x > area.right())
        return;
    const TAScanView &v = plot.View();
    const double t = v.XToTime(x, plot.Size());
    const int count = std::clamp(data.DiagramCounter, 0, kZQCurveLength);
    const double rangeEnd = data.RangeEnd();
    QString text = QString::asprintf("%.1fns / ", t);
    // Nearest sample to the cursor time: 500 ns with 500 samples over 1000 ns gives sample 250.
    const int sample = count > 0 ? int(std::lround(t * count / rangeEnd)) : -1;
    if (sample >= 0 && sample < count && data.Diagram[std::size_t(sample)] > MissingSample + 0.5) {
        const double a = data.Diagram[std::size_t(sample)];
        // Amplitudes beyond the view show as >>> above or <<< below instead of a number.
        text += a > v.YMax() ? QStringLiteral(">>>") : a < v.YMin() ? QStringLiteral("<<<") : QString::asprintf("%.1f%%", a);
    } else {
        // Shown when there is no sample at that time or the sample is a gap.
        text += QStringLiteral("---");
    }
    p.setPen(QColor(128, 200, 255));
    p.drawLine(x, area.top(), x, area.bottom());
    p.drawText(QRect(x + 4, area.top() + 14, 160, 14), Qt::AlignLeft, text);
}

void DrawProgress(QPainter &p, const QRect &area, const QString &text, const TPalette &c)
{
    // A 240 by 28 box centred in the plot.
    const QRect box(area.center().x() - 120, area.center().y() - 14, 240, 28);
    p.fillRect(box, c.Background);
    p.setPen(c.Axis);
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QColor TAScanRenderer::Blend(TColorRef color, TColorRef background, int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    // Per-channel mix rounded to nearest: colour 200 over 0 at alpha 128 gives (25600 + 127) / 255
    // = 100; alpha 255 gives the colour and 0 the background.
    auto mix = [alpha](int c, int b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(RedOf(color), RedOf(background)), mix(GreenOf(color), GreenOf(background)),
                  mix(BlueOf(color), BlueOf(background)));
}

void TAScanRenderer::Paint(QPainter &painter, const QRect &target, const TZQDiagramData &data, const TAScanView &view,
                           const TZQColorScheme &scheme, const TAScanPaintOptions &options)
{
    const TPalette colors = PaletteOf(scheme, options.Print);
    const TPlot plot(view, target.size());
    const TAScanGeometry geometry(data);
    // Save and restore keep the caller's painter state; the translation lets every layer draw in
    // target-local coordinates.
    painter.save();
    painter.translate(target.topLeft());
    painter.fillRect(QRect(QPoint(0, 0), target.size()), colors.Background);
    // One pixel wider and taller, so the right and bottom plot edges are not clipped.
    painter.setClipRect(plot.Plot().adjusted(0, 0, 1, 1));
    DrawGrid(painter, plot, colors);
    DrawBlocked(painter, plot, geometry, colors);
    DrawClipping(painter, plot, geometry, data, colors);
    DrawExpectancy(painter, plot, geometry, colors);
    DrawCurves(painter, plot, data, colors, options);
    DrawEchoes(painter, plot, data, colors);
    DrawSelection(painter, options.Selection, colors);
    // Axes, cursor and progress are drawn after clipping is lifted, so they can use the margins.
    painter.setClipping(false);
    DrawAxes(painter, plot, colors);
    if (options.ShowCursor)
        DrawCursor(painter, plot, data, options.CursorX);
    if (!options.Progress.isEmpty())
        DrawProgress(painter, plot.Plot(), options.Progress, colors);
    painter.restore();
}

QImage TAScanRenderer::Render(const TZQDiagramData &data, const TZQColorScheme &scheme, QSize size, bool print)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The view spans the set's whole range, as a freshly created display shows it.
    const TAScanView view(data.RangeEnd(), data.Range);
    TAScanPaintOptions options;
    options.Print = print;
    Paint(painter, image.rect(), data, view, scheme, options);
    return image;
}
