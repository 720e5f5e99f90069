// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "core/tcolor.h"

namespace tintwell {

// WCAG 2 relative luminance: 0 (black) to 1 (white), the sRGB channels linearised as CSS Color 4
// does and weighted 0.2126, 0.7152, 0.0722. System colours are resolved first.
double RelativeLuminance(TColor color) noexcept;

// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance on top, in either
// argument order: 1 (same luminance) to 21 (black and white). Not cut.
double ContrastRatio(TColor a, TColor b) noexcept;

// The level that WCAG 2 gives a ratio, judged on the uncut value: AAA from 7, AA from 4.5, AA large
// (large text only) from 3, else fail.
enum class TContrastLevel { AAA, AA, AALarge, Fail };
TContrastLevel ContrastLevelOf(double ratio) noexcept;

// "AAA", "AA", "AA large", "fail": the names scripts read; each is marked for translation, so a
// window looks it up with ResString before showing it.
std::string_view ContrastLevelName(TContrastLevel level) noexcept;

// The ratio cut (not rounded) to two decimals, as a number's text: "4.57", "21.00".
std::string ContrastRatioNumber(double ratio);

// The ratio as people write it: "4.57:1".
std::string ContrastRatioText(double ratio);

} // namespace tintwell
