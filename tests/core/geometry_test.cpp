// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/geometry.h"

namespace tintwell {
namespace {

// Picture and Area go in and Shown is the expected size; PreviewBlocksTest reuses the row with
// Area as the target and Shown as the block counts per axis.
struct TFitCase {
    const char* Name;
    TSize Picture;
    TSize Area;
    TSize Shown;
};
// Prints a failing row as its name and both sizes.
void PrintTo(const TFitCase& row, std::ostream* os) {
    *os << row.Name << " " << row.Picture.Width << "x" << row.Picture.Height << " in " << row.Area.Width
        << "x" << row.Area.Height;
}

class FitPictureSizeTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(FitPictureSizeTest, KeepsTheAspectAndNeverEnlarges) {
    EXPECT_EQ(FitPictureSize(GetParam().Picture, GetParam().Area), GetParam().Shown);
}

// Worked rows: 800x600 in 200x100 is limited by height, 800*100/600 = 133.3, kept as 133;
// 6000x4000 in 476x316 would be 317 high at width 476, so height limits and width is 6000*316/4000
// = 474. A thin line keeps one pixel, yet a zero area or zero picture side gives 0x0. Near-maximum
// sides need products wider than 32 bits: 2147483646*2147483646/2147483647 floors to 2147483645.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitPictureSizeTest,
    ::testing::Values(TFitCase{"Smaller", {16, 8}, {200, 150}, {16, 8}},
                      TFitCase{"Exact", {200, 150}, {200, 150}, {200, 150}},
                      TFitCase{"Wider", {1000, 500}, {200, 200}, {200, 100}},
                      TFitCase{"Taller", {500, 1000}, {200, 200}, {100, 200}},
                      TFitCase{"BothBigger", {800, 600}, {200, 100}, {133, 100}},
                      TFitCase{"OnlyWidthTooLarge", {6000, 300}, {476, 316}, {476, 23}},
                      TFitCase{"PhotoInThePreview", {6000, 4000}, {476, 316}, {474, 316}},
                      TFitCase{"ThinLineKeepsAPixel", {3000, 1}, {200, 200}, {200, 1}},
                      TFitCase{"TallThinLineKeepsAPixel", {1, 3000}, {200, 200}, {1, 200}},
                      TFitCase{"LargestSidesDoNotOverflow",
                               {2147483647, 2147483646},
                               {2147483646, 2147483647},
                               {2147483646, 2147483645}},
                      TFitCase{"NoArea", {16, 8}, {0, 0}, {0, 0}},
                      TFitCase{"NegativeArea", {16, 8}, {-1, -1}, {0, 0}},
                      TFitCase{"NoPicture", {0, 0}, {200, 200}, {0, 0}},
                      TFitCase{"NoPictureHeight", {16, 0}, {200, 200}, {0, 0}}),
    [](const ::testing::TestParamInfo<TFitCase>& row) { return std::string(row.param.Name); });

// Blocks of half the whole factor, and none until the picture is four times the target both ways.
class PreviewBlocksTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(PreviewBlocksTest, HalfTheWholeFactorFromFourTimesTheTarget) {
    EXPECT_EQ(PreviewBlocks(GetParam().Picture, GetParam().Area), GetParam().Shown);
}

// Worked rows: 1903/476 is just under 4, so both axes stay 1 though 1264/316 is exactly 4; at 1904
// both factors are 4 and give 2. 4000x600 is over four times only across, so nothing is blocked.
// 23x45 over 4x5 has factors 5 and 9, halved down to 2 and 4. An empty target or picture gives
// 1x1.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewBlocksTest,
                         ::testing::Values(TFitCase{"SameSize", {476, 316}, {476, 316}, {1, 1}},
                                           TFitCase{"JustUnderFourTimes", {1903, 1264}, {476, 316}, {1, 1}},
                                           TFitCase{"FourTimes", {1904, 1264}, {476, 316}, {2, 2}},
                                           TFitCase{"OnlyOneWayFourTimes", {4000, 600}, {476, 316}, {1, 1}},
                                           TFitCase{"PhotoInThePreview", {6000, 4000}, {474, 316}, {6, 6}},
                                           TFitCase{"OddFactorsRoundDown", {23, 45}, {4, 5}, {2, 4}},
                                           TFitCase{"EmptyTarget", {100, 100}, {0, 0}, {1, 1}},
                                           TFitCase{"EmptyPicture", {0, 10}, {1, 1}, {1, 1}}),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace tintwell
