// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iterator>
#include <ostream>

#include "stats/histogram.h"

namespace tintwell {

// Lets the tests print planes by name in failure messages and parameter lists.
inline const char* PlaneName(TPixelPlane plane) {
    // Names sit in the order of the planes' integer values, since the plane's value indexes this
    // table directly.
    static const char* const kNames[] = {"ppGray",         "ppRed",           "ppGreen",     "ppBlue",
                                         "ppHsvHue",       "ppHsvSaturation", "ppHsvValue",  "ppHlsHue",
                                         "ppHlsLightness", "ppHlsSaturation", "ppCyan",      "ppMagenta",
                                         "ppYellow",       "ppBlack",         "ppIntensity", "ppLuminance"};
    // Adding a plane without a name here fails to compile.
    static_assert(std::size(kNames) == kPixelPlaneCount);
    const int index = static_cast<int>(plane);
    // Values outside 0..15, such as the 16 and -1 the tests cast, print "ppUnknown" instead of
    // indexing past the table.
    return index >= 0 && index < kPixelPlaneCount ? kNames[index] : "ppUnknown";
}

// googletest finds this overload by argument-dependent lookup and prints planes by name.
inline void PrintTo(TPixelPlane plane, std::ostream* os) { *os << PlaneName(plane); }

} // namespace tintwell
