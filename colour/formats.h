// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/tcolor.h"

namespace tintwell {

// One way of writing a colour as text. Name is what scripts and the settings store say ("hsl");
// Label is what menus show, an English text marked for translation (look it up with ResString
// before showing it); Text turns a colour (after ColorToRGB) into the text.
struct TColorFormat {
    std::string_view Name;
    std::string_view Label;
    std::string (*Text)(TColor color);
};

// Every format, in the order menus, --format all and the exports list them:
//   hex        #4761F0                        as the HTML fields
//   hex-lower  #4761f0
//   hex-bare   4761F0
//   decimal    71,97,240                      as the palette's R,G,B text
//   rgb        rgb(71, 97, 240)               CSS
//   hsl        hsl(231, 85%, 61%)             CSS; whole degrees and percent
//   hsv        hsv(231, 70%, 94%)             whole degrees and percent
//   cmyk       cmyk(70%, 60%, 0%, 6%)         K = 1 - max, C = (max - R) / max ...; black is 0, 0, 0, 100%
//   float      0.278, 0.380, 0.941            channel / 255, three decimals
//   lab        lab(45.98% 27.92 -76.39)       CSS Color 4 lab(): D50, Bradford-adapted from D65
//   oklch      oklch(55.94% 0.2156 270.00)    CSS Color 4 oklch(); the hue is "none" when C prints 0
//   name       steelblue / ~royalblue         the nearest CSS named colour in OKLab; "~" unless exact
// Every rounding is to nearest with halves away from zero; a hue that rounds to 360 prints 0; a
// gray's hue is 0; a value that rounds to zero prints without a minus sign.
std::span<const TColorFormat> ColorFormats() noexcept;

// The format of that name (exact, case-sensitive), or null.
const TColorFormat* FindColorFormat(std::string_view name) noexcept;

// The format that copies use when nobody chose one, and what an unknown stored name means.
inline constexpr std::string_view kDefaultColorFormat = "hex";

// The format of that name, or the default format when there is none of that name.
const TColorFormat& ColorFormatOrDefault(std::string_view name) noexcept;

// Every name, in the table's order, joined by separator: "hex, hex-lower, ...".
std::string ColorFormatNames(std::string_view separator);

} // namespace tintwell
