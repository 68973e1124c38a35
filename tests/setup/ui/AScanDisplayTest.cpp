/*
 * Tests the A-scan display widget, its static renderer and the echo panel painter on synthetic
 * sets. Widget tests feed a set with SetData, send mouse events, and watch the DataEdited,
 * DragFinished and DomainPressed signals or the resulting view. Renderer tests draw into QImages
 * and probe pixels or whole columns against scheme colours with a colour-distance tolerance. When
 * GAUGE_ASCAN_SAMPLE_DIR is set, some tests also save their images and a parameter file for
 * inspection.
 */
#include "setup/ui/AScanDisplay.h"
#include "setup/ui/EchoPanelView.h"
#include "store/ultrasonic/ZQParamFile.h"
#include "SyntheticAScan.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive it. The
// application is created once and shared by all tests.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// 300 x 200 pixels of plot over 300 ns and 200 %: x = 40 + t, y = 110 - a.
const QSize Area(339, 219);

// Rest starts count from the coupling echo: with it at 50 ns, domain 0 begins at 150 ns.
TZQDiagramData BlockedSet()
{
    TZQDiagramData d;
    d.Reset();
    d.CouplingEcho = 50;
    d.Rest[0] = {100, 40, true}; // 150..250 ns above 40 %
    d.Rest[1] = {200, -30, true};
    return d;
}

void SendMouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // sendEvent delivers the event synchronously, so the widget's state and the spies have changed
    // when this returns.
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

int ColourDistance(QRgb a, const QColor &b)
{
    // Sum of the absolute RGB channel differences. Alpha is ignored.
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// True if any pixel in the column is within the tolerance of the colour, so the probe does not
// depend on the curve's height.
bool ColumnHas(const QImage &image, int x, const QColor &color, int tolerance)
{
    for (int y = 0; y < image.height(); ++y)
        if (ColourDistance(image.pixel(x, y), color) <= tolerance)
            return true;
    return false;
}

} // namespace

TEST(AScanDisplayTest, DraggingADomainEdgeChangesTheDomainsParameters)
{
    EnsureApp();
    TAScanDisplay display;
    display.resize(Area);
    display.show();
    display.SetData(BlockedSet());
    QSignalSpy edited(&display, &TAScanDisplay::DataEdited);
    QSignalSpy finished(&display, &TAScanDisplay::DragFinished);
    QSignalSpy pressed(&display, &TAScanDisplay::DomainPressed);

    // x = 190 is t = 150 ns, the start edge of rest domain 0. Hovering there gives the resize
    // cursor before any button is pressed.
    SendMouse(display, QEvent::MouseMove, {190, 150}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(display.cursor().shape(), Qt::SizeHorCursor);
    SendMouse(display, QEvent::MouseButtonPress, {190, 150}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].value<TAScanElementKind>(), ekBlocked);
    // Two drag moves give two DataEdited emissions. The release gives the single DragFinished.
    SendMouse(display, QEvent::MouseMove, {195, 150}, Qt::NoButton, Qt::LeftButton);
    SendMouse(display, QEvent::MouseMove, {205, 150}, Qt::NoButton, Qt::LeftButton);
    SendMouse(display, QEvent::MouseButtonRelease, {205, 150}, Qt::LeftButton, Qt::NoButton);

    ASSERT_EQ(edited.count(), 2);
    const auto last = edited.last()[0].value<TZQDiagramData>();
    // The edge ends at x = 205, that is t = 165 ns. Less the 50 ns coupling echo, the start
    // becomes 115. The other domain stays untouched.
    EXPECT_DOUBLE_EQ(last.Rest[0].RestStart, 115);
    EXPECT_EQ(last.Rest[1], BlockedSet().Rest[1]);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_DOUBLE_EQ(display.Data().Rest[0].RestStart, 115);
}

TEST(AScanDisplayTest, BlockedDomainColourIsBlendedOntoTheBackground)
{
    EnsureApp();
    TZQColorScheme scheme = TZQColorScheme::Defaults();
    scheme.SetEntryColor(ceBackground, ColorRef(240, 240, 200));
    scheme.SetEntryColor(ceRestArea, ColorRef(0, 0, 160));
    scheme.RestAlpha = 90;
    TAScanDisplay display;
    display.resize(Area);
    display.SetScheme(scheme);
    display.SetData(BlockedSet());

    // Inside blocked domain 1, off the grid lines and the clip band.
    const QRgb inside = display.Image().pixel(245, 180);
    const QColor expected = TAScanRenderer::Blend(scheme.RestArea, scheme.Background, scheme.RestAlpha);
    EXPECT_LE(ColourDistance(inside, expected), 3) << qRed(inside) << ',' << qGreen(inside) << ',' << qBlue(inside);
    // The pinned value equals mixing 90 parts in 255 of the area colour into the background: 240 ·
    // 165 / 255 ≈ 155, and 160 · 90 / 255 + 200 · 165 / 255 ≈ 186.
    EXPECT_EQ(expected, QColor(155, 155, 186));
    // Outside every domain the background stays.
    EXPECT_EQ(QColor(display.Image().pixel(130, 180)), TAScanRenderer::Color(scheme.Background));
}

TEST(AScanDisplayTest, AutoZoomAskedBeforeARefreshUsesTheNewEchoes)
{
    EnsureApp();
    TAScanDisplay display;
    display.resize(Area);
    TZQDiagramData stale = BlockedSet(); // no echoes: auto zoom shows everything
    display.SetData(stale);
    // With no echoes, auto zoom shows the full range. It stays pending, so the next set that has
    // echoes is zoomed to them.
    display.ViewAction(vaAutoZoom);
    EXPECT_TRUE(display.View().IsFull());

    TZQDiagramData measured = stale;
    measured.EchoCounter = 3;
    measured.XMin = 40;
    measured.XMax = 130;
    measured.YMin = -20;
    measured.YMax = 50;
    display.SetData(measured);
    EXPECT_EQ(display.View().XMin(), 40);
    EXPECT_EQ(display.View().XMax(), 130);
    // The time bounds are taken as they are, while the amplitude span of -20 to 50 is widened by 3
    // on each side.
    EXPECT_EQ(display.View().YMin(), -23);
    EXPECT_EQ(display.View().YMax(), 53);

    measured.XMin = 10; // later refreshes leave the view alone
    display.SetData(measured);
    EXPECT_EQ(display.View().XMin(), 40);
}

// Draws a synthetic measurement. GAUGE_ASCAN_SAMPLE_DIR set: the image and
// the set's files are left there to look at.
TEST(AScanDisplayTest, CurvesBreakAtInvalidSamples)
{
    EnsureApp();
    const TZQDiagramData d = SyntheticAScan();
    const TZQColorScheme scheme = TZQColorScheme::Defaults();
    const QImage image = TAScanRenderer::Render(d, scheme, QSize(903, 419)); // 864 x 400 pixels of plot
    const QColor graph = TAScanRenderer::Color(scheme.Graph);
    const TAScanView view(d.RangeEnd(), d.Range);
    // Samples 1504 to 1535 of the synthetic curve are invalid. They are mapped to time as RangeEnd
    // · index / DiagramCounter.
    const double gapStart = d.RangeEnd() * 1504 / d.DiagramCounter;
    const double gapEnd = d.RangeEnd() * 1535 / d.DiagramCounter;
    for (int x = view.TimeToX(gapStart, image.size()); x <= view.TimeToX(gapEnd, image.size()); ++x)
        EXPECT_FALSE(ColumnHas(image, x, graph, 40)) << x;
    EXPECT_TRUE(ColumnHas(image, view.TimeToX(gapStart - 3, image.size()), graph, 40));
    EXPECT_TRUE(ColumnHas(image, view.TimeToX(gapEnd + 3, image.size()), graph, 40));
    // The used layer echo is marked in its layer's colour.
    const int echoX = view.TimeToX(d.Echo[2].Position, image.size());
    const QColor layer1 = TAScanRenderer::Color(scheme.Layer[0]);
    // The marker may fall one column to either side of the echo's position because of rounding,
    // but it must be the exact layer colour.
    EXPECT_TRUE(ColumnHas(image, echoX - 1, layer1, 0) || ColumnHas(image, echoX, layer1, 0) || ColumnHas(image, echoX + 1, layer1, 0));

    const QString folder = qEnvironmentVariable("GAUGE_ASCAN_SAMPLE_DIR");
    // Images and the parameter file are written only on request, so normal runs leave nothing
    // behind.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(QStringLiteral("ascan.png")));
        TAScanRenderer::Render(d, scheme, QSize(903, 419), true).save(QDir(folder).filePath(QStringLiteral("ascan-print.png")));
        TZQParamFile().Write(d, QDir(folder).filePath(QStringLiteral("Two layers.zqp")));
    }
}

// A set read from a damaged file: nothing may crash or hang, and the view
// stays usable.
TEST(AScanDisplayTest, DamagedSetsDrawWithoutHarm)
{
    EnsureApp();
    TZQDiagramData d = SyntheticAScan();
    d.Range = 200;
    d.CouplingEcho = std::numeric_limits<double>::infinity();
    d.DiagramCounter = 99999;
    d.ReferenceCounter = -5;
    d.ComparisonCounter = 2048;
    d.Comparison.fill(std::numeric_limits<double>::quiet_NaN());
    d.Diagram[10] = 1e308;
    d.Diagram[11] = -1e308;
    d.EchoCounter = 1000;
    d.Echo[1].Position = -1e300;
    d.XMin = -1e308;
    d.XMax = 1e308;
    d.YMax = std::numeric_limits<double>::quiet_NaN();
    d.Speed = {0, -1, 1e-300, 2375, 0, 0, 0, 0};
    d.Rest[0].RestStart = std::numeric_limits<double>::quiet_NaN();
    d.Clip[0].ClipLevel = 1e300;

    TAScanDisplay display;
    display.resize(Area);
    display.show();
    display.SetData(d);
    display.ViewAction(vaAutoZoom);
    // Runs every view action code from auto zoom to time zoom-out on the damaged set.
    for (int code = vaAutoZoom; code <= vaZoomOutTime; ++code)
        display.ViewAction(code);
    SendMouse(display, QEvent::MouseMove, {150, 100}, Qt::NoButton, Qt::NoButton);
    SendMouse(display, QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(display, QEvent::MouseMove, {160, 90}, Qt::NoButton, Qt::LeftButton);
    SendMouse(display, QEvent::MouseButtonRelease, {160, 90}, Qt::LeftButton, Qt::NoButton);
    // After all actions and the drag, the view must still have XMin below XMax.
    EXPECT_LT(display.View().XMin(), display.View().XMax());
    // The print-mode render must still give an image.
    EXPECT_FALSE(TAScanRenderer::Render(d, TZQColorScheme::Defaults(), QSize(400, 200), true).isNull());
}

TEST(AScanDisplayTest, EchoPanelDrawsTheLayersInTheirColours)
{
    EnsureApp();
    const TZQDiagramData d = SyntheticAScan();
    const TZQColorScheme scheme = TZQColorScheme::Defaults();
    QImage image(180, 460, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        TEchoPanelView::Paint(painter, image.rect(), d, scheme, false);
    }
    // 60 and 40 µm in the 230 pixels left above the echo list.
    EXPECT_EQ(QColor(image.pixel(25, 20)), TAScanRenderer::Color(scheme.Layer[0]));
    EXPECT_EQ(QColor(image.pixel(25, 10 + 138 + 10)), TAScanRenderer::Color(scheme.Layer[1]));
    // To the right of the layer bars the panel shows the background colour.
    EXPECT_EQ(QColor(image.pixel(150, 20)), TAScanRenderer::Color(scheme.Background));
    const QString folder = qEnvironmentVariable("GAUGE_ASCAN_SAMPLE_DIR");
    if (!folder.isEmpty())
        image.save(folder + QStringLiteral("/echo-panel.png"));
}
