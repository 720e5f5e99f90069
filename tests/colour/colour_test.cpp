// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "colour/colour.h"
#include "core/exception.h"
#include "support/scoped_global.h"

namespace tintwell {
namespace {

// Compares through the "#RRGGBB" text, so a failing check prints readable codes instead of raw
// integers.
std::string Hex(TColor c) { return ColorToHTML(c); }

TEST(ColorValue, BuildsAndReadsChannels) {
    // Red sits in the low byte: RGB(1, 2, 3) is 0x030201, and GetRValue reads the low byte 0xEF of
    // 0x00ABCDEF.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201);
    // 0x1FF keeps 0xFF, 0x100 keeps 0x00, and -1 keeps 0xFF.
    EXPECT_EQ(RGB(0x1FF, 0x100, -1), RGB(0xFF, 0x00, 0xFF)) << "only the low 8 bits of each argument count";
    EXPECT_EQ(GetRValue(0x00ABCDEF), 0xEF);
    EXPECT_EQ(GetGValue(0x00ABCDEF), 0xCD);
    EXPECT_EQ(GetBValue(0x00ABCDEF), 0xAB);
}

// Takes a snapshot of all 256 system-colour entries, each resolved to RGB through SystemColorOf
// and ColorToRGB, so a test can compare the whole table before and after.
std::array<TColor, 256> SystemColorTable() {
    std::array<TColor, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = ColorToRGB(SystemColorOf(i));
    return table;
}

TEST(ColorToRGB, ResolvesSystemColoursOnly) {
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    // clNone passes through unchanged, as plain RGB values do; only system colours are looked up
    // in the table.
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clGrayText), RGB(0x6D, 0x6D, 0x6D)) << "the table's default";
    // The guard gets a setter that forwards to SetSystemColor, which returns the entry it
    // replaced, and RGB(9, 8, 7) as the new gray-text value.
    const test::TScopedGlobal<TColor> grayText([](TColor rgb) { return SetSystemColor(COLOR_GRAYTEXT, rgb); },
                                               RGB(9, 8, 7));
    EXPECT_EQ(ColorToRGB(clGrayText), RGB(9, 8, 7));
    // ColorToHTML also resolves system colours, so the changed entry shows in the text.
    EXPECT_EQ(ColorToHTML(clGrayText), "#090807");
    EXPECT_EQ(ColorToRGB(SystemColorOf(COLOR_WINDOW)), RGB(255, 255, 255)) << "the other entries stay";
}

// The table is shared by the whole process, so the test writes the original back and checks it,
// leaving the default gray for later tests.
TEST(SetSystemColor, ReturnsTheEntryItReplaced) {
    const TColor original = ColorToRGB(clGrayText);
    EXPECT_EQ(SetSystemColor(COLOR_GRAYTEXT, RGB(1, 2, 3)), original);
    EXPECT_EQ(SetSystemColor(COLOR_GRAYTEXT, original), RGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clGrayText), original);
}

// Each index outside 0..255, negative or too large, returns clNone and writes nothing, so the full
// table compares equal afterwards.
TEST(SetSystemColor, IgnoresIndexesOutsideTheTable) {
    const std::array<TColor, 256> before = SystemColorTable();
    for (const int index : {256, 300, -1, -256})
        EXPECT_EQ(SetSystemColor(index, RGB(1, 1, 1)), clNone) << index;
    EXPECT_EQ(SystemColorTable(), before);
}

struct HtmlCase {
    const char* name;
    TColor colour;
    const char* html;
    const char* rgbText;
};
void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

// Each row is checked both ways: the colour gives both texts, and the html text reads back to the
// same colour. rgbText is decimal red,green,blue with no blanks.
const HtmlCase kHtmlCases[] = {
    {"mid_gray", RGB(128, 128, 128), "#808080", "128,128,128"},
    {"magenta_ish", RGB(255, 0, 171), "#FF00AB", "255,0,171"},
    {"leading_zero", RGB(10, 200, 255), "#0AC8FF", "10,200,255"},
    {"black", RGB(0, 0, 0), "#000000", "0,0,0"},
    {"white", RGB(255, 255, 255), "#FFFFFF", "255,255,255"},
    {"azure", RGB(0, 128, 255), "#0080FF", "0,128,255"},
};

class HtmlTexts : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlTexts, WritesBothTextForms) {
    EXPECT_EQ(ColorToHTML(GetParam().colour), GetParam().html);
    EXPECT_EQ(ColorToRGBText(GetParam().colour), GetParam().rgbText);
    EXPECT_EQ(HTMLToColor(GetParam().html), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(, HtmlTexts, ::testing::ValuesIn(kHtmlCases),
                         [](const auto& row) { return std::string(row.param.name); });

// An expected 0 means either a parsed black or a rejection; HTMLToColor gives no other sign of
// failure.
struct ReadCase {
    const char* name;
    std::string code;
    TColor expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name << " '" << c.code << "'"; }

// These rows expect 0 for a sign, blank or control byte inside the code, for a missing '#', for a
// leading blank, and for any length other than seven. inner_control is two literals because a \x
// escape takes every hex digit that follows, so "\x01345" would be one escape, not byte 1 followed
// by "345".
const ReadCase kReadCases[] = {
    {"upper", "#FF8000", RGB(255, 128, 0)},
    {"lower", "#ff8000", RGB(255, 128, 0)},
    {"mixed", "#aBcDeF", RGB(0xAB, 0xCD, 0xEF)},
    {"black_is_zero", "#000000", 0},
    {"six_with_hash", "#FF800", 0},
    {"no_hash", "FF8000", 0},
    {"not_hex", "#GG0000", 0},
    {"minus_inside", "#-12345", 0},
    {"plus_inside", "#+12345", 0},
    {"dollar_inside", "#$12345", 0},
    {"eight_long", "#FF80001", 0},
    {"empty", "", 0},
    {"hash_only", "#", 0},
    {"inner_blank", "#12 345", 0},
    {"inner_control",
     std::string("#12\x01"
                 "345"),
     0},
    {"non_ascii_seven_bytes", "#\xC3\x84\xC3\x84\xC3\x84", 0},
    {"very_long", "#" + std::string(100000, 'F'), 0},
    {"blank_before", " #FF8000", 0},
    {"word", "xyz", 0},
};

class HtmlReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HtmlReader, ReadsOrRejectsWithBlack) { EXPECT_EQ(HTMLToColor(GetParam().code), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(, HtmlReader, ::testing::ValuesIn(kReadCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct StrippedEdgeCase {
    const char* name;
    std::string code;
    // For "#12345 " the pairs are "12", "34" and "5 ", joined blue first as "5 " + "34" + "12"
    // behind a '$', giving "'$5 3412'"; "# 12345" splits into " 1", "23" and "45" and gives
    // "'$4523 1'". The NUL row uses the length-taking std::string constructor because a plain
    // literal ends at the NUL.
    std::string message;
};
// Prints only the name, since the code may hold a tab or a NUL.
void PrintTo(const StrippedEdgeCase& c, std::ostream* os) { *os << c.name; }

// The character test strips codes <= 32 at both ends, the conversion does not: these get through
// the first and fail in the second, whose message shows the joined blue-green-red text.
const StrippedEdgeCase kStrippedEdges[] = {
    {"trailing_blank", "#12345 ", "'$5 3412' is not a valid integer value"},
    {"leading_blank", "# 12345", "'$4523 1' is not a valid integer value"},
    {"trailing_tab", "#12345\t", "'$5\t3412' is not a valid integer value"},
    {"trailing_nul", std::string("#12345\0", 7),
     std::string("'$5") + '\0' + "3412' is not a valid integer value"},
};

class HtmlReaderConversionError : public ::testing::TestWithParam<StrippedEdgeCase> {};

// ADD_FAILURE records a call that did not throw; any other exception type escapes the catch, and
// gtest reports the test as failed.
TEST_P(HtmlReaderConversionError, RaisesTheIntegerMessage) {
    try {
        HTMLToColor(GetParam().code);
        ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(, HtmlReaderConversionError, ::testing::ValuesIn(kStrippedEdges),
                         [](const auto& row) { return std::string(row.param.name); });

// hex switches the accepted digits to hexadecimal; separator is the one decimal separator
// character to accept.
struct IsNumberCase {
    const char* name;
    std::string text;
    bool hex;
    char separator;
    bool expected;
};
void PrintTo(const IsNumberCase& c, std::ostream* os) {
    *os << c.name << " '" << c.text << "' hex=" << c.hex << " separator '" << c.separator << "'";
}

// Only characters are judged, not the form of the number: a leading minus lets a later minus
// through ("-1-2" passes), while "1-2" fails, and a lone "." passes. Bytes up to 32 are stripped
// at both ends but not inside, DEL (0x7F) is not stripped, and hex mode accepts neither a minus
// nor the separator.
const IsNumberCase kIsNumberCases[] = {
    {"lone_minus", "-", false, '.', false},
    {"negative", "-12", false, '.', true},
    {"minus_inside", "1-2", false, '.', false},
    {"second_minus_after_leading", "-1-2", false, '.', true},
    {"blanks_around", " 12 ", false, '.', true},
    {"control_chars_around", "\t\n12\r\x01", false, '.', true},
    {"blank_inside", "1 2", false, '.', false},
    {"empty", "", false, '.', false},
    {"blanks_only", "   ", false, '.', false},
    {"minus_in_blanks", " - ", false, '.', false},
    {"point_separator_point", "1.5", false, '.', true},
    {"point_separator_comma", "1,5", false, '.', false},
    {"comma_separator_comma", "1,5", false, ',', true},
    {"comma_separator_point", "1.5", false, ',', false},
    {"only_separator", ".", false, '.', true},
    {"letters_decimal", "12a", false, '.', false},
    {"hex_lower", "ab12ef", true, '.', true},
    {"hex_negative", "-12", true, '.', false},
    {"hex_bad_letter", "12G", true, '.', false},
    {"hex_separator", "1.5", true, '.', false},
    {"hex_blanks_around", " FF ", true, '.', true},
    {"non_ascii_digit", "\xD9\xA3", false, '.', false},
    {"latin1_letter", "1\xE9", true, '.', false},
    {"del_is_not_stripped", "12\x7F", false, '.', false},
    {"very_long_digits", std::string(100000, '7'), false, '.', true},
    {"very_long_hex", std::string(100000, 'f'), true, '.', true},
};

class IsNumberTable : public ::testing::TestWithParam<IsNumberCase> {};

TEST_P(IsNumberTable, TestsCharactersOnly) {
    const IsNumberCase& c = GetParam();
    EXPECT_EQ(IsNumber(c.text, c.hex, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(, IsNumberTable, ::testing::ValuesIn(kIsNumberCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct DerivedCase {
    const char* name;
    TColor colour;
    TColor inverse;
    TColor maximized;
    TColor average;
    TColor partial;
};
void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.name << " " << Hex(c.colour); }

// The corrected columns match the inverse plus one gray level added to every channel, each sum
// capped at 255. For warm_red the inverse (55, 174, 175) gets 80 (maximized), 41 (average) or 120
// (partial), giving (135, 254, 255), (96, 215, 216) and (175, 255, 255).
const DerivedCase kDerivedCases[] = {
    {"mid_gray", RGB(128, 128, 128), RGB(127, 127, 127), RGB(255, 255, 255), RGB(127, 127, 127),
     RGB(127, 127, 127)},
    {"warm_red", RGB(200, 81, 80), RGB(55, 174, 175), RGB(135, 254, 255), RGB(96, 215, 216),
     RGB(175, 255, 255)},
    {"steel_blue", RGB(51, 102, 153), RGB(204, 153, 102), RGB(255, 204, 153), RGB(255, 204, 153),
     RGB(255, 255, 204)},
    {"pure_red", RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
     RGB(255, 255, 255)},
    {"black", RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
    {"white", RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
     RGB(255, 255, 255)},
    {"one_and_254", RGB(1, 254, 128), RGB(254, 1, 127), RGB(255, 2, 128), RGB(255, 128, 254),
     RGB(255, 254, 255)},
};

class DerivedColours : public ::testing::TestWithParam<DerivedCase> {};

// Compared as hex text through Hex, so a mismatch prints readable codes.
TEST_P(DerivedColours, InverseAndCorrections) {
    const DerivedCase& c = GetParam();
    EXPECT_EQ(Hex(InvertColor(c.colour)), Hex(c.inverse));
    EXPECT_EQ(Hex(CorrectedInverse(c.colour, TGrayCorrectionMode::gcMaximized)), Hex(c.maximized));
    EXPECT_EQ(Hex(CorrectedInverse(c.colour, TGrayCorrectionMode::gcAverage)), Hex(c.average));
    EXPECT_EQ(Hex(CorrectedInverse(c.colour, TGrayCorrectionMode::gcPartial)), Hex(c.partial));
}

INSTANTIATE_TEST_SUITE_P(, DerivedColours, ::testing::ValuesIn(kDerivedCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A top byte of 0x7F must not change the result, and the corrected inverse of a system colour
// comes back with an empty top byte.
TEST(ColourOperations, IgnoreTheTopByte) {
    const TColor withTopByte = static_cast<TColor>(0x7F336699);
    EXPECT_EQ(InvertColor(withTopByte), InvertColor(0x336699));
    EXPECT_EQ(AddColors(withTopByte, withTopByte), AddColors(0x336699, 0x336699));
    EXPECT_EQ(CorrectedInverse(clGrayText, TGrayCorrectionMode::gcPartial) >> 24, 0);
}

// Channels are added separately and each is capped at 255: 200 + 100 = 300 becomes 255, while 100
// + 100 and 0 + 100 stay as they are.
TEST(AddColors, CapsEachChannel) {
    EXPECT_EQ(AddColors(RGB(200, 100, 0), RGB(100, 100, 100)), RGB(255, 200, 100));
    EXPECT_EQ(AddColors(RGB(255, 255, 255), RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(AddColors(0, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(GrayCorrection, AverageTruncatesTheMean) {
    // Sum 404: the mean is 134 (not 134.67 rounded to 135), so the gray level is 175 - 134.
    EXPECT_EQ(GrayCorrection(RGB(55, 174, 175), TGrayCorrectionMode::gcAverage), RGB(41, 41, 41));
    // Maximized lifts the largest channel to 255: 255 - 175 = 80.
    EXPECT_EQ(GrayCorrection(RGB(55, 174, 175), TGrayCorrectionMode::gcMaximized), RGB(80, 80, 80));
    // Partial uses the spread between the largest and smallest channel: 175 - 55 = 120.
    EXPECT_EQ(GrayCorrection(RGB(55, 174, 175), TGrayCorrectionMode::gcPartial), RGB(120, 120, 120));
}

TEST(GrayCorrection, SelectorIndexMapsToMode) {
    EXPECT_EQ(GrayCorrectionModeFromIndex(0), TGrayCorrectionMode::gcMaximized);
    EXPECT_EQ(GrayCorrectionModeFromIndex(1), TGrayCorrectionMode::gcAverage);
    EXPECT_EQ(GrayCorrectionModeFromIndex(2), TGrayCorrectionMode::gcPartial);
    // Indexes outside 0..2, negative or too large, fall back to gcMaximized.
    EXPECT_EQ(GrayCorrectionModeFromIndex(-1), TGrayCorrectionMode::gcMaximized);
    EXPECT_EQ(GrayCorrectionModeFromIndex(3), TGrayCorrectionMode::gcMaximized);
}

} // namespace
} // namespace tintwell
