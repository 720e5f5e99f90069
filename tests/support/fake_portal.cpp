// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_portal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

namespace tintwell::test {

// Marshals the colour as a D-Bus structure of three doubles in R, G, B order; the extraction
// operator below must read them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const TPortalColour& colour) {
    argument.beginStructure();
    argument << colour.R << colour.G << colour.B;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalColour& colour) {
    argument.beginStructure();
    argument >> colour.R >> colour.G >> colour.B;
    argument.endStructure();
    return argument;
}

TFakePortal::TFakePortal(QDBusConnection bus, TPortalMode mode, TPortalColour colour)
    : FBus(std::move(bus)), FMode(mode), FColour(colour) {
    // Registering the type here, before any Respond, lets QVariant::fromValue(FColour) be
    // marshalled through the operators above.
    qDBusRegisterMetaType<TPortalColour>();
}

bool TFakePortal::Register() {
    // Exports the object before claiming the name; the && means a failed export never asks for the
    // name.
    return FBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                               QDBusConnection::ExportAllSlots) &&
           FBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

QDBusObjectPath TFakePortal::PickColor(const QString&, const QVariantMap& options) {
    // Counted, and the hook run, before any reply, so both happen in every mode, Refuse and
    // NeverReplies included.
    ++Calls;
    if (OnCall)
        OnCall();
    // The request object's path, as the portal's documentation builds it from the caller's unique
    // name and the handle token.
    QString sender = message().service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                         QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
    // Removes any earlier request at a reused path. The new request is parented to the portal,
    // which deletes it with the portal.
    FBus.unregisterObject(path);
    FBus.registerObject(path, new TFakeRequest(*this), QDBusConnection::ExportAllSlots);
    const QString caller = message().service();
    switch (FMode) {
    case TPortalMode::Answer:
        // The 20 ms timer runs from the event loop, so the method's reply, sent when this slot
        // returns, goes out first.
        QTimer::singleShot(20, this, [this, caller, path] { Respond(caller, path, 0); });
        break;
    case TPortalMode::AnswerBeforeReplying: Respond(caller, path, 0); break;
    case TPortalMode::Cancel:
        QTimer::singleShot(20, this, [this, caller, path] { Respond(caller, path, 1); });
        break;
    case TPortalMode::Silent: break;
    // Under a delayed reply Qt drops the returned path and no reply is ever sent.
    case TPortalMode::NeverReplies: setDelayedReply(true); break;
    case TPortalMode::Refuse:
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("picking refused"));
        break;
    }
    return QDBusObjectPath(path);
}

// Response 0 carries the colour under "color"; any other code sends empty results, and the
// targeted signal reaches only the caller.
void TFakePortal::Respond(const QString& caller, const QString& path, uint response) {
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        caller, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    QVariantMap results;
    if (response == 0)
        results.insert(QStringLiteral("color"), QVariant::fromValue(FColour));
    signal << response << results;
    FBus.send(signal);
}

} // namespace tintwell::test
