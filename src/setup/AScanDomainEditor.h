#pragma once

#include "setup/AScanGeometry.h"

#include <QPoint>
#include <QSize>
#include <Qt>

class TAScanView;

// Edges of a selection rectangle: hit flags and the mask of what may move.
enum TGraphEdge : int {
    geLeft = 1,
    geTop = 2,
    geRight = 4,
    geBottom = 8,
    geInside = 16,
    geWhole = 32, // the element may be dragged as a whole
};

// The element under the mouse: its rectangle in pixels (kept ordered), the
// kind and number, the edges that may move, the edges hit by the last test,
// the mouse at the start of a drag and now, and the cursor for the hit.
struct TGraphSelect
{
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    int Width = 0;
    int Height = 0;
    TAScanElementKind Kind = ekNone;
    int Number = 0;
    int Movable = 0;
    int Hits = 0;
    bool LevelIsTop = true;
    QPoint StartPos;
    QPoint CurrentPos;
    Qt::CursorShape Cursor = Qt::ArrowCursor;

    bool IsEmpty() const { return Kind == ekNone; }
    // The movable edges the last test hit.
    int Grabbed() const;
};

struct TAScanDragResult
{
    TZQDiagramData Data;
    bool Changed = false;
    bool Refused = false; // an edge went where it may not (or an echo marker was dragged)
};

// Finding the element under the mouse and changing the parameter set when
// it is dragged or edited from the graph's pop-up menu.
class TAScanDomainEditor
{
public:
    static constexpr int Tolerance = 3;          // pixels around an edge
    static constexpr double MinStart = 0.05;     // ns after the coupling echo
    static constexpr double MinExpStart = 0.05;  // µm
    static constexpr double MinExpWidth = 2;     // µm

    // The first element hit, in this order: echo markers (only when echoes
    // are selected by hand), expectancy domains, the positive and negative
    // global clip lines, clipping domains, blocked domains.
    static TGraphSelect HitTest(const TZQDiagramData &data, const TAScanView &view, QSize area, QPoint pos);

    // The set after the grabbed edges of selection moved from its start
    // position to pos; atPress is the set when the button went down.
    static TAScanDragResult Drag(const TZQDiagramData &atPress, const TGraphSelect &selection,
                                 const TAScanView &view, QSize area, QPoint pos);

    // Pop-up menu edits; false when nothing could be changed.
    static bool CreateClipDomain(TZQDiagramData &data, double time, double amplitude);
    static bool CreateBlockedDomain(TZQDiagramData &data, double time, double amplitude);
    static bool InvertClipDomain(TZQDiagramData &data, int number);
    static bool DeleteDomain(TZQDiagramData &data, TAScanElementKind kind, int number);
    static bool SetEchoSelected(TZQDiagramData &data, int layer, bool selected);
};
