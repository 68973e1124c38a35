#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <vector>

// Kinds of the elements on the A-scan a person can grab.
enum TAScanElementKind {
    ekNone = 0,
    ekBlocked = 1,
    ekExpectancy = 2,
    ekClipping = 3,
    ekEchoSelection = 4,
};

// Global clip lines carry these numbers in place of a domain number.
constexpr int PositiveClipLine = -1;
constexpr int NegativeClipLine = -2;

// One element of the A-scan in data units: time (ns) TimeStart..TimeEnd
// and amplitude (%) AmplitudeLow..AmplitudeHigh. Level is the amplitude
// edge a domain's level sets.
struct TAScanArea
{
    TAScanElementKind Kind = ekNone;
    int Number = 0;               // domain 1..8, layer, or a clip line
    double TimeStart = 0;
    double TimeEnd = 0;
    double AmplitudeLow = 0;
    double AmplitudeHigh = 0;
    double Level = 0;
    bool LevelIsTop = true;       // the level is the upper edge
    bool ZeroBand = false;        // a blocked domain at level 0: a band of +-1 %
    bool Hatched = false;         // variable clipping with a measured echo list
};

// Where the domains, clip lines and echo markers of a parameter set lie,
// for the drawing and for the mouse alike.
class TAScanGeometry
{
public:
    explicit TAScanGeometry(const TZQDiagramData &data) : FData(data) {}

    // Blocked domains in use with a start above 0.
    std::vector<TAScanArea> BlockedAreas() const;
    // Clipping domains as drawn in domain and variable clipping.
    std::vector<TAScanArea> ClipAreas() const;
    // The stretch along which the global clip lines run, and the lines.
    double GlobalClipEnd() const;
    std::vector<TAScanArea> GlobalClipLines() const;
    // Expectancy domains in use with start and end apart; the top of each
    // is the amplitude of the first used echo of this layer or a later one
    // (25 % without).
    std::vector<TAScanArea> ExpectancyAreas() const;
    // Layer echo markers (records 3 up to EchoCounter).
    std::vector<TAScanArea> EchoMarkers() const;

    // Time of a thickness within layer (1..8) and back; false when a
    // speed on the way is not above 0.
    bool LayerTime(int layer, double micrometres, double &time) const;
    bool LayerDepth(int layer, double time, double &micrometres) const;

    int EchoCount() const;
    // The next clipping / blocked domain in use after number (1..8), 0 when none.
    int NextClip(int number) const;
    int NextRest(int number) const;
    bool ClipDomainShown(int number) const;

private:
    const TZQDiagramData &FData;
};

// Sensor versions with longer ranges and a movable first variable domain.
extern const QString AScanVariableStartVersion; // "0.96B185"
extern const QString AScanHatchVersion;         // "0.96B186"
