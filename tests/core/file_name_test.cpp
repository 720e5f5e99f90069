// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/file_name.h"

namespace tintwell {
namespace {

// One row: a file name and the extension expected from it, without the dot.
struct TExtCase {
    const char* FileName;
    const char* Extension;
};
void PrintTo(const TExtCase& row, std::ostream* os) { *os << "'" << row.FileName << "'"; }

class ExtractFileExtTable : public ::testing::TestWithParam<TExtCase> {};

// The extension is the text after the last dot of the last path part, with its case kept. A dot
// only in a folder name gives "", and so does a trailing dot, while ".hidden" gives "hidden".
// Non-ASCII bytes are kept as they are.
TEST_P(ExtractFileExtTable, TakesTextAfterTheLastDot) {
    EXPECT_EQ(ExtractFileExt(GetParam().FileName), GetParam().Extension);
}

// With no name generator, the rows are named by index.
INSTANTIATE_TEST_SUITE_P(, ExtractFileExtTable,
                         ::testing::Values(TExtCase{"photo.JPG", "JPG"}, TExtCase{"a.b.tiff", "tiff"},
                                           TExtCase{"/x.y/name", ""}, TExtCase{"name", ""},
                                           TExtCase{"trailing.", ""}, TExtCase{".hidden", "hidden"},
                                           TExtCase{"/dir.d/f.bmp", "bmp"}, TExtCase{"", ""},
                                           TExtCase{"/dir/.", ""},
                                           TExtCase{"caf\xC3\xA9.J\xC3\x89G", "J\xC3\x89G"}));

struct TSameTextCase {
    const char* Name;
    std::string_view A;
    std::string_view B;
    bool Same;
};
void PrintTo(const TSameTextCase& row, std::ostream* os) { *os << row.Name; }

class SameTextAsciiTable : public ::testing::TestWithParam<TSameTextCase> {};

// Both argument orders are checked, so folding applied to one side only would fail.
TEST_P(SameTextAsciiTable, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(SameTextAscii(GetParam().A, GetParam().B), GetParam().Same);
    EXPECT_EQ(SameTextAscii(GetParam().B, GetParam().A), GetParam().Same) << "not symmetric";
}

// The inner_nul row builds string_views with an explicit length, so the NUL is part of the
// compared text.
INSTANTIATE_TEST_SUITE_P(
    , SameTextAsciiTable,
    ::testing::Values(TSameTextCase{"equal", "jpg", "jpg", true}, TSameTextCase{"upper", "JPG", "jpg", true},
                      TSameTextCase{"mixed", "TiFf", "tIfF", true}, TSameTextCase{"both_empty", "", "", true},
                      TSameTextCase{"one_empty", "", "a", false},
                      TSameTextCase{"prefix", "jpg", "jpgx", false},
                      TSameTextCase{"differs_in_last", "tif", "tig", false},
                      // '@' and '[' sit beside 'A' and 'Z'; '`' and '{' beside 'a' and 'z'.
                      TSameTextCase{"at_is_not_backquote", "@", "`", false},
                      TSameTextCase{"bracket_is_not_brace", "[", "{", false},
                      TSameTextCase{"digits_exact", "mp3", "MP3", true},
                      // Latin-1 and UTF-8 capitals are never folded, whatever the locale.
                      TSameTextCase{"latin1_capital", "\xC9", "\xE9", false},
                      TSameTextCase{"utf8_capital", "\xC3\x89", "\xC3\xA9", false},
                      TSameTextCase{"utf8_equal", "\xC3\xA9", "\xC3\xA9", true},
                      TSameTextCase{"inner_nul", std::string_view("a\0b", 3), std::string_view("A\0B", 3),
                                    true}),
    [](const auto& row) { return std::string(row.param.Name); });

// Only A to Z are lowered; the punctuation next to the letters and any non-ASCII bytes stay as
// they are, and empty text stays empty.
TEST(LowerCaseAscii, LowersAsciiLettersOnly) {
    EXPECT_EQ(LowerCaseAscii("TIF"), "tif");
    EXPECT_EQ(LowerCaseAscii("JpEg@[`{Z"), "jpeg@[`{z");
    EXPECT_EQ(LowerCaseAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
    EXPECT_EQ(LowerCaseAscii(""), "");
}

} // namespace
} // namespace tintwell
