/*
 * Draws a parameter set as an A-scan into a cached image and turns mouse input into view changes
 * and set edits. SetData, view changes and edits all go through Redraw, which paints FImage with
 * TAScanRenderer::Paint; paintEvent only copies that image and adds the rubber band. The right
 * button pans, or opens the domain menu when the mouse did not move. The left button either draws
 * a zoom rectangle in domain-zooming mode or drags the domain under the press, computing each step
 * from the set as it was at the press. Edits leave through Edit as DataEdited.
 */
#include "setup/ui/AScanDisplay.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr quint8 ClipGlobal = 0;

} // namespace

TAScanDisplay::TAScanDisplay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Graph"));
    // Move events arrive without a pressed button, so hovering can highlight domains and move the
    // cursor line.
    setMouseTracking(true);
    setMinimumSize(200, 120);
    // paintEvent always covers the whole widget with the image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FData.Reset();
    FView.SetRange(FData.RangeEnd(), FData.Range);
}

void TAScanDisplay::SetData(const TZQDiagramData &data)
{
    FData = data;
    FView.SetRange(FData.RangeEnd(), FData.Range);
    // Consumed here, so the zoom asked for in ViewAction is repeated once on the set that arrives
    // next.
    if (FAutoZoomPending) {
        FAutoZoomPending = false;
        FView.AutoZoom(FData);
        emit ViewChanged();
    }
    // During a drag the owner hands the edited set back; keeping the selection lets the drag go
    // on.
    if (!FDragging)
        FSelection = {};
    Redraw();
}

void TAScanDisplay::SetScheme(const TZQColorScheme &scheme)
{
    FScheme = scheme;
    Redraw();
}

void TAScanDisplay::SetComparisonZPosition(double position)
{
    FOptions.ComparisonZPosition = position;
    Redraw();
}

void TAScanDisplay::ViewAction(int code)
{
    if (code < vaAutoZoom || code > vaZoomOutTime)
        return;
    const auto action = TAScanViewAction(code);
    // The echoes may be about to change: zoom now, and again on the set
    // the next refresh brings.
    if (action == vaAutoZoom)
        FAutoZoomPending = true;
    // Apply reports whether the view changed; only then are the image and listeners refreshed.
    if (FView.Apply(action, FData))
        ChangeView();
}

void TAScanDisplay::SetDomainZooming(bool on)
{
    if (FDomainZooming == on)
        return;
    FDomainZooming = on;
    emit DomainZoomingChanged(on);
}

void TAScanDisplay::SetShowCursor(bool on)
{
    FOptions.ShowCursor = on;
    Redraw();
}

void TAScanDisplay::SetProgress(const QString &text)
{
    FOptions.Progress = text;
    Redraw();
}

void TAScanDisplay::Print(QPainter &painter, const QRect &target) const
{
    // Fresh options: a print carries no selection, cursor or progress text, only the comparison
    // position.
    TAScanPaintOptions options;
    options.Print = true;
    options.ComparisonZPosition = FOptions.ComparisonZPosition;
    TAScanRenderer::Paint(painter, target, FData, FView, FScheme, options);
}

void TAScanDisplay::Redraw()
{
    if (size().isEmpty())
        return;
    // Reallocated only when the widget size changed; otherwise the old image is painted over
    // completely.
    if (FImage.size() != size())
        FImage = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&FImage);
    // The hover or drag selection is copied in on every draw, so the image always shows
    // FSelection.
    FOptions.Selection = FSelection;
    TAScanRenderer::Paint(painter, FImage.rect(), FData, FView, FScheme, FOptions);
    update();
}

void TAScanDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (FImage.size() != size())
        Redraw();
    painter.drawImage(0, 0, FImage);
    // The rubber band is drawn over the cached image rather than into it, so moving it needs only
    // update().
    if (FZoomRectActive) {
        painter.setPen(QPen(TAScanRenderer::Color(FScheme.Axis), 1, Qt::DashLine));
        painter.drawRect(FZoomRect.normalized());
    }
}

void TAScanDisplay::resizeEvent(QResizeEvent *)
{
    Redraw();
}

void TAScanDisplay::ChangeView()
{
    // The selection was hit-tested against the old view, so its pixel edges no longer match after
    // a zoom or pan.
    FSelection = {};
    Redraw();
    emit ViewChanged();
}

void TAScanDisplay::Hover(QPoint pos)
{
    const TGraphSelect hit = TAScanDomainEditor::HitTest(FData, FView, size(), pos);
    setCursor(hit.Cursor);
    const bool changed = hit.Kind != FSelection.Kind || hit.Number != FSelection.Number;
    FSelection = hit;
    // The cursor line follows the mouse, so it needs a redraw even when the hit is unchanged.
    if (changed || FOptions.ShowCursor)
        Redraw();
}

void TAScanDisplay::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    FOptions.CursorX = pos.x();
    if (event->button() == Qt::RightButton) {
        FPanning = true;
        FPanMoved = false;
        FPanStart = pos;
        // The anchor is kept in time and amplitude, so the point grabbed stays under the mouse
        // while panning.
        FPanTime = FView.XToTime(pos.x(), size());
        FPanAmplitude = FView.YToAmplitude(pos.y(), size());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (FDomainZooming) {
        FZoomRect = QRect(pos, pos);
        FZoomRectActive = true;
        return;
    }
    FSelection = TAScanDomainEditor::HitTest(FData, FView, size(), pos);
    if (FSelection.IsEmpty())
        return;
    // Drag results are always computed from this snapshot and the current position, not step by
    // step.
    FAtPress = FData;
    FDragging = true;
    FDragChanged = false;
    emit DomainPressed(FSelection.Kind, FSelection.Number);
    emit DragStarted();
}

void TAScanDisplay::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    FOptions.CursorX = pos.x();
    if (FPanning && event->buttons() & Qt::RightButton) {
        if (pos != FPanStart) {
            FPanMoved = true;
            setCursor(Qt::SizeAllCursor);
            // Shifting by the anchor minus the value now under the pointer brings the anchor back
            // under it.
            FView.Shift(FPanTime - FView.XToTime(pos.x(), size()), FPanAmplitude - FView.YToAmplitude(pos.y(), size()));
            ChangeView();
        }
        return;
    }
    if (FZoomRectActive) {
        FZoomRect.setBottomRight(pos);
        update();
        return;
    }
    if (FDragging && event->buttons() & Qt::LeftButton) {
        FSelection.CurrentPos = pos;
        const TAScanDragResult result = TAScanDomainEditor::Drag(FAtPress, FSelection, FView, size(), pos);
        // A refused echo-selection drag ends the drag at once; refused drags of other kinds go on.
        if (result.Refused && FSelection.Kind == ekEchoSelection) {
            FDragging = false;
            emit Beep();
            return;
        }
        // Only a different set is reported, so moves that change nothing emit no DataEdited.
        if (!(result.Data == FData)) {
            FDragChanged = FDragChanged || result.Changed;
            Edit(result.Data);
        }
        return;
    }
    Hover(pos);
}

void TAScanDisplay::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton && FPanning) {
        FPanning = false;
        unsetCursor();
        // A right click without movement opens the menu; a pan never does.
        if (!FPanMoved)
            ShowMenu(pos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (FZoomRectActive) {
        FZoomRectActive = false;
        FZoomRect.setBottomRight(pos);
        FView.ZoomToRect(FZoomRect, size());
        // Domain zooming is a one-shot mode and is switched off once the rectangle is used.
        SetDomainZooming(false);
        ChangeView();
        return;
    }
    if (FDragging) {
        FDragging = false;
        if (FDragChanged)
            emit DragFinished();
        // Recomputes the hover selection at the release point now that the drag is over.
        Hover(pos);
    }
}

void TAScanDisplay::wheelEvent(QWheelEvent *event)
{
    // Turned towards the person: later times.
    if (event->angleDelta().y() != 0 && FView.Wheel(event->angleDelta().y() < 0))
        ChangeView();
    event->accept();
}

void TAScanDisplay::leaveEvent(QEvent *)
{
    // Clears the hover highlight on leaving, but not while a drag still holds the selection.
    if (!FDragging && !FSelection.IsEmpty()) {
        FSelection = {};
        Redraw();
    }
}

void TAScanDisplay::Edit(const TZQDiagramData &data)
{
    FData = data;
    Redraw();
    emit DataEdited(FData);
}

void TAScanDisplay::ShowMenu(QPoint pos)
{
    if (!FMenuEnabled)
        return;
    // Time and amplitude are taken at the click point, before the menu opens, so new domains are
    // placed there.
    const TGraphSelect hit = TAScanDomainEditor::HitTest(FData, FView, size(), pos);
    const double time = FView.XToTime(pos.x(), size());
    const double amplitude = FView.YToAmplitude(pos.y(), size());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GraphPopup"));
    TZQDiagramData edited = FData;
    if (hit.Kind == ekEchoSelection) {
        // Echo numbers are 1-based.
        const bool selected = FData.EchoSelect[std::size_t(hit.Number - 1)];
        QAction *active = menu.addAction(tr("active"));
        active->setCheckable(true);
        active->setChecked(selected);
        QAction *inactive = menu.addAction(tr("inactive"));
        inactive->setCheckable(true);
        inactive->setChecked(!selected);
        QAction *chosen = menu.exec(mapToGlobal(pos));
        // Only a real change is reported; choosing the state an echo already has changes nothing.
        if (chosen && TAScanDomainEditor::SetEchoSelected(edited, hit.Number, chosen == active) && !(edited == FData))
            Edit(edited);
        return;
    }
    // Global clipping has no clipping domains, so the item is left out; a null action never
    // matches the chosen one.
    QAction *newClip = FData.ClipMode != ClipGlobal ? menu.addAction(tr("New clipping domain")) : nullptr;
    QAction *newRest = menu.addAction(tr("New blocked domain"));
    QAction *invert = nullptr;
    QAction *remove = nullptr;
    if (hit.Number > 0 && hit.Kind != ekEchoSelection) {
        menu.addSeparator();
        if (hit.Kind == ekClipping)
            invert = menu.addAction(tr("Invert clipping domain"));
        remove = menu.addAction(tr("Delete domain"));
    }
    QAction *chosen = menu.exec(mapToGlobal(pos));
    bool changed = false;
    if (!chosen)
        return;
    if (chosen == newClip)
        changed = TAScanDomainEditor::CreateClipDomain(edited, time, amplitude);
    else if (chosen == newRest)
        changed = TAScanDomainEditor::CreateBlockedDomain(edited, time, amplitude);
    else if (chosen == invert)
        changed = TAScanDomainEditor::InvertClipDomain(edited, hit.Number);
    else if (chosen == remove)
        changed = TAScanDomainEditor::DeleteDomain(edited, hit.Kind, hit.Number);
    // An edit that the domain editor refused or that changed nothing is answered with a beep.
    if (changed)
        Edit(edited);
    else
        emit Beep();
}
