// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/stream_analysis.h"

#include <algorithm>

#include "codec/bmp_decode.h"
#include "codec/file_formats.h"
#include "codec/jpeg_decode.h"
#include "codec/tiff_decode.h"
#include "core/file_name.h"

namespace tintwell {
namespace {

// The resolution a raster gets when its file names none; it does not touch the counts.
constexpr int kDefaultDpi = 96;

// Decodes a file of a kind this road reads into the sink; nothing (and nothing read beyond a
// header) for any other kind.
std::optional<TDecodeWarnings> DecodeStreamed(const std::string& fileName, TDecoderKind decoder,
                                              const TJpegDecodeOptions& jpeg, TRasterSink& sink,
                                              TPreviewSink* preview) {
    switch (decoder) {
    case TDecoderKind::Jpeg: return DecodeJpegFile(fileName, jpeg, sink);
    case TDecoderKind::Tiff: {
        TTiffReader reader(fileName, kDefaultDpi, kDefaultDpi);
        if (preview != nullptr)
            preview->SetRotate180(reader.Rotate180());
        return reader.ReadPixels(sink);
    }
    case TDecoderKind::Bitmap:
        if (!ReadPlain24BitBmp(fileName, sink))
            return std::nullopt;
        return TDecodeWarnings{};
    // Only the window's own classes read these.
    case TDecoderKind::Metafile:
    case TDecoderKind::Icon: return std::nullopt;
    }
    return std::nullopt;
}

// A decoder keeps its core busy, and one worker counts faster than JPEG and TIFF decode: more
// would only take turns with the decoder. Reading a BMP costs next to nothing, so every worker
// there counts.
TCountingOptions CountingFor(TDecoderKind decoder, const TCountingOptions& options) {
    TCountingOptions counting = options;
    if (decoder != TDecoderKind::Bitmap)
        counting.Workers = std::min(counting.Workers, 1u);
    return counting;
}

} // namespace

std::optional<TStreamedPicture> StreamHistograms(const std::string& fileName,
                                                 std::span<const TPixelPlane> planes,
                                                 const TCountingOptions& options) {
    const std::optional<TDecoderKind> decoder = DecoderOfExtension(ExtractFileExt(fileName));
    if (!decoder)
        return std::nullopt;
    TPlaneCounter counter(std::vector<TPixelPlane>(planes.begin(), planes.end()),
                          CountingFor(*decoder, options));
    // The command line assumes a display of more than 8 bits, as the window does on one.
    const std::optional<TDecodeWarnings> warnings =
        DecodeStreamed(fileName, *decoder, TJpegDecodeOptions{false, 1}, counter, nullptr);
    if (!warnings)
        return std::nullopt;
    return TStreamedPicture{counter.Finish(), *warnings};
}

std::optional<TStreamedPreview> StreamPreview(const std::string& fileName,
                                              std::span<const TPixelPlane> planes,
                                              const TStreamPreviewOptions& options) {
    const std::optional<TDecoderKind> decoder = DecoderOfExtension(ExtractFileExt(fileName));
    if (!decoder)
        return std::nullopt;
    // The counter goes first, so its workers are done with every band before the sink goes.
    TPreviewSink preview(options.Fit);
    std::optional<TPlaneCounter> counter;
    if (!planes.empty()) {
        counter.emplace(std::vector<TPixelPlane>(planes.begin(), planes.end()),
                        CountingFor(*decoder, options.Counting));
        preview.CountWith(*counter);
    }
    const std::optional<TDecodeWarnings> warnings =
        DecodeStreamed(fileName, *decoder, TJpegDecodeOptions{options.Quantize, 1}, preview, &preview);
    if (!warnings)
        return std::nullopt;
    TStreamedPreview result;
    if (counter)
        result.Counts.Histograms = counter->Finish();
    result.Preview = preview.Finish();
    result.Counts.Warnings = *warnings;
    return result;
}

} // namespace tintwell
