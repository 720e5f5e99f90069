// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform_services.h"
#include "platform/save_file.h"
#include "support/temp_dir.h"

namespace tintwell {
namespace {

using test::ReadWholeFile;
using test::TempDir;

std::vector<std::string> FilesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveFileWhole, WritesANewFileAndReplacesAnOldOne) {
    const TempDir dir;
    const std::string path = dir.Path("colours.gpl");
    SaveFileWhole(path, std::string("first\0bytes", 11));
    EXPECT_EQ(ReadWholeFile(path), std::string("first\0bytes", 11));
    SaveFileWhole(path, "second");
    EXPECT_EQ(ReadWholeFile(path), "second");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"colours.gpl"}) << "no temporary file is left";
}

// Each failure names the file and leaves what was there, and no temporary file beside it.
struct TFailureRow {
    const char* Name;
    std::function<std::string(const TempDir&)> Target; // makes the situation, gives the name to write
};

void PrintTo(const TFailureRow& row, std::ostream* out) { *out << row.Name; }

const TFailureRow kFailureRows[] = {
    {"folder_missing", [](const TempDir& dir) { return dir.Path("missing/colours.gpl"); }},
    {"name_is_a_folder",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir.Path("colours.gpl"));
         return dir.Path("colours.gpl");
     }},
    {"parent_is_a_file",
     [](const TempDir& dir) {
         dir.WriteText("plain", "not a folder");
         return dir.Path("plain/colours.gpl");
     }},
};

class SaveFileFailure : public ::testing::TestWithParam<TFailureRow> {};

TEST_P(SaveFileFailure, RaisesWithTheNameAndLeavesEverything) {
    const TempDir dir;
    dir.WriteText("keep.txt", "unchanged");
    const std::string target = GetParam().Target(dir);
    const std::vector<std::string> before = FilesIn(dir);
    try {
        SaveFileWhole(target, "new bytes");
        FAIL() << "no error";
    } catch (const EPlatformError& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
    EXPECT_EQ(FilesIn(dir), before);
    EXPECT_EQ(ReadWholeFile(dir.Path("keep.txt")), "unchanged");
}

INSTANTIATE_TEST_SUITE_P(, SaveFileFailure, ::testing::ValuesIn(kFailureRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// Runs body in a child process and gives its exit code; the limits a body sets (a smaller user, a
// file size cap) stay in the child.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// 0: the write raised and the old file stayed as it was; 1: it did not raise; 2: something else.
int ExpectRaised(const std::string& path, const std::string& bytes) {
    try {
        SaveFileWhole(path, bytes);
        return 1;
    } catch (const EPlatformError&) {
        return 0;
    } catch (...) {
        return 2;
    }
}

TEST(SaveFileWhole, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    const TempDir dir;
    const std::string path = dir.WriteText("colours.gpl", "GIMP Palette\nold\n");
    ASSERT_EQ(chmod(dir.Path("").c_str(), 0555), 0);
    // The tests may run as root, whom permissions do not stop: the write then runs as nobody.
    const int code = InChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 3;
        return ExpectRaised(path, "new bytes");
    });
    chmod(dir.Path("").c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadWholeFile(path), "GIMP Palette\nold\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"colours.gpl"});
}

TEST(SaveFileWhole, AFullDiskKeepsTheOldFile) {
    const TempDir dir;
    const std::string path = dir.WriteText("colours.gpl", "GIMP Palette\nold\n");
    // A file size limit fails the write as a full disk does, part way through.
    const int code = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return ExpectRaised(path, std::string(4096, 'x'));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadWholeFile(path), "GIMP Palette\nold\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"colours.gpl"});
}

} // namespace
} // namespace tintwell
