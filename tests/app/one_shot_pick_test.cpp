// SPDX-License-Identifier: GPL-3.0-or-later
// `tintwell --pick` from start to end against the fake platform, one run a test (CTest runs each
// test in a process of its own): what it prints and its exit code for every way a pick ends, that
// the grab is given back on each of them, that a busy grab is tried again, and the portal's path.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "colour/colour.h"
#include "support/fake_platform_services.h"
#include "support/screen_pattern.h"

// As in the start-up tests: fontconfig keeps blocks of its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tintwell {
namespace {

using test::EncodedColor;
using test::TFakePlatformServices;

constexpr std::string_view kPickerKey = "\\Software\\zorVIK\\Quelm\\Forms\\frmColorPicker";
constexpr std::string_view kOwnKey = "\\Software\\zorVIK\\Quelm\\Tintwell";

QImage EncodedScreen() {
    QImage screen(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, test::Encoded(x, y));
    return screen;
}

// The picker window, once the one-shot has made it; null before.
QWidget* Picker() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "frmColorPicker")
            return window;
    return nullptr;
}

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs `tintwell --pick` with arguments; act runs from the event loop once the grab is taken (or,
// on the portal's path, once the portal was asked).
TRun RunPick(TFakePlatformServices& platform, std::function<void()> act,
             std::vector<std::string> arguments = {}) {
    const auto queued = [act] { QTimer::singleShot(0, qApp, act); };
    platform.AfterGrab = queued;
    platform.AfterPickStart = queued;
    arguments.insert(arguments.begin(), {"tintwell", "--pick"});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int count = static_cast<int>(arguments.size());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TRun run;
    run.ExitCode = RunTintwell(count, argv.data(), platform);
    run.Out = testing::internal::GetCapturedStdout();
    run.Err = testing::internal::GetCapturedStderr();
    return run;
}

class OneShotPick : public ::testing::Test {
protected:
    OneShotPick() {
        FPlatform.Screen = EncodedScreen();
        FPlatform.ScreenPixels = FPlatform.Screen.size();
    }
    // Every run ends with nothing grabbed, and the picker's placement stored.
    void ExpectLetGo() {
        EXPECT_EQ(FPlatform.GrabbedFor, nullptr);
        EXPECT_EQ(FPlatform.Releases, 1);
        EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
        EXPECT_NE(std::find(FPlatform.RegistryWrites.begin(), FPlatform.RegistryWrites.end(),
                            std::string(kPickerKey) + "|Left"),
                  FPlatform.RegistryWrites.end());
    }
    TFakePlatformServices FPlatform;
};

// A left click anywhere prints the pixel under it, as hex by default: only the picker was made,
// where its stored placement puts it.
TEST_F(OneShotPick, ALeftClickPrintsThePixelUnderIt) {
    FPlatform.Registry[std::string(kPickerKey)]["Left"] = std::int32_t{301};
    FPlatform.Registry[std::string(kPickerKey)]["Top"] = std::int32_t{202};
    FPlatform.Cursor = {10, 10};
    const TRun run = RunPick(FPlatform, [this] {
        ASSERT_NE(Picker(), nullptr);
        EXPECT_EQ(Picker()->pos(), QPoint(301, 202));
        EXPECT_EQ(FPlatform.GrabbedFor, Picker());
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_TRUE(window == Picker() || !window->isVisible()) << window->objectName().toStdString();
        FPlatform.Press(Qt::LeftButton, {300, 200});
    });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, ColorToHTML(EncodedColor(300, 200)) + "\n");
    ExpectLetGo();
}

TEST_F(OneShotPick, TheFormatNamesTheTextPrinted) {
    const TRun run = RunPick(FPlatform,
                             [this] {
                                 FPlatform.Press(Qt::LeftButton, {300, 200});
                             },
                             {"--format", "rgb"});
    EXPECT_EQ(run.ExitCode, 0);
    const TColor c = EncodedColor(300, 200);
    EXPECT_EQ(run.Out, "rgb(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
                           std::to_string(GetBValue(c)) + ")\n");
}

// The stored area counts here too: 3 x 3 at the screen's corner is not the corner's black.
TEST_F(OneShotPick, AClickPicksTheStoredAreasMedian) {
    FPlatform.Registry[std::string(kOwnKey)]["PickArea"] = std::string("3");
    const TRun run = RunPick(FPlatform, [this] { FPlatform.Press(Qt::LeftButton, {0, 0}); });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "#010101\n");
}

// Return picks under the pointer as it is now, the nudge keys having moved it.
TEST_F(OneShotPick, ReturnPicksUnderThePointerAfterTheNudges) {
    FPlatform.Cursor = {40, 50};
    const TRun run = RunPick(FPlatform, [this] {
        QTest::keyClick(Picker(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(Picker(), Qt::Key_Return);
    });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, ColorToHTML(EncodedColor(30, 50)) + "\n");
    ExpectLetGo();
}

struct TCancelCase {
    const char* Name;
    std::function<void(TFakePlatformServices&)> Cancel;
};
void PrintTo(const TCancelCase& c, std::ostream* out) { *out << c.Name; }

class OneShotCancel : public OneShotPick, public ::testing::WithParamInterface<TCancelCase> {};

// Esc, a right click, a close of the window and a termination signal print nothing and exit with 1,
// though the picker's own stop would have picked; the middle button does nothing.
TEST_P(OneShotCancel, PrintsNothingAndExitsWithOne) {
    FPlatform.Cursor = {20, 30};
    const TRun run = RunPick(FPlatform, [this] {
        // A tick first, so that there is a capture the picker's own stop would pick.
        for (TFakePlatformServices::TFakeTimer* timer : FPlatform.Timers)
            timer->Fire();
        ASSERT_GT(FPlatform.Grabs, 0);
        FPlatform.Press(Qt::MiddleButton, {5, 5});
        GetParam().Cancel(FPlatform);
    });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.find("tintwell:"), std::string::npos) << run.Err;
    ExpectLetGo();
}

const TCancelCase kCancels[] = {
    {"esc", [](TFakePlatformServices&) { QTest::keyClick(Picker(), Qt::Key_Escape); }},
    {"right_click",
     [](TFakePlatformServices& platform) {
         platform.Press(Qt::RightButton, {300, 200});
     }},
    {"window_closed", [](TFakePlatformServices&) { Picker()->close(); }},
    {"sigterm", [](TFakePlatformServices&) { std::raise(SIGTERM); }},
    {"sighup", [](TFakePlatformServices&) { std::raise(SIGHUP); }},
    {"sigint", [](TFakePlatformServices&) { std::raise(SIGINT); }},
};

INSTANTIATE_TEST_SUITE_P(, OneShotCancel, ::testing::ValuesIn(kCancels),
                         [](const ::testing::TestParamInfo<TCancelCase>& c) { return c.param.Name; });

// Another program holding the pointer for a moment is waited out; one that keeps it, or a grab that
// cannot work, ends the pick with the reason.
TEST_F(OneShotPick, ABusyGrabIsTriedAgain) {
    FPlatform.GrabAnswers = {{TGrabOutcome::Busy, "held"}, {TGrabOutcome::Busy, "held"}};
    const TRun run = RunPick(FPlatform, [this] { FPlatform.Press(Qt::LeftButton, {1, 2}); });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(FPlatform.GrabAttempts, 3);
    EXPECT_EQ(run.Out, ColorToHTML(EncodedColor(1, 2)) + "\n");
}

TEST_F(OneShotPick, AGrabHeldTooLongOrRefusedTellsWhy) {
    FPlatform.GrabAnswers.assign(1000, {TGrabOutcome::Busy, "Another program holds the pointer"});
    TRun run = RunPick(FPlatform, [] { FAIL() << "never grabbed"; });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("tintwell: Another program holds the pointer.\n"), std::string::npos) << run.Err;
    EXPECT_GT(FPlatform.GrabAttempts, 10);
    EXPECT_LT(FPlatform.GrabAttempts, 1000) << "it gave up";
    EXPECT_EQ(FPlatform.GrabbedFor, nullptr);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

TEST_F(OneShotPick, AGrabThatCannotWorkEndsAtOnce) {
    FPlatform.GrabAnswers = {{TGrabOutcome::Failed, "The pick cannot start: the X server refused"}};
    const TRun run = RunPick(FPlatform, [] { FAIL() << "never grabbed"; });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(FPlatform.GrabAttempts, 1);
    EXPECT_NE(run.Err.find("tintwell: The pick cannot start: the X server refused.\n"), std::string::npos)
        << run.Err;
}

// Without a path the reason goes to standard error: no grab, no box.
TEST_F(OneShotPick, WithoutAPathTheReasonGoesToStandardError) {
    FPlatform.PickChoice = {TScreenPickPath::None, "the program does not run on an X11 or Wayland display"};
    const TRun run = RunPick(FPlatform, [] { FAIL() << "nothing to act on"; });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("tintwell: Picking from the screen is not available in this session: the program "
                           "does not run on an X11 or Wayland display.\n"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(FPlatform.GrabAttempts, 0);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

// On the portal's path the portal is asked at once, without a grab: its colour is printed, its
// cancel exits with 1, its failure tells why on standard error.
struct TPortalCase {
    const char* Name;
    TScreenPickOutcome Outcome;
    int ExitCode;
    const char* Out;
    const char* Err; // a part of standard error, or ""
};
void PrintTo(const TPortalCase& c, std::ostream* out) { *out << c.Name; }

class OneShotPortal : public OneShotPick, public ::testing::WithParamInterface<TPortalCase> {};

TEST_P(OneShotPortal, AnswersAsThePortalDoes) {
    FPlatform.PickChoice = {TScreenPickPath::Portal, {}};
    const TRun run = RunPick(FPlatform, [this] {
        ASSERT_TRUE(
            FPlatform.AnswerScreenPick(GetParam().Outcome, RGB(51, 102, 153), "no portal on the bus"));
    });
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode);
    EXPECT_EQ(run.Out, GetParam().Out);
    EXPECT_NE(run.Err.find(GetParam().Err), std::string::npos) << run.Err;
    EXPECT_EQ(FPlatform.PickStarts, 1);
    EXPECT_EQ(FPlatform.GrabAttempts, 0);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

const TPortalCase kPortal[] = {
    {"picked", TScreenPickOutcome::Picked, 0, "#336699\n", ""},
    {"cancelled", TScreenPickOutcome::Cancelled, 1, "", ""},
    {"failed", TScreenPickOutcome::Failed, 1, "",
     "tintwell: Picking from the screen is not available in this session: no portal on the bus.\n"},
};

INSTANTIATE_TEST_SUITE_P(, OneShotPortal, ::testing::ValuesIn(kPortal),
                         [](const ::testing::TestParamInfo<TPortalCase>& c) { return c.param.Name; });

} // namespace
} // namespace tintwell
