// SPDX-License-Identifier: GPL-3.0-or-later
// How the real program ends when it is not closed: on a private Xvfb, each test with a server of its
// own. SIGTERM, SIGHUP and SIGINT end it as a close of the main window does: exit code 0, the
// picker's new place in the settings file, even when more signals come while that file is being
// replaced. A display that goes away (the X server ends) ends it with Qt's message and a non-zero
// exit code, and the settings file it was replacing at that moment is whole: the old text or the
// new one. The settings files here are made large on purpose, so a replacement takes long enough
// for the signal or the server's end to land in the middle of it.
//
// This process never connects to the X server itself (xdotool does, a process at a time): it must
// outlive the server that the last test ends.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

#include "e2e/atspi.h"
#include "e2e/x_session.h"
#include "platform/user_store_text.h"

using namespace std::chrono_literals;

namespace tintwell::test {
namespace {

QString gProgram;

const std::vector<std::string> kPickerKey = {"Software", "zorVIK", "Quelm", "Forms", "frmColorPicker"};
const std::vector<std::string> kOwnKey = {"Software", "zorVIK", "Quelm", "Tintwell"};
// What the program writes, in the order it writes it: a colour becomes a recent colour (the
// picker's last stop, a typed code), then the picker's placement as it goes.
const std::vector<std::pair<std::vector<std::string>, std::string>> kWrittenValues = {
    {kOwnKey, "RecentColors"}, {kPickerKey, "WindowState"}, {kPickerKey, "Top"},      {kPickerKey, "Left"},
    {kPickerKey, "Width"},     {kPickerKey, "Height"},      {kPickerKey, "Position"},
};

// About 8 MiB of settings of some other program of the same vendor: half the size the store takes.
std::string LargeSettings() {
    std::string text = "; settings of another program, here to make every replacement of the file slow\n"
                       "[Software\\zorVIK\\Other]\n";
    const std::string filler(100, 'x');
    for (int i = 0; i < 75000; ++i)
        text.append("\"Value").append(std::to_string(i)).append("\"=\"").append(filler).append("\"\n");
    return text;
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Whether `now` is `before` replaced whole: `before` with each of kWrittenValues that `now` holds
// set to what it holds, in the program's order, gives `now` byte for byte. A file cut short, or
// mixed from two versions, is not.
bool IsWholeRewriteOf(const std::string& before, const std::string& now) {
    const TUserStoreText parsed(now);
    TUserStoreText expected(before);
    for (const auto& [key, name] : kWrittenValues)
        if (const TStoredValue* value = parsed.Find(key, name))
            expected.Set(key, name, *value);
    return expected.Text() == now;
}

std::optional<std::int32_t> StoredInteger(const std::string& text, const std::vector<std::string>& key,
                                          std::string_view name) {
    const TUserStoreText parsed(text);
    const TStoredValue* value = parsed.Find(key, name);
    if (value == nullptr || !std::holds_alternative<std::int32_t>(*value))
        return std::nullopt;
    return std::get<std::int32_t>(*value);
}

// The settings folder's changes as the kernel reports them: a file made there and a file renamed
// into place.
class TFolderWatch {
public:
    explicit TFolderWatch(const QString& folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (FFd >= 0)
            inotify_add_watch(FFd, folder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~TFolderWatch() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    struct TEvent {
        std::uint32_t Mask;
        std::string Name;
    };
    // The events so far, waiting up to timeout for the first one.
    std::vector<TEvent> Next(std::chrono::milliseconds timeout) {
        std::vector<TEvent> events;
        pollfd ready{FFd, POLLIN, 0};
        if (FFd < 0 || ::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
            return events;
        alignas(inotify_event) char buffer[16384];
        const ssize_t length = ::read(FFd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events.push_back({event->mask, event->len > 0 ? std::string(event->name) : std::string()});
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return events;
    }
    // Waits up to timeout for an event that `wanted` accepts; whether one came. Later events that
    // came in the same read are kept in Seen.
    bool WaitFor(const std::function<bool(const TEvent&)>& wanted, std::chrono::milliseconds timeout) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout.count()) {
            Seen = Next(std::chrono::milliseconds(timeout.count() - clock.elapsed()));
            for (const TEvent& event : Seen)
                if (wanted(event))
                    return true;
        }
        return false;
    }
    std::vector<TEvent> Seen;

private:
    int FFd;
};

// The store's lock file beside the settings file, made as a replacement begins (the file is then
// read, changed and written out in full) and removed when it is done.
bool IsReplacementStarted(const TFolderWatch::TEvent& event) {
    return (event.Mask & IN_CREATE) != 0 && event.Name == "settings.conf.lock";
}
bool IsReplacementDone(const TFolderWatch::TEvent& event) {
    return (event.Mask & IN_MOVED_TO) != 0 && event.Name == "settings.conf";
}

class ShutdownOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FConfig.isValid());
        ASSERT_TRUE(UseXServer(FServer));
        ASSERT_TRUE(QDir().mkpath(FConfig.filePath("tintwell")));
    }
    void TearDown() override {
        if (FProgram.state() != QProcess::NotRunning)
            Stop(FProgram);
    }

    QString StoreFile() const { return FConfig.filePath("tintwell/settings.conf"); }
    void WriteStore(const std::string& text) {
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())),
                  static_cast<qint64>(text.size()));
    }

    // Starts the program and waits for its main window; false when it did not come.
    bool Start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANG", "C.UTF-8");
        environment.insert("XDG_CONFIG_HOME", FConfig.path());
        FProgram.setProcessEnvironment(environment);
        FProgram.setProcessChannelMode(QProcess::SeparateChannels);
        FProgram.start(gProgram, QStringList());
        if (!FProgram.waitForStarted(10000))
            return false;
        FMain = WaitForWindow(QStringLiteral("Tintwell " TINTWELL_PROJECT_VERSION), 30s);
        if (FMain == 0)
            return false;
        FClient = WindowGeometry(FMain);
        return true;
    }

    // Opens the picker with its button (clicked until the window comes: the first click may come
    // before the main window takes input), moves it to `to` and starts a capture; false when the
    // picker did not come or did not go there.
    bool OpenPickerAt(QPoint to) {
        const QPoint button = FClient.topLeft() + QPoint(8, 8); // pbColorPicker, 17 x 17
        XDoTool({"mousemove", "--sync", QString::number(button.x()), QString::number(button.y())});
        unsigned long picker = 0;
        QElapsedTimer clock;
        clock.start();
        do {
            XDoTool({"click", "1"});
            picker = WaitForWindow("Color Picker", 2s);
        } while (picker == 0 && clock.elapsed() < 20000);
        if (picker == 0)
            return false;
        XDoTool({"windowmove", QString::number(picker), QString::number(to.x()), QString::number(to.y())});
        clock.restart();
        while (WindowGeometry(picker).topLeft() != to && clock.elapsed() < 10000)
            QThread::msleep(100);
        // Capturing when the signal comes: its last stop runs in the shutdown too.
        XDoTool({"windowfocus", "--sync", QString::number(picker)});
        XDoTool({"key", "alt+c"});
        return WindowGeometry(picker).topLeft() == to;
    }

    // Types a colour code into the main window's HTML field and leaves it with Tab, which makes the
    // colour current and writes it among the recent colours.
    void TypeColour(const QString& code) {
        XDoTool({"windowfocus", "--sync", QString::number(FMain)});
        // Somewhere else in the field each time: mousemove --sync waits for the pointer to move.
        const QPoint field = FClient.topLeft() + QPoint(53 + 20 + 5 * (FTypings++ % 4), 472 + 10); // dfHTML
        XDoTool({"mousemove", "--sync", QString::number(field.x()), QString::number(field.y())});
        XDoTool({"click", "1"});
        XDoTool({"key", "ctrl+a"});
        XDoTool({"type", "--delay", "20", code});
        XDoTool({"key", "Tab"});
    }

    // The names in the settings folder, joined by blanks.
    std::string FolderContents() const {
        return QDir(FConfig.filePath("tintwell")).entryList(QDir::Files).join(' ').toStdString();
    }

    void Signal(int signal) { ASSERT_EQ(::kill(static_cast<pid_t>(FProgram.processId()), signal), 0); }

    // Waits for the program to end: its exit code, or nothing when it crashed or is still running.
    // The exit code of a program that ended of itself; nothing when it crashed or is still running
    // (what it wrote on standard error is in FErrors either way).
    std::optional<int> Finished() {
        const bool ended = FProgram.waitForFinished(30000);
        FErrors = FProgram.readAllStandardError().toStdString();
        if (!ended || FProgram.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return FProgram.exitCode();
    }

    QTemporaryDir FConfig;
    TXServer FServer;
    QProcess FProgram;
    unsigned long FMain = 0;
    QRect FClient;
    int FTypings = 0;
    std::string FErrors;
};

struct TSignalCase {
    const char* Name;
    int Signal;
    QPoint PickerAt;
};
void PrintTo(const TSignalCase& c, std::ostream* out) { *out << c.Name; }

class ShutdownBySignal : public ShutdownOnX, public ::testing::WithParamInterface<TSignalCase> {};

// The signal of a logout, of `kill` or of Ctrl+C while the picker captures: exit code 0 and the
// picker's new place stored, as after a close of the main window.
TEST_P(ShutdownBySignal, EndsAsACloseDoes) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenPickerAt(GetParam().PickerAt));
    Signal(GetParam().Signal);
    EXPECT_EQ(Finished(), 0) << FErrors;
    const std::string stored = ReadAll(StoreFile());
    EXPECT_EQ(StoredInteger(stored, kPickerKey, "Left"), GetParam().PickerAt.x()) << stored;
    EXPECT_EQ(StoredInteger(stored, kPickerKey, "Top"), GetParam().PickerAt.y()) << stored;
}

const TSignalCase kSignals[] = {
    {"SIGTERM", SIGTERM, {601, 703}}, {"SIGHUP", SIGHUP, {611, 413}}, {"SIGINT", SIGINT, {221, 303}}};
INSTANTIATE_TEST_SUITE_P(, ShutdownBySignal, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<TSignalCase>& c) { return c.param.Name; });

// A second and a third signal the moment the shutdown starts replacing the (large) settings file do
// not cut it short: exit code 0, every value written, the file whole.
TEST_F(ShutdownOnX, MoreSignalsDuringTheStoresWriteChangeNothing) {
    const std::string before = LargeSettings();
    WriteStore(before);
    ASSERT_TRUE(Start());
    const QPoint at(433, 277);
    ASSERT_TRUE(OpenPickerAt(at));
    TFolderWatch watch(FConfig.filePath("tintwell"));
    Signal(SIGTERM);
    ASSERT_TRUE(watch.WaitFor(IsReplacementStarted, 20s)) << "the shutdown wrote nothing";
    Signal(SIGINT);
    Signal(SIGTERM);
    EXPECT_EQ(Finished(), 0) << FErrors;
    const std::string after = ReadAll(StoreFile());
    EXPECT_TRUE(IsWholeRewriteOf(before, after)) << "the settings file is not whole";
    EXPECT_EQ(StoredInteger(after, kPickerKey, "Left"), at.x());
    EXPECT_EQ(StoredInteger(after, kPickerKey, "Top"), at.y());
    EXPECT_EQ(FolderContents(), "settings.conf") << "a replacement or its lock left behind";
}

// The X server ends while the program replaces its (large) settings file after a typed colour: the
// program ends with Qt's message and a non-zero exit code, and the file is whole, the old text or
// the new one.
TEST_F(ShutdownOnX, ALostDisplayEndsItAndTheSettingsFileIsWhole) {
    WriteStore(LargeSettings());
    ASSERT_TRUE(Start());
    TFolderWatch watch(FConfig.filePath("tintwell"));
    // A first colour, typed until it is written: the window takes keys once it is ready for them.
    QElapsedTimer clock;
    clock.start();
    bool written = false;
    while (!written && clock.elapsed() < 30000) {
        TypeColour("3c9f4e");
        written = watch.WaitFor(IsReplacementDone, 3s);
    }
    ASSERT_TRUE(written) << "a typed colour was never written";
    // Until an attempt that came late has written too.
    while (!watch.Next(1s).empty()) {
    }
    const std::string before = ReadAll(StoreFile());
    ASSERT_TRUE(TUserStoreText(before).Find(kOwnKey, "RecentColors") != nullptr);

    // A second colour; the server ends the moment its replacement begins.
    TypeColour("a1b2c3");
    ASSERT_TRUE(watch.WaitFor(IsReplacementStarted, 20s)) << "the second colour was never written";
    FServer.End();
    bool doneBeforeTheEnd = false;
    for (const TFolderWatch::TEvent& event : watch.Seen)
        doneBeforeTheEnd = doneBeforeTheEnd || IsReplacementDone(event);

    const std::optional<int> exitCode = Finished();
    ASSERT_TRUE(exitCode.has_value()) << "crashed or still running: " << FErrors;
    EXPECT_EQ(*exitCode, 1);
    EXPECT_NE(FErrors.find("The X11 connection broke"), std::string::npos) << FErrors;
    const std::string after = ReadAll(StoreFile());
    EXPECT_TRUE(after == before || IsWholeRewriteOf(before, after)) << "the settings file is not whole";
    const TUserStoreText afterText(after);
    const TStoredValue* recent = afterText.Find(kOwnKey, "RecentColors");
    ASSERT_NE(recent, nullptr);
    const std::string recentText = std::get<std::string>(*recent);
    EXPECT_TRUE(recentText.rfind("#A1B2C3", 0) == 0 || recentText.rfind("#3C9F4E", 0) == 0) << recentText;
    EXPECT_EQ(FolderContents(), "settings.conf") << "a replacement or its lock left behind";
    // Whether the end landed in the middle of the write is up to timing; it is reported, not required.
    RecordProperty("ServerEndedDuringTheWrite", doneBeforeTheEnd ? "no" : "yes");
    std::printf("the server ended %s the settings file was replaced\n",
                doneBeforeTheEnd ? "after" : "before");
}

} // namespace
} // namespace tintwell::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shutdown_e2e_test PROGRAM [gtest options]\n");
        return 2;
    }
    tintwell::test::gProgram = QString::fromLocal8Bit(argv[1]);
    QCoreApplication app(argc, argv);
    tintwell::test::TSessionBus session;
    if (!session.Started()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
