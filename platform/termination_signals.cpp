// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tintwell {
namespace {

// The pipe's write end as the signal handler sees it: set before any action points at the handler
// and cleared only after every action is back, so the handler never writes to a closed descriptor.
volatile std::sig_atomic_t gWriteEnd = -1;
bool gAlive = false;

// All a signal handler may safely do here: write() is async-signal-safe, and errno is put back for
// the code the signal interrupted.
void WriteSignalNumber(int signal) {
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe loses nothing that counts: only the first signal is acted on, and it is in there.
    [[maybe_unused]] const ssize_t written = ::write(gWriteEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    if (gAlive)
        throw std::logic_error("TTerminationSignals: one at a time");
    gAlive = true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FReadEnd = ends[0];
    FWriteEnd = ends[1];
    gWriteEnd = FWriteEnd;
    FNotifier = new QSocketNotifier(FReadEnd, QSocketNotifier::Read, this);
    QObject::connect(FNotifier, &QSocketNotifier::activated, this, [this] { ReadPipe(); });

    struct sigaction action {};
    action.sa_handler = WriteSignalNumber;
    // One handler at a time; and a system call the signal interrupts goes on rather than failing
    // with EINTR, so a write of the settings file is never cut short by it.
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        struct sigaction previous {};
        if (::sigaction(kTerminationSignals[i], nullptr, &previous) != 0)
            continue;
        // Whoever started us asked for this signal to be ignored (nohup, a background job).
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kTerminationSignals[i], &action, nullptr) == 0)
            FPrevious[i] = previous;
    }
}

TTerminationSignals::~TTerminationSignals() {
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i)
        if (FPrevious[i])
            ::sigaction(kTerminationSignals[i], &*FPrevious[i], nullptr);
    if (FReadEnd >= 0) {
        gWriteEnd = -1;
        delete FNotifier; // before its descriptor is closed
        ::close(FReadEnd);
        ::close(FWriteEnd);
    }
    gAlive = false;
}

void TTerminationSignals::SetHandler(THandler handler) {
    FHandler = std::move(handler);
    // A signal that came first is handed over from the loop, as one that comes later would be: the
    // handler may end the loop, which only a running loop can.
    if (FReceived && !FDelivered && FHandler)
        QTimer::singleShot(0, this, [this] { Deliver(); });
}

void TTerminationSignals::ReadPipe() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(FReadEnd, numbers, sizeof numbers);
        if (count > 0) {
            if (!FReceived)
                FReceived = numbers[0];
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break; // empty (EAGAIN)
    }
    Deliver();
}

void TTerminationSignals::Deliver() {
    if (!FReceived || FDelivered || !FHandler)
        return;
    // Marked first: the handler may run a nested event loop, in which this notifier fires again.
    FDelivered = true;
    const THandler handler = FHandler;
    handler(*FReceived);
}

} // namespace tintwell
