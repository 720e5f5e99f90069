// SPDX-License-Identifier: GPL-3.0-or-later
// The screen picker end to end: the real program on an Xvfb root of 3840 x 1600 split by xrandr
// into a primary monitor of 2560 x 1600 and a second one of 1280 x 1024 to its right, the root
// painted with a pattern whose pixels encode their coordinates. The picker is opened with its
// button and started with Alt+C; the pointer goes where xdotool puts it; Esc stops; the main
// window's "original average" swatch, read over AT-SPI, must then describe the pattern's pixel under
// the pointer. Once as it is, once with QT_SCALE_FACTOR=2, where every point is a device pixel that
// Qt's logical coordinates cannot name. The nudge keys move the pointer by device pixels, and
// `tintwell --pick` picks once with pointer and keyboard grabbed, printing what it picked.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

#include "colour/colour.h"
#include "e2e/atspi.h"
#include "e2e/x_session.h"

using namespace std::chrono_literals;

namespace tintwell::test {
namespace {

QString gProgram;
constexpr QSize kRoot(3840, 1600);

QString Hex(QRgb rgb) { return QString::fromStdString(ColorToHTML(RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)))); }

// The description of the main window's current-colour swatch, once it is `expected` (or the last
// one seen after timeout).
QString WaitForCurrentColour(const QString& expected, std::chrono::milliseconds timeout = 20s) {
    QElapsedTimer clock;
    clock.start();
    QString seen;
    do {
        // The column label carries the same words; the swatch is the one described.
        const auto names = ReadAccessibleNames("Tintwell", 1, 5s);
        const auto [first, last] = names.equal_range("original average");
        seen.clear();
        for (auto it = first; it != last; ++it)
            if (!it->second.isEmpty())
                seen = it->second;
        if (seen == expected)
            break;
        QThread::msleep(200);
    } while (clock.elapsed() < timeout.count());
    return seen;
}

class PickerOnX : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(FConfig.isValid()); }
    void TearDown() override {
        if (FProgram.state() != QProcess::NotRunning)
            Stop(FProgram);
    }

    int Ratio() const { return GetParam(); }

    // The program's environment: English, its own settings folder, the test's scale.
    QProcessEnvironment ProgramEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANG", "C.UTF-8");
        environment.insert("XDG_CONFIG_HOME", FConfig.path());
        if (Ratio() != 1)
            environment.insert("QT_SCALE_FACTOR", QString::number(Ratio()));
        return environment;
    }

    // Starts the program and opens the picker with its button; false when a window did not come.
    bool StartAndOpenPicker() {
        QProcessEnvironment environment = ProgramEnvironment();
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        FProgram.setProcessEnvironment(environment);
        FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
        FProgram.start(gProgram, QStringList());
        if (!FProgram.waitForStarted(10000))
            return false;
        FMain = WaitForWindow(QStringLiteral("Tintwell " TINTWELL_PROJECT_VERSION), 30s);
        if (FMain == 0)
            return false;
        FMainClient = WindowGeometry(FMain);
        // Up and accessible, with its first colour shown, before the first click.
        if (WaitForCurrentColour("#808080") != "#808080")
            return false;
        const QPoint button = FMainClient.topLeft() + QPoint(8, 8) * Ratio(); // pbColorPicker, 17 x 17
        XDoTool({"mousemove", "--sync", QString::number(button.x()), QString::number(button.y())});
        QElapsedTimer clock;
        clock.start();
        do {
            XDoTool({"click", "1"});
            FPicker = WaitForWindow("Color Picker", 2s);
        } while (FPicker == 0 && clock.elapsed() < 20000);
        return FPicker != 0;
    }

    // Starts a capture with the button's mnemonic, in the picker window.
    void StartCapture() {
        XDoTool({"windowfocus", "--sync", QString::number(FPicker)});
        XDoTool({"key", "alt+c"});
        QThread::msleep(300);
    }

    // Points at a screen pixel long enough for ticks to copy the square around it.
    static void PointAt(QPoint at) {
        XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(400);
    }

    QTemporaryDir FConfig;
    QProcess FProgram;
    unsigned long FMain = 0;
    unsigned long FPicker = 0;
    QRect FMainClient;
};

// Esc after pointing: the pixel under the pointer becomes the main window's colour, on either
// monitor, at the corners and at odd device pixels; a matrix above the designed maximum of 201
// picks the same way.
TEST_P(PickerOnX, EscPicksThePixelUnderThePointer) {
    ASSERT_TRUE(StartAndOpenPicker());
    const QList<QPoint> points = {{0, 0}, {2559, 1599}, {3839, 1023}, {3001, 501}, {2201, 1301}};
    for (const QPoint at : points) {
        StartCapture();
        PointAt(at);
        XDoTool({"key", "Escape"});
        EXPECT_EQ(WaitForCurrentColour(Hex(Encoded(at.x(), at.y()))), Hex(Encoded(at.x(), at.y())))
            << at.x() << "," << at.y();
    }
    // Twenty pages up from 21: 221, beyond the design maximum, allowed once capturing.
    StartCapture();
    XDoTool({"key", "--repeat", "20", "Prior"});
    const QPoint at(2301, 1501);
    PointAt(at);
    XDoTool({"key", "Escape"});
    EXPECT_EQ(WaitForCurrentColour(Hex(Encoded(at.x(), at.y()))), Hex(Encoded(at.x(), at.y())));
}

// A left click on the main window's preview while capturing picks the preview's pixel there.
TEST_P(PickerOnX, ALeftClickOnThePreviewPicksItsPixel) {
    ASSERT_TRUE(StartAndOpenPicker());
    StartCapture();
    const QPoint at = FMainClient.topLeft() + QPoint(18 + 101, 17 + 51) * Ratio();
    PointAt(at);
    const QRgb expected = GrabScreen().pixel(at);
    ASSERT_NE(Hex(expected), "#808080") << "the preview's pixel must differ from the starting colour";
    XDoTool({"click", "1"});
    EXPECT_EQ(WaitForCurrentColour(Hex(expected)), Hex(expected));
}

// Closed gracefully, even while the picker captures, the program exits with 0 and keeps the
// picker's place for the next run.
TEST_P(PickerOnX, ThePickersPlaceIsKeptAcrossRuns) {
    ASSERT_TRUE(StartAndOpenPicker());
    XDoTool({"windowmove", QString::number(FPicker), "601", "703"});
    QThread::msleep(300);
    const QRect moved = WindowGeometry(FPicker);
    ASSERT_EQ(moved.topLeft(), QPoint(601, 703));
    // Closed while the picker captures: its last stop runs and its placement is still stored.
    StartCapture();
    ASSERT_TRUE(CloseWindow(FMain));
    ASSERT_TRUE(FProgram.waitForFinished(20000));
    EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FProgram.exitCode(), 0);

    ASSERT_TRUE(StartAndOpenPicker());
    // Logical pixels are stored; at a ratio of 2 the odd device pixel rounds to an even one.
    const QPoint expected = moved.topLeft() / Ratio() * Ratio();
    QElapsedTimer clock;
    clock.start();
    while (WindowGeometry(FPicker).topLeft() != expected && clock.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_EQ(WindowGeometry(FPicker).topLeft(), expected);
}

// Ctrl+Right three times from a known place: the pick is the pixel three device pixels to the
// right, on either monitor, whatever Qt's scale.
TEST_P(PickerOnX, NudgesPickThePixelThreeDevicePixelsOn) {
    ASSERT_TRUE(StartAndOpenPicker());
    for (const QPoint from : {QPoint(101, 1501), QPoint(3001, 801)}) {
        StartCapture();
        PointAt(from);
        for (int i = 0; i < 3; ++i)
            XDoTool({"key", "ctrl+Right"});
        // The pointer itself went there, not only the capture.
        const QString location = XDoTool({"getmouselocation", "--shell"});
        EXPECT_TRUE(location.contains(QString("X=%1\n").arg(from.x() + 3))) << location.toStdString();
        EXPECT_TRUE(location.contains(QString("Y=%1\n").arg(from.y()))) << location.toStdString();
        XDoTool({"key", "Escape"});
        const QRgb expected = Encoded(from.x() + 3, from.y());
        EXPECT_EQ(WaitForCurrentColour(Hex(expected)), Hex(expected)) << from.x() << "," << from.y();
    }
}

// ---- The one-shot pick.

// Whether another program holds the pointer grabbed: a grab of our own on the root window is
// refused while it does (and given back at once when it is not).
class TGrabProbe {
public:
    TGrabProbe() : FConnection(xcb_connect(nullptr, nullptr)) {}
    ~TGrabProbe() { xcb_disconnect(FConnection); }
    TGrabProbe(const TGrabProbe&) = delete;
    TGrabProbe& operator=(const TGrabProbe&) = delete;

    // The grab's status: XCB_GRAB_STATUS_SUCCESS when the pointer was free, ALREADY_GRABBED when
    // another client holds it; -1 without an answer.
    int TryGrab() {
        if (xcb_connection_has_error(FConnection) != 0)
            return -1;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
            xcb_grab_pointer_reply(FConnection,
                                   xcb_grab_pointer(FConnection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                    XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr),
            &std::free);
        if (reply == nullptr)
            return -1;
        if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(FConnection, XCB_CURRENT_TIME);
            xcb_flush(FConnection);
        }
        return reply->status;
    }
    // Polls until another program holds the pointer; whether it came to that within timeout.
    bool WaitUntilHeld(std::chrono::milliseconds timeout) {
        QElapsedTimer clock;
        clock.start();
        do {
            if (TryGrab() == XCB_GRAB_STATUS_ALREADY_GRABBED)
                return true;
            QThread::msleep(20);
        } while (clock.elapsed() < timeout.count());
        return false;
    }

private:
    xcb_connection_t* FConnection;
};

class OneShotPickOnX : public PickerOnX {
protected:
    // Starts `tintwell --pick` with more arguments, and waits until its picker shows and holds
    // the pointer; false when either did not happen.
    bool StartPick(const QStringList& arguments = {}) {
        FProgram.setProcessEnvironment(ProgramEnvironment());
        FProgram.setProcessChannelMode(QProcess::SeparateChannels);
        FProgram.start(gProgram, QStringList{"--pick"} + arguments);
        if (!FProgram.waitForStarted(10000))
            return false;
        FPicker = WaitForWindow("Color Picker", 30s);
        return FPicker != 0 && FProbe.WaitUntilHeld(20s);
    }
    // Waits for the program to end; its standard output (and its exit code in FExit).
    QString Finished() {
        if (!FProgram.waitForFinished(20000))
            return "(still running)";
        FExit = FProgram.exitStatus() == QProcess::NormalExit ? FProgram.exitCode() : -1;
        FErrors = QString::fromUtf8(FProgram.readAllStandardError()).toStdString();
        return QString::fromUtf8(FProgram.readAllStandardOutput());
    }

    TGrabProbe FProbe;
    int FExit = -2;
    std::string FErrors; // what it said on standard error
};

// A click anywhere prints the pattern's pixel under it, on either monitor, and exits with 0; the
// main window never shows. (The points are where no window of any test ever was: the pattern is
// drawn on the root, so a window that goes leaves the root's background behind.)
TEST_P(OneShotPickOnX, AClickPrintsThePixelUnderIt) {
    for (const QPoint at : {QPoint(2201, 1401), QPoint(3001, 1001)}) {
        ASSERT_TRUE(StartPick());
        XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        XDoTool({"click", "1"});
        EXPECT_EQ(Finished(), Hex(Encoded(at.x(), at.y())) + "\n") << at.x() << "," << at.y() << FErrors;
        EXPECT_EQ(FExit, 0);
        EXPECT_EQ(FProbe.TryGrab(), XCB_GRAB_STATUS_SUCCESS) << "the grab went with the pick";
    }
    EXPECT_EQ(WaitForWindow(QStringLiteral("Tintwell " TINTWELL_PROJECT_VERSION), 1s), 0ul);
}

// --format rgb prints the CSS form; the nudge keys and Return pick three device pixels on.
TEST_P(OneShotPickOnX, TheFormatAndTheNudgeKeys) {
    ASSERT_TRUE(StartPick({"--format", "rgb"}));
    const QPoint at(2001, 1201);
    XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    XDoTool({"key", "ctrl+Right", "ctrl+Right", "ctrl+Right", "Return"});
    const QRgb expected = Encoded(at.x() + 3, at.y());
    EXPECT_EQ(Finished(),
              QString("rgb(%1, %2, %3)\n").arg(qRed(expected)).arg(qGreen(expected)).arg(qBlue(expected)));
    EXPECT_EQ(FExit, 0);
}

// Esc, a right click, a close by the window manager and SIGTERM print nothing and exit with 1; the
// pointer is free again for another program.
TEST_P(OneShotPickOnX, ACancelPrintsNothingAndLetsThePointerGo) {
    const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
        {"Esc",
         [] {
             XDoTool({"key", "Escape"});
         }},
        {"right click",
         [] {
             XDoTool({"click", "3"});
         }},
        {"close", [this] { CloseWindow(FPicker); }},
        {"SIGTERM", [this] { ::kill(static_cast<pid_t>(FProgram.processId()), SIGTERM); }},
    };
    int x = 700;
    for (const auto& [name, cancel] : cancels) {
        ASSERT_TRUE(StartPick()) << name;
        // A new place each time: --sync waits for the pointer to move.
        XDoTool({"mousemove", "--sync", QString::number(x += 10), "1500"});
        cancel();
        EXPECT_EQ(Finished(), "") << name;
        EXPECT_EQ(FExit, 1) << name;
        EXPECT_EQ(FErrors.find("tintwell:"), std::string::npos) << name << FErrors;
        EXPECT_EQ(FProbe.TryGrab(), XCB_GRAB_STATUS_SUCCESS) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(, OneShotPickOnX, ::testing::Values(1, 2),
                         [](const auto& row) { return "DevicePixelRatio" + std::to_string(row.param); });

INSTANTIATE_TEST_SUITE_P(, PickerOnX, ::testing::Values(1, 2),
                         [](const auto& row) { return "DevicePixelRatio" + std::to_string(row.param); });

} // namespace
} // namespace tintwell::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picker_e2e_test PROGRAM [gtest options]\n");
        return 2;
    }
    tintwell::test::gProgram = QString::fromLocal8Bit(argv[1]);
    tintwell::test::TSessionBus session;
    if (!session.Started()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    tintwell::test::TXServer server(tintwell::test::kRoot);
    if (!tintwell::test::UseXServer(server))
        return 1;
    if (!tintwell::test::SetMonitors(QRect(0, 0, 2560, 1600), QRect(2560, 0, 1280, 1024)) ||
        !tintwell::test::PaintRootPattern(tintwell::test::kRoot)) {
        std::fprintf(stderr, "could not set up the monitors and the pattern\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
