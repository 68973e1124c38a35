#pragma once

#include "setup/EchoPanel.h"
#include "setup/ZQColorScheme.h"

#include <QWidget>

class QPainter;

// The echo panel beside the A-scan: the layer thicknesses as a stacked bar
// in the layer colours with their total, and the list of echo positions.
class TEchoPanelView : public QWidget
{
    Q_OBJECT

public:
    explicit TEchoPanelView(QWidget *parent = nullptr);

    void SetData(const TZQDiagramData &data);
    void SetScheme(const TZQColorScheme &scheme);
    void SetDebug(bool on);

    static void Paint(QPainter &painter, const QRect &target, const TZQDiagramData &data,
                      const TZQColorScheme &scheme, bool debug);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TZQDiagramData FData;
    TZQColorScheme FScheme = TZQColorScheme::Defaults();
    bool FDebug = false;
};
