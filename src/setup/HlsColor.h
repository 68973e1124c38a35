#pragma once

#include <QtGlobal>

// A colour as the parameter editor stores it: red in the low byte, green in
// the middle, blue in the high byte of a 24-bit integer.
using TColorRef = quint32;

constexpr TColorRef ColorRef(int red, int green, int blue)
{
    return TColorRef(red & 0xFF) | TColorRef(green & 0xFF) << 8 | TColorRef(blue & 0xFF) << 16;
}
constexpr int RedOf(TColorRef color) { return int(color & 0xFF); }
constexpr int GreenOf(TColorRef color) { return int(color >> 8 & 0xFF); }
constexpr int BlueOf(TColorRef color) { return int(color >> 16 & 0xFF); }

// Hue, lightness and saturation on the scale 0..240 in integer arithmetic,
// so that a colour shifted in lightness comes out the same on every
// platform. A grey has saturation 0 and hue 160.
struct THlsColor
{
    int Hue = 0;
    int Lightness = 0;
    int Saturation = 0;
    bool operator==(const THlsColor &) const = default;
};

constexpr int HlsMax = 240;

THlsColor RgbToHls(TColorRef color);
// Components outside 0..240 are clamped.
TColorRef HlsToRgb(const THlsColor &hls);
// The colour with shift added to its lightness (clamped to 0..240).
TColorRef AdjustLuma(TColorRef color, int shift);
