// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour.h"
#include "colour/colour_history.h"

namespace tintwell {
namespace {

// A list of "#RRGGBB" codes for the n-th test colour, distinct for n < 65536.
std::string CodeOf(int n) { return ColorToHTML(RGB(n & 0xFF, (n >> 8) & 0xFF, 0x5A)); }

// Joins CodeOf(first) through CodeOf(last) with commas and no blanks, the form the stored text
// takes; for example Codes(1, 3) is "#01005A,#02005A,#03005A", and first > last gives an empty
// string.
std::string Codes(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
        if (!text.empty())
            text += ',';
        text += CodeOf(n);
    }
    return text;
}

// One scenario for the recent-colours list: load Stored, clear if Clear is set, add each code in
// Adds, then compare the saved text with Expected.
struct TRecentRow {
    const char* Name;
    std::string Stored;            // read first
    std::vector<std::string> Adds; // then added, in order
    bool Clear;
    std::string Expected; // the stored text at the end
};

void PrintTo(const TRecentRow& row, std::ostream* out) { *out << row.Name; }

// The rows expect at most 50 entries: keeps_the_50_newest adds CodeOf(0) to a full list of 1..50,
// so it goes first and 50, the oldest, drops off. The damaged rows expect lower-case hex to be
// upper-cased, surrounding blanks to be tolerated, and a repeat (compared regardless of case) to
// lose to its first occurrence.
const TRecentRow kRecentRows[] = {
    {"empty", "", {}, false, ""},
    {"first_colour", "", {"#4761F0"}, false, "#4761F0"},
    {"newest_first", "", {"#4761F0", "#00FF7F", "#0A0B0C"}, false, "#0A0B0C,#00FF7F,#4761F0"},
    {"again_moves_to_front", "#0A0B0C,#00FF7F,#4761F0", {"#4761F0"}, false, "#4761F0,#0A0B0C,#00FF7F"},
    {"front_again_changes_nothing", "#4761F0,#0A0B0C", {"#4761F0"}, false, "#4761F0,#0A0B0C"},
    {"keeps_the_50_newest", Codes(1, 50), {CodeOf(0)}, false, Codes(0, 49)},
    {"a_stored_list_longer_than_50_is_cut", Codes(1, 60), {}, false, Codes(1, 50)},
    {"damaged_keeps_its_valid_codes",
     "#4761F0,junk,#00ff7f, #0A0B0C ,#12345,,#GGGGGG,4761F0,#4761F0x",
     {},
     false,
     "#4761F0,#00FF7F,#0A0B0C"},
    {"damaged_repeat_after_the_first_dropped", "#4761F0,#00FF7F,#4761f0", {}, false, "#4761F0,#00FF7F"},
    {"only_garbage", ",,;\x01\xff", {}, false, ""},
    {"clear", "#4761F0,#00FF7F", {}, true, ""},
    {"clear_then_add", "#4761F0,#00FF7F", {"#0A0B0C"}, true, "#0A0B0C"},
};

class RecentColors : public ::testing::TestWithParam<TRecentRow> {};

// Clear runs after loading and before any add, so clear_then_add ends with only the added colour.
// Each code in Adds must parse; if one does not, the row itself is wrong and ASSERT_TRUE stops the
// run.
TEST_P(RecentColors, FollowTheRules) {
    const TRecentRow& row = GetParam();
    TRecentColors recent = TRecentColors::FromStoredText(row.Stored);
    if (row.Clear)
        recent.Clear();
    for (const std::string& code : row.Adds) {
        const std::optional<TColor> color = ParseHexColor(code);
        ASSERT_TRUE(color) << code;
        recent.Add(*color);
    }
    EXPECT_EQ(recent.StoredText(), row.Expected);
    // Checks the size bound directly, apart from the text comparison.
    EXPECT_LE(recent.Colors().size(), TRecentColors::kLimit);
}

// The empty prefix plus each row's Name form the test names; gtest needs these unique and made
// only of letters, digits and underscores, so every new row needs such a Name.
INSTANTIATE_TEST_SUITE_P(, RecentColors, ::testing::ValuesIn(kRecentRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Add reports false only for a colour already at the front; a colour further back is moved
// forward, and that counts as a change.
TEST(RecentColorsAdd, SaysWhetherTheListChanged) {
    TRecentColors recent;
    EXPECT_TRUE(recent.Add(RGB(1, 2, 3)));
    EXPECT_FALSE(recent.Add(RGB(1, 2, 3)));
    EXPECT_TRUE(recent.Add(RGB(4, 5, 6)));
    EXPECT_TRUE(recent.Add(RGB(1, 2, 3))) << "moved to the front";
    EXPECT_EQ(recent.Colors(), (std::vector<TColor>{RGB(1, 2, 3), RGB(4, 5, 6)}));
}

struct TParseRow {
    const char* Name;
    std::string_view Code;
    std::optional<TColor> Color;
};

void PrintTo(const TParseRow& row, std::ostream* out) { *out << row.Name; }

// HTMLToColor returns 0 for a rejected code, but ParseHexColor returns nullopt, so "#000000"
// yields a real black and not a failure.
const TParseRow kParseRows[] = {
    {"upper", "#4761F0", RGB(0x47, 0x61, 0xF0)},
    {"lower", "#4761f0", RGB(0x47, 0x61, 0xF0)},
    {"black_is_not_a_rejection", "#000000", RGB(0, 0, 0)},
    {"no_hash", "4761F0", std::nullopt},
    {"short", "#4761F", std::nullopt},
    {"long", "#4761F00", std::nullopt},
    {"not_hex", "#4761G0", std::nullopt},
    {"blank_inside", "#4761 0", std::nullopt},
    {"empty", "", std::nullopt},
};

class HexColorCode : public ::testing::TestWithParam<TParseRow> {};

// Compares optionals, so a rejection must be nullopt and an accepted code the exact colour.
TEST_P(HexColorCode, ParsesOnlyACode) { EXPECT_EQ(ParseHexColor(GetParam().Code), GetParam().Color); }

INSTANTIATE_TEST_SUITE_P(, HexColorCode, ::testing::ValuesIn(kParseRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Undo steps as a script: "+N" makes colour N current, "u" undoes, "r" redoes; then the current
// colour and what can be done next.
struct TUndoRow {
    const char* Name;
    std::vector<std::string> Script;
    // A colour number in the ColourNumber scheme, not a colour value.
    int Current;
    bool CanUndo;
    bool CanRedo;
};

void PrintTo(const TUndoRow& row, std::ostream* out) { *out << row.Name; }

// Distinct for n < 65536: the low byte goes to red, the rest to green, and blue is fixed at 7;
// ColourNumber(0) is RGB(0, 0, 7) and ColourNumber(150) is RGB(150, 0, 7).
TColor ColourNumber(int n) { return RGB(n & 0xFF, n >> 8, 7); }

// After undos, a push discards the redo steps: +1 +2 +3 u u leaves 1 current, and +4 then makes 0,
// 1, 4 the whole history. In the last row, pushing the current colour again adds no step, so one
// undo after three "+1" already reaches the start.
const TUndoRow kUndoRows[] = {
    {"fresh", {}, 0, false, false},
    {"one_step", {"+1"}, 1, true, false},
    {"undo", {"+1", "+2", "u"}, 1, true, true},
    {"undo_to_the_start", {"+1", "+2", "u", "u"}, 0, false, true},
    {"undo_past_the_start_stays", {"+1", "u", "u", "u"}, 0, false, true},
    {"redo", {"+1", "+2", "u", "u", "r"}, 1, true, true},
    {"redo_to_the_end", {"+1", "+2", "u", "u", "r", "r", "r"}, 2, true, false},
    {"new_colour_after_undo_drops_the_steps_ahead", {"+1", "+2", "+3", "u", "u", "+4"}, 4, true, false},
    {"the_current_colour_again_is_no_step", {"+1", "+1", "+1", "u"}, 0, false, true},
};

class ColorUndo : public ::testing::TestWithParam<TUndoRow> {};

TEST_P(ColorUndo, FollowsTheScript) {
    const TUndoRow& row = GetParam();
    // The starting colour is current but is not an undo step, so a fresh object can neither undo
    // nor redo.
    TColorUndo undo(ColourNumber(0));
    for (const std::string& step : row.Script) {
        if (step == "u")
            undo.Undo();
        else if (step == "r")
            undo.Redo();
        else
            undo.Push(ColourNumber(std::stoi(step.substr(1))));
    }
    EXPECT_EQ(undo.Current(), ColourNumber(row.Current));
    EXPECT_EQ(undo.CanUndo(), row.CanUndo);
    EXPECT_EQ(undo.CanRedo(), row.CanRedo);
}

INSTANTIATE_TEST_SUITE_P(, ColorUndo, ::testing::ValuesIn(kUndoRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Only 100 of the 150 pushes stay reachable. Undo returns the colour it moves to, and nullopt once
// nothing is left, which ends the loop. The oldest colour reached is therefore ColourNumber(150 -
// 100) = ColourNumber(50), and a redo from there gives 51.
TEST(ColorUndoLimit, KeepsAHundredStepsBack) {
    TColorUndo undo(ColourNumber(0));
    for (int n = 1; n <= 150; ++n)
        undo.Push(ColourNumber(n));
    int steps = 0;
    std::optional<TColor> last;
    while (const std::optional<TColor> back = undo.Undo()) {
        last = back;
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(last, ColourNumber(50)) << "the oldest kept is 100 steps behind the newest";
    EXPECT_EQ(undo.Redo(), ColourNumber(51));
}

} // namespace
} // namespace tintwell
