// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/cli.h"
#include "cli/run_cli.h"
#include "support/temp_dir.h"

namespace tintwell::cli {
namespace {

using test::ReadWholeFile;
using test::TempDir;

// The palette files the window exports for #4761F0 without recent colours, written apart from the
// code (see the colour tests); the command line must give the same bytes.
std::string Golden(const std::string& name) {
    // Reads a reference palette file from the golden folder whose path is fixed at build time. The
    // result is compared byte for byte, so line endings and trailing bytes count.
    return ReadWholeFile(std::string(TINTWELL_GOLDEN_DIR) + "/" + name);
}

// Runs the command line the way RunWith-based tests do, but tells Run that standard output is a
// terminal. Only that flag decides whether binary types are refused.
Result RunOnTerminal(std::vector<std::string> args) {
    // The input stream stays empty because export reads nothing from standard input.
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int code = Run(args, in, out, err, {.OutputIsTerminal = true});
    return {code, out.str(), err.str()};
}

// One export type. Name becomes the test's name suffix, Type is the value given to --as, and
// Golden is the reference file it must match.
struct TTypeRow {
    const char* Name;
    const char* Type;
    const char* Golden;
};

// Lets gtest print a row by its short name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const TTypeRow& row, std::ostream* out) { *out << row.Name; }

// Each Name must be a valid gtest name and unique, because the generator at the end of this file
// turns it into the test name.
const TTypeRow kTypeRows[] = {
    {"gpl", "gpl", "4761F0.gpl"}, {"css", "css", "4761F0.css"}, {"json", "json", "4761F0.json"},
    {"txt", "txt", "4761F0.txt"}, {"ase", "ase", "4761F0.ase"},
};

class ExportCommand : public ::testing::TestWithParam<TTypeRow> {};

TEST_P(ExportCommand, WritesTheWindowsBytesToOutputOrFile) {
    const std::string expected = Golden(GetParam().Golden);
    // If the golden file read as empty, an equally empty output would pass the comparisons below.
    // So the test stops here instead.
    ASSERT_FALSE(expected.empty());
    // First path: the colour written with '#' and upper-case hex, the type given as a separate
    // argument, and the result on standard output.
    const Result toOutput = RunWith({"export", "#4761F0", "--as", GetParam().Type});
    EXPECT_EQ(toOutput.code, kExitOk) << toOutput.err;
    EXPECT_EQ(toOutput.out, expected);
    EXPECT_EQ(toOutput.err, "");

    const TempDir dir;
    const std::string file = dir.Path(std::string("colours.") + GetParam().Type);
    // Second path: lower-case hex without '#', the "--as=" spelling, and -o. It runs on a terminal
    // so that even ase must succeed, because with -o no bytes reach the terminal.
    const Result toFile =
        RunOnTerminal({"export", "4761f0", "--as=" + std::string(GetParam().Type), "-o", file});
    EXPECT_EQ(toFile.code, kExitOk) << toFile.err;
    EXPECT_EQ(toFile.out, "") << "nothing on standard output with -o";
    EXPECT_EQ(ReadWholeFile(file), expected);
}

// The empty prefix gives test names such as ExportCommand/gpl.
INSTANTIATE_TEST_SUITE_P(, ExportCommand, ::testing::ValuesIn(kTypeRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// 71,97,240 is #4761F0 in decimal (0x47 = 71, 0x61 = 97, 0xF0 = 240). Only the corrected line,
// with its tab and the mode's name capitalised, is checked.
TEST(ExportCommandOptions, CorrectionNamesTheModeAndRgbTextWorks) {
    const Result result = RunWith({"export", "71,97,240", "--as", "txt", "--correction", "average"});
    EXPECT_EQ(result.code, kExitOk);
    EXPECT_NE(result.out.find("#F9DF50\tcorrected (Average)\n"), std::string::npos) << result.out;
}

TEST(ExportCommandOptions, TextToATerminalIsFineBinaryIsNot) {
    const Result text = RunOnTerminal({"export", "4761F0", "--as", "css"});
    EXPECT_EQ(text.code, kExitOk);
    EXPECT_EQ(text.out, Golden("4761F0.css"));
    const Result binary = RunOnTerminal({"export", "4761F0", "--as", "ase"});
    // Binary output to a terminal is a usage error, refused before anything is written.
    EXPECT_EQ(binary.code, kExitUsage);
    EXPECT_EQ(binary.out, "") << "no binary bytes on the terminal";
    EXPECT_NE(binary.err.find("binary"), std::string::npos) << binary.err;
}

TEST(ExportCommandFile, AMissingFolderFailsInOneLineAndMakesNothing) {
    const TempDir dir;
    const std::string file = dir.Path("missing/colours.gpl");
    const Result result = RunWith({"export", "4761F0", "--as", "gpl", "-o", file});
    EXPECT_EQ(result.code, kExitFileFailed);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tintwell-cli: cannot write '" + file + "': No such file or directory\n");
    // The failure must leave the temporary folder empty: no partial file and no "missing" folder
    // created on the way.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
}

TEST(ExportCommandFile, ReplacesAFileWholeKeepingItsPermissionsAndLeavesNoTemporary) {
    const TempDir dir;
    const std::string file = dir.WriteText("colours.css", "old");
    // A mode other than the usual default shows whether the replaced file keeps its own
    // permissions.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(RunWith({"export", "4761F0", "--as", "css", "-o", file}).code, kExitOk);
    EXPECT_EQ(ReadWholeFile(file), Golden("4761F0.css"));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Only the permission bits are compared; the file type bits are masked away.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Exactly one entry, the file itself, means no temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1);
}

TEST(ExportCommandFile, AFolderInTheFilesPlaceFailsAndStays) {
    const TempDir dir;
    std::filesystem::create_directory(dir.Path("colours.gpl"));
    const Result result = RunWith({"export", "4761F0", "--as", "gpl", "-o", dir.Path("colours.gpl")});
    EXPECT_EQ(result.code, kExitFileFailed);
    EXPECT_NE(result.err.find("Is a directory"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("colours.gpl")));
    // The folder is still there and nothing else was created next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1);
}

// One bad command line. Message only has to appear somewhere in standard error.
struct TUsageRow {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

void PrintTo(const TUsageRow& row, std::ostream* out) { *out << row.Name; }

// These rows show that type names are case sensitive. They also show that "--output=" with an
// empty value fails like a bare -o. Finally, --json, an option of other commands, is unknown to
// export.
const TUsageRow kUsageRows[] = {
    {"no_colour", {"export", "--as", "gpl"}, "export needs a colour"},
    {"no_type", {"export", "4761F0"}, "export needs --as with a file type: gpl|css|json|txt|ase"},
    {"unknown_type", {"export", "4761F0", "--as", "png"}, "'png' is not a file type"},
    {"type_upper_case", {"export", "4761F0", "--as", "GPL"}, "'GPL' is not a file type"},
    {"type_missing", {"export", "4761F0", "--as"}, "--as needs a file type"},
    {"bad_colour", {"export", "#4761F", "--as", "gpl"}, "'#4761F' is not a colour"},
    {"second_colour", {"export", "4761F0", "000000", "--as", "gpl"}, "'000000' is a second one"},
    {"bad_correction",
     {"export", "4761F0", "--as", "gpl", "--correction", "full"},
     "'full' is not a correction"},
    {"output_missing", {"export", "4761F0", "--as", "gpl", "-o"}, "-o needs a file name"},
    {"output_empty", {"export", "4761F0", "--as", "gpl", "--output="}, "-o needs a file name"},
    {"unknown_option", {"export", "4761F0", "--as", "gpl", "--json"}, "unknown option '--json' for export"},
};

class ExportCommandUsage : public ::testing::TestWithParam<TUsageRow> {};

// Every usage error must print nothing on standard output and return the usage exit code.
TEST_P(ExportCommandUsage, ExitsTwoWithTheReason) {
    const Result result = RunWith(GetParam().Args);
    EXPECT_EQ(result.code, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().Message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(, ExportCommandUsage, ::testing::ValuesIn(kUsageRows),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace tintwell::cli
