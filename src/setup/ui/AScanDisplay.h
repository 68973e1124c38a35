#pragma once

#include "setup/ui/AScanRenderer.h"

#include <QImage>
#include <QWidget>

// The A-scan graph of the ultrasonic parameter editor. It shows a parameter
// set in a colour scheme, zooms and pans, and lets the person drag domain
// edges and edit domains from its pop-up menu. It changes no set of its
// own: every edit is reported as the changed set (DataEdited), and the
// owner hands the set back, normalised, with SetData.
class TAScanDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TAScanDisplay(QWidget *parent = nullptr);

    // A new or refreshed set: a changed range resets the view, and an auto
    // zoom asked for before the refresh is made on the new echoes.
    void SetData(const TZQDiagramData &data);
    const TZQDiagramData &Data() const { return FData; }
    void SetScheme(const TZQColorScheme &scheme);
    const TAScanView &View() const { return FView; }
    void SetComparisonZPosition(double position);

    // A view action by its code (2 auto zoom ... 11 zoom out in time).
    void ViewAction(int code);
    // "Domain zooming": the next rectangle drawn with the left button
    // becomes the view.
    void SetDomainZooming(bool on);
    bool DomainZooming() const { return FDomainZooming; }
    void SetShowCursor(bool on);
    void SetProgress(const QString &text);
    // While the owner transfers parameters the pop-up menu is unavailable.
    void SetMenuEnabled(bool on) { FMenuEnabled = on; }

    const TGraphSelect &Selection() const { return FSelection; }
    // The image the graph shows (the same drawing as print and preview).
    const QImage &Image() const { return FImage; }
    void Print(QPainter &painter, const QRect &target) const;

signals:
    void DataEdited(const TZQDiagramData &data);
    // A press on a domain (the editor opens the group of its kind).
    void DomainPressed(TAScanElementKind kind, int number);
    void DragStarted();
    // The button was released after a drag that changed the set.
    void DragFinished();
    void Beep();
    void ViewChanged();
    void DomainZoomingChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Redraw();
    void Hover(QPoint pos);
    void ShowMenu(QPoint pos);
    void Edit(const TZQDiagramData &data);
    void ChangeView();

    TZQDiagramData FData;
    TZQColorScheme FScheme = TZQColorScheme::Defaults();
    TAScanView FView;
    TAScanPaintOptions FOptions;
    QImage FImage;
    TGraphSelect FSelection;
    TZQDiagramData FAtPress;
    bool FDragging = false;
    bool FDragChanged = false;
    bool FAutoZoomPending = false;
    bool FDomainZooming = false;
    bool FMenuEnabled = true;
    QRect FZoomRect;
    bool FZoomRectActive = false;
    bool FPanning = false;
    bool FPanMoved = false;
    QPoint FPanStart;
    double FPanTime = 0;
    double FPanAmplitude = 0;
};
