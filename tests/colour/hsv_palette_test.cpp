// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "colour/colour.h"
#include "colour/hsv.h"
#include "colour/palette.h"

namespace tintwell {

// Found by argument-dependent lookup, so it must live in the type's own namespace.
void PrintTo(const THSVColor& c, std::ostream* os) {
    *os << "HSV(" << c.Hue << ", " << c.Saturation << ", " << c.Value << ")";
}

namespace {

// One row of the round-trip table: the HTML text given to HTMLToColor, the triple ColorToHSV must
// return for it, and the five scheme colours as HTML text in the order Schemes() yields them,
// Scheme1 first.
struct PaletteCase {
    const char* html;
    THSVColor hsv;
    const char* schemes[5];
};
// A failing row is named by its input text rather than by the struct's raw bytes.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.html; }

// The rows walk the hue circle and include the grays. #808080 gives a value of 128 / 255 = 50.2,
// which rounds to 50. #FF0001 gives a raw hue of 360 − 60 / 255 ≈ 359.8, which rounds to 360
// rather than wrapping to 0, so its Scheme2 and Scheme3 differ from those of #FF0000.
const PaletteCase kPalettes[] = {
    {"#808080", {0, 0, 50}, {"#CCCCCC", "#808080", "#CCCCCC", "#808080", "#808080"}},
    {"#FF0000", {0, 100, 100}, {"#B20000", "#FF5500", "#B23B00", "#000000", "#FFFFFF"}},
    {"#F0C828", {48, 83, 94}, {"#A3881C", "#599FBD", "#DEF5FF", "#0F0F0F", "#F0F0F0"}},
    {"#00FF00", {120, 100, 100}, {"#00B200", "#AAFF00", "#77B200", "#000000", "#FFFFFF"}},
    // The precision case: Scheme2's green is the double nearest 5/6 times 255, just above 212.5.
    {"#0080FF", {210, 100, 100}, {"#0059B2", "#FFD500", "#B27700", "#000000", "#FFFFFF"}},
    {"#336699", {210, 67, 60}, {"#4C99E6", "#998832", "#E6B24C", "#666666", "#999999"}},
    {"#0000FF", {240, 100, 100}, {"#0000B2", "#9999FF", "#6B6BB2", "#000000", "#FFFFFF"}},
    {"#FF00FF", {300, 100, 100}, {"#B200B2", "#FF66CC", "#B2478F", "#000000", "#FFFFFF"}},
    {"#FF0001", {360, 100, 100}, {"#B20000", "#FF9966", "#B26B47", "#000000", "#FFFFFF"}},
    {"#000000", {0, 0, 0}, {"#4C4C4C", "#000000", "#4C4C4C", "#FFFFFF", "#000000"}},
    // A near-gray whose saturation rounds to 0 keeps its hue and lands in the last band.
    {"#C8C7C8", {300, 0, 78}, {"#7A7A7A", "#C777AC", "#7A496A", "#383838", "#C7C7C7"}},
};

class Palettes : public ::testing::TestWithParam<PaletteCase> {};

// Each row runs through the whole chain: parse the HTML, check the HSV triple, build the palette,
// check that it keeps the parsed colour as its base, then write each scheme back as HTML.
TEST_P(Palettes, HsvAndFiveSchemes) {
    const PaletteCase& c = GetParam();
    const TColor colour = HTMLToColor(c.html);
    EXPECT_EQ(ColorToHSV(colour), c.hsv);
    const TColorScheme scheme = BuildPalette(colour);
    EXPECT_EQ(scheme.BaseColor, colour);
    const auto schemes = scheme.Schemes();
    // The loop reads five entries, so Schemes() must hold at least five; the streamed label counts
    // from 1 to match the names Scheme1 to Scheme5.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ColorToHTML(schemes[i]), c.schemes[i]) << "Scheme" << i + 1;
}

// Test names may use only letters, digits and underscores, so the generator skips the leading '#':
// "#0080FF" becomes "0080FF".
INSTANTIATE_TEST_SUITE_P(, Palettes, ::testing::ValuesIn(kPalettes),
                         [](const auto& row) { return std::string(row.param.html + 1); });

// At RGB(200, 81, 80) red is largest and the spread is 120, so the raw hue is 60 × (81 − 80) / 120
// = 0.5. Each secondary colour ties two channels for the largest and must land on 60, 180 or 300.
TEST(ColorToHSV, WorkedExampleAndHalfHue) {
    // Blue is largest at 153 and the spread is 102. The value is 153 / 255 = 60 and the saturation
    // 102 / 153 = 66.7, which rounds to 67. The hue is 60 × (4 + (51 − 102) / 102) = 210.
    EXPECT_EQ(ColorToHSV(RGB(51, 102, 153)), (THSVColor{210, 67, 60}));
    // Raw hue exactly 0.5 rounds to the even neighbour 0.
    EXPECT_EQ(ColorToHSV(RGB(200, 81, 80)).Hue, 0);
    // Red wins a tie for the largest channel over green, green over blue.
    EXPECT_EQ(ColorToHSV(RGB(255, 255, 0)).Hue, 60);
    EXPECT_EQ(ColorToHSV(RGB(0, 255, 255)).Hue, 180);
    EXPECT_EQ(ColorToHSV(RGB(255, 0, 255)).Hue, 300);
}

// These three triples are Scheme1 to Scheme3 of the #336699 row, so that row's expected HTML can
// be traced through HSVToColor alone; value 90 gives E6 (230) for the largest channel, as it does
// for gray at 90 in kGrays.
TEST(HSVToColor, WorkedExample) {
    EXPECT_EQ(ColorToHTML(HSVToColor({210, 67, 90})), "#4C99E6");
    EXPECT_EQ(ColorToHTML(HSVToColor({50, 67, 60})), "#998832");
    EXPECT_EQ(ColorToHTML(HSVToColor({40, 67, 90})), "#E6B24C");
}

// One gray level: a value percentage and the channel level that every hue must give at saturation
// 0.
struct GrayCase {
    double value;
    int level;
};
void PrintTo(const GrayCase& c, std::ostream* os) { *os << "value " << c.value; }

// As a double, 2.55 lies below 2.55 and gives 25, 127 and 229 for 10, 50 and 90.
const GrayCase kGrays[] = {{0, 0}, {10, 26}, {30, 76}, {50, 128}, {70, 178}, {90, 230}, {100, 255}};

class GrayLevels : public ::testing::TestWithParam<GrayCase> {};

// With saturation 0 the hue must not matter, so hue 0 and hue 123 must give the same gray. The
// expected levels fit value × 255 / 100 with exact halves going to the even neighbour: 30 gives
// 76.5 and so 76, 50 gives 127.5 and so 128, 70 gives 178.5 and so 178.
TEST_P(GrayLevels, ZeroSaturationIgnoresHue) {
    const int k = GetParam().level;
    EXPECT_EQ(HSVToColor({0, 0, GetParam().value}), RGB(k, k, k));
    EXPECT_EQ(HSVToColor({123, 0, GetParam().value}), RGB(k, k, k));
}

// With no name generator, gtest names these rows by index, 0 to 6.
INSTANTIATE_TEST_SUITE_P(, GrayLevels, ::testing::ValuesIn(kGrays));

// ColorToHSV can return 360, as the #FF0001 row shows, so HSVToColor must accept it and give the
// same pure red as hue 0.
TEST(HSVToColor, HueThreeSixtyIsRed) {
    EXPECT_EQ(HSVToColor({360, 100, 100}), RGB(255, 0, 0));
    EXPECT_EQ(HSVToColor({360, 100, 100}), HSVToColor({0, 100, 100}));
}

// Hues wrap by whole turns, 720 to 0 and −60 to 300. Values clamp to 0..100. NaN counts as 0 in
// either place, so a NaN hue gives red and a NaN value gives black.
TEST(HSVToColor, OutOfRangeInputStaysDefined) {
    // No caller passes these; the results must still be colours, not undefined behaviour.
    EXPECT_EQ(HSVToColor({720, 100, 100}), HSVToColor({0, 100, 100}));
    EXPECT_EQ(HSVToColor({-60, 100, 100}), HSVToColor({300, 100, 100}));
    EXPECT_EQ(HSVToColor({0, 0, 200}), RGB(255, 255, 255));
    EXPECT_EQ(HSVToColor({0, 0, -5}), RGB(0, 0, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(HSVToColor({nan, 100, 100}), HSVToColor({0, 100, 100}));
    EXPECT_EQ(HSVToColor({0, 0, nan}), RGB(0, 0, 0));
}

// Values inside 0..100 pass through unchanged, fractions included; only values outside the range
// move to the nearer end.
TEST(ClampPercent, LimitsToZeroToHundred) {
    EXPECT_EQ(ClampPercent(-0.5), 0);
    EXPECT_EQ(ClampPercent(0), 0);
    EXPECT_EQ(ClampPercent(42.5), 42.5);
    EXPECT_EQ(ClampPercent(100), 100);
    EXPECT_EQ(ClampPercent(100.5), 100);
}

// One band-edge row: the base triple, and the Scheme2 (a) and Scheme3 (b) triples that
// BuildPaletteHSV must produce from it.
struct BandCase {
    const char* name;
    THSVColor base;
    THSVColor a;
    THSVColor b;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

// Each band includes its lower bound. S 60 and V 50 are chosen so every rule moves something.
const BandCase kBands[] = {
    {"h0", {0, 60, 50}, {20, 60, 50}, {20, 60, 80}},
    {"h29", {29, 60, 50}, {49, 60, 50}, {49, 60, 80}},
    {"h30", {30, 60, 50}, {180, 30, 30}, {180, 0, 70}},
    {"h59", {59, 60, 90}, {209, 30, 70}, {209, 0, 100}},
    {"h60", {60, 60, 50}, {20, 60, 50}, {20, 60, 80}},
    {"h179", {179, 60, 50}, {139, 60, 50}, {139, 60, 80}},
    {"h180", {180, 60, 50}, {20, 60, 50}, {10, 60, 80}},
    {"h219", {219, 60, 71}, {59, 60, 71}, {49, 60, 41}},
    {"h220", {220, 60, 70}, {220, 0, 70}, {220, 0, 100}},
    {"h299", {299, 100, 50}, {299, 40, 50}, {299, 40, 80}},
    {"h300", {300, 60, 50}, {320, 20, 50}, {320, 20, 80}},
    {"h340_s50", {340, 50, 50}, {0, 90, 50}, {0, 90, 80}},
    {"h360_s51", {360, 51, 50}, {20, 11, 50}, {20, 11, 80}},
};

class HueBands : public ::testing::TestWithParam<BandCase> {};

// Indices 1 and 2 of BuildPaletteHSV are the Scheme2 and Scheme3 triples, compared before any RGB
// rounding. The rows pair the last hue of one band with the first of the next (29/30, 59/60,
// 179/180, 219/220, 299/300). In row h0, hue 0 becomes 20 in both triples, and Scheme3 raises the
// value from 50 to 80.
TEST_P(HueBands, Scheme2And3Triples) {
    const auto triples = BuildPaletteHSV(GetParam().base);
    EXPECT_EQ(triples[1], GetParam().a);
    EXPECT_EQ(triples[2], GetParam().b);
}

INSTANTIATE_TEST_SUITE_P(, HueBands, ::testing::ValuesIn(kBands),
                         [](const auto& row) { return std::string(row.param.name); });

// Index 0 is Scheme1: a value of 70 or less gains 30 (70 to 100), and one above 70 loses 30 (71 to
// 41). Indices 3 and 4 are grays with hue and saturation 0, one at 100 − 71 = 29 and one at the
// base value 71.
TEST(BuildPaletteHSV, ValueMovesByThirtyAroundSeventy) {
    EXPECT_EQ(BuildPaletteHSV({10, 20, 70})[0], (THSVColor{10, 20, 100}));
    EXPECT_EQ(BuildPaletteHSV({10, 20, 71})[0], (THSVColor{10, 20, 41}));
    EXPECT_EQ(BuildPaletteHSV({10, 20, 71})[3], (THSVColor{0, 0, 29}));
    EXPECT_EQ(BuildPaletteHSV({10, 20, 71})[4], (THSVColor{0, 0, 71}));
}

} // namespace
} // namespace tintwell
