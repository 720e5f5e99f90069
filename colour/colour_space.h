// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tcolor.h"

namespace tintwell {

// An sRGB channel (0..1, gamma-encoded) made linear by CSS Color 4's formula (the 0.04045 knee).
double SrgbToLinear(double channel) noexcept;

// CIE Lab as CSS Color 4's lab() gives it: linear sRGB to XYZ (D65), Bradford-adapted to D50,
// then L 0..100 and a, b unbounded. Uses the matrices CSS Color 4 publishes.
struct TLab {
    double L = 0;
    double A = 0;
    double B = 0;
};
TLab ColorToLab(TColor color) noexcept;

// OKLab (L 0..1) as CSS Color 4 computes it from XYZ (D65), and its polar form OKLCh
// (L 0..1, chroma >= 0, hue in degrees 0..360, which means nothing when the chroma is 0).
struct TOklab {
    double L = 0;
    double A = 0;
    double B = 0;
};
TOklab ColorToOklab(TColor color) noexcept;

struct TOklch {
    double L = 0;
    double C = 0;
    double H = 0;
};
TOklch ColorToOklch(TColor color) noexcept;

} // namespace tintwell
