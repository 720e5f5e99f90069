// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/average_colour.h"

namespace tintwell {

// Turns channel histograms into one colour through each channel's Median, and a bitmap into a
// colour by counting its channels first.
TColor HistogramAverageColor(const THistogram& red, const THistogram& green,
                             const THistogram& blue) noexcept {
    return RGB(red.GetStatistics().Median, green.GetStatistics().Median, blue.GetStatistics().Median);
}

TColor BitmapAverageColor(const TBitmapView& bitmap) {
    THistogram red, green, blue;
    // Clears and fills all three; raises before that on a bitmap that is not 24-bit or is too
    // large.
    GetChannelHistograms(bitmap, red, green, blue);
    return HistogramAverageColor(red, green, blue);
}

} // namespace tintwell
