// SPDX-License-Identifier: GPL-3.0-or-later
// The termination signals caught for the event loop, raised in this process for real: each reaches
// the handler from the loop and only once; one that comes before the handler waits for it; an
// ignored one stays ignored; the previous actions come back; and a system call a signal interrupts
// goes on instead of failing. (A mistake here ends the test program with the signal.)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/termination_signals.h"

namespace tintwell {
namespace {

// Runs the event loop until done() holds, for at most five seconds; whether it came to hold.
bool LoopUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A few turns of the event loop: enough for a notifier whose pipe already holds bytes (raise()
// returns after the handler wrote them) to be read.
void TurnTheLoop() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A signal's action set for the scope, the one before put back at its end.
class TScopedAction {
public:
    TScopedAction(int signal, void (*handler)(int)) : FSignal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(FSignal, &action, &FPrevious);
    }
    ~TScopedAction() { ::sigaction(FSignal, &FPrevious, nullptr); }
    TScopedAction(const TScopedAction&) = delete;
    TScopedAction& operator=(const TScopedAction&) = delete;

private:
    int FSignal;
    struct sigaction FPrevious {};
};

void (*CurrentHandler(int signal))(int) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

struct TSignalCase {
    const char* Name;
    int Signal;
};
void PrintTo(const TSignalCase& c, std::ostream* out) { *out << c.Name; }

class TerminationSignal : public ::testing::TestWithParam<TSignalCase> {};

// The handler runs from the loop, never inside the signal handler; the signals after the first,
// of any kind, are taken and dropped.
TEST_P(TerminationSignal, ReachesTheHandlerOnceFromTheLoop) {
    TTerminationSignals caught;
    ASSERT_TRUE(caught.Active());
    std::vector<int> handled;
    caught.SetHandler([&handled](int signal) { handled.push_back(signal); });
    ASSERT_EQ(std::raise(GetParam().Signal), 0);
    EXPECT_TRUE(handled.empty()) << "called inside the signal handler";
    ASSERT_TRUE(LoopUntil([&] { return !handled.empty(); }));

    for (const int again : kTerminationSignals)
        ASSERT_EQ(std::raise(again), 0);
    ASSERT_EQ(std::raise(GetParam().Signal), 0);
    TurnTheLoop();
    EXPECT_EQ(handled, std::vector<int>{GetParam().Signal});
    EXPECT_EQ(caught.Received(), GetParam().Signal);
}

const TSignalCase kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
INSTANTIATE_TEST_SUITE_P(, TerminationSignal, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<TSignalCase>& c) { return c.param.Name; });

// Start-up takes signals before it knows how to end: the first is kept for the handler set later,
// which still runs from the loop (it may end the loop, which only a running loop can).
TEST(TerminationSignals, ASignalBeforeTheHandlerWaitsForIt) {
    TTerminationSignals caught;
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_TRUE(LoopUntil([&] { return caught.Received().has_value(); }));
    EXPECT_EQ(caught.Received(), SIGHUP);
    std::vector<int> handled;
    caught.SetHandler([&handled](int signal) { handled.push_back(signal); });
    EXPECT_TRUE(handled.empty()) << "called from inside SetHandler";
    ASSERT_TRUE(LoopUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<int>{SIGHUP});
    // Handled once only, however often a handler is set again.
    caught.SetHandler([&handled](int signal) { handled.push_back(signal); });
    TurnTheLoop();
    EXPECT_EQ(handled.size(), 1u);
}

// A handler cleared before its signal came (a shutdown under way) drops it.
TEST(TerminationSignals, AClearedHandlerIsNotCalled) {
    TTerminationSignals caught;
    int calls = 0;
    caught.SetHandler([&calls](int) { ++calls; });
    caught.SetHandler(nullptr);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(LoopUntil([&] { return caught.Received().has_value(); }));
    TurnTheLoop();
    EXPECT_EQ(calls, 0);
}

// nohup ignores SIGHUP for the program it starts: it stays ignored, the other two are caught, and
// the ignore is still in place afterwards.
TEST(TerminationSignals, AnIgnoredSignalStaysIgnored) {
    const TScopedAction ignored(SIGHUP, SIG_IGN);
    {
        TTerminationSignals caught;
        std::vector<int> handled;
        caught.SetHandler([&handled](int signal) { handled.push_back(signal); });
        EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        TurnTheLoop();
        EXPECT_TRUE(handled.empty());
        EXPECT_FALSE(caught.Received().has_value());
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_TRUE(LoopUntil([&] { return !handled.empty(); }));
        EXPECT_EQ(handled, std::vector<int>{SIGTERM});
    }
    EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
}

std::atomic<int> gCounted{0};
void Count(int) { ++gCounted; }

TEST(TerminationSignals, ThePreviousActionsComeBack) {
    const TScopedAction term(SIGTERM, Count), hup(SIGHUP, Count), interrupt(SIGINT, Count);
    {
        TTerminationSignals caught;
        for (const int signal : kTerminationSignals) {
            EXPECT_NE(CurrentHandler(signal), &Count);
            ASSERT_EQ(std::raise(signal), 0);
        }
        EXPECT_EQ(gCounted, 0);
    }
    for (const int signal : kTerminationSignals) {
        EXPECT_EQ(CurrentHandler(signal), &Count);
        ASSERT_EQ(std::raise(signal), 0);
    }
    EXPECT_EQ(gCounted, 3);
}

TEST(TerminationSignals, OneAtATime) {
    {
        const TTerminationSignals first;
        EXPECT_THROW(TTerminationSignals second, std::logic_error);
    }
    const TTerminationSignals afterwards;
    EXPECT_TRUE(afterwards.Active());
}

// Whether the thread is blocked in read(2) now, as the kernel reports it.
bool BlockedInRead(pid_t thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return static_cast<bool>(syscall >> number) && number == SYS_read;
}

// A signal that lands in another thread's blocking call does not fail that call with EINTR: it
// carries on, as a write of the settings file must when a second Ctrl+C comes.
TEST(TerminationSignals, AnInterruptedSystemCallCarriesOn) {
    TTerminationSignals caught;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<pid_t> readerId{0};
    ssize_t result = -2;
    int error = 0;
    std::thread reader([&] {
        readerId = ::gettid();
        char byte = 0;
        result = ::read(ends[0], &byte, 1);
        error = errno;
    });
    // Signalled only once it sits in read(): a signal before would prove nothing.
    QElapsedTimer clock;
    clock.start();
    while ((readerId == 0 || !BlockedInRead(readerId)) && clock.elapsed() < 5000)
        std::this_thread::yield();
    ASSERT_TRUE(BlockedInRead(readerId));
    ASSERT_EQ(::pthread_kill(reader.native_handle(), SIGTERM), 0);
    // The signal handler ran in the reader: its number reached the loop.
    ASSERT_TRUE(LoopUntil([&] { return caught.Received().has_value(); }));
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    reader.join();
    EXPECT_EQ(result, 1) << "read failed: " << std::strerror(error);
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
} // namespace tintwell
