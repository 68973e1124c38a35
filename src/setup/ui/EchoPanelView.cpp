/*
 * Paints the echo panel: a stacked bar with one segment per entry of TEchoPanel::SegmentHeights,
 * each filled in its layer colour and labelled with its reading and layer number, then a bracket
 * with the total, an underlined heading and one text line per TEchoPanel::Lines entry. The widget
 * keeps copies of the data, scheme and debug flag and repaints whenever a setter runs. The static
 * Paint does the drawing and takes any painter and target rectangle.
 */
#include "setup/ui/EchoPanelView.h"

#include "setup/ui/AScanRenderer.h"

#include <QPainter>

namespace {

constexpr int BarLeft = 20;
constexpr int BarRight = 105;
constexpr int Top = 10;
constexpr int LineHeight = 16;

// y is set to Top whatever the caller passed and is advanced past everything drawn. For heights
// {40, 30}, the segments cover 10..50 and 50..80, the bracket 84..88 and the total 90..106, so y
// ends at 106. With no segments y stays at Top and no total is drawn. Layer[i] and Reading[i] are
// indexed by segment, so there must be no more segments than either holds.
void PaintBar(QPainter &p, const TZQDiagramData &data, const TZQColorScheme &scheme, int height, int &y)
{
    const std::vector<int> heights = TEchoPanel::SegmentHeights(data, height);
    const QColor axis = TAScanRenderer::Color(scheme.Axis);
    y = Top;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const QRect segment(BarLeft, y, BarRight - BarLeft, heights[i]);
        p.fillRect(segment, TAScanRenderer::Color(scheme.Layer[i]));
        // The background pen frames each segment and writes its reading, which separates
        // neighbouring segments of similar colour.
        p.setPen(TAScanRenderer::Color(scheme.Background));
        p.drawRect(segment);
        p.drawText(segment, Qt::AlignCenter, QString::asprintf("%5.1f um", data.Reading[i]));
        p.setPen(axis);
        // The 1-based layer number goes right-aligned into the margin left of the bar, leaving a
        // 4-pixel gap.
        p.drawText(QRect(0, y, BarLeft - 4, heights[i]), Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
        y += heights[i];
    }
    if (heights.empty())
        return;
    p.setPen(axis);
    // The bracket starts 4 pixels below the bar and opens upward toward it, spanning the bar's
    // full width.
    p.drawPolyline(QPolygon({{BarLeft, y + 4}, {BarLeft, y + 8}, {BarRight, y + 8}, {BarRight, y + 4}}));
    p.drawText(QRect(BarLeft, y + 10, BarRight - BarLeft, LineHeight), Qt::AlignCenter,
               QString::asprintf("%5.1f um", TEchoPanel::Total(data)));
    y += 10 + LineHeight;
}

} // namespace

TEchoPanelView::TEchoPanelView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EchoPanel"));
    setMinimumWidth(150);
    FData.Reset();
}

void TEchoPanelView::SetData(const TZQDiagramData &data)
{
    FData = data;
    update();
}

void TEchoPanelView::SetScheme(const TZQColorScheme &scheme)
{
    FScheme = scheme;
    update();
}

void TEchoPanelView::SetDebug(bool on)
{
    FDebug = on;
    update();
}

void TEchoPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Paint(painter, rect(), FData, FScheme, FDebug);
}

void TEchoPanelView::Paint(QPainter &p, const QRect &target, const TZQDiagramData &data, const TZQColorScheme &scheme,
                           bool debug)
{
    p.save();
    // After the translation, everything below is drawn in target-relative coordinates, and the
    // clip keeps it inside the target.
    p.translate(target.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), target.size()));
    p.fillRect(QRect(QPoint(0, 0), target.size()), TAScanRenderer::Color(scheme.Background));
    int y = Top;
    PaintBar(p, data, scheme, target.height(), y);

    QFont heading = p.font();
    heading.setBold(true);
    heading.setUnderline(true);
    const QFont plain = p.font();
    p.setFont(heading);
    p.setPen(TAScanRenderer::Color(scheme.Axis));
    y += LineHeight / 2;
    p.drawText(QRect(4, y, target.width() - 8, LineHeight), Qt::AlignLeft, QObject::tr("Echo positions"));
    p.setFont(plain);
    y += LineHeight + 4;
    for (const TEchoPanelLine &line : TEchoPanel::Lines(data, debug)) {
        // Layer 0 selects the coupling-echo colour, and any other value is a 1-based index into
        // scheme.Layer.
        QColor color = TAScanRenderer::Color(line.Layer ? scheme.Layer[std::size_t(line.Layer - 1)] : scheme.CouplingEcho);
        QString label = line.Label;
        // A non-zero Rule marks a blocked echo. It replaces the label with the rule in parentheses
        // and the colour with BlockedEcho.
        if (line.Rule) {
            color = TAScanRenderer::Color(scheme.BlockedEcho);
            label = QStringLiteral("(%1)").arg(line.Rule);
        }
        p.setPen(color);
        p.drawText(QRect(4, y, 24, LineHeight), Qt::AlignLeft, label);
        p.drawText(QRect(28, y, target.width() - 32, LineHeight), Qt::AlignLeft, line.Text);
        y += LineHeight;
    }
    p.restore();
}
