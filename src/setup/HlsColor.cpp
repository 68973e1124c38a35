/*
 * Converts between a packed RGB colour and hue, lightness and saturation on the 0..240 scale,
 * using only integer arithmetic with explicit rounding. AdjustLuma is the main user: it converts
 * to HLS, shifts and clamps the lightness, then converts back through HlsToRgb. HueToChannel and
 * ToRgbScale serve only that return path.
 */
#include "setup/HlsColor.h"

#include <algorithm>

namespace {

constexpr int RgbMax = 255;
constexpr int UndefinedHue = HlsMax * 2 / 3;

// One colour channel between the two magic values of the lightness.
int HueToChannel(int low, int high, int hue)
{
    // Callers pass hue ± 80, so one wrap of 240 is enough. For example, hue 0 - 80 = -80 becomes
    // 160.
    if (hue < 0)
        hue += HlsMax;
    if (hue > HlsMax)
        hue -= HlsMax;
    // Rising ramp over the first sixth (hue 0..39); adding HlsMax/12 rounds the division by 40.
    // For low 0, high 240 and hue 20: (4800 + 20) / 40 = 120.
    if (hue < HlsMax / 6)
        return low + ((high - low) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2)
        return high;
    if (hue < HlsMax * 2 / 3)
        return low + ((high - low) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return low;
}

int ToRgbScale(int channel)
{
    // Rescales 0..240 to 0..255 with rounding. For example, 120 gives (30600 + 120) / 240 = 128.
    return std::clamp((channel * RgbMax + HlsMax / 2) / HlsMax, 0, RgbMax);
}

} // namespace

THlsColor RgbToHls(TColorRef color)
{
    const int red = RedOf(color);
    const int green = GreenOf(color);
    const int blue = BlueOf(color);
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    THlsColor hls;
    // Rounded mean of the extremes; white gives (510 * 240 + 255) / 510 = 240.
    hls.Lightness = ((high + low) * HlsMax + RgbMax) / (2 * RgbMax);
    // A grey keeps saturation 0 and takes the fixed hue.
    if (high == low) {
        hls.Hue = UndefinedHue;
        return hls;
    }
    const int spread = high - low;
    // Below half lightness the saturation is measured against high + low, above it against the
    // distance to white.
    const int sum = hls.Lightness <= HlsMax / 2 ? high + low : 2 * RgbMax - high - low;
    hls.Saturation = (spread * HlsMax + sum / 2) / sum;
    // Distance of a channel from the largest one, as a fraction of a sixth of the hue circle,
    // rounded.
    auto delta = [&](int channel) { return ((high - channel) * (HlsMax / 6) + spread / 2) / spread; };
    if (red == high)
        hls.Hue = delta(blue) - delta(green);
    else if (green == high)
        hls.Hue = HlsMax / 3 + delta(red) - delta(blue);
    else
        hls.Hue = HlsMax * 2 / 3 + delta(green) - delta(red);
    if (hls.Hue < 0)
        hls.Hue += HlsMax;
    if (hls.Hue > HlsMax)
        hls.Hue -= HlsMax;
    return hls;
}

TColorRef HlsToRgb(const THlsColor &hls)
{
    const int hue = std::clamp(hls.Hue, 0, HlsMax);
    const int lightness = std::clamp(hls.Lightness, 0, HlsMax);
    const int saturation = std::clamp(hls.Saturation, 0, HlsMax);
    if (saturation == 0) {
        // A grey is truncated here, not rounded like the coloured path.
        const int grey = lightness * RgbMax / HlsMax;
        return ColorRef(grey, grey, grey);
    }
    const int high = lightness <= HlsMax / 2 ? (lightness * (HlsMax + saturation) + HlsMax / 2) / HlsMax
                                             : lightness + saturation - (lightness * saturation + HlsMax / 2) / HlsMax;
    // low mirrors high around the lightness, so their mean stays equal to it.
    const int low = 2 * lightness - high;
    return ColorRef(ToRgbScale(HueToChannel(low, high, hue + HlsMax / 3)),
                    ToRgbScale(HueToChannel(low, high, hue)),
                    ToRgbScale(HueToChannel(low, high, hue - HlsMax / 3)));
}

TColorRef AdjustLuma(TColorRef color, int shift)
{
    // A zero shift skips the round trip, so the rounding in the conversions cannot alter the
    // colour.
    if (shift == 0)
        return color & 0xFFFFFF;
    THlsColor hls = RgbToHls(color);
    hls.Lightness = std::clamp(hls.Lightness + shift, 0, HlsMax);
    return HlsToRgb(hls);
}
