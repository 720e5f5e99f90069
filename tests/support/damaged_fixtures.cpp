// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged pictures that still decode: the valid files of the fixture builders, each spoiled in one
// known way, so that the decoder completes the picture by making part of it up.
#include <stdexcept>
#include <tiffio.h>

#include "support/fixtures.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace tintwell::test {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Noisy enough that the scans make up most of the file, small enough to stay one read block.
TJpegRecipe Photo(bool progressive) {
    TJpegRecipe recipe;
    recipe.Width = 64;
    recipe.Height = 48;
    recipe.Progressive = progressive;
    recipe.Pixel = [](int x, int y, std::uint8_t rgb[3]) {
        const auto ux = static_cast<unsigned>(x);
        const auto uy = static_cast<unsigned>(y);
        const unsigned noise = (ux * 2654435761u ^ uy * 40503u) >> 9;
        rgb[0] = static_cast<std::uint8_t>(ux * 4 + (noise & 31));
        rgb[1] = static_cast<std::uint8_t>(uy * 5 + ((noise >> 5) & 31));
        rgb[2] = static_cast<std::uint8_t>(200 - x - y);
    };
    return recipe;
}

// Where the bytes of the n-th scan's start-of-scan marker begin (n from 0). Inside the scans' data a
// marker byte is always followed by 0 or a restart marker, so FF DA is a scan's start.
std::size_t StartOfScan(const std::vector<std::uint8_t>& jpeg, int n) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == kMarker && jpeg[i + 1] == kStartOfScan && n-- == 0)
            return i;
    throw std::runtime_error("the JPEG has fewer scans than asked for");
}

// The first byte of the first scan's data, after its header.
std::size_t FirstScanData(const std::vector<std::uint8_t>& jpeg) {
    const std::size_t sos = StartOfScan(jpeg, 0);
    return sos + 2 + (std::size_t{jpeg[sos + 2]} << 8 | jpeg[sos + 3]);
}

std::uint32_t Gradient(int x, int y, int sample) {
    return static_cast<std::uint32_t>(x * 9 + y * 17 + sample * 70);
}

} // namespace

std::vector<TFixtureFile> DamagedFixtures() {
    const std::vector<std::uint8_t> whole = MakeJpeg(Photo(false));
    const std::size_t data = FirstScanData(whole);

    std::vector<std::uint8_t> cut = whole;
    cut.resize(data + (whole.size() - data) / 2);

    // A restart marker the file never announced, a third of the way into the scan.
    std::vector<std::uint8_t> corrupt = whole;
    const std::size_t third = data + (whole.size() - data) / 3;
    corrupt[third] = kMarker;
    corrupt[third + 1] = 0xD5;

    std::vector<std::uint8_t> progressive = MakeJpeg(Photo(true));
    progressive.resize(StartOfScan(progressive, 2));

    // Three strips of three rows; the middle one's offset points far past the file's end.
    const TTiffRecipe recipe = [] {
        TTiffRecipe page = WithPixels(Page(12, 9, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE), Gradient);
        page.RowsPerStrip = 3;
        return page;
    }();
    TRawTiff raw;
    raw.Entries = {{256, 3, {12}},
                   {257, 3, {9}},
                   {258, 3, {8, 8, 8}},
                   {259, 3, {COMPRESSION_NONE}},
                   {262, 3, {PHOTOMETRIC_RGB}},
                   {277, 3, {3}},
                   {278, 3, {3}}};
    raw.Strips = ReadRawStrips(MakeTiff(recipe));
    raw.AdjustStrips = [](std::vector<std::uint32_t>& offsets, std::vector<std::uint32_t>&) {
        offsets.at(1) = 0x7FFFFFF0u;
    };

    return {{"whole.jpg", whole},
            {"cut.jpg", cut},
            {"corrupt.jpg", corrupt},
            {"cut_progressive.jpg", progressive},
            {"whole.tif", MakeTiff(recipe)},
            {"bad_strip.tif", MakeRawTiff(raw)}};
}

} // namespace tintwell::test
