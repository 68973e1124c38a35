#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

// Rules that keep an ultrasonic parameter set consistent while it is edited.

// Coupling classes: thin, middle and thick stand for a fixed maximum
// coupling time; any other time is "user defined".
enum TZQCouplingMode : quint8 { cmThin = 0, cmMiddle = 1, cmThick = 2, cmUserDefined = 3 };
// The time (ns) a fixed coupling class stands for; 0 for user defined.
double CouplingTimeOfMode(int mode);
// The coupling class of a time the sensor reports.
quint8 CouplingModeOfTime(double ns);

enum TZQClipMode : quint8 { cpGlobal = 0, cpDomain = 1, cpVariable = 2 };
enum TZQAnalyse : quint8 { anAllEchoes = 0, anFirst = 1, anLast = 2, anHighest = 3, anSelected = 4 };

// Layers shown when the set does not name a maximum.
constexpr int kZQDefaultLayerCount = 5;
// Layer rows shown: LayerMax, or the default count when LayerMax is "Unknown".
int VisibleLayerCount(const TZQDiagramData &set);

// Switches off domains that cannot be used and orders the domains by their
// start, unused (position 0) ones last. True when anything changed.
bool NormaliseZQSet(TZQDiagramData &set);
