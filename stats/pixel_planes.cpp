// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/pixel_planes.h"

#include <stdexcept>
#include <string>

#include "stats/pixel_planes_p.h"

namespace tintwell {

// Public forms of the pixel conversions, each forwarding to the inline versions that the histogram
// loops share, so one pixel gets exactly the level GetHistogram counts for it; only MulDiv and
// PlaneLevel check their input.
std::int64_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    // MulDivUnchecked assumes a positive divisor; zero would divide by zero.
    if (c <= 0)
        throw std::invalid_argument("MulDiv: divisor must be positive, got " + std::to_string(c));
    return detail::MulDivUnchecked(a, b, c);
}

THSVInt RGBToHSVInt(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    return detail::HSVInt(R, G, B);
}

THLSReal RGBToHLSReal(float r, float g, float b) noexcept { return detail::HLSReal(r, g, b); }

THLSInt RGBToHLSInt(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    return detail::HLSInt(R, G, B);
}

TCMYK RGBToCMYK(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept { return detail::CMYK(R, G, B); }

std::uint8_t PlaneLevel(TPixelPlane plane, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    std::uint8_t level = 0;
    // For a value outside the enumeration DispatchPlane never calls the lambda and returns false,
    // so level stays 0 and the throw below is taken.
    const bool known = detail::DispatchPlane(
        plane, [&](auto p) { level = detail::PlaneLevelOf<decltype(p)::value>(R, G, B); });
    if (!known)
        throw std::invalid_argument("PlaneLevel: unknown pixel plane " +
                                    std::to_string(static_cast<int>(plane)));
    return level;
}

} // namespace tintwell
