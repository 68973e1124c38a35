#pragma once

#include "setup/HlsColor.h"

#include <QString>

#include <array>

class TIniFile;

// The entries a person picks a colour for; the highlight, grid and
// selection-frame colours follow from them.
enum TZQColorEntry {
    ceBackground,
    ceAxis,
    ceGraph,
    ceClipArea,
    ceRestArea,
    ceBlockedEcho,
    ceCouplingEcho,
    ceLayer1, // ... ceLayer1 + 7
    ceEntryCount = ceLayer1 + 8
};

// The colours of the ultrasonic editor's graph, echo panel and
// sound-velocity window, stored in ".zqc" files.
struct TZQColorScheme
{
    static constexpr int LayerCount = 8;
    static constexpr int MaxIntensity = 255;

    TColorRef Background = 0;
    TColorRef Axis = 0;
    int GridIntensity = 0;   // lightness shift from Axis to AxisDivider, -255..255
    TColorRef AxisDivider = 0;
    TColorRef Graph = 0;
    TColorRef ClipArea = 0;
    TColorRef ClipHighlight = 0;
    int ClipAlpha = 0;       // 0..255
    TColorRef RestArea = 0;
    TColorRef RestHighlight = 0;
    int RestAlpha = 0;       // 0..255
    TColorRef BlockedEcho = 0;
    TColorRef CouplingEcho = 0;
    std::array<TColorRef, LayerCount> Layer{};
    // Not stored: the frame around a selected expectancy domain.
    TColorRef SelectionFrame = 0;

    bool operator==(const TZQColorScheme &) const = default;

    // The scheme a missing file or key gives.
    static TZQColorScheme Defaults();
    // "Restore colors": the defaults with the grid at the default intensity
    // and a white selection frame.
    static TZQColorScheme Restored();

    TColorRef EntryColor(TZQColorEntry entry) const;
    // Stores a picked colour; a domain colour also sets its highlight
    // (lightness +60), the background the selection frame (its inverse).
    void SetEntryColor(TZQColorEntry entry, TColorRef color);
    // Sets the intensity and recomputes the grid colour from Axis.
    void SetGridIntensity(int intensity);

    // Keys of sections "Color" and "Intensity"; a missing or unusable value
    // reads as its default. Loading sets the selection frame to Axis.
    void Read(const TIniFile &file);
    void Write(TIniFile &file) const;
};
