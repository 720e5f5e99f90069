// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/gnome_session.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "e2e/x_session.h"

using namespace std::chrono_literals;

namespace tintwell::test {
namespace {

// The shell's Wayland socket name: it is passed to gnome-shell with --wayland-display and put in
// WAYLAND_DISPLAY, so the session's clients reach the same compositor.
const QString kWaylandDisplay = QStringLiteral("tintwell-gnome-e2e");
// The name of this process's own connection to the private session bus; the destructor disconnects
// it by this same name.
const QString kConnection = QStringLiteral("tintwell-gnome-e2e");
const QString kMutter = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kMutterSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kScreenshot = QStringLiteral("org.gnome.Shell.Screenshot");
const QString kPortalBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
// The backend keeps one child node per caller under this path, and one grandchild per open
// request; PortalRequestOpen walks those two levels.
const QString kRequests = QStringLiteral("/org/freedesktop/portal/desktop/request");
constexpr int kButtonLeft = 0x110; // BTN_LEFT of linux/input-event-codes.h
constexpr uint kKeysymEscape = 0xff1b;

// Makes the child end with this process, so a test killed by its time limit leaves no shell or bus
// behind (the bus's services end when their bus goes).
void EndWithParent(QProcess& process) {
    // The modifier runs in the child after fork and before exec, so the death signal is set on the
    // child itself; Linux sends it when the thread that started the child ends.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Runs events while waiting, so replies and signals for this thread are delivered.
void Pause(std::chrono::milliseconds pause) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < pause.count()) {
        // Each round handles events for at most 50 ms and then sleeps 20 ms, so a pause can
        // overrun by one round, and Pause(0ms) returns at once.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// Polls check every 200 ms until it holds or timeout passes; whether it held.
bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (check())
            return true;
        // The wait happens between checks, so a short timeout still gets one full 200 ms pause
        // before the last check.
        Pause(200ms);
    } while (clock.elapsed() < timeout.count());
    // A last check after the time is up, so a condition that came true during the final pause
    // still counts.
    return check();
}

// The child nodes of an object, by D-Bus introspection.
QStringList ChildNodes(const QDBusConnection& bus, const QString& service, const QString& path) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // This blocks for up to 5 s; a missing service or object gives an invalid reply and so an
    // empty list.
    const QDBusReply<QString> xml = bus.call(call, QDBus::Block, 5000);
    QStringList nodes;
    if (!xml.isValid())
        return nodes;
    // Only the top node's own children: their nodes are named, the top one is not.
    QXmlStreamReader reader(xml.value());
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("node")) {
            // Depth 1 is the unnamed root; depth 2 is its direct children. For <node><node
            // name="a"><node name="b"/></node></node> only "a" is listed.
            if (++depth == 2)
                nodes.push_back(reader.attributes().value(QLatin1String("name")).toString());
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("node")) {
            --depth;
        }
    }
    return nodes;
}

// The processes whose environment names one of addresses: those a private bus started, and what
// they started in turn. Never this process.
std::vector<pid_t> ProcessesOfBuses(const QStringList& addresses) {
    std::vector<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        // Entries that are not numbers, such as "self" or "sys", are skipped, and so is this
        // process, so StopActivated never signals the test itself.
        if (!number || pid == getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environ.readAll().split('\0');
        for (const QByteArray& variable : variables) {
            // Without an '=', indexOf gives -1 and mid(0) keeps the whole text, but such a
            // variable fails both prefix tests. The address must match exactly.
            const QByteArray value = variable.mid(variable.indexOf('=') + 1);
            if ((variable.startsWith("DBUS_SESSION_BUS_ADDRESS=") ||
                 variable.startsWith("DBUS_STARTER_ADDRESS=")) &&
                addresses.contains(QString::fromUtf8(value))) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

// Whether the process still runs: one that has ended but not been reaped (its parent may be an init
// that never reaps) counts as gone.
bool Alive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state follows the command's closing parenthesis.
    const qsizetype end = line.lastIndexOf(')');
    // The last ')' is used because the command name may itself contain ')'. For "42 (a)b) S 1" the
    // last ')' is at 7, and the state 'S' is at 9. A line too short to hold a state counts as
    // gone.
    return end >= 0 && end + 2 < line.size() && line[end + 2] != 'Z';
}

} // namespace

bool GnomeShellInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("gnome-shell")).isEmpty();
}

TGnomeSession::TGnomeSession(QSize monitor) : FMonitor(monitor) {
    // Each failure below returns after Fail, so Started() reports the first reason and no later
    // step runs.
    if (!FScratch.isValid()) {
        Fail("no scratch folder");
        return;
    }
    const QString root = FScratch.path();
    for (const char* folder : {"home", "runtime", "config", "cache", "data"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    // Owner-only access for XDG_RUNTIME_DIR, as the XDG base directory spec requires of that
    // folder.
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Everything the bus's services will inherit, set before the bus starts.
    FEnvironment = QProcessEnvironment::systemEnvironment();
    // Removed so that nothing started here reaches the user's own display, bus or login session.
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS",
          "DBUS_STARTER_BUS_TYPE", "XDG_SESSION_ID", "XDG_SEAT", "XDG_VTNR"})
        FEnvironment.remove(QString::fromLatin1(variable));
    FEnvironment.insert("HOME", root + "/home");
    FEnvironment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    FEnvironment.insert("XDG_CONFIG_HOME", root + "/config");
    FEnvironment.insert("XDG_CACHE_HOME", root + "/cache");
    FEnvironment.insert("XDG_DATA_HOME", root + "/data");
    // The portal chooses its GNOME backend by this name.
    FEnvironment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    FEnvironment.insert("XDG_SESSION_TYPE", "wayland");
    FEnvironment.insert("WAYLAND_DISPLAY", kWaylandDisplay);

    // The system bus starts first because StartBus hands FEnvironment to the daemon. The session
    // bus, which starts second, and every service it activates then inherit
    // DBUS_SYSTEM_BUS_ADDRESS.
    if (!StartBus(FSystemBus, root + "/system_bus", FSystemAddress)) {
        Fail("the private system bus did not start");
        return;
    }
    FEnvironment.insert("DBUS_SYSTEM_BUS_ADDRESS", FSystemAddress);
    if (!StartBus(FSessionBus, root + "/session_bus", FSessionAddress)) {
        Fail("the private session bus did not start");
        return;
    }
    FEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", FSessionAddress);
    // This changes this process's own environment as well as the children's, so code here that
    // opens the default session bus reaches the private one.
    setenv("DBUS_SESSION_BUS_ADDRESS", FSessionAddress.toLocal8Bit().constData(), 1);
    // FBus is an optional so that the destructor can drop this copy before the named connection is
    // disconnected.
    FBus = QDBusConnection::connectToBus(FSessionAddress, kConnection);
    if (!FBus->isConnected()) {
        Fail("cannot connect to the private session bus");
        return;
    }

    // A known colour everywhere the pointer may go, nothing that moves, and no corner that opens
    // the overview (which would cover the background).
    if (!Gsettings("org.gnome.desktop.interface", "enable-animations", "false") ||
        !Gsettings("org.gnome.desktop.interface", "enable-hot-corners", "false") ||
        !Gsettings("org.gnome.desktop.background", "picture-uri", "''") ||
        !Gsettings("org.gnome.desktop.background", "picture-uri-dark", "''") ||
        !Gsettings("org.gnome.desktop.background", "picture-options", "none") ||
        !Gsettings("org.gnome.desktop.background", "color-shading-type", "solid") ||
        !Gsettings("org.gnome.desktop.background", "primary-color", "'#808080'")) {
        Fail("gsettings did not take the desktop's settings");
        return;
    }
    // Input needs the shell's RemoteDesktop service, and closing the overview needs input
    // (Escape), so each step runs only if the one before it succeeded.
    if (StartShell() && StartInput())
        CloseOverview();
}

TGnomeSession::~TGnomeSession() {
    // The RemoteDesktop session is stopped while the connection still exists. FInput is empty when
    // StartInput never got a session.
    if (FBus && !FInput.isEmpty())
        FBus->call(QDBusMessage::createMethodCall(kMutter, FInput, kMutterSession, QStringLiteral("Stop")),
                   QDBus::Block, 2000);
    FBus.reset();
    QDBusConnection::disconnectFromBus(kConnection);
    // The shell first (it logs a segfault as it goes: harmless), then what the buses activated,
    // which are no children of the bus daemons, then the buses.
    if (FShell.state() != QProcess::NotRunning)
        Stop(FShell);
    StopActivated();
    if (FSessionBus.state() != QProcess::NotRunning)
        Stop(FSessionBus);
    if (FSystemBus.state() != QProcess::NotRunning)
        Stop(FSystemBus);
}

QString TGnomeSession::Failure() const {
    QFile log(FScratch.filePath("gnome-shell.log"));
    // The log holds the shell's stdout and stderr merged; StartShell writes it. A missing log adds
    // nothing to the message.
    const QString shellLog = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    return FFailure + (shellLog.isEmpty() ? QString() : "\ngnome-shell's log:\n" + shellLog);
}

bool TGnomeSession::Fail(const QString& why) {
    // Only the first reason is kept, since later failures usually follow from it. The function
    // returns false so that callers can write "return Fail(...)".
    if (FFailure.isEmpty())
        FFailure = why;
    return false;
}

bool TGnomeSession::StartBus(QProcess& daemon, const QString& socket, QString& address) {
    daemon.setProcessEnvironment(FEnvironment);
    EndWithParent(daemon);
    daemon.start("dbus-daemon",
                 {"--session", "--nofork", "--address=unix:path=" + socket, "--print-address=1"});
    if (!daemon.waitForStarted(10000))
        return false;
    address = FirstLineOf(daemon, 10s);
    return !address.isEmpty();
}

bool TGnomeSession::Gsettings(const QString& schema, const QString& key, const QString& value) {
    QProcess gsettings;
    gsettings.setProcessEnvironment(FEnvironment);
    gsettings.start("gsettings", {"set", schema, key, value});
    // A gsettings that hangs for 20 s is stopped and counts as failed, and so does one that
    // crashes or exits nonzero.
    if (!gsettings.waitForFinished(20000)) {
        Stop(gsettings);
        return false;
    }
    return gsettings.exitStatus() == QProcess::NormalExit && gsettings.exitCode() == 0;
}

bool TGnomeSession::StartShell() {
    FShell.setProcessEnvironment(FEnvironment);
    EndWithParent(FShell);
    FShell.setProcessChannelMode(QProcess::MergedChannels);
    FShell.setStandardOutputFile(FScratch.filePath("gnome-shell.log"));
    // For example, QSize(1920, 1080) gives "1920x1080" for --virtual-monitor.
    const QString size = QStringLiteral("%1x%2").arg(FMonitor.width()).arg(FMonitor.height());
    FShell.start("gnome-shell", {"--headless", "--wayland", "--no-x11", "--virtual-monitor", size,
                                 "--wayland-display", kWaylandDisplay});
    if (!FShell.waitForStarted(10000))
        return Fail("gnome-shell did not start");
    // Its screenshot service is among the last it offers.
    const auto ready = [this] {
        // A shell that exits ends the wait early, and the state test that follows reports it as
        // not offering the service.
        return FShell.state() != QProcess::Running ||
               FBus->interface()->isServiceRegistered(kScreenshot).value();
    };
    if (!WaitUntil(ready, 60s) || FShell.state() != QProcess::Running)
        return Fail("gnome-shell did not offer org.gnome.Shell.Screenshot");
    return true;
}

bool TGnomeSession::StartInput() {
    const auto created = [this] {
        const QDBusReply<QDBusObjectPath> session = FBus->call(
            QDBusMessage::createMethodCall(kMutter, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                           kMutter, QStringLiteral("CreateSession")),
            QDBus::Block, 5000);
        // A failed call leaves FInput empty, so WaitUntil asks again every 200 ms for up to 20 s
        // while mutter's service is not yet answering.
        if (session.isValid())
            FInput = session.value().path();
        return !FInput.isEmpty();
    };
    if (!WaitUntil(created, 20s))
        return Fail("mutter's RemoteDesktop API made no session");
    // Start takes no arguments; the Notify calls that follow act on the session started here.
    if (!Notify(QStringLiteral("Start"), {}))
        return Fail("mutter's RemoteDesktop session did not start");
    return true;
}

bool TGnomeSession::CloseOverview() {
    // An empty optional means no answer. The first wait reads that as "not open", and the second
    // reads it as "still open", so an unanswered question never counts as success.
    const auto overviewActive = [this]() -> std::optional<bool> {
        const QDBusReply<QDBusVariant> active =
            FBus->call(QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"))
                           << kShell << QStringLiteral("OverviewActive"),
                       QDBus::Block, 5000);
        if (!active.isValid())
            return std::nullopt;
        return active.value().variant().toBool();
    };
    // The shell opens the overview once its start-up is over, a moment after its services appear.
    if (!WaitUntil([&] { return overviewActive().value_or(false); }, 15s))
        return true;
    const auto closed = [&] {
        if (!overviewActive().value_or(true))
            return true;
        // One Escape per 200 ms poll, until the property reads false or 20 s pass.
        PressEscape();
        return false;
    };
    if (!WaitUntil(closed, 20s))
        return Fail("the overview stayed open");
    return true;
}

bool TGnomeSession::Notify(const QString& method, const QVariantList& arguments) {
    if (!FBus || FInput.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kMutter, FInput, kMutterSession, method);
    call.setArguments(arguments);
    const QDBusMessage reply = FBus->call(call, QDBus::Block, 5000);
    // An error reply, or none within 5 s, gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

QProcessEnvironment TGnomeSession::ClientEnvironment() const {
    QProcessEnvironment environment = FEnvironment;
    environment.insert("QT_QPA_PLATFORM", "wayland");
    return environment;
}

bool TGnomeSession::SetBackground(const QColor& colour) {
    return Gsettings("org.gnome.desktop.background", "primary-color", "'" + colour.name() + "'");
}

bool TGnomeSession::PointAt(QPoint spot) {
    // Moving by four times the larger side pushes the pointer into the bottom-right pixel from
    // wherever it was. For 1920x1080 both moves are 7680, landing at (1919, 1079); spot (100, 50)
    // then moves by (-1819, -1029).
    const double corner = 4 * std::max(FMonitor.width(), FMonitor.height());
    return Notify(QStringLiteral("NotifyPointerMotionRelative"), {corner, corner}) &&
           Notify(QStringLiteral("NotifyPointerMotionRelative"),
                  {double(spot.x() - (FMonitor.width() - 1)), double(spot.y() - (FMonitor.height() - 1))});
}

bool TGnomeSession::Click() {
    return Notify(QStringLiteral("NotifyPointerButton"), {kButtonLeft, true}) &&
           Notify(QStringLiteral("NotifyPointerButton"), {kButtonLeft, false});
}

bool TGnomeSession::PressEscape() {
    return Notify(QStringLiteral("NotifyKeyboardKeysym"), {kKeysymEscape, true}) &&
           Notify(QStringLiteral("NotifyKeyboardKeysym"), {kKeysymEscape, false});
}

std::optional<QColor> TGnomeSession::ShellPickColor(std::chrono::milliseconds timeout) {
    const QDBusPendingCall pick = FBus->asyncCall(
        QDBusMessage::createMethodCall(kScreenshot, QStringLiteral("/org/gnome/Shell/Screenshot"),
                                       kScreenshot, QStringLiteral("PickColor")),
        static_cast<int>(timeout.count()));
    // PickColor answers only after a click on the screen, so ClickUntil clicks every 2 s until the
    // pending call finishes.
    if (!ClickUntil([&] { return pick.isFinished(); }, timeout))
        return std::nullopt;
    const QDBusMessage reply = pick.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The first reply argument is read as a string-to-variant map, whose "color" entry is read as
    // a structure of three doubles.
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().first());
    const QVariant colour = results.value(QStringLiteral("color"));
    if (!colour.canConvert<QDBusArgument>())
        return std::nullopt;
    double red = 0, green = 0, blue = 0;
    const QDBusArgument argument = colour.value<QDBusArgument>();
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    // Channels from 0 to 1 are scaled to 0..255 and rounded; 0.5 gives 127.5, which rounds to 128.
    const auto level = [](double value) { return static_cast<int>(std::lround(value * 255)); };
    return QColor(level(red), level(green), level(blue));
}

namespace {

// Runs act, then waits up to 2 s for answered; again until answered holds or timeout passes.
bool RepeatUntil(const std::function<bool()>& act, const std::function<bool()>& answered,
                 std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    // With a zero timeout nothing is done and the result is false. A round that starts just before
    // the limit can still wait a further 2 s.
    while (clock.elapsed() < timeout.count()) {
        if (!act())
            return false;
        if (WaitUntil(answered, 2s))
            return true;
    }
    return false;
}

} // namespace

bool TGnomeSession::ClickUntil(const std::function<bool()>& answered, std::chrono::milliseconds timeout) {
    return RepeatUntil([this] { return Click(); }, answered, timeout);
}

bool TGnomeSession::EscapeUntil(const std::function<bool()>& answered, std::chrono::milliseconds timeout) {
    return RepeatUntil([this] { return PressEscape(); }, answered, timeout);
}

bool TGnomeSession::PortalRequestOpen() const {
    // Asked only while the backend runs, so that the question never starts it.
    if (!FBus || !FBus->interface()->isServiceRegistered(kPortalBackend).value())
        return false;
    // True as soon as any caller's node has a child, that is, at least one request is open.
    for (const QString& caller : ChildNodes(*FBus, kPortalBackend, kRequests))
        if (!ChildNodes(*FBus, kPortalBackend, kRequests + "/" + caller).isEmpty())
            return true;
    return false;
}

void TGnomeSession::StopActivated() noexcept {
    QStringList addresses;
    // Either address is empty if its bus never started; an empty string is not searched for, and
    // with neither address there is nothing to stop.
    for (const QString& address : {FSessionAddress, FSystemAddress})
        if (!address.isEmpty())
            addresses.push_back(address);
    if (addresses.isEmpty())
        return;
    std::vector<pid_t> started = ProcessesOfBuses(addresses);
    for (const pid_t pid : started)
        kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 &&
           std::any_of(started.begin(), started.end(), [](pid_t pid) { return Alive(pid); }))
        QThread::msleep(50);
    for (const pid_t pid : started)
        if (Alive(pid))
            kill(pid, SIGKILL);
}

} // namespace tintwell::test
