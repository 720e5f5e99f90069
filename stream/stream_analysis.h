// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/decode_warnings.h"
#include "stats/histogram.h"
#include "stream/plane_counter.h"
#include "stream/preview_reducer.h"

namespace tintwell {

// What the streaming road makes of a file: one histogram per plane asked for, in their order, and
// the warnings of the decode (parts of the picture it made up, which the histograms count).
struct TStreamedPicture {
    std::vector<THistogram> Histograms;
    TDecodeWarnings Warnings;
};

// The histograms of a file's picture for the planes asked for, counted while the file is decoded,
// without the picture's bitmap: for JPEG files, TIFF files, and uncompressed 24-bit BMP files,
// chosen by extension as the Open Image road chooses. The counts are those GetHistogram gives on
// that road's 24-bit bitmap, the warnings those its graphic reports, and a file that fails raises
// that road's error. Nothing (and nothing read beyond a header) for any other kind of file: the
// caller takes the bitmap road. JPEG and TIFF files use at most one of the options' workers: their
// decoder is the slower side.
std::optional<TStreamedPicture> StreamHistograms(const std::string& fileName,
                                                 std::span<const TPixelPlane> planes,
                                                 const TCountingOptions& options = {});

// What the window's road asks of one decode: the size its preview is drawn at, how to count, and
// whether JPEG files are quantized as for a display of 8 bits or fewer.
struct TStreamPreviewOptions {
    TPreviewFit Fit;
    TCountingOptions Counting;
    bool Quantize = false;
};

// The counts and the preview of one decode.
struct TStreamedPreview {
    TStreamedPicture Counts;
    TReducedPicture Preview;
};

// StreamHistograms and the picture reduced for a preview of options.Fit's size, from one decode
// of the file, for the same kinds of file; with no planes, the preview alone (nothing counted).
// The file's errors as StreamHistograms raises them.
std::optional<TStreamedPreview> StreamPreview(const std::string& fileName,
                                              std::span<const TPixelPlane> planes,
                                              const TStreamPreviewOptions& options);

} // namespace tintwell
