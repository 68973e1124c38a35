/*
 * Tests the A-scan view's mapping between times or amplitudes and pixels, with its zoom and pan
 * limits. It also tests the domain editor's hit testing, dragging and menu edits on a parameter
 * set, and the echo panel's bar heights and echo lines. Every geometric case uses the fixed Area
 * and the full view of the set's range, so table pixels follow x = 40 + t and y = 110 - a. HitTest
 * and Drag work as a pair: the selection from the press point tells Drag which edges move, and
 * Drag returns the changed set in its result.
 */
#include "setup/AScanDomainEditor.h"
#include "setup/AScanView.h"
#include "setup/EchoPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 300 x 200 pixels of plot: one pixel is one nanosecond and one percent
// over the full view of range 0 (300 ns); x = 40 + t, y = 110 - a.
const QSize Area(339, 219);

TZQDiagramData BaseSet()
{
    // With speed 2000 everywhere and the coupling echo at 50 ns, one µm of depth is one ns after
    // the coupling echo. For example, the expectancy domain 10 to 30 becomes 60 to 80 ns.
    TZQDiagramData d;
    d.Reset();
    d.Speed.fill(2000);
    d.CouplingEcho = 50;
    return d;
}

// Blocked domain 1 from 150 to 250 ns above 40 %, domain 2 from 250 ns to
// the end of the range below -30 %; the global clip lines at +-3 %.
TZQDiagramData BlockedSet()
{
    TZQDiagramData d = BaseSet();
    // A start of 100 becomes 150 ns (x 190), and the 40 % level sits at y 70.
    d.Rest[0] = {100, 40, true};
    d.Rest[1] = {200, -30, true};
    return d;
}

TAScanView FullView(const TZQDiagramData &d)
{
    return TAScanView(d.RangeEnd(), d.Range);
}

TAScanDragResult DragFrom(const TZQDiagramData &d, QPoint from, QPoint to)
{
    const TAScanView view = FullView(d);
    // An empty selection means the press point missed every edge. Drag is still called, so later
    // expectations show what it returns.
    const TGraphSelect s = TAScanDomainEditor::HitTest(d, view, Area, from);
    EXPECT_FALSE(s.IsEmpty()) << from.x() << ',' << from.y();
    return TAScanDomainEditor::Drag(d, s, view, Area, to);
}

} // namespace

TEST(AScanViewTest, MapsValuesToPixelsAndBack)
{
    // Worked: 150.4 rounds to x 190. Times and amplitudes outside 0 to 300 and -100 to 100 stay on
    // the plot's edges.
    TAScanView view(300, 0);
    struct TCase { double t; int x; double a; int y; };
    const TCase cases[] = {
        {0, 40, -100, 210}, {300, 340, 100, 10}, {150.4, 190, 0, 110},
        {-20, 40, -250, 210}, {999, 340, 180, 10}, // clamped to the view
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(view.TimeToX(c.t, Area), c.x) << c.t;
        EXPECT_EQ(view.AmplitudeToY(c.a, Area), c.y) << c.a;
    }
    EXPECT_DOUBLE_EQ(view.XToTime(190, Area), 150);
    EXPECT_DOUBLE_EQ(view.YToAmplitude(60, Area), 50);

    // A window of 100 to 200 ns and 0 to 50 % spreads 300 px over 100 ns and 200 px over 50 %. So
    // 150 ns maps to 190 and 25 % maps to 110.
    view.SetWindow(100, 200, 0, 50);
    EXPECT_EQ(view.TimeToX(150, Area), 190);
    EXPECT_EQ(view.AmplitudeToY(25, Area), 110);
    EXPECT_DOUBLE_EQ(view.XToTime(340, Area), 200);
    // A drawing area smaller than its margins divides by nothing.
    EXPECT_TRUE(std::isfinite(view.XToTime(10, QSize(20, 10))));
    EXPECT_TRUE(std::isfinite(view.YToAmplitude(10, QSize(20, 10))));
}

TEST(AScanViewTest, ZoomStepsBySpan)
{
    // The pairs show where the step changes: a span of 5000 still steps 500, but 4999 steps 200.
    const double spans[][2] = {{6768, 500}, {5000, 500}, {4999, 200}, {2000, 200}, {1500, 100}, {700, 50},
                               {300, 20}, {150, 10}, {60, 5}, {49, 2}, {20, 2}, {12, 1}, {8, 8}};
    for (const auto &s : spans)
        EXPECT_EQ(TAScanView::ZoomStep(s[0]), s[1]) << s[0];
}

TEST(AScanViewTest, ZoomAndPanStayWithinTheRange)
{
    const TZQDiagramData d = BaseSet();
    TAScanView view(300, 0);
    // Zooming in on 0 to 300 takes the step for a span of 300, 20 ns, off each end, giving 20 to
    // 280. Zooming out returns to the full view, and a second zoom out is refused.
    EXPECT_TRUE(view.Apply(vaZoomInTime, d));
    EXPECT_EQ(view.XMin(), 20);
    EXPECT_EQ(view.XMax(), 280);
    EXPECT_TRUE(view.Apply(vaZoomOutTime, d));
    EXPECT_FALSE(view.Apply(vaZoomOutTime, d));
    EXPECT_EQ(view.XMin(), 0);
    EXPECT_EQ(view.XMax(), 300);

    // Range 0 zooms in no further than a span of 20 ns.
    view.SetWindow(100, 122, -100, 100);
    // A span of 22 steps by 2 ns at each end, giving 102 to 120 (span 18). Being below 20 ns, a
    // further zoom in is refused.
    EXPECT_TRUE(view.Apply(vaZoomInTime, d));
    EXPECT_EQ(view.XMax() - view.XMin(), 18);
    EXPECT_FALSE(view.Apply(vaZoomInTime, d));

    view.SetWindow(0, 300, -100, 100);
    EXPECT_FALSE(view.Apply(vaPanRight, d));   // the end is at the range end
    EXPECT_FALSE(view.Apply(vaPanLeft, d));
    view.SetWindow(100, 200, -10, 10);
    EXPECT_TRUE(view.Apply(vaPanRight, d));    // a tenth of a span of 100: 2 ns
    EXPECT_EQ(view.XMin(), 102);
    EXPECT_FALSE(view.Apply(vaZoomInAmplitude, d));
    // Here amplitude pans by 1 %: -10 to 10 becomes -9 to 11.
    EXPECT_TRUE(view.Apply(vaPanUp, d));
    EXPECT_EQ(view.YMax(), 11);
    view.SetWindow(100, 200, 90, 100);
    EXPECT_FALSE(view.Apply(vaPanUp, d));
    // At the top, zooming amplitude out stops at 100 and widens only downward, so 90 becomes 89.
    EXPECT_TRUE(view.Apply(vaZoomOutAmplitude, d));
    EXPECT_EQ(view.YMin(), 89);
    EXPECT_EQ(view.YMax(), 100);

    // From 100 to 200 the wheel moves the window by 10 ns, to 110. Near the range start, at 5 to
    // 105, a wheel step back is refused.
    EXPECT_TRUE(view.Wheel(true));
    EXPECT_EQ(view.XMin(), 110);
    view.SetWindow(5, 105, -100, 100);
    EXPECT_FALSE(view.Wheel(false));
}

TEST(AScanViewTest, AutoZoomTakesTheEchoWindowOrFallsBackToTheFullView)
{
    TZQDiagramData d = BaseSet();
    d.EchoCounter = 3;
    d.XMin = 35;
    d.XMax = 140;
    d.YMin = -42.5;
    d.YMax = 61.2;
    TAScanView view(300, 0);
    // With echoes and a sane window, the times are taken as they are and the amplitudes are
    // widened to -45 and 64.
    view.Apply(vaAutoZoom, d);
    EXPECT_EQ(view.XMin(), 35);
    EXPECT_EQ(view.XMax(), 140);
    EXPECT_EQ(view.YMin(), -45);
    EXPECT_EQ(view.YMax(), 64);

    struct TCase { const char *name; int echoes; double xMin, xMax, yMin, yMax; bool fullTime, fullAmplitude; };
    const TCase cases[] = {
        {"no echoes", 0, 35, 140, -40, 60, true, true},
        {"empty time window", 3, 80, 80, -40, 60, true, false},
        {"reversed time window", 3, 90, 15, -40, 60, true, false},
        {"amplitudes cross", 3, 35, 140, 5, -5, false, true},
        {"stale zeros", 3, 0, 0, 0, 0, true, false},
        {"damaged values", 3, -1e308, 1e308, -1e9, 1e9, true, true},
    };
    // Before each case the window is set to 100 to 120 ns and -10 to 10 %, so a fallback to the
    // full view is visible. Whatever the input, the view must end ordered and map times into the
    // plot.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        d.EchoCounter = c.echoes;
        d.XMin = c.xMin;
        d.XMax = c.xMax;
        d.YMin = c.yMin;
        d.YMax = c.yMax;
        view.SetWindow(100, 120, -10, 10);
        view.AutoZoom(d);
        EXPECT_EQ(view.XMin() == 0 && view.XMax() == 300, c.fullTime);
        EXPECT_EQ(view.YMin() == -100 && view.YMax() == 100, c.fullAmplitude);
        EXPECT_GE(view.TimeToX(200, Area), 40);
        EXPECT_LT(view.XMin(), view.XMax());
        EXPECT_LT(view.YMin(), view.YMax());
    }
}

TEST(AScanViewTest, DomainZoomWidensSmallRectanglesAroundTheirCentre)
{
    TAScanView view(300, 0);
    // Worked: x 140 to 240 is 100 to 200 ns. y 60 to 65 is 50 to 45 %, a 5 % span widened to 20
    // around its centre 47.5, which gives 37.5 to 57.5.
    view.ZoomToRect(QRect(QPoint(140, 60), QPoint(240, 65)), Area); // 100 ns, 5 %
    EXPECT_DOUBLE_EQ(view.XMin(), 100);
    EXPECT_DOUBLE_EQ(view.XMax(), 200);
    EXPECT_DOUBLE_EQ(view.YMin(), 37.5);
    EXPECT_DOUBLE_EQ(view.YMax(), 57.5);

    view.ZoomToRect(QRect(QPoint(100, 20), QPoint(105, 200)), Area); // 5 ns at range 0: 20 ns
    EXPECT_DOUBLE_EQ(view.XMax() - view.XMin(), 20);

    // A rectangle of zero width falls back to the full view.
    view.ZoomToRect(QRect(QPoint(100, 20), QPoint(100, 200)), Area);
    EXPECT_TRUE(view.IsFull());
}

TEST(AScanDomainEditorTest, HitTestFindsTheGrabbedEdge)
{
    TZQDiagramData d = BlockedSet();
    d.Exp[0] = {10, 30, true}; // 60..80 ns (x 100..121), 0..25 % (no echoes yet)
    struct TCase { int x, y; TAScanElementKind kind; int number; int grabbed; Qt::CursorShape cursor; };
    // By the Area rule, x 190 is domain 1's start at 150 ns, y 70 its 40 % level and x 290 its end
    // at 250 ns. y 140 is domain 2's -30 % level, y 107 and 113 are the +3 % and -3 % clip lines,
    // and x 100 is the expectancy start at 60 ns. A point one or two pixels off an edge still hits
    // it.
    const TCase cases[] = {
        {190, 150, ekBlocked, 1, geLeft, Qt::SizeHorCursor},
        {240, 71, ekBlocked, 1, geTop, Qt::SizeVerCursor},
        {191, 68, ekBlocked, 1, geLeft | geTop, Qt::SizeFDiagCursor},
        {288, 150, ekBlocked, 1, geRight, Qt::SizeHorCursor},
        {240, 150, ekBlocked, 1, geWhole, Qt::SizeAllCursor},
        {300, 139, ekBlocked, 2, geBottom, Qt::SizeVerCursor},
        {150, 106, ekClipping, PositiveClipLine, geTop, Qt::SizeVerCursor},
        {150, 113, ekClipping, NegativeClipLine, geTop, Qt::SizeVerCursor},
        {101, 100, ekExpectancy, 1, geLeft, Qt::SizeHorCursor},
        {105, 95, ekExpectancy, 1, geWhole, Qt::SizeAllCursor},
        {105, 109, ekClipping, PositiveClipLine, geTop, Qt::SizeVerCursor}, // the domain's bottom is fixed
        {339, 50, ekNone, 0, 0, Qt::ArrowCursor},  // the range end is no edge
        {20, 110, ekNone, 0, 0, Qt::ArrowCursor},
    };
    const TAScanView view = FullView(d);
    for (const TCase &c : cases) {
        const TGraphSelect s = TAScanDomainEditor::HitTest(d, view, Area, QPoint(c.x, c.y));
        SCOPED_TRACE(testing::Message() << c.x << ',' << c.y);
        EXPECT_EQ(s.Kind, c.kind);
        EXPECT_EQ(s.Number, c.number);
        EXPECT_EQ(s.Grabbed(), c.grabbed);
        EXPECT_EQ(s.Cursor, c.cursor);
    }
}

TEST(AScanDomainEditorTest, EchoMarkersAreFoundOnlyWhenEchoesAreSelectedByHand)
{
    TZQDiagramData d = BaseSet();
    d.EchoCounter = 3;
    d.Echo[2] = {50, 120, 500, kZQEchoUsed};
    const TAScanView view = FullView(d);
    EXPECT_TRUE(TAScanDomainEditor::HitTest(d, view, Area, QPoint(160, 80)).IsEmpty());
    // Analyse 4 turns on hit testing for echo markers. The marker found is numbered 1, and a drag
    // on it is refused.
    d.Analyse = 4;
    const TGraphSelect s = TAScanDomainEditor::HitTest(d, view, Area, QPoint(160, 80));
    EXPECT_EQ(s.Kind, ekEchoSelection);
    EXPECT_EQ(s.Number, 1);
    EXPECT_EQ(s.Cursor, Qt::PointingHandCursor);
    const TAScanDragResult r = TAScanDomainEditor::Drag(d, s, view, Area, QPoint(170, 80));
    EXPECT_TRUE(r.Refused);
    EXPECT_FALSE(r.Changed);
}

TEST(AScanDomainEditorTest, DraggingMovesTheParametersOfTheGrabbedEdges)
{
    const TZQDiagramData d = BlockedSet();
    // 10 px right is 10 ns, so the start goes from 100 to 110 and domain 2 stays as it was.
    TAScanDragResult r = DragFrom(d, {190, 150}, {200, 150});
    EXPECT_TRUE(r.Changed);
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestStart, 110);
    EXPECT_EQ(r.Data.Rest[1], d.Rest[1]);

    r = DragFrom(d, {289, 150}, {279, 150}); // the right edge is the next domain's start
    EXPECT_DOUBLE_EQ(r.Data.Rest[1].RestStart, 190);
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestStart, 100);

    // 10 px up is 10 %, so the level goes from 40 to 50. Dragging far above the plot stops at 100.
    r = DragFrom(d, {240, 71}, {240, 61});
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestLevel, 50);
    r = DragFrom(d, {240, 71}, {240, -200});
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestLevel, 100);

    r = DragFrom(d, {240, 150}, {250, 140}); // the whole domain
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestStart, 110);
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestLevel, 50);

    // Not more than 0.05 ns after the coupling echo: refused.
    r = DragFrom(d, {190, 150}, {95, 150});
    // Moving 95 px left puts the start at 5 µm, which is 55 ns. Moving 100 px left reaches 50 ns,
    // the coupling echo itself, which is refused and leaves the set unchanged.
    EXPECT_DOUBLE_EQ(r.Data.Rest[0].RestStart, 5);
    r = DragFrom(d, {190, 150}, {90, 150});
    EXPECT_TRUE(r.Refused);
    EXPECT_FALSE(r.Changed);
}

TEST(AScanDomainEditorTest, ClipLinesAndExpectancyDomainsKeepTheirLimits)
{
    TZQDiagramData d = BaseSet();
    d.Exp[0] = {10, 30, true};
    // Clip lines move by the distance dragged from the grab point. Grabbed at y 106 and moved 49
    // px up, the +3 % line becomes 52. The -3 % line moved 87 px down becomes -90.
    TAScanDragResult r = DragFrom(d, {150, 106}, {150, 57});
    EXPECT_DOUBLE_EQ(r.Data.PosGlobalClip, 52);
    r = DragFrom(d, {150, 106}, {150, 115}); // below 0 %: the line stays
    EXPECT_FALSE(r.Changed);
    r = DragFrom(d, {150, 113}, {150, 200});
    EXPECT_DOUBLE_EQ(r.Data.NegGlobalClip, -90);

    // Expectancy edges keep a 2 µm gap, so moving the end 20 px left from 30 stops at 12, the
    // start 10 plus 2. Moving the whole domain 10 px shifts both ends by 10.
    r = DragFrom(d, {101, 100}, {106, 100});
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpStart, 15);
    r = DragFrom(d, {101, 100}, {120, 100}); // within 2 µm of the end
    EXPECT_TRUE(r.Refused);
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpStart, 10);
    r = DragFrom(d, {121, 100}, {101, 100});
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpEnd, 12);
    r = DragFrom(d, {121, 100}, {131, 100});
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpEnd, 40);
    r = DragFrom(d, {105, 95}, {115, 95});
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpStart, 20);
    EXPECT_DOUBLE_EQ(r.Data.Exp[0].ExpEnd, 40);
}

TEST(AScanDomainEditorTest, PopupMenuEdits)
{
    TZQDiagramData d = BlockedSet();
    // With ClipMode 0, no clip domain can be created. Menu times are given in ns and stored from
    // the coupling echo: 120 ns becomes 70, and 80 ns becomes the blocked start 30 in the free
    // slot Rest[2].
    EXPECT_FALSE(TAScanDomainEditor::CreateClipDomain(d, 120, 20)); // global clipping
    d.ClipMode = 1;
    EXPECT_FALSE(TAScanDomainEditor::CreateClipDomain(d, 50.01, 20)); // at the coupling echo
    ASSERT_TRUE(TAScanDomainEditor::CreateClipDomain(d, 120, 220));
    EXPECT_EQ(d.Clip[0], (TZQClipDomain{false, true, 70, 100}));
    ASSERT_TRUE(TAScanDomainEditor::InvertClipDomain(d, 1));
    EXPECT_TRUE(d.Clip[0].ClipInvert);
    ASSERT_TRUE(TAScanDomainEditor::CreateBlockedDomain(d, 80, -5));
    EXPECT_EQ(d.Rest[2], (TZQRestDomain{30, -5, true}));
    // Domain and echo numbers are one-based: clip domain 1 is Clip[0], and echo 2 is
    // EchoSelect[1]. A number past the table fails.
    ASSERT_TRUE(TAScanDomainEditor::DeleteDomain(d, ekClipping, 1));
    EXPECT_EQ(d.Clip[0], TZQClipDomain{});
    EXPECT_FALSE(TAScanDomainEditor::DeleteDomain(d, ekBlocked, 9));
    ASSERT_TRUE(TAScanDomainEditor::SetEchoSelected(d, 2, true));
    EXPECT_TRUE(d.EchoSelect[1]);
}

TEST(EchoPanelTest, BarSegmentsAreScaledWithAMinimumHeight)
{
    TZQDiagramData d = BaseSet();
    d.ReadingCounter = 3;
    d.Reading[0] = 60;
    d.Reading[1] = 40;
    d.Reading[2] = 5; // counts as 21
    // Of 472 px, 230 are kept apart, and the other 242 are shared at 2 px per percent over 60 + 40
    // + 21 = 121. With only 230 px there is no room and no bars. Total still sums the real
    // readings, 105.
    EXPECT_EQ(TEchoPanel::SegmentHeights(d, 230 + 242), (std::vector<int>{120, 80, 42}));
    EXPECT_TRUE(TEchoPanel::SegmentHeights(d, 230).empty());
    EXPECT_DOUBLE_EQ(TEchoPanel::Total(d), 105);
    d.ReadingCounter = 200; // a damaged counter reads no further than the eight layers
    EXPECT_EQ(TEchoPanel::SegmentHeights(d, 230 + 8 * 21).size(), 8u);
}

TEST(EchoPanelTest, EchoLinesNameUsedAndDiscardedEchoes)
{
    TZQDiagramData d = BaseSet();
    d.EchoCounter = 5;
    d.Echo[0] = {35, 18, 0, kZQEchoUsed};
    d.Echo[1] = {72, 60, 0, kZQEchoUsed};
    d.Echo[2] = {9, 80.5, 0, 2};
    d.Echo[3] = {-48, 110.5, 0, kZQEchoUsed};
    d.Echo[4] = {30, 142.5, 0, kZQEchoUsed};
    // The first used echo is labelled Y, the echo with rule 2 gets no label, the next used one is
    // labelled 1, and the last falls in layer 2. Each text shows time, then amplitude.
    const std::vector<TEchoPanelLine> lines = TEchoPanel::Lines(d, false);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Label, QStringLiteral("Y"));
    EXPECT_EQ(lines[1].Text, QStringLiteral(" 60.0ns  72.0%"));
    EXPECT_EQ(lines[2].Rule, 2);
    EXPECT_TRUE(lines[2].Label.isEmpty());
    EXPECT_EQ(lines[3].Label, QStringLiteral("1"));
    EXPECT_EQ(lines[4].Layer, 2);
    // With the flag set, the bracket holds 30 ns, the distance from the echo before it at 80.5 ns
    // to this one at 110.5 ns.
    EXPECT_EQ(TEchoPanel::Lines(d, true)[3].Text, QStringLiteral("110.5ns [ 30.0ns]"));
}
