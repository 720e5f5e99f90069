// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace tintwell {

// SIGTERM, SIGHUP and SIGINT: how a desktop session that logs out, `kill` and Ctrl+C in a terminal
// ask a program to end. Left to their default action they end it where it stands, and what a close
// would have stored is lost.
inline constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGHUP, SIGINT};

// While an object of this class lives, the termination signals no longer end the process: each one
// is handed to the handler from the event loop of the thread that made the object, where the
// program can end as its own close does. The signal's handler only writes its number into a pipe;
// a socket notifier reads the pipe.
//
// Only the first signal counts: the handler is called once at most, and every later signal is
// taken and dropped for as long as the object lives, so that a second Ctrl+C cannot cut a shutdown
// short (a settings file half replaced, a grab never given back). A signal that comes before a
// handler is set is kept for the handler set next, which then runs from the event loop too. A
// signal that was ignored when the object was made (nohup for SIGHUP, a script's background job
// for SIGINT) stays ignored. Each signal's previous action comes back when the object goes.
//
// Make it after the application object, in the thread that runs the event loop; one object at a
// time in a process (a second one is a logic_error). Where the pipe cannot be made, nothing is
// caught and the signals keep their default action (Active() is false).
class TTerminationSignals : public QObject {
public:
    // Called with the signal's number. It runs inside Qt's event dispatch: it must not raise.
    using THandler = std::function<void(int signal)>;

    TTerminationSignals();
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // What the first signal does; an empty handler does nothing, and the signals are still taken.
    void SetHandler(THandler handler);

    // Whether the signals are caught (the pipe and the actions were set up).
    bool Active() const noexcept { return FReadEnd >= 0; }
    // The first signal taken, if one came.
    std::optional<int> Received() const noexcept { return FReceived; }

private:
    void ReadPipe();
    void Deliver();

    int FReadEnd = -1;
    int FWriteEnd = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::array<std::optional<struct sigaction>, kTerminationSignals.size()> FPrevious;
    THandler FHandler;
    std::optional<int> FReceived;
    bool FDelivered = false;
};

} // namespace tintwell
