// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "colour/colour.h"
#include "colour/colour_space.h"
#include "colour/css_names.h"
#include "core/conversions.h"
#include "core/file_name.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// One colour's three 0..255 levels, together with the largest and smallest of them. The HSL, HSV
// and CMYK texts all need these.
struct TChannels {
    int R;
    int G;
    int B;
    int Max;
    int Min;
};

// Resolves the colour with ColorToRGB first, so every format below reads plain levels.
TChannels ChannelsOf(TColor color) noexcept {
    const TColor rgb = ColorToRGB(color);
    const int r = GetRValue(rgb);
    const int g = GetGValue(rgb);
    const int b = GetBValue(rgb);
    return {r, g, b, std::max({r, g, b}), std::min({r, g, b})};
}

// numerator / denominator (both >= 0, denominator > 0) to the nearest whole number, halves up.
// The whole-number formats are ratios of channel levels, so they round exactly in integers and
// a ratio that is a half on paper is never taken for a hair below it.
long long RoundRatio(long long numerator, long long denominator) noexcept {
    // Adding half the denominator before the integer division rounds halves up: 5/2 gives (10 +
    // 2)/4 = 3, and 1/4 gives (2 + 4)/8 = 0.
    return (2 * numerator + denominator) / (2 * denominator);
}

long long Percent(long long numerator, long long denominator) noexcept {
    // A zero denominator has no ratio to show, so the result is 0%. This happens for the HSV
    // saturation of black (max 0) and for the HSL saturation of black and white, where 255 − |sum
    // − 255| is 0.
    return denominator == 0 ? 0 : RoundRatio(100 * numerator, denominator);
}

// The hue in whole degrees, 0 for a gray and for one that rounds to 360. The hue is 60 times a
// ratio of channel differences, so as a ratio of integers it rounds exactly too.
long long WholeHue(const TChannels& c) noexcept {
    // A gray has no hue. Returning early also keeps a zero delta out of the divisor.
    const long long delta = c.Max - c.Min;
    if (delta == 0)
        return 0;
    long long sixtieths = 0; // the hue times delta
    // Red wins a tie for the largest level, then green. When red is largest and G < B, the raw hue
    // is negative, so 360·delta keeps the numerator positive for RoundRatio. Levels (240, 71, 97)
    // give 60·(71−97) + 360·169 = 59280, which rounds to 351.
    if (c.Max == c.R)
        sixtieths = 60LL * (c.G - c.B) + (c.G < c.B ? 360 * delta : 0);
    else if (c.Max == c.G)
        sixtieths = 60LL * (c.B - c.R) + 120 * delta;
    else
        sixtieths = 60LL * (c.R - c.G) + 240 * delta;
    // For #4761F0, or (71, 97, 240), blue is largest: 60·(71−97) + 240·169 = 39000, and 39000/169
    // rounds to 231.
    const long long hue = RoundRatio(sixtieths, delta);
    // Any raw hue from 359.5 up rounds to 360, which prints as 0, so whole hues stay within
    // 0..359.
    return hue == 360 ? 0 : hue;
}

// A count of 10^-decimals units as a decimal text, without a sign for zero.
std::string UnitsText(long long units, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign comes from units and the digits from its magnitude. So -5 units with two decimals
    // prints "-0.05", and 0 units prints "0.00" with no sign.
    const long long magnitude = std::llabs(units);
    std::string text = units < 0 ? "-" : "";
    text += IntToStr(magnitude / scale);
    if (decimals > 0) {
        std::string fraction = IntToStr(magnitude % scale);
        text += '.';
        // Pads the fraction with leading zeros to its full width: 5 units at two decimals gives
        // "05", not "5".
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

long long ScaledUnits(double value, int decimals) noexcept {
    // Scales before rounding, and llround rounds halves away from zero. So -0.004 at two decimals
    // becomes 0 units and prints without a minus sign.
    return std::llround(value * std::pow(10.0, decimals));
}

std::string Fixed(double value, int decimals) { return UnitsText(ScaledUnits(value, decimals), decimals); }

std::string Whole(long long value) { return IntToStr(value); }

std::string HexText(TColor color) { return ColorToHTML(color); }

std::string HexLowerText(TColor color) { return LowerCaseAscii(ColorToHTML(color)); }

// The hex format's text starts with "#", as in "#4761F0", and substr(1) drops that first
// character.
std::string HexBareText(TColor color) { return ColorToHTML(color).substr(1); }

std::string DecimalText(TColor color) { return ColorToRGBText(ColorToRGB(color)); }

std::string CssRgbText(TColor color) {
    const TChannels c = ChannelsOf(color);
    return "rgb(" + Whole(c.R) + ", " + Whole(c.G) + ", " + Whole(c.B) + ")";
}

std::string HslText(TColor color) {
    const TChannels c = ChannelsOf(color);
    const long long sum = c.Max + c.Min;
    // The HSL saturation is delta over 255 − |max + min − 255|. For (71, 97, 240) this is 169/199,
    // giving 85%, and the lightness 311/510 gives 61%.
    const long long saturation = Percent(c.Max - c.Min, 255 - std::llabs(sum - 255));
    return "hsl(" + Whole(WholeHue(c)) + ", " + Whole(saturation) + "%, " + Whole(Percent(sum, 510)) + "%)";
}

std::string HsvText(TColor color) {
    const TChannels c = ChannelsOf(color);
    return "hsv(" + Whole(WholeHue(c)) + ", " + Whole(Percent(c.Max - c.Min, c.Max)) + "%, " +
           Whole(Percent(c.Max, 255)) + "%)";
}

std::string CmykText(TColor color) {
    const TChannels c = ChannelsOf(color);
    // Black has a max of 0, which each C, M and Y ratio would divide by, so it is written out as
    // pure K.
    if (c.Max == 0)
        return "cmyk(0%, 0%, 0%, 100%)";
    return "cmyk(" + Whole(Percent(c.Max - c.R, c.Max)) + "%, " + Whole(Percent(c.Max - c.G, c.Max)) + "%, " +
           Whole(Percent(c.Max - c.B, c.Max)) + "%, " + Whole(Percent(255 - c.Max, 255)) + "%)";
}

std::string FloatText(TColor color) {
    const TChannels c = ChannelsOf(color);
    // Each level becomes thousandths of level/255: 71 gives 71000/255 = 278.4, which rounds to 278
    // and prints as "0.278".
    const auto channel = [](int level) { return UnitsText(RoundRatio(1000LL * level, 255), 3); };
    return channel(c.R) + ", " + channel(c.G) + ", " + channel(c.B);
}

std::string LabText(TColor color) {
    const TLab lab = ColorToLab(color);
    return "lab(" + Fixed(lab.L, 2) + "% " + Fixed(lab.A, 2) + " " + Fixed(lab.B, 2) + ")";
}

std::string OklchText(TColor color) {
    const TOklch lch = ColorToOklch(color);
    // The chroma is rounded to its four printed decimals first. The hue is "none" only when that
    // rounded value is zero, so a tiny chroma that prints 0.0000 also gets no hue.
    const long long chroma = ScaledUnits(lch.C, 4);
    std::string hue = "none";
    if (chroma != 0) {
        const long long hundredths = ScaledUnits(lch.H, 2);
        // Hues from 359.995 up round to 36000 hundredths and print as 0.00.
        hue = UnitsText(hundredths == 36000 ? 0 : hundredths, 2);
    }
    return "oklch(" + Fixed(lch.L * 100.0, 2) + "% " + UnitsText(chroma, 4) + " " + hue + ")";
}

std::string NameText(TColor color) {
    const TNamedColor& nearest = NearestCssNamedColor(color);
    // "~" marks an approximate name. An exact table value prints with no mark.
    std::string text = nearest.Color == ColorToRGB(color) ? "" : "~";
    text += nearest.Name;
    return text;
}

// ColorFormats returns the rows in this order. FindColorFormat returns the first row whose Name
// matches, so each Name must stay unique to be found.
constexpr std::array<TColorFormat, 12> kFormats = {{
    {"hex", N_("Hex #RRGGBB"), HexText},
    {"hex-lower", N_("Hex #rrggbb"), HexLowerText},
    {"hex-bare", N_("Hex RRGGBB"), HexBareText},
    {"decimal", N_("Decimal R,G,B"), DecimalText},
    {"rgb", N_("CSS rgb()"), CssRgbText},
    {"hsl", N_("CSS hsl()"), HslText},
    {"hsv", N_("HSV"), HsvText},
    {"cmyk", N_("CMYK"), CmykText},
    {"float", N_("Fractions 0..1"), FloatText},
    {"lab", N_("CSS lab()"), LabText},
    {"oklch", N_("CSS oklch()"), OklchText},
    {"name", N_("Nearest CSS name"), NameText},
}};

} // namespace

std::span<const TColorFormat> ColorFormats() noexcept { return kFormats; }

const TColorFormat* FindColorFormat(std::string_view name) noexcept {
    for (const TColorFormat& format : kFormats)
        if (format.Name == name)
            return &format;
    return nullptr;
}

const TColorFormat& ColorFormatOrDefault(std::string_view name) noexcept {
    const TColorFormat* format = FindColorFormat(name);
    // The default name, "hex", is a row of kFormats, so the second lookup always finds a format
    // and never returns null.
    return format != nullptr ? *format : *FindColorFormat(kDefaultColorFormat);
}

std::string ColorFormatNames(std::string_view separator) {
    std::string names;
    for (const TColorFormat& format : kFormats) {
        // The separator goes only between names: none before the first name and none after the
        // last.
        if (!names.empty())
            names.append(separator);
        names.append(format.Name);
    }
    return names;
}

} // namespace tintwell
