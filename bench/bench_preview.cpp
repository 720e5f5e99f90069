// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's preview on a large photo: what one Open Image costs beyond decoding, and what
// a repaint costs once the scaled copy exists. Run by bench/run_preview.sh on the benchmark's JPEG
// and TIFF files; the bare decode (the decoder into a sink that keeps nothing, as djpeg and
// tiffinfo -D decode) is the baseline the other figures are divided by.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "codec/bmp_decode.h"
#include "codec/file_formats.h"
#include "codec/jpeg_decode.h"
#include "codec/tiff_decode.h"
#include "core/file_name.h"
#include "imaging/analysis.h"
#include "imaging/picture.h"
#include "stats/average_colour.h"
#include "stream/stream_analysis.h"
#include "ui/main/widgets.h"

namespace {

std::string gImage; // set by main from the command line

// Takes the decoder's rows into one band's buffer and keeps nothing.
class TNullSink final : public tintwell::TRasterSink {
public:
    std::uint32_t Begin(const tintwell::TRasterLayout& layout) noexcept override {
        FRowBytes = layout.RowBytes();
        FRows = static_cast<std::uint32_t>(std::max<std::size_t>((std::size_t{1} << 18) / FRowBytes, 1));
        FBand.assign(FRowBytes * FRows, 0);
        return FRows;
    }
    tintwell::TBandView Band(std::uint32_t first, std::uint32_t count) noexcept override {
        return {FBand.data(), static_cast<std::ptrdiff_t>(FRowBytes), first, count};
    }
    void Commit(std::uint32_t) noexcept override {}
    void Discard() noexcept override {}

private:
    std::size_t FRowBytes = 0;
    std::uint32_t FRows = 0;
    std::vector<std::uint8_t> FBand;
};

// The decoder alone, reading the file a block at a time as djpeg and tiffinfo -D do.
void BM_BareDecode(benchmark::State& state) {
    const auto decoder = tintwell::DecoderOfExtension(tintwell::ExtractFileExt(gImage));
    for (auto _ : state) {
        TNullSink sink;
        if (decoder == tintwell::TDecoderKind::Jpeg) {
            tintwell::DecodeJpegFile(gImage, tintwell::TJpegDecodeOptions{false, 1}, sink);
        } else if (decoder == tintwell::TDecoderKind::Tiff) {
            tintwell::TTiffReader reader(gImage, 96, 96);
            reader.ReadPixels(sink);
        } else {
            tintwell::ReadPlain24BitBmp(gImage, sink);
        }
    }
}

// Open Image as the window now takes it: one decode counted and reduced for the 476 x 316
// preview, the preview made, the average colour.
void BM_StreamedRoad(benchmark::State& state) {
    tintwell::TImage preview;
    preview.resize(476, 316);
    static constexpr tintwell::TPixelPlane kChannels[] = {
        tintwell::TPixelPlane::ppRed, tintwell::TPixelPlane::ppGreen, tintwell::TPixelPlane::ppBlue};
    for (auto _ : state) {
        auto streamed = tintwell::StreamPreview(gImage, kChannels, preview.StreamOptions());
        preview.SetStreamedPicture(gImage, streamed->Preview);
        const auto& counts = streamed->Counts.Histograms;
        benchmark::DoNotOptimize(tintwell::HistogramAverageColor(counts[0], counts[1], counts[2]));
    }
}

// The bare decode through the picture class: load the header, decode the pixels.
void BM_Decode(benchmark::State& state) {
    for (auto _ : state) {
        tintwell::TPicture picture;
        picture.LoadFromFile(gImage);
        picture.Graphic()->Prepare();
        benchmark::DoNotOptimize(picture.Graphic());
    }
}

// The command line's road on the same file: the colour's counts alone, no preview.
void BM_CountOnly(benchmark::State& state) {
    static constexpr tintwell::TPixelPlane kChannels[] = {
        tintwell::TPixelPlane::ppRed, tintwell::TPixelPlane::ppGreen, tintwell::TPixelPlane::ppBlue};
    tintwell::TCountingOptions options;
    options.Workers = std::max(std::thread::hardware_concurrency(), 2u) - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(tintwell::StreamHistograms(gImage, kChannels, options));
}

// The same counts with no worker: each band counted on the decoder's thread as it comes, which
// costs that thread the counting but leaves the other core idle.
void BM_CountOnDecoderThread(benchmark::State& state) {
    static constexpr tintwell::TPixelPlane kChannels[] = {
        tintwell::TPixelPlane::ppRed, tintwell::TPixelPlane::ppGreen, tintwell::TPixelPlane::ppBlue};
    for (auto _ : state)
        benchmark::DoNotOptimize(tintwell::StreamHistograms(gImage, kChannels, tintwell::TCountingOptions{}));
}

// Open Image as the window took it before, without the dialog: load, the preview's copy with its
// scaled picture, the 24-bit bitmap, the average colour.
void BM_OpenImageRoad(benchmark::State& state) {
    tintwell::TImage preview;
    preview.resize(476, 316);
    for (auto _ : state) {
        tintwell::TPicture picture;
        picture.LoadFromFile(gImage);
        preview.SetGraphic(picture.Graphic()->Clone());
        benchmark::DoNotOptimize(tintwell::PictureAverageColor(*picture.Graphic()));
    }
}

// Making the preview's scaled copy of an already decoded picture.
void BM_PreviewScale(benchmark::State& state) {
    tintwell::TPicture picture;
    picture.LoadFromFile(gImage);
    picture.Graphic()->Prepare();
    tintwell::TImage preview;
    preview.resize(476, 316);
    for (auto _ : state)
        preview.SetGraphic(picture.Graphic()->Clone());
}

// One repaint of the preview once its picture is set.
void BM_PreviewPaint(benchmark::State& state) {
    tintwell::TPicture picture;
    picture.LoadFromFile(gImage);
    tintwell::TImage preview;
    preview.resize(476, 316);
    preview.SetGraphic(picture.Graphic()->Clone());
    QPixmap target(preview.size());
    for (auto _ : state) {
        preview.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}

BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamedRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountOnDecoderThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenImageRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewScale)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview IMAGE [benchmark options]\n");
        return 2;
    }
    gImage = argv[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
