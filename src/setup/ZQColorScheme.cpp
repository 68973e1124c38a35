/*
 * Holds the drawing colours and intensities and loads and saves them in an INI file under a Color
 * and an Intensity section. Several entries derive from others: SelectionFrame from Background or
 * Axis, the clip and rest highlights from their areas, and AxisDivider from Axis and
 * GridIntensity. The setters keep these in step, while Read takes the stored derived colours as
 * they are. Missing or out-of-range colours fall back to Defaults, and intensities are clamped.
 */
#include "setup/ZQColorScheme.h"

#include "base/IniFile.h"

#include <algorithm>

namespace {

const QString ColorSection = QStringLiteral("Color");
const QString IntensitySection = QStringLiteral("Intensity");

constexpr TColorRef White = ColorRef(255, 255, 255);
constexpr int HighlightShift = 60;
constexpr int DefaultGridIntensity = -160;
constexpr int DefaultGridShift = -128;

// One default colour per layer, in layer order. Read uses them as the fallbacks for the Layer
// keys.
constexpr std::array<TColorRef, TZQColorScheme::LayerCount> DefaultLayers = {
    61680, 16711935, 65280, 2631935, 16742402, 33023, 16776960, 15793151};

// Keys are 1-based: index 0 is stored as Layer1.
QString LayerKey(int index)
{
    return QStringLiteral("Layer%1").arg(index + 1);
}

// Colours beyond 24 bits (the system-colour flags of other programs) are
// not ours to interpret.
TColorRef ReadColor(const TIniFile &file, const QString &key, TColorRef fallback)
{
    const int value = file.ReadInteger(ColorSection, key, int(fallback));
    return value >= 0 && value <= 0xFFFFFF ? TColorRef(value) : fallback;
}

// Out-of-range values are clamped rather than replaced. The grid intensity may go down to
// -MaxIntensity, the alphas only to 0.
int ReadIntensity(const TIniFile &file, const QString &key, int fallback, int low)
{
    return std::clamp(file.ReadInteger(IntensitySection, key, fallback), low, TZQColorScheme::MaxIntensity);
}

} // namespace

TZQColorScheme TZQColorScheme::Defaults()
{
    TZQColorScheme scheme;
    scheme.Background = 0;
    scheme.Axis = White;
    scheme.GridIntensity = DefaultGridIntensity;
    scheme.AxisDivider = AdjustLuma(White, DefaultGridShift);
    scheme.Graph = 16711680;
    scheme.ClipArea = 8421376;
    scheme.ClipHighlight = AdjustLuma(scheme.ClipArea, HighlightShift);
    scheme.ClipAlpha = 120;
    scheme.RestArea = AdjustLuma(ColorRef(255, 0, 0), -HighlightShift);
    scheme.RestHighlight = 255;
    scheme.RestAlpha = 100;
    scheme.BlockedEcho = 8421504;
    scheme.CouplingEcho = 8421376;
    scheme.Layer = DefaultLayers;
    // SelectionFrame follows Axis here, not the complement of Background that SetEntryColor would
    // set.
    scheme.SelectionFrame = scheme.Axis;
    return scheme;
}

TZQColorScheme TZQColorScheme::Restored()
{
    TZQColorScheme scheme = Defaults();
    // Unlike Defaults, the divider uses DefaultGridIntensity, so it equals what
    // SetGridIntensity(GridIntensity) gives for the white axis.
    scheme.AxisDivider = AdjustLuma(White, DefaultGridIntensity);
    scheme.SelectionFrame = White;
    return scheme;
}

TColorRef TZQColorScheme::EntryColor(TZQColorEntry entry) const
{
    switch (entry) {
    case ceBackground: return Background;
    case ceAxis: return Axis;
    case ceGraph: return Graph;
    case ceClipArea: return ClipArea;
    case ceRestArea: return RestArea;
    case ceBlockedEcho: return BlockedEcho;
    case ceCouplingEcho: return CouplingEcho;
    default: break;
    }
    // Layer entries follow ceLayer1 in the enumeration, so ceLayer1 + 2 reads Layer[2]. Anything
    // outside the layers yields 0.
    const int layer = int(entry) - ceLayer1;
    return layer >= 0 && layer < LayerCount ? Layer[std::size_t(layer)] : 0;
}

void TZQColorScheme::SetEntryColor(TZQColorEntry entry, TColorRef color)
{
    // Masked first, so bits above 24 are never stored. A background change also sets the frame to
    // its complement: background 0 gives the frame 0xFFFFFF.
    color &= 0xFFFFFF;
    switch (entry) {
    case ceBackground:
        Background = color;
        SelectionFrame = ~color & 0xFFFFFF;
        return;
    // Only Axis changes here and AxisDivider stays. Call SetGridIntensity afterwards to derive the
    // divider from the new axis.
    case ceAxis: Axis = color; return;
    case ceGraph: Graph = color; return;
    // Each area change re-derives its highlight, overwriting a highlight read from the file. The
    // alphas stay as they are.
    case ceClipArea:
        ClipArea = color;
        ClipHighlight = AdjustLuma(color, HighlightShift);
        return;
    case ceRestArea:
        RestArea = color;
        RestHighlight = AdjustLuma(color, HighlightShift);
        return;
    case ceBlockedEcho: BlockedEcho = color; return;
    case ceCouplingEcho: CouplingEcho = color; return;
    default: break;
    }
    // An entry past the last layer is ignored.
    const int layer = int(entry) - ceLayer1;
    if (layer >= 0 && layer < LayerCount)
        Layer[std::size_t(layer)] = color;
}

void TZQColorScheme::SetGridIntensity(int intensity)
{
    // Clamped to ±MaxIntensity, and then the divider is recomputed from whatever Axis holds now.
    GridIntensity = std::clamp(intensity, -MaxIntensity, MaxIntensity);
    AxisDivider = AdjustLuma(Axis, GridIntensity);
}

void TZQColorScheme::Read(const TIniFile &file)
{
    const TZQColorScheme defaults = Defaults();
    Background = ReadColor(file, QStringLiteral("Background"), defaults.Background);
    Axis = ReadColor(file, QStringLiteral("Axis"), defaults.Axis);
    // The grid intensity shares the key Axis with the axis colour but lives in the Intensity
    // section.
    GridIntensity = ReadIntensity(file, QStringLiteral("Axis"), defaults.GridIntensity, -MaxIntensity);
    // The divider and the highlights are taken as stored rather than recomputed, so they may not
    // match GridIntensity or their areas.
    AxisDivider = ReadColor(file, QStringLiteral("AxisDivider"), defaults.AxisDivider);
    Graph = ReadColor(file, QStringLiteral("Graph"), defaults.Graph);
    ClipArea = ReadColor(file, QStringLiteral("ClipArea"), defaults.ClipArea);
    ClipHighlight = ReadColor(file, QStringLiteral("ClipHighlight"), defaults.ClipHighlight);
    ClipAlpha = ReadIntensity(file, QStringLiteral("ClipAlpha"), defaults.ClipAlpha, 0);
    RestArea = ReadColor(file, QStringLiteral("RestArea"), defaults.RestArea);
    RestHighlight = ReadColor(file, QStringLiteral("RestHighlight"), defaults.RestHighlight);
    RestAlpha = ReadIntensity(file, QStringLiteral("RestAlpha"), defaults.RestAlpha, 0);
    BlockedEcho = ReadColor(file, QStringLiteral("BlockedEcho"), defaults.BlockedEcho);
    CouplingEcho = ReadColor(file, QStringLiteral("CouplingEcho"), defaults.CouplingEcho);
    for (int i = 0; i < LayerCount; ++i)
        Layer[std::size_t(i)] = ReadColor(file, LayerKey(i), defaults.Layer[std::size_t(i)]);
    // SelectionFrame is never stored. It is reset to Axis, not to the complement of Background.
    SelectionFrame = Axis;
}

void TZQColorScheme::Write(TIniFile &file) const
{
    auto color = [&file](const char *key, TColorRef value) {
        // Masked to 24 bits, so ReadColor accepts every colour written here when it reads it back.
        file.WriteInteger(ColorSection, QString::fromLatin1(key), int(value & 0xFFFFFF));
    };
    color("Background", Background);
    color("Axis", Axis);
    color("AxisDivider", AxisDivider);
    color("Graph", Graph);
    color("ClipArea", ClipArea);
    color("ClipHighlight", ClipHighlight);
    color("RestArea", RestArea);
    color("RestHighlight", RestHighlight);
    color("BlockedEcho", BlockedEcho);
    color("CouplingEcho", CouplingEcho);
    for (int i = 0; i < LayerCount; ++i)
        file.WriteInteger(ColorSection, LayerKey(i), int(Layer[std::size_t(i)] & 0xFFFFFF));
    // SelectionFrame is left out because Read derives it.
    file.WriteInteger(IntensitySection, QStringLiteral("Axis"), GridIntensity);
    file.WriteInteger(IntensitySection, QStringLiteral("ClipAlpha"), ClipAlpha);
    file.WriteInteger(IntensitySection, QStringLiteral("RestAlpha"), RestAlpha);
}
