// SPDX-License-Identifier: GPL-3.0-or-later
// Picking on Wayland against GNOME's real desktop portal, end to end: the real program as a Wayland
// client of a headless gnome-shell, whose portal (xdg-desktop-portal with its GNOME backend) answers
// PickColor when a click is injected through mutter's RemoteDesktop API. The program is driven and
// read over AT-SPI, as in the weston test; where the click lands is confirmed first with the shell's
// own PickColor, which answers with the colour under it.
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "e2e/atspi.h"
#include "e2e/gnome_session.h"
#include "e2e/x_session.h"

using namespace std::chrono_literals;

// Failures show the texts, not QString's bytes.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tintwell::test {
namespace {

QString gProgram;
std::unique_ptr<TGnomeSession> gSession;

const QSize kMonitor(1024, 768);
const QString kApplication = QStringLiteral("Tintwell");
const QString kUnavailable = QStringLiteral("Picking from the screen is not available in this session: ");
const QString kPortalTip =
    QStringLiteral("Picks from the screen through the desktop portal, which asks you to click the color");
const QStringList kFields = {"Red original",  "Green original",  "Blue original",  "HTML original",
                             "Red inverse",   "Green inverse",   "Blue inverse",   "HTML inverse",
                             "Red corrected", "Green corrected", "Blue corrected", "HTML corrected"};

// Spots near three corners of the monitor (not the top-left one, the Activities corner), well
// inside the edges, where the shell puts none of the program's windows when it centres them.
const QPoint kSpots[] = {{kMonitor.width() - 40, kMonitor.height() - 40},
                         {40, kMonitor.height() - 40},
                         {kMonitor.width() - 40, 80}};

QString Html(const QColor& colour) { return colour.name().toUpper(); }

// Polls until check holds or timeout passes; whether it held.
bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!check()) {
        if (clock.elapsed() >= timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(200);
    }
    return true;
}

QString HtmlOriginal() { return ReadAccessibleText(kApplication, "HTML original", 5s); }

std::map<QString, QString> FieldTexts() {
    std::map<QString, QString> texts;
    for (const QString& field : kFields)
        texts[field] = ReadAccessibleText(kApplication, field, 5s);
    return texts;
}

bool CaptureButtonBack() { return ReadAccessibleNames(kApplication, 1, 5s).count("Capture") > 0; }

// Every accessible name of the program that starts with the error box's message.
QStringList Messages() {
    QStringList messages;
    for (const auto& [name, description] : ReadAccessibleNames(kApplication, 1, 5s))
        if (name.startsWith(kUnavailable))
            messages.push_back(name);
    return messages;
}

// The error box is captioned with the application's title; the windows of the program are not.
bool ErrorBoxShown() {
    return ReadWindowNames(kApplication).count(kApplication) > 0 || !Messages().isEmpty();
}

class PickerOnGnome : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gSession)
            GTEST_SKIP()
                << "gnome-shell is not installed; the tests against GNOME's real desktop portal need it "
                   "(scripts/deps.sh installs it)";
        ASSERT_TRUE(gSession->Started()) << gSession->Failure().toStdString();
        ASSERT_TRUE(FConfig.isValid());
    }
    void TearDown() override {
        if (FProgram.state() != QProcess::NotRunning)
            Stop(FProgram);
    }

    void StartProgram(const QStringList& arguments) {
        QProcessEnvironment environment = gSession->ClientEnvironment();
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("LANG", "C.UTF-8");
        environment.insert("XDG_CONFIG_HOME", FConfig.path());
        FProgram.setProcessEnvironment(environment);
        FProgram.start(gProgram, arguments);
    }

    // Starts the window and opens its picker; empty when both came up, else what went wrong.
    std::string StartWindowAndPicker() {
        FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
        StartProgram({});
        if (!FProgram.waitForStarted(10000))
            return "the program did not start";
        if (!WaitUntil([] { return HtmlOriginal() == "#808080"; }, 40s))
            return "the main window did not show its first colour; the program's windows on the "
                   "accessibility bus: " +
                   ReadWindowNames(kApplication).join(", ").toStdString();
        if (!PressAccessible(kApplication, "Pick a color from screen", 20s) ||
            !WaitUntil(CaptureButtonBack, 20s))
            return "the picker did not open";
        return {};
    }

    // Makes colour the background and puts the pointer on a spot that shows it, as the shell's own
    // pick confirms: the spot is free of the program's windows and the new colour is painted.
    static bool PointAtBackground(const QColor& colour, QString& seen) {
        if (!gSession->SetBackground(colour))
            return false;
        QElapsedTimer clock;
        clock.start();
        do {
            for (const QPoint spot : kSpots) {
                if (!gSession->PointAt(spot))
                    return false;
                const std::optional<QColor> picked = gSession->ShellPickColor(10s);
                seen = picked ? Html(*picked) : QStringLiteral("no answer");
                if (picked == colour)
                    return true;
            }
        } while (clock.elapsed() < 30000);
        return false;
    }

    // Presses Capture and waits until the portal's GNOME backend holds the request, so the shell's
    // picking is on the screen and takes the input that follows.
    static bool CaptureThroughThePortal() {
        return PressAccessible(kApplication, "Capture", 20s) &&
               WaitUntil([] { return gSession->PortalRequestOpen(); }, 30s);
    }

    QTemporaryDir FConfig;
    QProcess FProgram;
};

TEST_F(PickerOnGnome, TwoBackgroundsBecomeTheOriginalExactly) {
    ASSERT_EQ(StartWindowAndPicker(), "");
    const std::multimap<QString, QString> names = ReadAccessibleNames(kApplication, 1, 5s);
    const auto tip = names.find("Screen picking");
    ASSERT_NE(tip, names.end());
    EXPECT_EQ(tip->second, kPortalTip) << "the status bar names the portal path";

    struct TPick {
        QColor Background;
        const char *Red, *Green, *Blue;
    };
    // The second colour proves that the first answer is not kept or read again.
    for (const TPick& pick : {TPick{QColor(0x20, 0xc0, 0x40), "32", "192", "64"},
                              TPick{QColor(0x34, 0x65, 0xa4), "52", "101", "164"}}) {
        SCOPED_TRACE(Html(pick.Background).toStdString());
        QString seen;
        ASSERT_TRUE(PointAtBackground(pick.Background, seen))
            << "the shell's own pick read " << seen.toStdString();
        ASSERT_TRUE(CaptureThroughThePortal()) << "the portal's backend got no request";
        const QString expected = Html(pick.Background);
        EXPECT_TRUE(gSession->ClickUntil([&] { return HtmlOriginal() == expected; }, 30s))
            << "the original reads " << HtmlOriginal().toStdString();
        EXPECT_EQ(ReadAccessibleText(kApplication, "Red original", 5s), pick.Red);
        EXPECT_EQ(ReadAccessibleText(kApplication, "Green original", 5s), pick.Green);
        EXPECT_EQ(ReadAccessibleText(kApplication, "Blue original", 5s), pick.Blue);
        EXPECT_TRUE(WaitUntil(CaptureButtonBack, 10s)) << "the capture did not end";
        EXPECT_FALSE(gSession->PortalRequestOpen()) << "the portal's request stayed open";
    }
    EXPECT_FALSE(ErrorBoxShown());
    EXPECT_EQ(FProgram.state(), QProcess::Running);
}

TEST_F(PickerOnGnome, EscapeCancelsAndChangesNothing) {
    ASSERT_EQ(StartWindowAndPicker(), "");
    QString seen;
    // A background that differs from every field, so a pick that went through would show.
    ASSERT_TRUE(PointAtBackground(QColor(0xff, 0x80, 0x00), seen))
        << "the shell's own pick read " << seen.toStdString();
    const std::map<QString, QString> before = FieldTexts();
    ASSERT_EQ(before.at("HTML original"), "#808080");
    ASSERT_TRUE(CaptureThroughThePortal()) << "the portal's backend got no request";
    EXPECT_TRUE(
        gSession->EscapeUntil([] { return !gSession->PortalRequestOpen() && CaptureButtonBack(); }, 30s))
        << "the cancel did not end the capture";
    EXPECT_EQ(FieldTexts(), before);
    EXPECT_FALSE(ErrorBoxShown()) << "a cancel is no error";
    EXPECT_EQ(FProgram.state(), QProcess::Running);
}

// The one-shot mode: `tintwell --pick` asks the portal at once and prints what it answers.
struct TOneShotCase {
    const char* Name;
    bool Escape;        // cancel with Escape instead of clicking
    const char* Output; // standard output
    int ExitCode;
};

const TOneShotCase kOneShotCases[] = {
    {"ClickPrintsTheColour", false, "#FF8000\n", 0},
    {"EscapePrintsNothing", true, "", 1},
};

class OneShotPickOnGnome : public PickerOnGnome, public ::testing::WithParamInterface<TOneShotCase> {};

TEST_P(OneShotPickOnGnome, AnswersAsThePortalDoes) {
    const TOneShotCase& row = GetParam();
    QString seen;
    ASSERT_TRUE(PointAtBackground(QColor(0xff, 0x80, 0x00), seen))
        << "the shell's own pick read " << seen.toStdString();
    FProgram.setProcessChannelMode(QProcess::SeparateChannels);
    StartProgram({"--pick"});
    ASSERT_TRUE(FProgram.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([] { return gSession->PortalRequestOpen(); }, 40s))
        << "the portal's backend got no request";
    const auto ended = [this] {
        FProgram.waitForFinished(0);
        return FProgram.state() == QProcess::NotRunning;
    };
    ASSERT_TRUE(row.Escape ? gSession->EscapeUntil(ended, 30s) : gSession->ClickUntil(ended, 30s))
        << "tintwell --pick did not end";
    const std::string errors = FProgram.readAllStandardError().toStdString();
    EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(FProgram.exitCode(), row.ExitCode) << errors;
    EXPECT_EQ(QString::fromUtf8(FProgram.readAllStandardOutput()), QString::fromUtf8(row.Output)) << errors;
}

INSTANTIATE_TEST_SUITE_P(, OneShotPickOnGnome, ::testing::ValuesIn(kOneShotCases),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace tintwell::test

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gnome_portal_e2e_test TINTWELL\n");
        return 2;
    }
    tintwell::test::gProgram = QString::fromLocal8Bit(argv[1]);
    // One session for the whole run: the shell takes seconds to start. Made before anything asks
    // for the session bus, which then is the session's own.
    if (tintwell::test::GnomeShellInstalled())
        tintwell::test::gSession = std::make_unique<tintwell::test::TGnomeSession>(tintwell::test::kMonitor);
    const int result = RUN_ALL_TESTS();
    tintwell::test::gSession.reset();
    return result;
}
