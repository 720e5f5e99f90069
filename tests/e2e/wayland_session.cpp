// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/wayland_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "e2e/x_session.h"

namespace tintwell::test {
namespace {

// The socket's name, relative to XDG_RUNTIME_DIR: the constructor waits for a file of this name in
// the private runtime folder, and UseFor hands the same name to clients as WAYLAND_DISPLAY.
const QString kSocket = QStringLiteral("tintwell-e2e");

} // namespace

TWaylandCompositor::TWaylandCompositor() {
    // Without a runtime folder nothing is started and Started stays false.
    if (!FRuntime.isValid())
        return;
    // Kept to the user alone (mode 0700), as a session's runtime folder is.
    QFile::setPermissions(FRuntime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", FRuntime.path());
    // Weston gets only the private folder, with neither the desktop's Wayland nor its X display to
    // connect to.
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("DISPLAY");
    FWeston.setProcessEnvironment(environment);
    FWeston.setProcessChannelMode(QProcess::MergedChannels);
    // Standard output and errors, merged, land in the file that Log reads back.
    FWeston.setStandardOutputFile(FRuntime.filePath("weston.log"));
    FWeston.start("weston", {"--backend=headless-backend.so", "--socket=" + kSocket, "--idle-time=0",
                             "--no-config", "--width=1280", "--height=1024"});
    if (!FWeston.waitForStarted(10000))
        return;
    // The socket appears once the compositor accepts clients.
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 20 s and gives up early if weston exits, leaving FStarted false.
    while (clock.elapsed() < 20000 && FWeston.state() == QProcess::Running) {
        if (QFileInfo::exists(FRuntime.filePath(kSocket))) {
            FStarted = true;
            return;
        }
        QThread::msleep(50);
    }
}

TWaylandCompositor::~TWaylandCompositor() {
    // The runtime folder outlives this call, since members are destroyed after the body runs.
    if (FWeston.state() != QProcess::NotRunning)
        Stop(FWeston);
}

QString TWaylandCompositor::Log() const {
    QFile log(FRuntime.filePath("weston.log"));
    // Empty when the log cannot be opened.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TWaylandCompositor::UseFor(QProcessEnvironment& environment) const {
    // WAYLAND_DISPLAY is a bare name, so a client finds the socket only with this same runtime
    // folder.
    environment.insert("XDG_RUNTIME_DIR", FRuntime.path());
    environment.insert("WAYLAND_DISPLAY", kSocket);
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.remove("DISPLAY");
}

} // namespace tintwell::test
