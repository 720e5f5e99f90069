// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/colour_space.h"

#include <array>
#include <cmath>

#include "colour/colour.h"

namespace tintwell {
namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;
using TVector = std::array<double, 3>;

// Row-by-column product of a 3×3 matrix and a column vector. Every colour-space step below is one
// such product, so the order of the matrices in a chain decides the result.
TVector Multiply(const TMatrix& m, const TVector& v) noexcept {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// CSS Color 4's matrices, as published in its sample code (conversions.js), so that our texts
// agree with the browsers' to the last printed digit.
constexpr TMatrix kLinearSrgbToXyzD65 = {{
    {506752.0 / 1228815.0, 87881.0 / 245763.0, 12673.0 / 70218.0},
    {87098.0 / 409605.0, 175762.0 / 245763.0, 12673.0 / 175545.0},
    {7918.0 / 409605.0, 87881.0 / 737289.0, 1001167.0 / 1053270.0},
}};

// Applied to the D65 XYZ before Lab divides by the white point, so the result is compared with
// kD50White and not with a D65 white.
constexpr TMatrix kBradfordD65ToD50 = {{
    {1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
    {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
    {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371},
}};

// Takes the D65 XYZ straight from XyzD65Of, with no adaptation step. OKLab stays at D65, while Lab
// moves to D50.
constexpr TMatrix kXyzD65ToLms = {{
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
}};

constexpr TMatrix kLmsToOklab = {{
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
}};

// The D50 white as CSS Color 4 gives it, from its chromaticity (0.3457, 0.3585).
constexpr TVector kD50White = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

// The first step shared by Lab and OKLab. Each 0..255 level is scaled to 0..1, made linear, and
// then mapped to XYZ by one matrix product.
TVector XyzD65Of(TColor color) noexcept {
    const TColor rgb = ColorToRGB(color);
    const TVector linear = {SrgbToLinear(GetRValue(rgb) / 255.0), SrgbToLinear(GetGValue(rgb) / 255.0),
                            SrgbToLinear(GetBValue(rgb) / 255.0)};
    return Multiply(kLinearSrgbToXyzD65, linear);
}

} // namespace

double SrgbToLinear(double channel) noexcept {
    const double magnitude = std::fabs(channel);
    // Below the knee the curve is a straight line through zero, and above it the curve is a power
    // curve. The magnitude is used and the sign is restored with copysign, so a negative input
    // mirrors a positive one and pow never gets a negative base.
    if (magnitude <= 0.04045)
        return channel / 12.92;
    return std::copysign(std::pow((magnitude + 0.055) / 1.055, 2.4), channel);
}

TLab ColorToLab(TColor color) noexcept {
    const TVector xyz = Multiply(kBradfordD65ToD50, XyzD65Of(color));
    // The two branches meet at kEpsilon: cbrt(216/24389) is 6/29, and (kKappa·216/24389 + 16)/116
    // = (8 + 16)/116 is also 6/29.
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    TVector f{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double relative = xyz[i] / kD50White[i];
        f[i] = relative > kEpsilon ? std::cbrt(relative) : (kKappa * relative + 16.0) / 116.0;
    }
    // L depends on the Y term alone: a relative Y of 1 gives f 1 and L 100. The a and b values are
    // both zero whenever the three relative values are equal.
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

TOklab ColorToOklab(TColor color) noexcept {
    TVector lms = Multiply(kXyzD65ToLms, XyzD65Of(color));
    // std::cbrt takes negative cone responses. pow with an exponent of 1/3 would give NaN for
    // them.
    for (double& cone : lms)
        cone = std::cbrt(cone);
    const TVector lab = Multiply(kLmsToOklab, lms);
    return {lab[0], lab[1], lab[2]};
}

TOklch ColorToOklch(TColor color) noexcept {
    const TOklab lab = ColorToOklab(color);
    // atan2 gives degrees in -180..180. A negative result is moved up by 360, so -90 becomes 270.
    double hue = std::atan2(lab.B, lab.A) * (180.0 / 3.14159265358979323846);
    if (hue < 0)
        hue += 360.0;
    // Chroma is the length of the (A, B) vector, so it is never negative.
    return {lab.L, std::hypot(lab.A, lab.B), hue};
}

} // namespace tintwell
