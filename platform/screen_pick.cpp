// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen_pick.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <cmath>
#include <utility>

#include "core/resource_text.h"

namespace tintwell {
namespace {

// Calls, subscriptions and Close all address the portal through these names; Unsubscribe passes
// the same four and the same slot as Subscribe, so the connection it removes matches the one made.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// The request object the portal makes for a handle token, as its documentation names it: the
// caller's unique name without the colon, dots as underscores.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // Example: a base service ":1.42" with token "tintwell3" becomes
    // "/org/freedesktop/portal/desktop/request/1_42/tintwell3".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

namespace {

// A platform such as "wayland-egl" also counts; "xcb" counts only when WAYLAND_DISPLAY is set,
// which is the XWayland case.
bool InWaylandSession(const TPickEnvironment& environment) noexcept {
    return environment.Platform.starts_with("wayland") ||
           (environment.Platform == "xcb" && environment.WaylandSession);
}

} // namespace

bool ScreenPickNeedsBus(const TPickEnvironment& environment) noexcept {
    return InWaylandSession(environment);
}

// The Wayland test comes first, so an XWayland client with "xcb" gets the portal or None, never
// X11Copy.
TScreenPickChoice ChooseScreenPickPath(const TPickEnvironment& environment) {
    if (InWaylandSession(environment)) {
        if (environment.SessionBus)
            return {TScreenPickPath::Portal, {}};
        return {TScreenPickPath::None,
                std::string(N_("this is a Wayland session, where only the desktop portal "
                               "may read the screen, and no D-Bus session bus is "
                               "running to reach it"))};
    }
    if (environment.Platform == "xcb")
        return {TScreenPickPath::X11Copy, {}};
    return {TScreenPickPath::None, std::string(N_("the program does not run on an X11 or Wayland display"))};
}

// One timer covers both waits: Start runs it with replyTimeout, and the reply handler restarts it
// with FAnswerTimeout; FReplied tells the timeout which of the two expired.
TPortalColorPick::TPortalColorPick(QDBusConnection bus, std::chrono::milliseconds replyTimeout,
                                   std::chrono::milliseconds answerTimeout, QObject* parent)
    : QObject(parent), FBus(std::move(bus)), FAnswerTimeout(answerTimeout) {
    FTimeout.setSingleShot(true);
    FTimeout.setInterval(replyTimeout);
    connect(&FTimeout, &QTimer::timeout, this, [this] {
        Finish(TScreenPickOutcome::Failed, 0,
               FReplied ? std::string(N_("no color was picked in time"))
                        : std::string(N_("the desktop portal did not answer in time")));
    });
}

TPortalColorPick::~TPortalColorPick() { Cancel(); }

// Worked numbers: 0.5 gives 127.5, which rounds to the even 128; 1.2 gives 306, clamped to 255;
// -0.1 gives -25.5, which rounds to -26 and is clamped to 0.
int TPortalColorPick::Level(double value) noexcept {
    if (std::isnan(value))
        return 0;
    const double level = std::nearbyint(value * 255.0);
    return level < 0 ? 0 : level > 255 ? 255 : static_cast<int>(level);
}

// Cancel clears FDone first, so a replaced request's done never runs, and its timer and
// subscription are dropped before new ones are set.
void TPortalColorPick::Start(TScreenPickDone done) {
    Cancel();
    FDone = std::move(done);
    FReplied = false;
    // Each Start takes a fresh number, which names both the handle token and the request the reply
    // handler belongs to.
    const QString token = QStringLiteral("tintwell%1").arg(++FRequests);
    Subscribe(RequestPath(FBus, token));
    FTimeout.start();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshot, QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    const unsigned request = FRequests;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        // A reply for an older number, or one arriving after Finish or Cancel cleared FDone, is
        // dropped.
        if (request != FRequests || !FDone)
            return; // answered already, ended, or replaced by a later request
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            Finish(TScreenPickOutcome::Failed, 0, reply.error().message().toStdString());
            return;
        }
        // The portal is there; now the user has the time to pick.
        FReplied = true;
        FTimeout.start(FAnswerTimeout);
        // A portal older than handle tokens names another request object: listen there.
        const QString path = reply.value().path();
        if (path != FPath)
            Subscribe(path);
    });
}

// Close is sent only once the portal has replied, since only then is its picking known to be on
// the screen.
void TPortalColorPick::Cancel() noexcept { End(Pending() && FReplied); }

void TPortalColorPick::End(bool closeRequest) noexcept {
    FDone = nullptr;
    FTimeout.stop();
    // The portal's own picking stays on the screen until its request is closed.
    if (closeRequest && !FPath.isEmpty()) {
        // The catch keeps this function noexcept, so it can run from Cancel and the destructor.
        try {
            FBus.send(
                QDBusMessage::createMethodCall(kPortalService, FPath, kRequest, QStringLiteral("Close")));
        } catch (...) {
            // Nothing to tell anyone: the portal ends its request by itself when the user picks.
        }
    }
    Unsubscribe();
}

void TPortalColorPick::Response(uint response, const QVariantMap& results) {
    if (!FDone)
        return;
    // A response code of 1 is reported as Cancelled; any other code except 0, or a missing
    // "color", is a failure.
    if (response == 1) {
        Finish(TScreenPickOutcome::Cancelled, 0, {});
        return;
    }
    const QVariant colour = results.value(QStringLiteral("color"));
    if (response != 0 || !colour.canConvert<QDBusArgument>()) {
        Finish(TScreenPickOutcome::Failed, 0, std::string(N_("the desktop portal gave no color")));
        return;
    }
    double red = 0;
    double green = 0;
    double blue = 0;
    const QDBusArgument argument = colour.value<QDBusArgument>();
    // The colour is read as one structure of three doubles, in red, green, blue order, each turned
    // into 0..255 by Level.
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    Finish(TScreenPickOutcome::Picked, RGB(Level(red), Level(green), Level(blue)), {});
}

void TPortalColorPick::Finish(TScreenPickOutcome outcome, TColor colour, const std::string& reason) {
    // FDone is taken before End clears it, and done runs last, after the state is reset, so done
    // may call Start again.
    TScreenPickDone done = std::exchange(FDone, nullptr);
    // A request that timed out after the portal took it is still on the screen.
    End(outcome == TScreenPickOutcome::Failed && FReplied);
    if (done)
        done(outcome, colour, reason);
}

void TPortalColorPick::Subscribe(const QString& path) {
    // Dropping the old path first keeps at most one Response connection, so one pick can never
    // reach Response twice.
    Unsubscribe();
    FPath = path;
    FBus.connect(kPortalService, FPath, kRequest, QStringLiteral("Response"), this,
                 SLOT(Response(uint, QVariantMap)));
}

void TPortalColorPick::Unsubscribe() noexcept {
    if (FPath.isEmpty())
        return;
    FBus.disconnect(kPortalService, FPath, kRequest, QStringLiteral("Response"), this,
                    SLOT(Response(uint, QVariantMap)));
    // An empty FPath also tells End there is no request to close.
    FPath.clear();
}

} // namespace tintwell
