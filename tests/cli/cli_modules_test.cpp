// SPDX-License-Identifier: GPL-3.0-or-later
// The real tintwell-cli: which libraries each command maps (the dynamic loader's own account,
// LD_DEBUG=files), and a clear error when a module is missing.
//   cli_modules_test PATH_OF_TINTWELL_CLI
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tintwell::test {
namespace {

// Absolute path of the program under test. main sets it from its one argument before any test
// runs; every run starts it, and the test without modules copies it.
std::string gProgram;

// The outcome of one run. Code is the exit status, or -1 when the program did not exit normally,
// for example when it was ended by a signal.
struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err; // the loader's account comes here too
};

// Wraps text in single quotes for the shell, so blanks and $ stay literal. Each single quote
// inside becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs program through the shell from inside folder, with LD_DEBUG set for that one command only.
// Standard input comes from the file "stdin", written first, and both outputs go to files that are
// read back. arguments is not quoted, so the shell splits it at blanks, which the command cases
// depend on.
TRun RunProgram(const TempDir& folder, const std::string& program, const std::string& arguments,
                const std::string& input = {}) {
    folder.WriteText("stdin", input);
    const std::string command = "cd " + Quoted(folder.Path("")) + " && LD_DEBUG=files " + Quoted(program) +
                                " " + arguments + " <stdin >stdout 2>stderr";
    // std::system gives a wait status, not an exit code; WIFEXITED and WEXITSTATUS take the code
    // out of it.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(folder.Path("stdout")),
            ReadWholeFile(folder.Path("stderr"))};
}

// The loader names each file it maps as "file=NAME" (a path for what is opened by dlopen).
bool Maps(const TRun& run, const std::string& library) {
    // Visits each "file=" in turn. The next search starts one past the last match, so no match is
    // counted twice and the loop always moves forward.
    for (std::size_t at = run.Err.find("file="); at != std::string::npos;
         at = run.Err.find("file=", at + 1)) {
        const std::size_t end = run.Err.find_first_of(" \n", at);
        // The name runs from just after the five characters of "file=" to the next blank or
        // newline. When neither follows, npos is used as the length, which takes the rest of the
        // text.
        const std::string name = run.Err.substr(at + 5, end == std::string::npos ? end : end - at - 5);
        const std::size_t slash = name.rfind('/');
        // Only the part after the last slash is compared, and library only has to be a prefix of
        // it. So "libjpeg" matches a loader line naming "/a/b/libjpeg.so.8", and a module opened
        // by full path matches by its base name.
        if (name.compare(slash == std::string::npos ? 0 : slash + 1, library.size(), library) == 0)
            return true;
    }
    // Also reached when the loader printed nothing at all.
    return false;
}

struct TCommandCase {
    const char* Name;
    std::string Arguments;
    std::string Input;
    // Each entry here must be found by Maps, and each entry of NotMapped must not be.
    std::vector<std::string> Mapped; // libraries whose names start so
    std::vector<std::string> NotMapped;
};

// For commands that read no image: none of the Qt 6, JPEG or TIFF libraries, and none of the
// program's own modules, may be mapped.
const std::vector<std::string> kNothingExtra = {"libQt6", "libjpeg", "libtiff", "tintwell-cli-"};

// Averaging, statistics and histograms of JPEG, TIFF and 24-bit BMP files must map the stream
// module, plus the format's decoder where one exists, and must not map Qt or the bitmap module.
// The palette BMP, the icon and info map the bitmap module together with Qt Gui.
std::vector<TCommandCase> Cases() {
    return {
        {"show", "show 808080", "", {}, kNothingExtra},
        {"show_from_input", "show -", "#102030\n1,2,3\n", {}, kNothingExtra},
        {"show_formats_from_input", "show - --format all", "#102030\n1,2,3\n", {}, kNothingExtra},
        {"contrast", "contrast 4761F0 FFFFFF --json", "", {}, kNothingExtra},
        {"export", "export 4761F0 --as gpl", "", {}, kNothingExtra},
        {"help", "--help", "", {}, kNothingExtra},
        {"version", "--version", "", {}, kNothingExtra},
        {"average_jpeg",
         "average colour.jpg",
         "",
         {"tintwell-cli-stream.so", "libjpeg"},
         {"libQt6", "tintwell-cli-bitmap"}},
        {"stats_tiff",
         "stats palette8_lzw.tif",
         "",
         {"tintwell-cli-stream.so", "libtiff"},
         {"libQt6", "tintwell-cli-bitmap"}},
        {"histogram_bmp",
         "histogram --plane red rgb24.bmp",
         "",
         {"tintwell-cli-stream.so"},
         {"libQt6", "tintwell-cli-bitmap"}},
        {"average_palette_bmp", "average indexed8.bmp", "", {"tintwell-cli-bitmap.so", "libQt6Gui"}, {}},
        {"info_icon", "info blue16.ico", "", {"tintwell-cli-bitmap.so", "libQt6Gui"}, {}},
        {"info_jpeg", "info colour.jpg", "", {"tintwell-cli-bitmap.so", "libQt6Gui"}, {}},
    };
}

void PrintTo(const TCommandCase& command, std::ostream* out) { *out << command.Arguments; }

class CliModules : public ::testing::TestWithParam<TCommandCase> {
protected:
    // Each test gets a fresh folder holding every fixture file. RunProgram changes into that
    // folder, so bare file names in the arguments resolve there.
    void SetUp() override {
        for (auto&& list : {BmpFixtures(), JpegFixtures(), TiffFixtures(), IconFixtures()})
            for (const TFixtureFile& file : list)
                folder.Write(file.Name, file.Bytes);
    }
    TempDir folder;
};

TEST_P(CliModules, MapsOnlyWhatTheCommandUses) {
    const TRun run = RunProgram(folder, gProgram, GetParam().Arguments, GetParam().Input);
    // The loader's account can be long, so only its last 2000 characters are shown when the run
    // fails.
    ASSERT_EQ(run.Code, 0) << run.Err.substr(run.Err.size() > 2000 ? run.Err.size() - 2000 : 0);
    EXPECT_FALSE(run.Out.empty());
    for (const std::string& library : GetParam().Mapped)
        EXPECT_TRUE(Maps(run, library)) << library;
    for (const std::string& library : GetParam().NotMapped)
        EXPECT_FALSE(Maps(run, library)) << library;
}

INSTANTIATE_TEST_SUITE_P(, CliModules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCommandCase>& command) {
                             return command.param.Name;
                         });

// A copy of the program in a folder that holds no modules. An image command must then exit with 1
// and name the module it could not load, while show, which needs no module, still prints its
// colour.
TEST(CliWithoutModules, NamesTheMissingModuleAndStillShowsColours) {
    TempDir folder;
    const std::string lonely = folder.Path("tintwell-cli");
    std::filesystem::copy_file(gProgram, lonely);
    // Gives the owner read, write and execute on the copy, so the shell can start it, and replaces
    // its other permission bits.
    std::filesystem::permissions(lonely, std::filesystem::perms::owner_all);
    for (const TFixtureFile& file : JpegFixtures())
        folder.Write(file.Name, file.Bytes);
    const TRun average = RunProgram(folder, lonely, "average colour.jpg");
    EXPECT_EQ(average.Code, 1);
    EXPECT_NE(
        average.Err.find("tintwell-cli: colour.jpg: cannot load the image reader tintwell-cli-stream.so"),
        std::string::npos)
        << average.Err.substr(0, 2000);
    const TRun show = RunProgram(folder, lonely, "show 808080");
    EXPECT_EQ(show.Code, 0);
    EXPECT_NE(show.Out.find("#808080"), std::string::npos);
}

} // namespace
} // namespace tintwell::test

int main(int argc, char** argv) {
    // The last argument 0 keeps a QT_QPA_PLATFORM that is already set. Otherwise Qt draws
    // offscreen, so no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv); // the icon fixture comes from Qt's icon writer
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken out its own flags. Exactly one argument must be left, the
    // path of the program; anything else is a usage error with exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: cli_modules_test PATH_OF_TINTWELL_CLI\n");
        return 2;
    }
    // Made absolute because RunProgram changes directory before it starts the program.
    tintwell::test::gProgram = std::filesystem::absolute(argv[1]).string();
    return RUN_ALL_TESTS();
}
