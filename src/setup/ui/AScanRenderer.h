#pragma once

#include "setup/AScanDomainEditor.h"
#include "setup/AScanView.h"
#include "setup/ZQColorScheme.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

// What the A-scan shows besides the parameter set itself.
struct TAScanPaintOptions
{
    bool Print = false;            // black on white
    TGraphSelect Selection;        // outlined when not empty
    bool ShowCursor = false;
    int CursorX = 0;               // pixels in the drawing area
    QString Progress;              // drawn over the graph when not empty
    // The "Z" echo position when the comparison curve was kept; the curve
    // follows the current "Z" echo by the difference.
    double ComparisonZPosition = 0;
};

// Draws a parameter set's A-scan: grid, blocked and clipping domains,
// expectancy brackets, the comparison, measurement and reference curves,
// echoes and axes, in that order. The same drawing serves the editor's
// graph, print and the parameter-set preview of the main window.
class TAScanRenderer
{
public:
    static QColor Color(TColorRef color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
    // color over background with alpha 0..255, as the domains are blended.
    static QColor Blend(TColorRef color, TColorRef background, int alpha);

    // Draws into target of painter; the view's mapping is relative to
    // target's top left corner.
    static void Paint(QPainter &painter, const QRect &target, const TZQDiagramData &data, const TAScanView &view,
                      const TZQColorScheme &scheme, const TAScanPaintOptions &options = {});
    // An image of the given size in the full view.
    static QImage Render(const TZQDiagramData &data, const TZQColorScheme &scheme, QSize size, bool print = false);
};
