// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/run_cli.h"
#include "support/bmp_builder.h"
#include "support/fixtures.h"
#include "support/jpeg_builder.h"
#include "support/temp_dir.h"

namespace tintwell::cli {
namespace {

using test::TempDir;

// A 5 x 3 bitmap of one colour: its average is each channel plus one (255 stays).
std::vector<std::uint8_t> UniformBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Every pixel gets the same three channel values, whatever its position.
    test::TBmpRecipe recipe;
    recipe.Pixel = [r, g, b](int, int, std::uint8_t rgb[3]) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
    return test::MakeBmp(recipe);
}

// Each test gets a fresh folder holding one gray and one teal bitmap.
class ImageCommands : public ::testing::Test {
protected:
    TempDir dir;
    // Members initialise in declaration order, so dir must stay above gray and teal, whose
    // initialisers write into it.
    std::string gray = dir.Write("gray.bmp", UniformBmp(128, 128, 128));
    // The upper-case ".BMP" extension must still be accepted, since the tests below expect teal to
    // decode.
    std::string teal = dir.Write("teal.BMP", UniformBmp(0, 128, 255));
};

TEST_F(ImageCommands, AverageTextOneLinePerFile) {
    const Result r = RunWith({"average", gray, teal});
    EXPECT_EQ(r.code, kExitOk);
    // 128 + 1 = 129 = 0x81, and teal (0,128,255) becomes (1,129,255), or #0181FF. Colour and path
    // are separated by two spaces.
    EXPECT_EQ(r.out, "#818181  " + gray + "\n#0181FF  " + teal + "\n");
    EXPECT_EQ(r.err, "");
}

// Failures go to standard error in the order the files were given, the good file still prints, and
// the exit code reports the failure.
TEST_F(ImageCommands, AverageGoesOnPastAFailedFile) {
    const std::string gif = dir.Write("image.gif", {1, 2, 3});
    // The file starts with the bitmap signature but stops right after it, so it fails as an
    // invalid bitmap rather than by extension.
    const std::string broken = dir.Write("broken.bmp", {'B', 'M', 0});
    const Result r = RunWith({"average", gif, gray, broken});
    EXPECT_EQ(r.code, kExitFileFailed);
    EXPECT_EQ(r.out, "#818181  " + gray + "\n");
    EXPECT_EQ(r.err, "tintwell-cli: " + gif + ": Unknown picture file extension (.gif)\n" +
                         "tintwell-cli: " + broken + ": Bitmap image is not valid\n");
}

// Several files at once: the same results, in the order of the files, whatever finishes first.
TEST_F(ImageCommands, AverageWithJobsKeepsTheOrderOfTheFiles) {
    // Twelve distinct colours: red i*20 (at most 220), green 64 and blue 255-i, so each line can
    // be told apart.
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        std::string name = std::to_string(i);
        name += ".bmp";
        files.push_back(dir.Write(
            name, UniformBmp(static_cast<std::uint8_t>(i * 20), 64, static_cast<std::uint8_t>(255 - i))));
    }
    // The broken file sits at index 5 among 13, so a failure falls in the middle of the work.
    files.insert(files.begin() + 5, dir.Write("broken.bmp", {'B', 'M', 0}));
    std::vector<std::string> one = {"average", "--jobs", "1"};
    one.insert(one.end(), files.begin(), files.end());
    const Result sequential = RunWith(one);
    ASSERT_EQ(sequential.code, kExitFileFailed);
    // Twelve good files give twelve lines; the broken one gives none.
    ASSERT_EQ(std::count(sequential.out.begin(), sequential.out.end(), '\n'), 12);
    // The job counts include 64, more than the 13 files.
    for (const char* jobs : {"--jobs=2", "--jobs=4", "--jobs=64"}) {
        std::vector<std::string> many = {"average", jobs, "--json"};
        many.insert(many.end(), files.begin(), files.end());
        // The one-job JSON run is the reference each parallel run must match, in output, errors
        // and code.
        std::vector<std::string> oneJson = {"average", "--jobs=1", "--json"};
        oneJson.insert(oneJson.end(), files.begin(), files.end());
        const Result parallel = RunWith(many);
        const Result reference = RunWith(oneJson);
        EXPECT_EQ(parallel.out, reference.out) << jobs;
        EXPECT_EQ(parallel.err, reference.err) << jobs;
        EXPECT_EQ(parallel.code, kExitFileFailed) << jobs;
        // Removing "--json" at index 2 turns the same parallel run into text output, which must
        // equal the sequential text.
        many.erase(many.begin() + 2); // and as text
        EXPECT_EQ(RunWith(many).out, sequential.out) << jobs;
    }
    // Worked values: file 0 is (0,64,255) and becomes (1,65,255), or #0141FF. File 1 is
    // (20,64,254) and becomes (21,65,255), or #1541FF.
    std::string firstTwo = "#0141FF  ";
    firstTwo.append(files[0]).append("\n#1541FF  ").append(files[1]);
    EXPECT_NE(sequential.out.find(firstTwo), std::string::npos) << sequential.out;
}

// A file that fails keeps its place in the JSON array, with "error" where "average" would be.
TEST_F(ImageCommands, AverageJsonCarriesErrorsInPlace) {
    const std::string icon = dir.Write("blue.ico", test::IconFixtures().front().Bytes);
    const Result r = RunWith({"average", "--json", gray, icon});
    EXPECT_EQ(r.code, kExitFileFailed);
    EXPECT_EQ(r.out, "[{\"file\":" + JsonString(gray) + ",\"average\":\"#818181\"},{\"file\":" +
                         JsonString(icon) + ",\"error\":\"Cannot assign a TIcon to a TBitmap\"}]\n");
}

// --format puts the chosen format's text where #RRGGBB stood, in the text and in the JSON alike; a
// file that fails is reported as without it. #818181 is 129/255 = 50.6% light.
TEST_F(ImageCommands, AverageInAChosenFormat) {
    const Result text = RunWith({"average", "--format", "rgb", gray, teal});
    EXPECT_EQ(text.code, kExitOk);
    // rgb prints the same averaged channels in decimal, 129 for 0x81.
    EXPECT_EQ(text.out, "rgb(129, 129, 129)  " + gray + "\nrgb(1, 129, 255)  " + teal + "\n");
    const std::string broken = dir.Write("broken.bmp", {'B', 'M', 0});
    // Two jobs with the broken file in the middle still give entries in file order. Teal
    // (1,129,255) has hue 60*(4 + (1-129)/254), about 209.8, which rounds to 210.
    const Result json = RunWith({"average", "--json", "--format=hsl", "--jobs", "2", gray, broken, teal});
    EXPECT_EQ(json.code, kExitFileFailed);
    EXPECT_EQ(json.out, "[{\"file\":" + JsonString(gray) +
                            ",\"average\":\"hsl(0, 0%, 51%)\"},{\"file\":" + JsonString(broken) +
                            ",\"error\":\"Bitmap image is not valid\"},{\"file\":" + JsonString(teal) +
                            ",\"average\":\"hsl(210, 100%, 50%)\"}]\n");
    // hex gives the same output as no --format at all.
    EXPECT_EQ(RunWith({"average", "--format", "hex", gray}).out, RunWith({"average", gray}).out);
}

TEST_F(ImageCommands, StatsJsonForChosenPlanes) {
    // A plane can be named or numbered. Planes are reported in command-line order, and plane 0 is
    // reported as "gray".
    const Result r = RunWith({"stats", "--plane", "blue", "--plane=0", "--json", teal});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // N is 15 because the bitmap is 5 by 3 pixels.
    EXPECT_EQ(r.out,
              "{\"file\":" + JsonString(teal) +
                  ",\"planes\":[{\"plane\":\"blue\",\"N\":15,\"Minimum\":255,\"Maximum\":255,\"Mode\":255,"
                  "\"Median\":255,\"Mean\":255,\"StandardDeviation\":0,\"Skewness\":0,\"Kurtosis\":0},"
                  "{\"plane\":\"gray\",\"N\":15,\"Minimum\":127,\"Maximum\":127,\"Mode\":127,\"Median\":128,"
                  "\"Mean\":127,\"StandardDeviation\":0,\"Skewness\":0,\"Kurtosis\":0}]}\n");
}

TEST_F(ImageCommands, StatsDefaultsToTheThreeChannels) {
    const Result r = RunWith({"stats", gray});
    EXPECT_EQ(r.code, kExitOk);
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the red line.
    EXPECT_EQ(r.out.rfind("red: N 15, Minimum 128, Maximum 128, Mode 128, Median 129, Mean 128, ", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("\ngreen: "), std::string::npos);
    EXPECT_NE(r.out.find("\nblue: "), std::string::npos);
}

// The deviations of 1, 41, 81, 121, 161 from 81 are ±80, ±40 and 0. Their squares sum to 16000 per
// row and 48000 over three rows, and N is 15. Kurtosis is 3200² over 3200² × 1.7, giving 1.7.
TEST_F(ImageCommands, StatsPrintsRealsWithSeventeenDigits) {
    test::TBmpRecipe recipe; // the default recipe's red levels 1, 41, 81, 121, 161 in every row
    const std::string path = dir.Write("ramp.bmp", test::MakeBmp(recipe));
    const Result r = RunWith({"stats", "--plane", "red", "--json", path});
    // sqrt(48000 / 14) as "%.17g" writes it (the 17th digit is a trailing zero, dropped).
    EXPECT_NE(r.out.find("\"Median\":82,\"Mean\":81,\"StandardDeviation\":58.55400437691199,\"Skewness\":0,"
                         "\"Kurtosis\":1.7}"),
              std::string::npos)
        << r.out;
}

TEST_F(ImageCommands, HistogramCountsEveryPixel) {
    const Result text = RunWith({"histogram", "--plane", "green", teal});
    EXPECT_EQ(text.code, kExitOk);
    std::istringstream lines(text.out);
    long total = 0;
    int level = 0;
    long count = 0;
    int rows = 0;
    // Reads "level count" pairs until the text ends.
    while (lines >> level >> count) {
        EXPECT_EQ(level, rows);
        // All 15 teal pixels have green 128; every other level must show 0.
        EXPECT_EQ(count, level == 128 ? 15 : 0);
        total += count;
        ++rows;
    }
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(total, 15);
    const Result json = RunWith({"histogram", "--json", "--plane", "luminance", gray});
    // In JSON form the counts start at level 0, and the gray bitmap has no pixels at the lowest
    // levels.
    EXPECT_EQ(json.out.rfind("{\"plane\":\"luminance\",\"counts\":[0,0,", 0), 0u);
}

TEST_F(ImageCommands, InfoNamesTheClassAndItsParticulars) {
    test::TJpegRecipe recipe;
    recipe.Kind = test::TJpegKind::Grayscale;
    recipe.Progressive = true;
    const std::string jpeg = dir.Write("photo.jpeg", test::MakeJpeg(recipe));
    // The JPEG's grayscale and progressive flags appear only in its own info. The bitmap and the
    // icon get class, width and height only.
    EXPECT_EQ(RunWith({"info", "--json", jpeg}).out, "{\"file\":" + JsonString(jpeg) +
                                                         ",\"class\":\"TJPEGImage\",\"width\":16,\"height\":"
                                                         "16,\"grayscale\":true,\"progressive\":true}\n");
    EXPECT_EQ(RunWith({"info", gray}).out, "class: TBitmap\nwidth: 5\nheight: 3\n");
    const std::string icon = dir.Write("blue.ico", test::IconFixtures().front().Bytes);
    EXPECT_EQ(RunWith({"info", icon}).out, "class: TIcon\nwidth: 16\nheight: 16\n");
}

// ---- Pictures the decoder had to complete: counted as decoded, and said so.

constexpr const char* kEndsEarly = "The JPEG data ends early; the missing part counts in the colour";
// The same sentences serve as warnings, in lenient mode, and as errors, under --strict.
constexpr const char* kCorrupt =
    "The JPEG data is corrupt and could not all be decoded; the missing part counts in the colour";
constexpr const char* kUnreadable =
    "Strips or tiles of the TIFF image could not be read; the missing part counts in the colour";

// One damaged fixture run through one command, with its expected exit code, standard error lines
// and output.
struct WarningCase {
    const char* name;
    const char* file; // one of the damaged fixtures
    std::vector<std::string> options;
    int code;
    // What standard error holds; FILE stands for the file's path.
    std::vector<std::string> errLines;
    // What standard output begins with (FILE as above); for JSON, the whole of it.
    std::string out;
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

// Replaces each "FILE" with the path. The search resumes after the inserted path, so a path that
// itself contains "FILE" is not replaced again.
std::string WithFile(std::string text, const std::string& file) {
    for (std::size_t at = text.find("FILE"); at != std::string::npos;
         at = text.find("FILE", at + file.size()))
        text.replace(at, 4, file);
    return text;
}

// Lenient runs succeed and prefix the message with "warning:". Strict runs fail, print the message
// without that prefix, and either print no text or put the message in the JSON entry as its error.
// An out of "#" only checks that a colour line starts the output.
const WarningCase kWarnings[] = {
    {"average_cut_jpeg",
     "cut.jpg",
     {"average"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kEndsEarly},
     "#"},
    {"average_corrupt_jpeg",
     "corrupt.jpg",
     {"average"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kCorrupt},
     "#"},
    {"average_bad_strip",
     "bad_strip.tif",
     {"average"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kUnreadable},
     "#"},
    {"average_whole_jpeg", "whole.jpg", {"average"}, kExitOk, {}, "#"},
    {"average_json",
     "cut.jpg",
     {"average", "--json", "--format", "hex-bare"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kEndsEarly},
     std::string("[{\"file\":\"FILE\",\"average\":\"AVERAGE\",\"warnings\":[\"") + kEndsEarly + "\"]}]\n"},
    {"average_json_whole_has_no_warnings",
     "whole.tif",
     {"average", "--json", "--format", "hex-bare"},
     kExitOk,
     {},
     "[{\"file\":\"FILE\",\"average\":\"AVERAGE\"}]\n"},
    {"average_strict",
     "bad_strip.tif",
     {"average", "--strict"},
     kExitFileFailed,
     {std::string("tintwell-cli: FILE: ") + kUnreadable},
     ""},
    {"average_strict_json",
     "cut.jpg",
     {"average", "--strict", "--json"},
     kExitFileFailed,
     {std::string("tintwell-cli: FILE: ") + kEndsEarly},
     std::string("[{\"file\":\"FILE\",\"error\":\"") + kEndsEarly + "\"}]\n"},
    {"average_strict_whole", "whole.jpg", {"average", "--strict"}, kExitOk, {}, "#"},
    {"stats",
     "corrupt.jpg",
     {"stats", "--plane", "gray"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kCorrupt},
     "gray: N 3072, "},
    {"stats_json",
     "cut_progressive.jpg",
     {"stats", "--json", "--plane", "red"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kEndsEarly},
     "{\"file\":\"FILE\",\"planes\":[{\"plane\":\"red\",\"N\":3072,"},
    {"stats_strict",
     "corrupt.jpg",
     {"stats", "--strict"},
     kExitFileFailed,
     {std::string("tintwell-cli: FILE: ") + kCorrupt},
     ""},
    {"histogram",
     "bad_strip.tif",
     {"histogram", "--plane", "blue"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kUnreadable},
     "0 "},
    {"histogram_json",
     "bad_strip.tif",
     {"histogram", "--json", "--plane", "blue"},
     kExitOk,
     {std::string("tintwell-cli: warning: FILE: ") + kUnreadable},
     "{\"plane\":\"blue\",\"counts\":["},
    {"histogram_strict",
     "cut.jpg",
     {"histogram", "--plane=red", "--strict"},
     kExitFileFailed,
     {std::string("tintwell-cli: FILE: ") + kEndsEarly},
     ""},
};

class DamagedPictures : public ::testing::TestWithParam<WarningCase> {
protected:
    // A name missing from the fixtures throws, which fails the test instead of leaving it with no
    // file to read.
    std::string Write(const std::string& name) {
        for (const test::TFixtureFile& file : test::DamagedFixtures())
            if (file.Name == name)
                return dir.Write(name, file.Bytes);
        throw std::runtime_error("no damaged fixture " + name);
    }

    TempDir dir;
};

TEST_P(DamagedPictures, AreCountedAndReported) {
    const WarningCase& c = GetParam();
    const std::string file = Write(c.file);
    std::vector<std::string> args = c.options;
    args.push_back(file);
    // The file goes last, after the case's options.
    const Result r = RunWith(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    std::string err;
    for (const std::string& line : c.errLines)
        err.append(WithFile(line, file)).append("\n");
    EXPECT_EQ(r.err, err);
    // A separate bare-hex run supplies the six-digit colour for AVERAGE, so the test checks only
    // where the colour sits, not its value.
    std::string out = WithFile(c.out, file);
    // The colour itself is the road's, held to the window's elsewhere; here it only has its place.
    if (const std::size_t at = out.find("AVERAGE"); at != std::string::npos)
        out.replace(at, 7, RunWith({"average", "--format", "hex-bare", file}).out.substr(0, 6));
    // An expected output ending in a newline is the whole output; otherwise it is only a prefix.
    if (c.out.ends_with("\n"))
        EXPECT_EQ(r.out, out);
    else
        EXPECT_EQ(r.out.substr(0, out.size()), out) << r.out;
}

INSTANTIATE_TEST_SUITE_P(, DamagedPictures, ::testing::ValuesIn(kWarnings),
                         [](const auto& row) { return std::string(row.param.name); });

// The expected messages take paths[1] as cut.jpg and paths[2] as corrupt.jpg. They therefore rely
// on the order in which the fixtures are listed.
TEST(DamagedPicturesAmongOthers, StrictFailsOnlyTheDamagedFileAndTheOthersGoOn) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const test::TFixtureFile& file : test::DamagedFixtures())
        if (file.Name == "whole.jpg" || file.Name == "cut.jpg" || file.Name == "corrupt.jpg")
            paths.push_back(dir.Write(file.Name, file.Bytes));
    std::vector<std::string> args = {"average", "--jobs", "2"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Result lenient = RunWith(args);
    EXPECT_EQ(lenient.code, kExitOk);
    EXPECT_EQ(std::count(lenient.out.begin(), lenient.out.end(), '\n'), 3) << lenient.out;
    // Both damaged files warn but still count, so all three lines print and the code is OK.
    EXPECT_EQ(lenient.err, "tintwell-cli: warning: " + paths[1] + ": " + kEndsEarly + "\n" +
                               "tintwell-cli: warning: " + paths[2] + ": " + kCorrupt + "\n");
    args.push_back("--strict");
    const Result strict = RunWith(args);
    EXPECT_EQ(strict.code, kExitFileFailed);
    // Under --strict only the undamaged file's line remains, and it is identical to the first
    // lenient line.
    EXPECT_EQ(strict.out, lenient.out.substr(0, lenient.out.find('\n') + 1)) << "the whole file still counts";
    EXPECT_EQ(strict.err, "tintwell-cli: " + paths[1] + ": " + kEndsEarly + "\n" +
                              "tintwell-cli: " + paths[2] + ": " + kCorrupt + "\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* errorPart;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// No a.bmp exists, so each of these must fail on usage before any file is opened. Plane 16 and
// "+1" are refused while plane 0 is taken. Jobs 0 and 1025 are refused while 64 is taken. Options
// after a file name are still parsed.
const UsageCase kUsage[] = {
    {"average_without_files", {"average", "--json"}, "average needs at least one file"},
    {"stats_two_files", {"stats", "a.bmp", "b.bmp"}, "stats takes exactly one file"},
    {"histogram_without_plane", {"histogram", "a.bmp"}, "histogram needs exactly one --plane"},
    {"histogram_two_planes",
     {"histogram", "--plane", "red", "--plane", "blue", "a.bmp"},
     "exactly one --plane"},
    {"unknown_plane", {"stats", "--plane", "purple", "a.bmp"}, "'purple' is not a plane"},
    {"plane_out_of_range", {"stats", "--plane", "16", "a.bmp"}, "'16' is not a plane"},
    {"plane_with_sign", {"stats", "--plane", "+1", "a.bmp"}, "'+1' is not a plane"},
    {"plane_missing_value", {"stats", "a.bmp", "--plane"}, "--plane needs"},
    {"plane_on_average", {"average", "--plane", "red", "a.bmp"}, "unknown option '--plane' for average"},
    {"info_without_file", {"info"}, "info takes exactly one file"},
    {"no_jobs", {"average", "--jobs", "0", "a.bmp"}, "'0' is not a number of jobs"},
    {"jobs_not_a_number", {"average", "--jobs=two", "a.bmp"}, "'two' is not a number of jobs"},
    {"too_many_jobs", {"average", "--jobs", "1025", "a.bmp"}, "'1025' is not a number of jobs"},
    {"jobs_missing_value", {"average", "a.bmp", "--jobs"}, "--jobs needs a number"},
    {"jobs_on_stats", {"stats", "--jobs", "2", "a.bmp"}, "unknown option '--jobs' for stats"},
    {"average_format_all",
     {"average", "--format", "all", "a.bmp"},
     "average takes one format name, not a list or all"},
    {"average_format_list", {"average", "--format=hex,rgb", "a.bmp"}, "average takes one format name"},
    {"average_format_unknown", {"average", "--format", "HEX", "a.bmp"}, "'HEX' is not a format; use hex, "},
    {"average_format_missing_value", {"average", "a.bmp", "--format"}, "--format needs a format name"},
    {"format_on_stats", {"stats", "--format", "hex", "a.bmp"}, "unknown option '--format' for stats"},
    {"strict_on_info", {"info", "--strict", "a.bmp"}, "unknown option '--strict' for info"},
};

class ImageCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ImageCommandUsage, ExitTwoWithAReason) {
    const Result r = RunWith(GetParam().args);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().errorPart), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(, ImageCommandUsage, ::testing::ValuesIn(kUsage),
                         [](const auto& row) { return std::string(row.param.name); });

// The escape character is shown as \x1B, so a file name cannot send control sequences to the
// terminal.
TEST(ImageCommandFiles, ControlCharactersInNamesAreEscapedInMessages) {
    const Result r = RunWith({"average", "bad\x1b[2Jname.gif"});
    EXPECT_EQ(r.err, "tintwell-cli: bad\\x1B[2Jname.gif: Unknown picture file extension (.gif)\n");
}

// After "--", "--json.gif" is a file name, so it fails on its extension rather than as an unknown
// option.
TEST(ImageCommandFiles, DashDashEndsOptions) {
    const Result r = RunWith({"average", "--", "--json.gif"});
    EXPECT_EQ(r.err, "tintwell-cli: --json.gif: Unknown picture file extension (.gif)\n");
}

} // namespace
} // namespace tintwell::cli
