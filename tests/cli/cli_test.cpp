// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace tintwell::cli {
namespace {

// One colour argument and what it must parse to; nullopt means the text is refused.
struct ColourArgCase {
    const char* name;
    std::string text;
    std::optional<TColor> expected;
};
void PrintTo(const ColourArgCase& c, std::ostream* os) { *os << c.name << " '" << c.text << "'"; }

// Three forms are accepted: #RRGGBB in any letter case, the same six digits without #, and R,G,B
// with at most three decimal digits per channel, each 0..255. So "007" is read as 7, but "0255" is
// refused even though its value is 255. A blank anywhere, even a trailing one, refuses the text.
// The 100000-character case checks that refusing stays cheap and the message stays short.
const ColourArgCase kColourArgs[] = {
    {"hash_upper", "#336699", RGB(0x33, 0x66, 0x99)},
    {"hash_lower", "#aBcDeF", RGB(0xAB, 0xCD, 0xEF)},
    {"bare_hex", "FF8000", RGB(255, 128, 0)},
    {"decimal", "0,128,255", RGB(0, 128, 255)},
    {"decimal_leading_zeros", "007,0,255", RGB(7, 0, 255)},
    {"empty", "", std::nullopt},
    {"hash_only", "#", std::nullopt},
    {"short_hex", "#FF800", std::nullopt},
    {"long_hex", "#FF80000", std::nullopt},
    {"bad_hex_digit", "#12345G", std::nullopt},
    {"blank_in_hex", "#12 456", std::nullopt},
    {"trailing_blank", "#123456 ", std::nullopt},
    {"two_channels", "1,2", std::nullopt},
    {"four_channels", "1,2,3,4", std::nullopt},
    {"empty_channel", "1,,3", std::nullopt},
    {"trailing_comma", "1,2,3,", std::nullopt},
    {"channel_over_255", "256,0,0", std::nullopt},
    {"four_digit_channel", "0255,0,0", std::nullopt},
    {"negative_channel", "-1,0,0", std::nullopt},
    {"blank_after_comma", "1, 2,3", std::nullopt},
    {"control_char", "\x1B[31m", std::nullopt},
    {"non_ascii", "#\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt},
    {"very_long", std::string(100000, 'A'), std::nullopt},
};

class ColourArgument : public ::testing::TestWithParam<ColourArgCase> {};

TEST_P(ColourArgument, ParsesTheThreeForms) {
    // Compared as optionals, so a refused text must give nullopt and an accepted one the exact
    // colour.
    EXPECT_EQ(ParseColourArgument(GetParam().text), GetParam().expected);
}

// The same table through the show command. An accepted colour exits OK with nothing on standard
// error. A refused one exits with the usage code, prints nothing on standard output, and gives a
// hint shorter than 400 bytes even for the 100000-character argument.
TEST_P(ColourArgument, ShowAcceptsOrExitsTwo) {
    const Result r = RunWith({"show", GetParam().text, "--json"});
    if (GetParam().expected) {
        EXPECT_EQ(r.code, kExitOk);
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not a colour; use #RRGGBB or RRGGBB"), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 400u) << "the message must stay short whatever the argument";
        // Apart from newlines, every byte of the message must be printable ASCII (0x20..0x7E). So
        // the escape sequence and the UTF-8 bytes in the arguments have to come out escaped, not
        // as they were given.
        for (const char c : r.err) {
            if (c != '\n') {
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "unescaped byte " << int(static_cast<unsigned char>(c));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ColourArgument, ::testing::ValuesIn(kColourArgs),
                         [](const auto& row) { return std::string(row.param.name); });

// The formats of #4761F0 as the issue's table gives them (the name is the lead's pinned nearest),
// in the table's order.
const std::vector<std::pair<std::string, std::string>> kIssueColourFormats = {
    {"hex", "#4761F0"},
    {"hex-lower", "#4761f0"},
    {"hex-bare", "4761F0"},
    {"decimal", "71,97,240"},
    {"rgb", "rgb(71, 97, 240)"},
    {"hsl", "hsl(231, 85%, 61%)"},
    {"hsv", "hsv(231, 70%, 94%)"},
    {"cmyk", "cmyk(70%, 60%, 0%, 6%)"},
    {"float", "0.278, 0.380, 0.941"},
    {"lab", "lab(45.98% 27.92 -76.39)"},
    {"oklch", "oklch(55.94% 0.2156 270.00)"},
    {"name", "~royalblue"},
};

// The readouts of before, then every format and the contrasts. The ratios were worked with the WCAG 2
// formula in a separate script and cut to two decimals: white 4.957 -> 4.95 (rounding would say
// 4.96), black 4.236, the inverse #B89E0F 1.873, the corrected inverse #FFE556 (maximized) 3.917.
TEST(Show, JsonOfTheIssuesColourHasEveryFormatAndTheContrasts) {
    // Builds the body of the "formats" object in table order, e.g.
    // "hex":"#4761F0","hex-lower":"#4761f0"; only the first pair has no leading comma.
    std::string formats;
    for (const auto& [name, text] : kIssueColourFormats)
        formats += (formats.empty() ? "\"" : ",\"") + name + "\":\"" + text + "\"";
    // Compared as one exact string, so both the order of the keys and the two-decimal ratios are
    // fixed.
    const std::string expected =
        "{\"original\":\"#4761F0\",\"inverse\":\"#B89E0F\",\"corrected\":\"#FFE556\","
        "\"correction\":\"maximized\",\"hsv\":[231,70,94],"
        "\"scheme\":[\"#3142A3\",\"#D8DBF0\",\"#9395A3\",\"#0F0F0F\",\"#F0F0F0\"],"
        "\"formats\":{" +
        formats +
        "},\"contrast\":{\"white\":{\"ratio\":4.95,\"level\":\"AA\"},"
        "\"black\":{\"ratio\":4.23,\"level\":\"AA large\"},"
        "\"inverse\":{\"ratio\":1.87,\"level\":\"fail\"},"
        "\"corrected\":{\"ratio\":3.91,\"level\":\"AA large\"}}}\n";
    const Result r = RunWith({"show", "4761F0", "--json"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, expected);
    // The same colour read from standard input, in lower case and ending in a newline, must give
    // byte-for-byte the same object.
    EXPECT_EQ(RunWith({"show", "-", "--json"}, "#4761f0\n").out, expected) << "show - gives the same object";
}

// The corrected inverse follows the mode: average makes #F9DF50, whose ratio is 3.706.
TEST(Show, JsonContrastWithTheCorrectedInverseFollowsTheMode) {
    const Result r = RunWith({"show", "71,97,240", "--json", "--correction", "average"});
    EXPECT_NE(r.out.find("\"corrected\":\"#F9DF50\""), std::string::npos) << r.out;
    // The contrast object closes the output, and its corrected entry is the last one in it.
    EXPECT_NE(r.out.find(",\"corrected\":{\"ratio\":3.70,\"level\":\"AA large\"}}}\n"), std::string::npos)
        << r.out;
}

// A gray: its inverse is a near twin (1.013 -> fail), and black gives more than white (5.317, 3.949).
TEST(Show, JsonAtMidGray) {
    const Result r = RunWith({"show", "#808080", "--json"});
    EXPECT_EQ(r.code, kExitOk);
    // rfind(prefix, 0) == 0 is a starts-with test: the output must begin with this prefix, and the
    // search never looks past position 0.
    EXPECT_EQ(r.out.rfind("{\"original\":\"#808080\",\"inverse\":\"#7F7F7F\",\"corrected\":\"#FFFFFF\","
                          "\"correction\":\"maximized\",\"hsv\":[0,0,50],"
                          "\"scheme\":[\"#CCCCCC\",\"#808080\",\"#CCCCCC\",\"#808080\",\"#808080\"],"
                          "\"formats\":{\"hex\":\"#808080\",",
                          0),
              0u)
        << r.out;
    // Checks the tail: the name format is the last entry of "formats", and the contrast object
    // follows it directly.
    EXPECT_NE(
        r.out.find(",\"name\":\"gray\"},\"contrast\":{\"white\":{\"ratio\":3.94,\"level\":\"AA large\"},"
                   "\"black\":{\"ratio\":5.31,\"level\":\"AA\"},"
                   "\"inverse\":{\"ratio\":1.01,\"level\":\"fail\"},"
                   "\"corrected\":{\"ratio\":3.94,\"level\":\"AA large\"}}}\n"),
        std::string::npos)
        << r.out;
}

TEST(Show, JsonWithCorrectionInEitherSpelling) {
    // The output of this spelling becomes the reference that the other spelling must match
    // exactly.
    const std::string expected = RunWith({"show", "51,102,153", "--correction", "partial", "--json"}).out;
    EXPECT_EQ(expected.rfind("{\"original\":\"#336699\",\"inverse\":\"#CC9966\",\"corrected\":\"#FFFFCC\","
                             "\"correction\":\"partial\",\"hsv\":[210,67,60],\"scheme\":[\"#4C99E6\","
                             "\"#998832\",\"#E6B24C\",\"#666666\",\"#999999\"],\"formats\":{",
                             0),
              0u)
        << expected;
    // Options written before the command are refused with the usage code.
    EXPECT_EQ(RunWith({"--json", "show", "51,102,153"}).code, kExitUsage) << "options belong to the command";
    // The --correction=partial spelling, and a colour given after the options, change nothing in
    // the output.
    EXPECT_EQ(RunWith({"show", "--correction=partial", "--json", "#336699"}).out, expected);
}

// The issue's own check: every format of #4761F0 as NAME: TEXT, in the table's order.
TEST(ShowFormats, AllPrintsTheIssuesTable) {
    const Result r = RunWith({"show", "4761F0", "--format", "all"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.err, "");
    // One "name: text" line per format, in the table's order.
    EXPECT_EQ(r.out, "hex: #4761F0\n"
                     "hex-lower: #4761f0\n"
                     "hex-bare: 4761F0\n"
                     "decimal: 71,97,240\n"
                     "rgb: rgb(71, 97, 240)\n"
                     "hsl: hsl(231, 85%, 61%)\n"
                     "hsv: hsv(231, 70%, 94%)\n"
                     "cmyk: cmyk(70%, 60%, 0%, 6%)\n"
                     "float: 0.278, 0.380, 0.941\n"
                     "lab: lab(45.98% 27.92 -76.39)\n"
                     "oklch: oklch(55.94% 0.2156 270.00)\n"
                     "name: ~royalblue\n");
}

struct FormatCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// A single name prints only its text. A list prints one text per line in the order given, keeps
// duplicates, and a second --format option adds to the first. The correction has no effect on
// these texts. With "-", each input line gives one output line of its texts joined by tabs, CRLF
// endings are accepted, and empty input gives no output.
const FormatCase kFormatCases[] = {
    {"one_name_text_alone", {"show", "#4761F0", "--format", "hsl"}, "", "hsl(231, 85%, 61%)\n"},
    {"list_in_the_order_given",
     {"show", "71,97,240", "--format", "cmyk,hex-bare,rgb"},
     "",
     "cmyk(70%, 60%, 0%, 6%)\n4761F0\nrgb(71, 97, 240)\n"},
    {"a_name_twice", {"show", "4761f0", "--format=hex,hex"}, "", "#4761F0\n#4761F0\n"},
    {"two_options_add_up",
     {"show", "4761F0", "--format", "oklch", "--format=name"},
     "",
     "oklch(55.94% 0.2156 270.00)\n~royalblue\n"},
    {"correction_changes_nothing",
     {"show", "--correction", "partial", "4761F0", "--format", "float"},
     "",
     "0.278, 0.380, 0.941\n"},
    {"black_cmyk", {"show", "0,0,0", "--format", "cmyk"}, "", "cmyk(0%, 0%, 0%, 100%)\n"},
    {"batch_joins_by_tabs",
     {"show", "-", "--format", "hex-lower,decimal"},
     "4761F0\n0,0,0\r\n",
     "#4761f0\t71,97,240\n#000000\t0,0,0\n"},
    {"batch_all_is_texts_only",
     {"show", "-", "--format=all"},
     "#4761F0\n",
     "#4761F0\t#4761f0\t4761F0\t71,97,240\trgb(71, 97, 240)\thsl(231, 85%, 61%)\thsv(231, 70%, 94%)\t"
     "cmyk(70%, 60%, 0%, 6%)\t0.278, 0.380, 0.941\tlab(45.98% 27.92 -76.39)\toklch(55.94% 0.2156 270.00)\t"
     "~royalblue\n"},
    {"batch_no_input", {"show", "-", "--format", "all"}, "", ""},
};

class ShowFormat : public ::testing::TestWithParam<FormatCase> {};

// Every case must exit OK with the exact output and nothing on standard error.
TEST_P(ShowFormat, PrintsTheChosenTexts) {
    const Result r = RunWith(GetParam().args, GetParam().input);
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(, ShowFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ShowFormats, BatchNamesABadLineAndGoesOn) {
    const Result r = RunWith({"show", "-", "--format", "rgb,name"}, "4761F0\n#4761F\n255,255,255\n");
    EXPECT_EQ(r.code, kExitFileFailed);
    EXPECT_EQ(r.out, "rgb(71, 97, 240)\t~royalblue\nrgb(255, 255, 255)\twhite\n");
    EXPECT_EQ(r.err, "tintwell-cli: line 2: '#4761F' is not a colour; use #RRGGBB or RRGGBB (hexadecimal) or "
                     "R,G,B (decimal 0..255)\n");
}

struct ContrastCase {
    const char* name;
    std::string first;
    std::string second;
    // Kept as text, so the test compares exactly what is printed.
    const char* ratio; // cut to two decimals, worked apart from this code with the WCAG 2 formula
    const char* level;
};
void PrintTo(const ContrastCase& c, std::ostream* os) { *os << c.name; }

// The cases sit on both sides of the WCAG 2 thresholds 4.5 and 7. 4.478 and 6.923 must not be
// rounded up across them, and 3.998 must print as 3.99, not 4.00.
const ContrastCase kContrastCases[] = {
    {"issue_colour_on_white_is_cut", "#4761F0", "#FFFFFF", "4.95", "AA"}, // 4.957
    {"either_order", "ffffff", "71,97,240", "4.95", "AA"},
    {"black_on_white", "0,0,0", "255,255,255", "21.00", "AAA"},
    {"same_colour", "336699", "#336699", "1.00", "fail"},
    {"red_on_white_cut_not_rounded", "FF0000", "FFFFFF", "3.99", "AA large"}, // 3.998
    {"just_under_aa", "777777", "FFFFFF", "4.47", "AA large"},                // 4.478
    {"just_over_aa", "767676", "FFFFFF", "4.54", "AA"},                       // 4.542
    {"just_over_aaa", "595959", "FFFFFF", "7.00", "AAA"},                     // 7.005
    {"just_under_aaa", "949494", "000000", "6.92", "AA"},                     // 6.923
    {"inverse_of_the_issue_colour", "4761F0", "B89E0F", "1.87", "fail"},      // 1.873
};

class ContrastCommand : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastCommand, PrintsTheRatioAndLevelAsTextAndJson) {
    const ContrastCase& c = GetParam();
    // The text form is RATIO:1 followed by the level, e.g. "4.95:1 AA".
    const Result text = RunWith({"contrast", c.first, c.second});
    EXPECT_EQ(text.code, kExitOk);
    EXPECT_EQ(text.out, std::string(c.ratio) + ":1 " + c.level + "\n");
    EXPECT_EQ(text.err, "");
    const Result json = RunWith({"contrast", "--json", c.first, c.second});
    EXPECT_EQ(json.code, kExitOk);
    EXPECT_EQ(json.out, std::string("{\"ratio\":") + c.ratio + ",\"level\":\"" + c.level + "\"}\n");
}

INSTANTIATE_TEST_SUITE_P(, ContrastCommand, ::testing::ValuesIn(kContrastCases),
                         [](const auto& row) { return std::string(row.param.name); });

// show -: a line of output for each line of input, in order; a bad line is named by its number on
// standard error while the rest go on, and the exit status says so at the end.
TEST(ShowBatch, OneLineEachAndBadLinesByNumber) {
    const Result r =
        RunWith({"show", "-", "--correction", "partial"}, "808080\n#336699\r\nnope\n\n51,102,153\n");
    EXPECT_EQ(r.code, kExitFileFailed);
    EXPECT_EQ(r.out, "#808080 #7F7F7F #7F7F7F 0,0,50 #CCCCCC #808080 #CCCCCC #808080 #808080\n"
                     "#336699 #CC9966 #FFFFCC 210,67,60 #4C99E6 #998832 #E6B24C #666666 #999999\n"
                     "#336699 #CC9966 #FFFFCC 210,67,60 #4C99E6 #998832 #E6B24C #666666 #999999\n");
    EXPECT_EQ(r.err, "tintwell-cli: line 3: 'nope' is not a colour; use #RRGGBB or RRGGBB (hexadecimal) or "
                     "R,G,B (decimal 0..255)\n"
                     "tintwell-cli: line 4: '' is not a colour; use #RRGGBB or RRGGBB (hexadecimal) or "
                     "R,G,B (decimal 0..255)\n");
    // With partial correction, 808080 is corrected to #7F7F7F, and the single-colour JSON must
    // agree with the batch line above.
    EXPECT_NE(RunWith({"show", "808080", "--correction", "partial", "--json"})
                  .out.find("\"corrected\":\"#7F7F7F\""),
              std::string::npos)
        << "the batch line says what the single colour says";
}

TEST(ShowBatch, JsonGivesTheSingleColoursObjectPerLine) {
    // The last line has no newline and is still read. The batch output must equal the two
    // single-colour objects joined together.
    const Result batch = RunWith({"show", "-", "--json"}, "#336699\n10,20,30");
    EXPECT_EQ(batch.code, kExitOk);
    EXPECT_EQ(batch.out,
              RunWith({"show", "#336699", "--json"}).out + RunWith({"show", "10,20,30", "--json"}).out);
    EXPECT_TRUE(batch.err.empty());
}

TEST(ShowBatch, NoInputNoOutput) {
    const Result r = RunWith({"show", "-"}, "");
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_TRUE(r.out.empty());
}

TEST(Show, TextHasOneLinePerReadout) {
    const Result r = RunWith({"show", "#336699", "--correction", "average"});
    EXPECT_EQ(r.code, kExitOk);
    // Each label is padded to twelve columns, followed by hex and decimal. Only the corrected line
    // names the mode, in parentheses.
    EXPECT_EQ(r.out, "original    #336699  51,102,153\n"
                     "inverse     #CC9966  204,153,102\n"
                     "corrected   #FFCC99  255,204,153  (average)\n"
                     "hsv         210,67,60\n"
                     "scheme 1    #4C99E6  76,153,230\n"
                     "scheme 2    #998832  153,136,50\n"
                     "scheme 3    #E6B24C  230,178,76\n"
                     "scheme 4    #666666  102,102,102\n"
                     "scheme 5    #999999  153,153,153\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // A part of the message that must appear on standard error.
    const char* errorPart;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Format names are case-sensitive ("HSL" is refused). "all" must stand alone, even when given
// twice. --format and --json exclude each other, also with "-". A bad colour after --format is
// still a usage error. contrast does not read "-" from standard input. Control bytes in an
// argument appear as \x escapes.
const UsageCase kUsageErrors[] = {
    {"no_arguments", {}, "no command given"},
    {"unknown_command", {"paint"}, "unknown command 'paint'"},
    {"show_without_colour", {"show"}, "show needs a colour"},
    {"two_colours", {"show", "#000000", "#FFFFFF"}, "is a second one"},
    {"correction_without_value", {"show", "#000000", "--correction"}, "--correction needs a value"},
    {"unknown_correction",
     {"show", "#000000", "--correction", "Maximized"},
     "'Maximized' is not a correction"},
    {"unknown_option", {"show", "#000000", "--jsn"}, "unknown option '--jsn'"},
    {"escape_in_command", {"\x1B]0;x\x07"}, "unknown command '\\x1B]0;x\\x07'"},
    {"format_without_value",
     {"show", "#000000", "--format"},
     "--format needs a format name; use hex, hex-lower, hex-bare, decimal, rgb, hsl, hsv, cmyk, float, lab, "
     "oklch, name, or all\n"},
    {"format_empty", {"show", "#000000", "--format", ""}, "--format needs a format name"},
    {"format_equals_empty", {"show", "#000000", "--format="}, "--format needs a format name"},
    {"format_empty_between_commas",
     {"show", "#000000", "--format", "hex,,rgb"},
     "'hex,,rgb' holds an empty format name"},
    {"format_trailing_comma", {"show", "-", "--format", "hex,"}, "'hex,' holds an empty format name"},
    {"format_only_a_comma", {"show", "-", "--format", ","}, "',' holds an empty format name"},
    {"format_unknown",
     {"show", "#000000", "--format", "HSL"},
     "'HSL' is not a format; use hex, hex-lower, hex-bare, decimal, rgb, hsl, hsv, cmyk, float, lab, oklch, "
     "name, or all\n"},
    {"format_unknown_in_list", {"show", "#000000", "--format", "hex,rgba"}, "'rgba' is not a format"},
    {"format_all_then_name", {"show", "#000000", "--format", "all,hex"}, "--format all stands alone"},
    {"format_name_then_all", {"show", "#000000", "--format", "hex,all"}, "--format all stands alone"},
    {"format_all_twice",
     {"show", "#000000", "--format", "all", "--format", "all"},
     "--format all stands alone"},
    {"format_with_json",
     {"show", "#000000", "--format", "hex", "--json"},
     "show takes --format or --json, not both"},
    {"batch_format_with_json", {"show", "-", "--json", "--format=all"}, "show takes --format or --json"},
    {"format_and_a_bad_colour", {"show", "#00000", "--format", "hex"}, "'#00000' is not a colour"},
    {"contrast_without_colours", {"contrast"}, "contrast needs two colours"},
    {"contrast_one_colour", {"contrast", "#000000", "--json"}, "contrast needs two colours"},
    {"contrast_three_colours",
     {"contrast", "#000000", "#FFFFFF", "808080"},
     "contrast takes two colours, and '808080' is a third one"},
    {"contrast_bad_first", {"contrast", "nope", "#FFFFFF"}, "'nope' is not a colour; use #RRGGBB"},
    {"contrast_bad_second", {"contrast", "#FFFFFF", "1,2,256"}, "'1,2,256' is not a colour"},
    {"contrast_from_input", {"contrast", "-", "#FFFFFF"}, "'-' is not a colour"},
    {"contrast_unknown_option",
     {"contrast", "#000000", "#FFFFFF", "--format=hex"},
     "unknown option '--format=hex' for contrast"},
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithAReason) {
    const Result r = RunWith(GetParam().args);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().errorPart), std::string::npos) << r.err;
    // A starts-with test: every usage message begins with the program name.
    EXPECT_EQ(r.err.rfind("tintwell-cli: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(, UsageErrors, ::testing::ValuesIn(kUsageErrors),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HelpAndVersion, GoToStdoutWithExitZero) {
    const Result help = RunWith({"--help"});
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_NE(help.out.find("show COLOUR [--correction maximized|average|partial] [--json]"),
              std::string::npos);
    EXPECT_NE(help.out.find("  show COLOUR --format FORMAT[,FORMAT...]\n"), std::string::npos);
    EXPECT_NE(help.out.find("  contrast COLOUR COLOUR [--json]\n"), std::string::npos);
    EXPECT_NE(help.out.find("  average [--jobs N] [--json] [--format FORMAT] [--strict] FILE...\n"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    const Result version = RunWith({"--version"});
    EXPECT_EQ(version.code, kExitOk);
    // TINTWELL_PROJECT_VERSION comes from the build as a string literal and is joined to the
    // surrounding literals at compile time.
    EXPECT_EQ(version.out, "tintwell-cli " TINTWELL_PROJECT_VERSION "\n");
}

// The help and the man page list every format with its text for #4761F0, so they cannot drift from
// the table unseen: the help from the program, the man page as written (roff's \- read as -).
TEST(HelpAndVersion, HelpAndManPageListEveryFormatWithItsExample) {
    const std::string help = RunWith({"--help"}).out;
    std::string man = test::ReadWholeFile(TINTWELL_MAN_PAGE);
    // Takes the backslash out of each "\-", so "\-\-json" reads "--json". The search resumes at
    // the same index, because the erase moved the text one place left; an adjacent pair is
    // therefore handled too.
    for (std::size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
        man.erase(at, 1);
    for (const auto& [name, text] : kIssueColourFormats) {
        // A help line is two blanks, the name padded to eleven columns, then the text: "hex" is
        // followed by eight blanks and "#4761F0". Every name must be at most eleven characters.
        const std::string line = "  " + name + std::string(11 - name.size(), ' ') + text + "\n";
        EXPECT_NE(help.find(line), std::string::npos) << "help lacks: " << line << help;
        // In the man page a ".B NAME" line must be followed directly by the text of that format.
        EXPECT_NE(man.find(".B " + name + "\n" + text + "\n"), std::string::npos)
            << "man page lacks " << name;
    }
    EXPECT_NE(man.find(".B contrast"), std::string::npos);
}

// Both tell of --strict on the commands that count, and show the warning's line.
TEST(HelpAndVersion, HelpAndManPageTellOfStrictAndTheWarning) {
    const std::string help = RunWith({"--help"}).out;
    std::string man = test::ReadWholeFile(TINTWELL_MAN_PAGE);
    for (std::size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
        man.erase(at, 1);
    for (const char* command : {"average", "stats", "histogram"}) {
        // The +1 skips the newline. When the line is missing, npos + 1 wraps around to 0, which
        // the assertion below catches.
        const std::size_t line = help.find(std::string("\n  ") + command + " ") + 1;
        ASSERT_NE(line, 0u) << command;
        // Searches only that help line, up to its newline.
        EXPECT_NE(help.substr(line, help.find('\n', line) - line).find("[--strict]"), std::string::npos)
            << command;
        const std::size_t synopsis = man.find(std::string(".B tintwell-cli ") + command);
        ASSERT_NE(synopsis, std::string::npos) << command;
        // Searches only the command's synopsis, from ".B tintwell-cli COMMAND" to the next ".br".
        EXPECT_NE(man.substr(synopsis, man.find(".br", synopsis) - synopsis).find(".RB [ --strict ]"),
                  std::string::npos)
            << command;
    }
    EXPECT_NE(help.find("tintwell-cli: warning: FILE: WHAT HAPPENED; the missing part counts in the colour"),
              std::string::npos);
    EXPECT_NE(man.find(".IB \"WHAT HAPPENED\" \"; the missing part counts in the colour\""),
              std::string::npos);
    EXPECT_NE(man.find(".B --strict\n"), std::string::npos) << "the option has its entry";
}

TEST(JsonString, EscapesWhatJsonForbids) {
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString(std::string("\n\t\x01", 3)), "\"\\n\\t\\u0001\"");
    EXPECT_EQ(JsonString("\xC3\xA9"), "\"\xC3\xA9\"");
}

// A backslash becomes \x5C, so that every \x in the result is an escape. A byte outside ASCII
// becomes \xHH, and text over 60 characters is cut to 60 followed by "...".
TEST(Printable, EscapesAndCuts) {
    EXPECT_EQ(Printable("ok #1"), "ok #1");
    EXPECT_EQ(Printable("a\\b"), "a\\x5Cb");
    EXPECT_EQ(Printable(std::string(61, 'x')), std::string(60, 'x') + "...");
    EXPECT_EQ(Printable("\xFF"), "\\xFF");
}

} // namespace
} // namespace tintwell::cli
