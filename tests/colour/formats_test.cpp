// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "colour/colour.h"
#include "colour/colour_space.h"
#include "colour/contrast.h"
#include "colour/css_names.h"
#include "colour/formats.h"

namespace tintwell {
namespace {

// Format names in the order ColorFormats returns them. Each row's Texts uses the same positions,
// so a new format needs an entry here, in every row, and in the joined names checked by
// FindsByExactNameOnly.
constexpr std::array<std::string_view, 12> kNames = {
    "hex", "hex-lower", "hex-bare", "decimal", "rgb", "hsl", "hsv", "cmyk", "float", "lab", "oklch", "name"};

// One colour in every format, in the table's order. The lab and oklch texts were worked out apart
// from this code: a separate script over CSS Color 4's published matrices. The other texts are
// worked by hand from the rules (ratios of channel levels, rounded half away from zero).
struct TFormatRow {
    const char* Name;
    TColor Color;
    // The expected text for each format, indexed like kNames.
    std::array<std::string_view, 12> Texts;
};

void PrintTo(const TFormatRow& row, std::ostream* out) { *out << row.Name; }

// An achromatic colour gets "none" as its oklch hue and no sign on zero lab values. A leading "~"
// on the name marks the nearest CSS name rather than an exact one, as with royalblue for RGB(71,
// 97, 240).
const TFormatRow kFormatRows[] = {
    {"issue_example",
     RGB(71, 97, 240),
     {"#4761F0", "#4761f0", "4761F0", "71,97,240", "rgb(71, 97, 240)", "hsl(231, 85%, 61%)",
      "hsv(231, 70%, 94%)", "cmyk(70%, 60%, 0%, 6%)", "0.278, 0.380, 0.941", "lab(45.98% 27.92 -76.39)",
      "oklch(55.94% 0.2156 270.00)", "~royalblue"}},
    {"black",
     RGB(0, 0, 0),
     {"#000000", "#000000", "000000", "0,0,0", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "hsv(0, 0%, 0%)",
      "cmyk(0%, 0%, 0%, 100%)", "0.000, 0.000, 0.000", "lab(0.00% 0.00 0.00)", "oklch(0.00% 0.0000 none)",
      "black"}},
    {"white",
     RGB(255, 255, 255),
     {"#FFFFFF", "#ffffff", "FFFFFF", "255,255,255", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)",
      "hsv(0, 0%, 100%)", "cmyk(0%, 0%, 0%, 0%)", "1.000, 1.000, 1.000", "lab(100.00% 0.00 0.00)",
      "oklch(100.00% 0.0000 none)", "white"}},
    {"gray_has_no_hue_and_no_sign_on_zero",
     RGB(128, 128, 128),
     {"#808080", "#808080", "808080", "128,128,128", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)",
      "hsv(0, 0%, 50%)", "cmyk(0%, 0%, 0%, 50%)", "0.502, 0.502, 0.502", "lab(53.59% 0.00 0.00)",
      "oklch(59.99% 0.0000 none)", "gray"}},
    {"red",
     RGB(255, 0, 0),
     {"#FF0000", "#ff0000", "FF0000", "255,0,0", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)", "hsv(0, 100%, 100%)",
      "cmyk(0%, 100%, 100%, 0%)", "1.000, 0.000, 0.000", "lab(54.29% 80.80 69.89)",
      "oklch(62.80% 0.2577 29.23)", "red"}},
    {"green",
     RGB(0, 255, 0),
     {"#00FF00", "#00ff00", "00FF00", "0,255,0", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)",
      "hsv(120, 100%, 100%)", "cmyk(100%, 0%, 100%, 0%)", "0.000, 1.000, 0.000", "lab(87.82% -79.27 80.99)",
      "oklch(86.64% 0.2948 142.50)", "lime"}},
    {"blue",
     RGB(0, 0, 255),
     {"#0000FF", "#0000ff", "0000FF", "0,0,255", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)",
      "hsv(240, 100%, 100%)", "cmyk(100%, 100%, 0%, 0%)", "0.000, 0.000, 1.000", "lab(29.57% 68.29 -112.03)",
      "oklch(45.20% 0.3132 264.05)", "blue"}},
    {"cyan",
     RGB(0, 255, 255),
     {"#00FFFF", "#00ffff", "00FFFF", "0,255,255", "rgb(0, 255, 255)", "hsl(180, 100%, 50%)",
      "hsv(180, 100%, 100%)", "cmyk(100%, 0%, 0%, 0%)", "0.000, 1.000, 1.000", "lab(90.67% -50.66 -14.96)",
      "oklch(90.54% 0.1546 194.77)", "aqua"}},
    {"magenta",
     RGB(255, 0, 255),
     {"#FF00FF", "#ff00ff", "FF00FF", "255,0,255", "rgb(255, 0, 255)", "hsl(300, 100%, 50%)",
      "hsv(300, 100%, 100%)", "cmyk(0%, 100%, 0%, 0%)", "1.000, 0.000, 1.000", "lab(60.17% 93.54 -60.50)",
      "oklch(70.17% 0.3225 328.36)", "fuchsia"}},
    {"yellow",
     RGB(255, 255, 0),
     {"#FFFF00", "#ffff00", "FFFF00", "255,255,0", "rgb(255, 255, 0)", "hsl(60, 100%, 50%)",
      "hsv(60, 100%, 100%)", "cmyk(0%, 0%, 100%, 0%)", "1.000, 1.000, 0.000", "lab(97.61% -15.75 93.39)",
      "oklch(96.80% 0.2110 109.77)", "yellow"}},
};

class FormatTable : public ::testing::TestWithParam<TFormatRow> {};

TEST_P(FormatTable, WritesEveryFormat) {
    const TFormatRow& row = GetParam();
    const auto formats = ColorFormats();
    // ASSERT stops the test when the sizes differ, so the loop never indexes past kNames or Texts.
    ASSERT_EQ(formats.size(), kNames.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i].Name, kNames[i]);
        // Streams the format name on failure to show which column broke.
        EXPECT_EQ(formats[i].Text(row.Color), row.Texts[i]) << formats[i].Name;
    }
}

INSTANTIATE_TEST_SUITE_P(, FormatTable, ::testing::ValuesIn(kFormatRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Looks a format up by name. A missing name records a failure and yields an empty string, so the
// caller's comparison fails without a null dereference.
std::string TextOf(std::string_view format, TColor color) {
    const TColorFormat* found = FindColorFormat(format);
    if (found == nullptr)
        ADD_FAILURE() << "no format " << format;
    return found != nullptr ? found->Text(color) : std::string();
}

// The rounding rules, each on a colour where it decides the text.
struct TRoundingRow {
    const char* Name;
    std::string_view Format;
    TColor Color;
    std::string_view Text;
};

void PrintTo(const TRoundingRow& row, std::ostream* out) { *out << row.Name; }

// Worked numbers for the rows without notes: RGB(120, 1, 0) has K = 1 - 120/255 = 0.529 (53%), M =
// 119/120 = 0.992 (99%) and Y = 100%, with lightness 120/510 = 0.235 (24%) and value 120/255 =
// 0.47 (47%). float gives 1/255 = 0.0039, 128/255 = 0.50196 and 254/255 = 0.99608, rounded to
// three decimals. For RGB(255, 0, 3) the hue is 360 - 60 x 3/255 = 359.29, which prints as 359.
const TRoundingRow kRoundingRows[] = {
    // The hue is 60 x 1/120 = 0.5 degrees exactly: half away from zero, not to even.
    {"hue_half_rounds_up_hsl", "hsl", RGB(120, 1, 0), "hsl(1, 100%, 24%)"},
    {"hue_half_rounds_up_hsv", "hsv", RGB(120, 1, 0), "hsv(1, 100%, 47%)"},
    // Saturation 1/200 = 0.5 percent exactly.
    {"saturation_half_rounds_up", "hsv", RGB(200, 199, 199), "hsv(0, 1%, 78%)"},
    // 360 - 60/255 = 359.76 degrees rounds to 360, which is 0.
    {"hue_rounding_to_360_is_0_hsl", "hsl", RGB(255, 0, 1), "hsl(0, 100%, 50%)"},
    {"hue_rounding_to_360_is_0_hsv", "hsv", RGB(255, 0, 1), "hsv(0, 100%, 100%)"},
    {"hue_just_below_360", "hsv", RGB(255, 0, 3), "hsv(359, 100%, 100%)"},
    {"cmyk_of_a_dark_colour", "cmyk", RGB(120, 1, 0), "cmyk(0%, 99%, 100%, 53%)"},
    {"float_rounds_each_channel", "float", RGB(1, 128, 254), "0.004, 0.502, 0.996"},
    // A hair of chroma: the hue is printed once the chroma shows in four decimals.
    {"oklch_tiny_chroma_keeps_hue", "oklch", RGB(1, 2, 3), "oklch(8.23% 0.0080 240.75)"},
    {"lab_small_negatives_keep_sign", "lab", RGB(1, 2, 3), "lab(0.50% -0.17 -0.48)"},
};

class FormatRounding : public ::testing::TestWithParam<TRoundingRow> {};

TEST_P(FormatRounding, FollowsTheRule) {
    EXPECT_EQ(TextOf(GetParam().Format, GetParam().Color), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(, FormatRounding, ::testing::ValuesIn(kRoundingRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Runs over a coarse grid (red in steps of 15, green of 28, blue of 31), checking that the three
// hex forms agree and that hex reads back through HTMLToColor.
TEST(FormatTableProperties, HexFormsAgreeAndReadBack) {
    for (int r = 0; r < 256; r += 15)
        for (int g = 3; g < 256; g += 28)
            for (int b = 7; b < 256; b += 31) {
                const TColor color = RGB(r, g, b);
                const std::string hex = TextOf("hex", color);
                std::string lower = hex;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c + 32) : c; });
                EXPECT_EQ(TextOf("hex-lower", color), lower);
                // hex-bare is hex without its leading '#'.
                EXPECT_EQ(TextOf("hex-bare", color), hex.substr(1));
                EXPECT_EQ(HTMLToColor(hex), color) << hex;
            }
}

// Each format resolves a system colour before writing, so it gives the same text as for the
// resolved RGB value.
TEST(FormatTableProperties, SystemColoursAreResolvedFirst) {
    const TColor grayText = ColorToRGB(clGrayText);
    for (const TColorFormat& format : ColorFormats())
        EXPECT_EQ(format.Text(clGrayText), format.Text(grayText)) << format.Name;
}

// Lookup is exact and case-sensitive, with no trimming, and ColorFormatOrDefault falls back to hex
// for an unknown name. Labels must also be unique, which the second member of set::insert's result
// checks.
TEST(FormatTableProperties, FindsByExactNameOnly) {
    ASSERT_NE(FindColorFormat("oklch"), nullptr);
    EXPECT_EQ(FindColorFormat("oklch")->Name, "oklch");
    EXPECT_EQ(FindColorFormat("HSL"), nullptr);
    EXPECT_EQ(FindColorFormat(""), nullptr);
    EXPECT_EQ(FindColorFormat("hex "), nullptr);
    EXPECT_EQ(ColorFormatOrDefault("nonsense").Name, "hex");
    EXPECT_EQ(ColorFormatOrDefault("cmyk").Name, "cmyk");
    EXPECT_EQ(ColorFormatNames(", "),
              "hex, hex-lower, hex-bare, decimal, rgb, hsl, hsv, cmyk, float, lab, oklch, name");
    std::set<std::string_view> labels;
    for (const TColorFormat& format : ColorFormats())
        EXPECT_TRUE(labels.insert(format.Label).second) << "two formats share the label " << format.Label;
}

// Björn Ottosson's published OKLab values for the sRGB primaries and white, to his three decimals.
struct TOklabRow {
    const char* Name;
    TColor Color;
    // The expected OKLab components L, A and B.
    TOklab Lab;
};

void PrintTo(const TOklabRow& row, std::ostream* out) { *out << row.Name; }

const TOklabRow kOklabRows[] = {
    {"white", RGB(255, 255, 255), {1.000, 0.000, 0.000}},
    {"red", RGB(255, 0, 0), {0.628, 0.225, 0.126}},
    {"green", RGB(0, 255, 0), {0.866, -0.234, 0.179}},
    {"blue", RGB(0, 0, 255), {0.452, -0.032, -0.312}},
};

class PublishedOklab : public ::testing::TestWithParam<TOklabRow> {};

// 0.0005 is half a unit in the third decimal, the precision of the expected values.
TEST_P(PublishedOklab, MatchesToThreeDecimals) {
    const TOklab lab = ColorToOklab(GetParam().Color);
    EXPECT_NEAR(lab.L, GetParam().Lab.L, 0.0005);
    EXPECT_NEAR(lab.A, GetParam().Lab.A, 0.0005);
    EXPECT_NEAR(lab.B, GetParam().Lab.B, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(, PublishedOklab, ::testing::ValuesIn(kOklabRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Up to and including 0.04045 the curve is straight (divided by 12.92), and above it the power
// curve applies: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214041. Negative inputs mirror positive
// ones.
TEST(ColourSpace, LinearisesWithTheCssKnee) {
    EXPECT_DOUBLE_EQ(SrgbToLinear(0.0), 0.0);
    EXPECT_DOUBLE_EQ(SrgbToLinear(1.0), 1.0);
    EXPECT_DOUBLE_EQ(SrgbToLinear(0.04045), 0.04045 / 12.92) << "the knee itself is on the straight part";
    EXPECT_NEAR(SrgbToLinear(0.5), 0.214041, 0.000001);
    EXPECT_DOUBLE_EQ(SrgbToLinear(-0.5), -SrgbToLinear(0.5)) << "extended range keeps its sign";
}

struct TNameRow {
    const char* Name;
    TColor Color;
    std::string_view Text;
};

void PrintTo(const TNameRow& row, std::ostream* out) { *out << row.Name; }

// Exact matches print the bare name and approximations carry "~". Where one value has two
// spellings, the exact rows expect the alphabetically earlier one: aqua over cyan, fuchsia over
// magenta, and the gray forms over the grey forms.
const TNameRow kNameRows[] = {
    {"exact", RGB(0x46, 0x82, 0xB4), "steelblue"},
    {"exact_newest_name", RGB(0x66, 0x33, 0x99), "rebeccapurple"},
    {"alias_aqua_cyan", RGB(0x00, 0xFF, 0xFF), "aqua"},
    {"alias_fuchsia_magenta", RGB(0xFF, 0x00, 0xFF), "fuchsia"},
    {"alias_gray_grey", RGB(0x80, 0x80, 0x80), "gray"},
    {"alias_darkgray", RGB(0xA9, 0xA9, 0xA9), "darkgray"},
    {"alias_darkslategray", RGB(0x2F, 0x4F, 0x4F), "darkslategray"},
    {"alias_dimgray", RGB(0x69, 0x69, 0x69), "dimgray"},
    {"alias_lightgray", RGB(0xD3, 0xD3, 0xD3), "lightgray"},
    {"alias_lightslategray", RGB(0x77, 0x88, 0x99), "lightslategray"},
    {"alias_slategray", RGB(0x70, 0x80, 0x90), "slategray"},
    // Equally near to both spellings of one value: the alphabetically first.
    {"near_an_alias_pair", RGB(0x00, 0xFE, 0xFF), "~aqua"},
    {"near_gray_spellings", RGB(0x81, 0x80, 0x80), "~gray"},
    {"near_black", RGB(1, 2, 3), "~black"},
    {"near_royalblue", RGB(0x47, 0x61, 0xF0), "~royalblue"},
    {"near_goldenrod", RGB(0xB8, 0x9E, 0x0F), "~goldenrod"},
};

class NearestName : public ::testing::TestWithParam<TNameRow> {};

TEST_P(NearestName, NamesIt) { EXPECT_EQ(TextOf("name", GetParam().Color), GetParam().Text); }

INSTANTIATE_TEST_SUITE_P(, NearestName, ::testing::ValuesIn(kNameRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Expects 148 names in strictly increasing order, so no name repeats. Each colour's nearest name
// must have exactly that colour and sort at or before its own name, which is how a grey spelling
// maps to its gray twin.
TEST(NearestNameTable, EveryNamedColourNamesItselfOrItsFirstAlias) {
    const auto names = CssNamedColors();
    ASSERT_EQ(names.size(), 148u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(names[i - 1].Name, names[i].Name) << "the table is alphabetical";
        }
        const TNamedColor& nearest = NearestCssNamedColor(names[i].Color);
        EXPECT_EQ(nearest.Color, names[i].Color) << names[i].Name;
        EXPECT_LE(nearest.Name, names[i].Name) << names[i].Name;
    }
}

// Contrast: (L1 + 0.05) / (L2 + 0.05), worked in a separate script; rows near each level's edge
// show that the text is cut and the level judged on the uncut value.
struct TContrastRow {
    const char* Name;
    TColor A;
    TColor B;
    std::string_view Text;
    TContrastLevel Level;
};

void PrintTo(const TContrastRow& row, std::ostream* out) { *out << row.Name; }

// Used as constants in the row table, which relies on RGB being usable at compile time.
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kBlack = RGB(0, 0, 0);

// The rows imply the levels: below 3 is Fail, from 3 AALarge, from 4.5 AA and from 7 AAA. Red on
// white has a true ratio of about 3.998, so the text is cut to 3.99 and the level stays AALarge.
const TContrastRow kContrastRows[] = {
    {"black_on_white", kBlack, kWhite, "21.00:1", TContrastLevel::AAA},
    {"either_order", kWhite, kBlack, "21.00:1", TContrastLevel::AAA},
    {"same_colour", RGB(71, 97, 240), RGB(71, 97, 240), "1.00:1", TContrastLevel::Fail},
    {"issue_example_on_white", RGB(71, 97, 240), kWhite, "4.95:1", TContrastLevel::AA},
    {"issue_example_on_black", RGB(71, 97, 240), kBlack, "4.23:1", TContrastLevel::AALarge},
    {"issue_example_and_its_inverse", RGB(71, 97, 240), RGB(184, 158, 15), "1.87:1", TContrastLevel::Fail},
    {"red_on_white_cut_not_rounded", RGB(255, 0, 0), kWhite, "3.99:1", TContrastLevel::AALarge},
    {"just_below_7", RGB(0x4C, 0x4C, 0xB4), kWhite, "6.99:1", TContrastLevel::AA},
    {"just_above_7", RGB(0x5C, 0x5C, 0x19), kWhite, "7.00:1", TContrastLevel::AAA},
    {"just_below_4_5", RGB(0x79, 0x79, 0x51), kWhite, "4.49:1", TContrastLevel::AALarge},
    {"just_above_4_5", RGB(0x7A, 0x7A, 0x37), kWhite, "4.50:1", TContrastLevel::AA},
    {"just_below_3", RGB(0x9A, 0x9A, 0x09), kWhite, "2.99:1", TContrastLevel::Fail},
    {"just_above_3", RGB(0x97, 0x97, 0x75), kWhite, "3.00:1", TContrastLevel::AALarge},
};

class Contrast : public ::testing::TestWithParam<TContrastRow> {};

TEST_P(Contrast, CutsTheRatioAndJudgesTheLevel) {
    const TContrastRow& row = GetParam();
    // The text and the level both come from the same uncut ratio; ContrastRatioNumber is the text
    // without ":1".
    const double ratio = ContrastRatio(row.A, row.B);
    EXPECT_EQ(ContrastRatioText(ratio), row.Text);
    EXPECT_EQ(ContrastRatioNumber(ratio) + ":1", row.Text);
    EXPECT_EQ(ContrastLevelOf(ratio), row.Level);
}

INSTANTIATE_TEST_SUITE_P(, Contrast, ::testing::ValuesIn(kContrastRows),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(ContrastLevels, NamesAndLuminance) {
    EXPECT_EQ(ContrastLevelName(TContrastLevel::AAA), "AAA");
    EXPECT_EQ(ContrastLevelName(TContrastLevel::AA), "AA");
    EXPECT_EQ(ContrastLevelName(TContrastLevel::AALarge), "AA large");
    EXPECT_EQ(ContrastLevelName(TContrastLevel::Fail), "fail");
    // Luminance runs from 0 for black to 1 for white; pure green gives 0.7152, its channel weight.
    EXPECT_DOUBLE_EQ(RelativeLuminance(kBlack), 0.0);
    EXPECT_NEAR(RelativeLuminance(kWhite), 1.0, 1e-12);
    EXPECT_NEAR(RelativeLuminance(RGB(0, 255, 0)), 0.7152, 1e-12);
}

} // namespace
} // namespace tintwell
