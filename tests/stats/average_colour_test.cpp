// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/tcolor.h"
#include "stats/average_colour.h"
#include "stats/histogram.h"
#include "support/test_bitmap.h"

namespace tintwell {
namespace {

// Compared field by field through the defaulted operator==, so EXPECT_EQ can compare whole
// colours.
struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Channels are printed as int, because a uint8_t would be written as a character.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

struct AverageCase {
    const char* name;
    int width, height;
    std::vector<Rgb> pixels; // row by row; a single entry fills the whole bitmap
    Rgb expected;
};

// Gives gtest a readable parameter in its failure messages.
std::ostream& operator<<(std::ostream& os, const AverageCase& c) {
    os << c.name << " " << c.width << "x" << c.height << " {";
    for (const Rgb& p : c.pixels)
        os << " " << p;
    return os << " }";
}

// Worked from the table: three_reds gives 11 from the reds 10, 20 and 30; median_not_mean gives a
// red of 1 because four of the five pixels are 0; a lone pixel keeps its own value; and a channel
// already at 255 stays at 255.
const AverageCase kAverageCases[] = {
    {"no_pixels_gives_white", 0, 0, {}, {255, 255, 255}},
    {"single_pixel_is_itself", 1, 1, {{10, 200, 30}}, {10, 200, 30}},
    {"uniform_gray_steps_up_one", 3, 2, {{128, 128, 128}}, {129, 129, 129}},
    {"uniform_black_gives_one", 2, 2, {{0, 0, 0}}, {1, 1, 1}},
    {"uniform_white_stays_white", 5, 3, {{255, 255, 255}}, {255, 255, 255}},
    {"uniform_channel_at_255_stays", 2, 1, {{255, 7, 254}}, {255, 8, 255}},
    {"two_pixels_smaller_plus_one", 2, 1, {{10, 200, 30}, {50, 100, 30}}, {11, 101, 31}},
    {"three_reds", 3, 1, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, {11, 1, 1}},
    {"two_black_two_white", 2, 2, {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}}, {1, 1, 1}},
    // Channels are reduced separately: the result (1, 1, 201) occurs nowhere in the image.
    {"channels_independent", 1, 3, {{0, 0, 200}, {0, 200, 200}, {200, 0, 200}}, {1, 1, 201}},
    // Not the mean (which would be about 51 in red): most pixels are dark.
    {"median_not_mean", 5, 1, {{0, 9, 9}, {0, 9, 9}, {0, 9, 9}, {255, 9, 9}, {0, 9, 9}}, {1, 10, 10}},
};

class BitmapAverageColor : public ::testing::TestWithParam<AverageCase> {};

TEST_P(BitmapAverageColor, MatchesTable) {
    const AverageCase& c = GetParam();
    test::TestBitmap bitmap(c.width, c.height);
    if (c.pixels.size() == 1) {
        bitmap.Fill(c.pixels[0].r, c.pixels[0].g, c.pixels[0].b);
    } else {
        // Otherwise the table must list every pixel; the ASSERT stops the test before the indexing
        // below could read past the vector.
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Row-major index: row y starts at y * width.
                const Rgb& p = c.pixels[static_cast<std::size_t>(y * c.width + x)];
                bitmap.SetPixel(x, y, p.r, p.g, p.b);
            }
    }
    // Qualified because, inside the test body, the plain name BitmapAverageColor refers to the
    // fixture class.
    const TColor colour = tintwell::BitmapAverageColor(bitmap.View());
    EXPECT_EQ((Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)}), c.expected);
    // Shifting by 24 leaves only the top byte of the 32-bit colour.
    EXPECT_EQ(static_cast<std::uint32_t>(colour) >> 24, 0u) << "top byte must be 0";
}

INSTANTIATE_TEST_SUITE_P(, BitmapAverageColor, ::testing::ValuesIn(kAverageCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Channels given as their occupied levels; every other counter is zero.
struct TLevelCount {
    std::uint8_t Level;
    std::int32_t Count;
};
using TChannel = std::vector<TLevelCount>;

// Adds with +=, so a level listed twice gets the sum of its counts.
THistogram HistogramOf(const TChannel& channel) {
    THistogram histogram;
    histogram.Clear();
    for (const TLevelCount& entry : channel)
        histogram.Counts[entry.Level] += entry.Count;
    return histogram;
}

struct HistogramAverageCase {
    const char* name;
    TChannel red, green, blue;
    Rgb expected;
};

std::ostream& operator<<(std::ostream& os, const HistogramAverageCase& c) { return os << c.name; }

// Worked: one_channel_empty gives a green of 255 and a blue of 21 from three samples at 20; in
// odd_count, blue has one sample each at 3, 4 and 5 and gives 4.
const HistogramAverageCase kHistogramAverageCases[] = {
    {"all_empty_give_white", {}, {}, {}, {255, 255, 255}},
    // An empty channel is white in that channel only.
    {"one_channel_empty", {{10, 1}}, {}, {{20, 3}}, {10, 255, 21}},
    {"one_sample_each_is_its_level", {{10, 1}}, {{200, 1}}, {{0, 1}}, {10, 200, 0}},
    {"two_samples_step_up_255_stays", {{100, 2}}, {{0, 2}}, {{255, 2}}, {101, 1, 255}},
    // Half the count below: the level after the lower half, wherever the upper half sits.
    {"half_below_is_reached_early", {{10, 2}, {50, 2}}, {{10, 1}, {50, 3}}, {{10, 3}, {50, 1}}, {11, 51, 11}},
    {"odd_count", {{0, 2}, {7, 3}}, {{0, 1}, {7, 4}}, {{3, 1}, {4, 1}, {5, 1}}, {1, 8, 4}},
    // Counts near the 2^31 limit, where a sum in 32 bits would wrap.
    {"counts_near_the_limit",
     {{0, 1000000000}, {200, 1000000001}},
     {{0, 999999999}, {200, 1000000002}},
     {{255, 2000000001}},
     {1, 201, 255}},
};

class HistogramAverageColor : public ::testing::TestWithParam<HistogramAverageCase> {};

TEST_P(HistogramAverageColor, EachChannelItsHalfCountLevel) {
    const HistogramAverageCase& c = GetParam();
    // Qualified for the same reason as in MatchesTable: the fixture takes the plain name.
    const TColor colour =
        tintwell::HistogramAverageColor(HistogramOf(c.red), HistogramOf(c.green), HistogramOf(c.blue));
    EXPECT_EQ((Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)}), c.expected);
    EXPECT_EQ(static_cast<std::uint32_t>(colour) >> 24, 0u) << "top byte must be 0";
}

INSTANTIATE_TEST_SUITE_P(, HistogramAverageColor, ::testing::ValuesIn(kHistogramAverageCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct WrongFormatCase {
    const char* name;
    TPixelFormat format;
};

std::ostream& operator<<(std::ostream& os, const WrongFormatCase& c) { return os << c.name; }

// An 8-bit and a 32-bit bitmap, both refused by the histogram code that the average relies on.
const WrongFormatCase kWrongFormats[] = {{"bits_8", TPixelFormat::pf8bit},
                                         {"bits_32", TPixelFormat::pf32bit}};

class BitmapAverageColorWrongFormat : public ::testing::TestWithParam<WrongFormatCase> {};

TEST_P(BitmapAverageColorWrongFormat, RaisesTheHistogramError) {
    test::TestBitmap bitmap(2, 2, GetParam().format);
    // A try block rather than EXPECT_THROW, so the exact message can be compared; ADD_FAILURE runs
    // only if nothing was thrown, and an exception of any other type escapes and fails the test.
    try {
        (void)tintwell::BitmapAverageColor(bitmap.View());
        ADD_FAILURE() << "no exception";
    } catch (const EHistogramError& e) {
        EXPECT_EQ(std::string(e.what()), "GetHistogram:  Bitmap must be 24-bit.");
    }
}

INSTANTIATE_TEST_SUITE_P(, BitmapAverageColorWrongFormat, ::testing::ValuesIn(kWrongFormats),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tintwell
