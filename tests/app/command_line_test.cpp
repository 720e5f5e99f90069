// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own arguments, after Qt has taken its: what each asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/command_line.h"
#include "colour/formats.h"

namespace tintwell {
namespace {

using A = TCommandLine::TAction;

struct TLineCase {
    const char* Name;
    std::vector<std::string> Arguments;
    A Action;
    const char* File;           // nullptr: none
    const char* Message;        // a part of it, for errors
    // Compared only for rows whose action is Pick, so other rows keep the default without meaning
    // anything by it.
    const char* Format = "hex"; // Pick: the format it prints in
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TLineCase& c, std::ostream* out) { *out << c.Name; }

const TLineCase kLines[] = {
    {"nothing", {}, A::Run, nullptr, ""},
    {"a_file", {"photo.jpg"}, A::Run, "photo.jpg", ""},
    {"a_file_with_blanks", {"my photo.JPG"}, A::Run, "my photo.JPG", ""},
    {"a_dash_alone_is_a_file", {"-"}, A::Run, "-", ""},
    {"a_file_after_the_end_of_options", {"--", "-odd.bmp"}, A::Run, "-odd.bmp", ""},
    {"help", {"--help"}, A::Help, nullptr, ""},
    {"short_help", {"-h", "photo.jpg"}, A::Help, nullptr, ""},
    {"version", {"--version"}, A::Version, nullptr, ""},
    {"an_unknown_option", {"--open", "photo.jpg"}, A::Error, nullptr, "unknown option '--open'"},
    {"an_unknown_short_option", {"photo.jpg", "-x"}, A::Error, nullptr, "unknown option '-x'"},
    {"two_files", {"a.bmp", "b.bmp"}, A::Error, nullptr, "one picture at a time: 'a.bmp' and 'b.bmp'"},
    {"two_files_after_the_end_of_options",
     {"--", "a.bmp", "--help"},
     A::Error,
     nullptr,
     "'--help' were given"},
    {"pick", {"--pick"}, A::Pick, nullptr, ""},
    {"pick_with_a_format", {"--pick", "--format", "rgb"}, A::Pick, nullptr, "", "rgb"},
    {"pick_with_the_format_first_and_joined", {"--format=oklch", "--pick"}, A::Pick, nullptr, "", "oklch"},
    {"pick_with_the_last_format_given",
     {"--pick", "--format", "hsl", "--format=cmyk"},
     A::Pick,
     nullptr,
     "",
     "cmyk"},
    {"help_wins_over_pick", {"--pick", "--help"}, A::Help, nullptr, ""},
    {"an_unknown_format", {"--pick", "--format", "rgba"}, A::Error, nullptr, "unknown format 'rgba' (hex, "},
    {"format_names_are_exact", {"--pick", "--format=RGB"}, A::Error, nullptr, "unknown format 'RGB'"},
    {"a_format_without_its_name",
     {"--pick", "--format"},
     A::Error,
     nullptr,
     "--format needs a format name (hex, "},
    {"an_empty_format_name", {"--pick", "--format="}, A::Error, nullptr, "unknown format ''"},
    {"a_format_without_pick", {"--format", "rgb"}, A::Error, nullptr, "--format goes with --pick"},
    {"a_format_without_pick_beside_a_file",
     {"photo.jpg", "--format", "rgb"},
     A::Error,
     nullptr,
     "--format goes with --pick"},
    {"pick_with_a_file",
     {"--pick", "photo.jpg"},
     A::Error,
     nullptr,
     "--pick takes no picture, but 'photo.jpg'"},
    {"pick_with_a_file_after_the_end_of_options",
     {"--pick", "--", "--format"},
     A::Error,
     nullptr,
     "--pick takes no picture, but '--format'"},
};

class CommandLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(CommandLine, AsksForWhatItSays) {
    const TCommandLine line = ParseCommandLine(GetParam().Arguments);
    EXPECT_EQ(line.Action, GetParam().Action);
    EXPECT_EQ(line.File.has_value(), GetParam().File != nullptr);
    if (GetParam().File != nullptr && line.File) {
        EXPECT_EQ(*line.File, GetParam().File);
    }
    EXPECT_NE(line.Message.find(GetParam().Message), std::string::npos) << line.Message;
    // Ties the two together: a non-empty message goes with Error, and every other action must
    // leave the message empty.
    EXPECT_EQ(line.Message.empty(), GetParam().Action != A::Error);
    // Only Pick prints a colour, so the format is asserted only there.
    if (GetParam().Action == A::Pick) {
        EXPECT_EQ(line.Format, GetParam().Format);
    }
}

INSTANTIATE_TEST_SUITE_P(, CommandLine, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<TLineCase>& c) { return c.param.Name; });

// Help and version are answered before the display is needed, and only before "--".
TEST(CommandLineEarly, AnswersHelpAndVersionBeforeTheEndOfOptions) {
    EXPECT_EQ(EarlyAction({"--version"}), A::Version);
    // An option and its value ahead of --help do not stop the early answer.
    EXPECT_EQ(EarlyAction({"-platform", "offscreen", "--help"}), A::Help);
    // After "--", "--help" is a file name, so nothing is answered early.
    EXPECT_EQ(EarlyAction({"--", "--help"}), std::nullopt);
    EXPECT_EQ(EarlyAction({"photo.jpg"}), std::nullopt);
    EXPECT_NE(UsageText().find("Usage: tintwell [FILE]"), std::string::npos);
}

// The man page's --format paragraph, written by hand, names every format of the table.
TEST(CommandLineUsage, TheManPageNamesEveryFormat) {
    std::ifstream file(TINTWELL_MAN_PAGE);
    std::string man{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // roff writes each hyphen as "\-"; erasing the backslash turns ".BI \-\-format" into ".BI
    // --format". The next search starts at the kept hyphen, so each backslash is removed once.
    for (std::size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
        man.erase(at, 1);
    const std::size_t from = man.find(".BI --format");
    ASSERT_NE(from, std::string::npos) << man;
    // The paragraph ends at the next ".TP"; if there is none, find gives npos and substr takes the
    // rest of the page.
    const std::string paragraph = man.substr(from, man.find(".TP", from) - from);
    for (const TColorFormat& format : ColorFormats()) {
        const std::string name(format.Name);
        // A name counts only when a space or newline comes before it and a comma, space or period
        // after it. So "rgba" in the text does not count as naming "rgb", and "rgb" does not count
        // as "rgba".
        const bool named = paragraph.find(" " + name + ",") != std::string::npos ||
                           paragraph.find(" " + name + " ") != std::string::npos ||
                           paragraph.find(" " + name + ".") != std::string::npos ||
                           paragraph.find("\n" + name + ",") != std::string::npos;
        EXPECT_TRUE(named) << name << " is missing from:\n" << paragraph;
    }
}

// The usage names the one-shot pick and every format it can print, from the format table.
TEST(CommandLineUsage, NamesThePickAndEveryFormat) {
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("tintwell --pick [--format NAME]"), std::string::npos) << usage;
    // The joined list from the format table must appear verbatim, so the usage text cannot drift
    // from the table.
    EXPECT_NE(usage.find(ColorFormatNames(", ")), std::string::npos) << usage;
    EXPECT_NE(usage.find("(default hex)"), std::string::npos) << usage;
}

} // namespace
} // namespace tintwell
