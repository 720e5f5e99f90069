// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

#include "core/tcolor.h"

namespace tintwell {

// A named colour of CSS Color 4.
struct TNamedColor {
    std::string_view Name;
    TColor Color;
};

// The 148 named colours of CSS Color 4, in alphabetical order; aliases (aqua and cyan, the gray
// and grey spellings) are separate rows of one value.
std::span<const TNamedColor> CssNamedColors() noexcept;

// The named colour nearest to color by Euclidean distance in OKLab; of rows at the same distance
// (aliases, ties) the alphabetically first.
const TNamedColor& NearestCssNamedColor(TColor color) noexcept;

} // namespace tintwell
