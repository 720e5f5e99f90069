// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/contrast.h"

#include <algorithm>
#include <cmath>

#include "colour/colour.h"
#include "colour/colour_space.h"
#include "core/conversions.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// The ratio is a quotient of sums of powers, so a ratio that is a whole number of hundredths
// on paper (white on black is 21) can land a few units in the last place below it; cutting
// that would print 20.99. One part in 10^9 is far below anything two decimals can show.
constexpr double kSlack = 1e-9;

long long CutHundredths(double ratio) noexcept {
    return static_cast<long long>(std::floor(ratio * 100.0 + kSlack));
}

} // namespace

double RelativeLuminance(TColor color) noexcept {
    const TColor rgb = ColorToRGB(color);
    return 0.2126 * SrgbToLinear(GetRValue(rgb) / 255.0) + 0.7152 * SrgbToLinear(GetGValue(rgb) / 255.0) +
           0.0722 * SrgbToLinear(GetBValue(rgb) / 255.0);
}

double ContrastRatio(TColor a, TColor b) noexcept {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TContrastLevel ContrastLevelOf(double ratio) noexcept {
    if (ratio + kSlack >= 7.0)
        return TContrastLevel::AAA;
    if (ratio + kSlack >= 4.5)
        return TContrastLevel::AA;
    if (ratio + kSlack >= 3.0)
        return TContrastLevel::AALarge;
    return TContrastLevel::Fail;
}

std::string_view ContrastLevelName(TContrastLevel level) noexcept {
    switch (level) {
    case TContrastLevel::AAA: return N_("AAA");
    case TContrastLevel::AA: return N_("AA");
    case TContrastLevel::AALarge: return N_("AA large");
    case TContrastLevel::Fail: break;
    }
    return N_("fail");
}

std::string ContrastRatioNumber(double ratio) {
    const long long hundredths = CutHundredths(ratio);
    const long long cents = hundredths % 100;
    std::string text = IntToStr(hundredths / 100);
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

std::string ContrastRatioText(double ratio) { return ContrastRatioNumber(ratio) + ":1"; }

} // namespace tintwell
