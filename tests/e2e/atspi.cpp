// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/atspi.h"

#include "e2e/x_session.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <optional>

namespace {

// One entry of an AT-SPI object list: the owning connection and the object's path.
struct TAccessibleRef {
    // The bus name of the connection that owns the object; Path means something only together with
    // it.
    QString Service;
    QDBusObjectPath Path;
};

// Writes the pair as one D-Bus structure of a string and an object path, the shape AT-SPI uses for
// object references; Qt needs this and the reader below to register the type.
QDBusArgument& operator<<(QDBusArgument& argument, const TAccessibleRef& ref) {
    argument.beginStructure();
    argument << ref.Service << ref.Path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TAccessibleRef& ref) {
    argument.beginStructure();
    argument >> ref.Service >> ref.Path;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QDBusReply and QVariant hold the reference type.
Q_DECLARE_METATYPE(TAccessibleRef)

namespace tintwell::test {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

// Reads one property of the Accessible interface through the standard Properties.Get call; any
// error, such as an object that has gone away, gives an empty string, which callers treat as
// unnamed.
QString Property(const QDBusConnection& bus, const TAccessibleRef& ref, const char* name) {
    QDBusInterface properties(ref.Service, ref.Path.path(), "org.freedesktop.DBus.Properties", bus);
    const QDBusReply<QDBusVariant> reply = properties.call("Get", kAccessible, name);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

// A failed GetChildren gives an empty list, which ends its callers' recursion at that object.
QList<TAccessibleRef> Children(const QDBusConnection& bus, const TAccessibleRef& ref) {
    QDBusInterface accessible(ref.Service, ref.Path.path(), kAccessible, bus);
    const QDBusReply<QList<TAccessibleRef>> reply = accessible.call("GetChildren");
    return reply.isValid() ? reply.value() : QList<TAccessibleRef>();
}

void Collect(const QDBusConnection& bus, const TAccessibleRef& ref, int depth,
             std::multimap<QString, QString>& names) {
    // Caps the walk at twelve levels below the application so a very deep or cyclic tree cannot
    // recurse without end.
    if (depth > 12)
        return;
    const QString name = Property(bus, ref, "Name");
    // Only named objects are recorded, each with its description; the multimap keeps repeated
    // names.
    if (!name.isEmpty())
        names.emplace(name, Property(bus, ref, "Description"));
    for (const TAccessibleRef& child : Children(bus, ref))
        Collect(bus, child, depth + 1, names);
}

} // namespace

TSessionBus::TSessionBus() {
    const QString services = FFolder.filePath("services");
    const QString config = FFolder.filePath("bus.conf");
    QFile file(config);
    // Any failing step returns before the daemon starts, leaving FAddress empty and Started()
    // false. Only the accessibility launcher's service file goes into the private service
    // directory, so that launcher is the one name the bus can activate.
    if (!FFolder.isValid() || !QDir().mkpath(services) ||
        !QFile::copy("/usr/share/dbus-1/services/org.a11y.Bus.service", services + "/org.a11y.Bus.service") ||
        !file.open(QIODevice::WriteOnly) ||
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                   "<servicedir>" +
                   services.toUtf8() +
                   "</servicedir>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n") < 0)
        return;
    // Closed so the whole configuration is on disk before the daemon reads it.
    file.close();
    // --nofork keeps the daemon a child of FDaemon so it can be stopped, and --print-address=1
    // writes the bus address to standard output.
    FDaemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
    if (!FDaemon.waitForStarted(10000))
        return;
    FAddress = FirstLineOf(FDaemon, std::chrono::seconds(10));
    // Exported only once an address arrived; the overwrite flag 1 replaces any desktop address, so
    // this process and the programs it starts use the private bus.
    if (!FAddress.isEmpty())
        setenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toLocal8Bit().constData(), 1);
}

TSessionBus::~TSessionBus() { Stop(FDaemon); }

namespace {

// A connection to the accessibility bus for as long as it lives; null Bus() when the bus is not
// there.
class TAccessibilityBus {
public:
    TAccessibilityBus() {
        // Both types are registered before any reply of them is demarshalled. GetAddress is asked
        // of the launcher on the session bus; without a valid answer FBus stays empty.
        qDBusRegisterMetaType<TAccessibleRef>();
        qDBusRegisterMetaType<QList<TAccessibleRef>>();
        QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call("GetAddress");
        if (address.isValid())
            FBus = QDBusConnection::connectToBus(address.value(), "tintwell-e2e-a11y");
    }
    ~TAccessibilityBus() { QDBusConnection::disconnectFromBus("tintwell-e2e-a11y"); }
    const std::optional<QDBusConnection>& Bus() const { return FBus; }

    // The application's accessible root, or nothing. Under GNOME, Qt's GTK platform theme brings
    // GTK's own accessibility bridge, so one process may appear twice, once without windows: the
    // entry with windows is the one to read.
    std::optional<TAccessibleRef> Application(const QString& applicationName) const {
        // Starts from the registry's desktop root, whose children are the running applications;
        // requires Bus() to hold a connection. Returns the first match that has children at once,
        // else the first match without any, else nothing.
        const TAccessibleRef desktop{"org.a11y.atspi.Registry",
                                     QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        std::optional<TAccessibleRef> first;
        for (const TAccessibleRef& application : Children(*FBus, desktop))
            if (Property(*FBus, application, "Name") == applicationName) {
                if (!Children(*FBus, application).isEmpty())
                    return application;
                if (!first)
                    first = application;
            }
        return first;
    }

private:
    std::optional<QDBusConnection> FBus;
};

std::optional<TAccessibleRef> FindNamed(const QDBusConnection& bus, const TAccessibleRef& ref,
                                        const QString& name, int depth) {
    // Depth-first, the object itself before its children, so the first match in tree order wins;
    // stops twelve levels down.
    if (depth > 12)
        return std::nullopt;
    if (Property(bus, ref, "Name") == name)
        return ref;
    for (const TAccessibleRef& child : Children(bus, ref))
        if (std::optional<TAccessibleRef> found = FindNamed(bus, child, name, depth + 1))
            return found;
    return std::nullopt;
}

// Polls until use(bus, object) gives a value for the first object of the application with this
// name, or timeout passes.
template <typename TResult, typename TUse>
std::optional<TResult> WithNamed(const QString& applicationName, const QString& name,
                                 std::chrono::milliseconds timeout, TUse use) {
    const TAccessibilityBus a11y;
    if (!a11y.Bus())
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // A do-while, so even a zero timeout gets one attempt. Every round looks up the application
    // and object again, since they may appear late; a use that gives nothing means try again after
    // 200 ms.
    do {
        if (const std::optional<TAccessibleRef> application = a11y.Application(applicationName))
            if (const std::optional<TAccessibleRef> object = FindNamed(*a11y.Bus(), *application, name, 0))
                if (std::optional<TResult> result = use(*a11y.Bus(), *object))
                    return result;
        QThread::msleep(200);
    } while (clock.elapsed() < timeout.count());
    return std::nullopt;
}

} // namespace

std::multimap<QString, QString> ReadAccessibleNames(const QString& applicationName,
                                                    std::size_t minimumObjects,
                                                    std::chrono::milliseconds timeout) {
    const TAccessibilityBus a11y;
    if (!a11y.Bus())
        return {};
    QElapsedTimer clock;
    clock.start();
    std::multimap<QString, QString> names;
    do {
        if (const std::optional<TAccessibleRef> application = a11y.Application(applicationName)) {
            // Cleared each round so objects seen in an earlier, partial round are not counted
            // twice. With minimumObjects 1, the first round that finds one named object returns.
            names.clear();
            Collect(*a11y.Bus(), *application, 0, names);
            if (names.size() >= minimumObjects)
                return names;
        }
        QThread::msleep(200);
    } while (clock.elapsed() < timeout.count());
    // On timeout, what the last round that found the application collected, or empty if it never
    // showed up.
    return names;
}

bool PressAccessible(const QString& applicationName, const QString& name, std::chrono::milliseconds timeout) {
    return WithNamed<bool>(
               applicationName, name, timeout,
               [](const QDBusConnection& bus, const TAccessibleRef& object) -> std::optional<bool> {
                   QDBusInterface action(object.Service, object.Path.path(), "org.a11y.atspi.Action", bus);
                   // Runs action index 0; only a valid reply of true ends the wait, so a false
                   // reply or an object without the Action interface is retried until the timeout,
                   // which gives false.
                   const QDBusReply<bool> done = action.call("DoAction", 0);
                   if (done.isValid() && done.value())
                       return true;
                   return std::nullopt;
               })
        .value_or(false);
}

QString ReadAccessibleText(const QString& applicationName, const QString& name,
                           std::chrono::milliseconds timeout) {
    return WithNamed<QString>(
               applicationName, name, timeout,
               [](const QDBusConnection& bus, const TAccessibleRef& object) -> std::optional<QString> {
                   QDBusInterface text(object.Service, object.Path.path(), "org.a11y.atspi.Text", bus);
                   // GetText from offset 0 to -1 asks for the whole text. Any valid reply ends the
                   // wait, so an empty field gives its empty text at once.
                   const QDBusReply<QString> reply = text.call("GetText", 0, -1);
                   if (reply.isValid())
                       return reply.value();
                   return std::nullopt;
               })
        .value_or(QString());
}

// One snapshot with no waiting: each child of the application root is taken as a window, and an
// unnamed one gives an empty entry.
QStringList ReadWindowNames(const QString& applicationName) {
    const TAccessibilityBus a11y;
    QStringList names;
    if (!a11y.Bus())
        return names;
    if (const std::optional<TAccessibleRef> application = a11y.Application(applicationName))
        for (const TAccessibleRef& window : Children(*a11y.Bus(), *application))
            names.push_back(Property(*a11y.Bus(), window, "Name"));
    return names;
}

} // namespace tintwell::test
