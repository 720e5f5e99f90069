// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>

namespace tintwell::test {

// Whether GNOME's shell is installed, which the real-portal tests need (and CI installs).
bool GnomeShellInstalled();

// A headless GNOME session of its own for end-to-end tests against GNOME's real desktop portal:
// scratch home and XDG folders, a private session bus (whose activated services, the portal and
// its backends among them, inherit this session's environment), an empty private "system" bus (the
// shell asks logind and crashes where nothing answers), and gnome-shell on a virtual monitor with
// a Wayland socket of its own. Started with the overview closed, hot corners and animations off and
// a solid background. Input comes through mutter's RemoteDesktop API, held on this process's own
// connection for the session's life.
//
// Points this process's DBUS_SESSION_BUS_ADDRESS at the session's bus, so the accessibility
// helpers read the programs that run in it. On destruction stops exactly what it started: the
// shell, every process the private bus activated, then both buses.
class TGnomeSession {
public:
    explicit TGnomeSession(QSize monitor);
    ~TGnomeSession();
    TGnomeSession(const TGnomeSession&) = delete;
    TGnomeSession& operator=(const TGnomeSession&) = delete;

    bool Started() const noexcept { return FFailure.isEmpty(); }
    // Why the session did not start, with the shell's log.
    QString Failure() const;

    // The session's environment for a Wayland client of the shell (Qt's Wayland platform, no X
    // display), to which a test adds its own.
    QProcessEnvironment ClientEnvironment() const;

    // Makes the desktop's background the solid colour; whether gsettings took it.
    bool SetBackground(const QColor& colour);

    // Moves the pointer to spot: first to the bottom-right corner (the top-left one is the
    // Activities hot corner), then relatively from there.
    bool PointAt(QPoint spot);
    // A left click where the pointer is.
    bool Click();
    // Escape, pressed and released.
    bool PressEscape();

    // Asks the shell itself for the colour under the pointer (org.gnome.Shell.Screenshot.PickColor)
    // and clicks every 2 s until it answers; nothing if it has not within timeout.
    std::optional<QColor> ShellPickColor(std::chrono::milliseconds timeout);

    // Clicks, then waits up to 2 s for answered(); again until it holds or timeout passes.
    bool ClickUntil(const std::function<bool()>& answered, std::chrono::milliseconds timeout);
    // The same with Escape.
    bool EscapeUntil(const std::function<bool()>& answered, std::chrono::milliseconds timeout);

    // Whether GNOME's portal backend holds a request of some caller open: the moment the shell's
    // own picking is on the screen, and a key goes to it instead of a window.
    bool PortalRequestOpen() const;

private:
    bool StartBus(QProcess& daemon, const QString& socket, QString& address);
    bool Gsettings(const QString& schema, const QString& key, const QString& value);
    bool StartShell();
    bool StartInput();
    bool CloseOverview();
    bool Notify(const QString& method, const QVariantList& arguments);
    bool Fail(const QString& why);
    void StopActivated() noexcept;

    QTemporaryDir FScratch;
    QProcessEnvironment FEnvironment;
    QProcess FSystemBus;
    QProcess FSessionBus;
    QProcess FShell;
    QString FSystemAddress;
    QString FSessionAddress;
    QSize FMonitor;
    std::optional<QDBusConnection> FBus;
    QString FInput; // the RemoteDesktop session's object
    QString FFailure;
};

} // namespace tintwell::test
