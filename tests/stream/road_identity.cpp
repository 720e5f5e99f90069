// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/road_identity.h"

#include <array>

#include "cli/image_road.h"
#include "cli/stream_road.h"
#include "codec/decode_warnings.h"
#include "imaging/analysis.h"
#include "imaging/picture.h"

namespace tintwell::test {
namespace {

std::array<TPixelPlane, kPixelPlaneCount> AllPlanes() {
    std::array<TPixelPlane, kPixelPlaneCount> planes{};
    for (int i = 0; i < kPixelPlaneCount; ++i)
        planes[static_cast<std::size_t>(i)] = static_cast<TPixelPlane>(i);
    return planes;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined = "[";
    for (const std::string& text : texts)
        joined.append(joined.size() > 1 ? " | " : "").append(text);
    return joined.append("]");
}

// The window's Open Image, call for call: the picture loaded, a clone for the preview prepared,
// the picture's colour taken, then the warnings its box would show. Empty for a file it refuses.
std::vector<std::string> WindowWarnings(const std::string& file) {
    try {
        TPicture picture;
        picture.LoadFromFile(file);
        picture.Graphic()->Clone()->Prepare();
        PictureAverageColor(*picture.Graphic());
        return DecodeWarningTexts(picture.Graphic()->DecodeWarnings());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TRoadComparison CompareRoads(const std::string& file, const TCountingOptions& options) {
    TRoadComparison comparison;
    const auto planes = AllPlanes();
    // The command line's two roads themselves, the streaming one with these counting options.
    const cli::TRoadHistograms streamed = cli::StreamHistogramsOf(file, planes, options);
    if (!streamed.Taken)
        return comparison;
    comparison.Streamed = true;
    const cli::TRoadHistograms bitmap = cli::BitmapRoad().Histograms(file, planes, 0);
    if (bitmap.Error != streamed.Error) {
        comparison.Difference =
            "bitmap road: '" + bitmap.Error + "', streaming road: '" + streamed.Error + "'";
        return comparison;
    }
    if (bitmap.Warnings != streamed.Warnings) {
        comparison.Difference = "warnings: bitmap road " + Joined(bitmap.Warnings) + ", streaming road " +
                                Joined(streamed.Warnings);
        return comparison;
    }
    if (const std::vector<std::string> window = WindowWarnings(file); window != streamed.Warnings) {
        comparison.Difference =
            "warnings: window " + Joined(window) + ", streaming road " + Joined(streamed.Warnings);
        return comparison;
    }
    comparison.Warnings = streamed.Warnings;
    for (std::size_t plane = 0; plane < bitmap.Histograms.size(); ++plane) {
        for (std::size_t level = 0; level < 256; ++level) {
            const auto expected = bitmap.Histograms[plane].Counts[level];
            const auto actual = streamed.Histograms[plane].Counts[level];
            if (expected != actual) {
                comparison.Difference = "plane " + std::to_string(plane) + ", level " +
                                        std::to_string(level) + ": bitmap road " + std::to_string(expected) +
                                        ", streaming road " + std::to_string(actual);
                return comparison;
            }
        }
    }
    return comparison;
}

} // namespace tintwell::test
