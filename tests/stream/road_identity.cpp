// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/road_identity.h"

#include <array>

#include "cli/image_road.h"
#include "cli/stream_road.h"
#include "codec/decode_warnings.h"
#include "imaging/analysis.h"
#include "imaging/picture.h"
#include "stream/stream_analysis.h"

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

// The window's Open Image of a file the streaming road does not take, call for call: the
// picture loaded, a clone for the preview prepared, the picture's colour taken, then the warnings
// its box would show. Empty for a file it refuses.
std::vector<std::string> WholePictureWarnings(const std::string& file) {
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

// The window's Open Image of a file the streaming road takes: counted and reduced for a preview
// in one decode (a preview the size of a small view), read as the command line's roads read.
cli::TRoadHistograms WindowRoad(const std::string& file, std::span<const TPixelPlane> planes,
                                const TCountingOptions& counting) {
    cli::TRoadHistograms result;
    if (auto error = cli::RoadError([&] {
            TStreamPreviewOptions options;
            options.Fit = [](TSize picture) { return FitPictureSize(picture, {57, 31}); };
            options.Counting = counting;
            auto streamed = StreamPreview(file, planes, options);
            result.Taken = streamed.has_value();
            if (streamed) {
                result.Histograms = std::move(streamed->Counts.Histograms);
                result.Warnings = DecodeWarningTexts(streamed->Counts.Warnings);
            }
        }))
        result = {true, {}, std::move(*error), {}};
    return result;
}

std::string CountsDifference(const cli::TRoadHistograms& bitmap, const cli::TRoadHistograms& other,
                             const char* road) {
    for (std::size_t plane = 0; plane < bitmap.Histograms.size(); ++plane) {
        for (std::size_t level = 0; level < 256; ++level) {
            const auto expected = bitmap.Histograms[plane].Counts[level];
            const auto actual = other.Histograms[plane].Counts[level];
            if (expected != actual)
                return "plane " + std::to_string(plane) + ", level " + std::to_string(level) +
                       ": bitmap road " + std::to_string(expected) + ", " + road + " " +
                       std::to_string(actual);
        }
    }
    return {};
}

} // namespace

TRoadComparison CompareRoads(const std::string& file, const TCountingOptions& options) {
    TRoadComparison comparison;
    const auto planes = AllPlanes();
    // The command line's two roads themselves, the streaming one with these counting options.
    const cli::TRoadHistograms streamed = cli::StreamHistogramsOf(file, planes, options);
    if (!streamed.Taken) {
        // The window loads the whole picture: its warnings are still those of the command line's
        // bitmap road.
        const cli::TRoadHistograms bitmap = cli::BitmapRoad().Histograms(file, planes, 0);
        if (const std::vector<std::string> whole = WholePictureWarnings(file); whole != bitmap.Warnings)
            comparison.Difference =
                "warnings: window " + Joined(whole) + ", bitmap road " + Joined(bitmap.Warnings);
        return comparison;
    }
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
    const cli::TRoadHistograms window = WindowRoad(file, planes, options);
    if (!window.Taken) {
        comparison.Difference = "the window loads whole a file the command line streams";
        return comparison;
    }
    if (window.Error != streamed.Error) {
        comparison.Difference = "window: '" + window.Error + "', streaming road: '" + streamed.Error + "'";
        return comparison;
    } else if (window.Warnings != streamed.Warnings) {
        comparison.Difference =
            "warnings: window " + Joined(window.Warnings) + ", streaming road " + Joined(streamed.Warnings);
        return comparison;
    }
    comparison.Warnings = streamed.Warnings;
    comparison.Difference = CountsDifference(bitmap, streamed, "streaming road");
    if (comparison.Difference.empty())
        comparison.Difference = CountsDifference(bitmap, window, "window");
    return comparison;
}

} // namespace tintwell::test
