// SPDX-License-Identifier: GPL-3.0-or-later
// The standard error box: its text, the silent abort, one box at a time, and the boundary every
// handler runs inside.
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

#include "core/exception.h"
#include "support/fake_platform_services.h"
#include "ui/common/error_box.h"

namespace tintwell::test {
namespace {

using TErrorBox = std::pair<std::string, std::string>;

// The name is used as the test instance's suffix and by PrintTo; shown is what ErrorBoxText must
// return for message.
struct TextCase {
    const char* name;
    const char* message;
    const char* shown;
};
// A full stop follows a final letter, digit, '/' (0x2F) or non-ASCII byte, all of which are above
// '.' (0x2E). None follows ')' (0x29), a quote (0x27), a blank (0x20) or '.' itself, and an empty
// message stays empty.
const TextCase kTexts[] = {
    {"letter_gets_a_full_stop", "Bitmap image is not valid", "Bitmap image is not valid."},
    {"digit_gets_a_full_stop", "JPEG error #53", "JPEG error #53."},
    {"closing_parenthesis_none", "Unknown picture file extension (.gif)",
     "Unknown picture file extension (.gif)"},
    {"quote_none", "'1.0' is not a valid integer value'", "'1.0' is not a valid integer value'"},
    {"full_stop_none", "Done.", "Done."},
    {"slash_gets_one", "see /tmp/", "see /tmp/."},
    {"blank_none", "trailing ", "trailing "},
    {"empty_stays_empty", "", ""},
    {"non_ascii_gets_one", "Datei \xC3\xBC", "Datei \xC3\xBC."},
};
// Makes googletest print a row by its name alone.
void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }
class ErrorBoxTextTable : public ::testing::TestWithParam<TextCase> {};
TEST_P(ErrorBoxTextTable, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}
// Each instance is named after its row, so the names must stay unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(, ErrorBoxTextTable, ::testing::ValuesIn(kTexts),
                         [](const auto& row) { return std::string(row.param.name); });

// Wraps any value, even one that is no std::exception such as an int, in the form ShowException
// receives.
template <typename T> std::exception_ptr ErrorOf(T error) {
    return std::make_exception_ptr(std::move(error));
}

// Six calls give four boxes: EAbort and a null pointer show nothing, std::bad_alloc shows "Out of
// memory.", and an int shows "Unknown error.". Every caption is "Tintwell", and every message gets
// its full stop as in the table above.
TEST(ShowException, CaptionIconTextAndKinds) {
    TFakePlatformServices platform;
    ShowException(platform, ErrorOf(EConvertError("'x' is not a valid integer value")));
    ShowException(platform, ErrorOf(std::bad_alloc()));
    ShowException(platform, ErrorOf(std::runtime_error("disk on fire")));
    ShowException(platform, ErrorOf(42));
    ShowException(platform, ErrorOf(EAbort()));
    ShowException(platform, nullptr);
    EXPECT_EQ(platform.ErrorBoxes, (std::vector<TErrorBox>{{"Tintwell", "'x' is not a valid integer value."},
                                                           {"Tintwell", "Out of memory."},
                                                           {"Tintwell", "disk on fire."},
                                                           {"Tintwell", "Unknown error."}}));
    EXPECT_FALSE(ErrorBoxOpen());
}

TEST(ShowException, NeverOpensASecondBoxWhileOneIsOpen) {
    TFakePlatformServices platform;
    // The hook runs while the fake shows a box, so each ShowException inside it is dropped and the
    // count stays at one.
    platform.DuringErrorBox = [&] {
        EXPECT_TRUE(ErrorBoxOpen());
        // What a modal loop would run while the box is up: the same cause again.
        for (int i = 0; i < 3; ++i) {
            ShowException(platform, ErrorOf(Exception("tick failed")));
            EXPECT_EQ(platform.ErrorBoxes.size(), 1U);
        }
    };
    ShowException(platform, ErrorOf(Exception("tick failed")));
    EXPECT_EQ(platform.ErrorBoxes.size(), 1U);
    platform.DuringErrorBox = nullptr;
    ShowException(platform, ErrorOf(Exception("later")));
    EXPECT_EQ(platform.ErrorBoxes.size(), 2U) << "once closed, the next error shows again";
}

TEST(ShowException, SurvivesABoxThatFails) {
    TFakePlatformServices platform;
    // The box itself throws: the test would fail if that escaped ShowException, and afterwards no
    // box may count as open.
    platform.DuringErrorBox = [] { throw std::runtime_error("no display"); };
    ShowException(platform, ErrorOf(Exception("first")));
    EXPECT_FALSE(ErrorBoxOpen());
}

TEST(Guarded, CatchesEverythingAtTheBoundary) {
    TFakePlatformServices platform;
    bool after = false;
    // The first throw becomes a box, and the second call still runs its callable; only one box
    // results.
    Guarded(platform, [] { throw EConvertError("'--1' is not a valid floating point value"); });
    Guarded(platform, [&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(platform.ErrorBoxes,
              (std::vector<TErrorBox>{{"Tintwell", "'--1' is not a valid floating point value."}}));
}

} // namespace
} // namespace tintwell::test
