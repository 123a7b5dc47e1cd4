#include "platform/tray/DesktopNotifications.h"

#include "core/BuildInfo.h"
#include "platform/tray/BusTimeouts.h"
#include "platform/tray/DBusTypes.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString DBusService = QStringLiteral("org.freedesktop.DBus");
using BusTimeouts::BusTimeoutMs;
using BusTimeouts::MessageMs;

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) {
        return;
    }
    registerNotificationDBusTypes();
    m_watcher = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                m_ownerKnown = true;
                setOwned(!newOwner.isEmpty());
            });
    askWhetherThere();
}

void DesktopNotifications::askWhetherThere()
{
    const auto ask = [this](const QString& method, const QVariantList& args, auto take) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            DBusService, QStringLiteral("/org/freedesktop/DBus"), DBusService, method);
        call.setArguments(args);
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, BusTimeoutMs), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [take](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusMessage reply = done->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                take(reply.arguments().first());
            }
        });
    };
    ask(QStringLiteral("NameHasOwner"), {Service}, [this](const QVariant& owned) {
        if (!m_ownerKnown) {
            setOwned(owned.toBool());
        }
    });
    ask(QStringLiteral("ListActivatableNames"), {}, [this](const QVariant& names) {
        const bool was = isThere();
        m_activatable = names.toStringList().contains(Service);
        if (isThere() != was) {
            emit availabilityChanged(isThere());
        }
    });
}

void DesktopNotifications::setOwned(bool owned)
{
    const bool was = isThere();
    m_owned = owned;
    if (isThere() != was) {
        emit availabilityChanged(isThere());
    }
}

bool DesktopNotifications::send(const QString& summary, const QString& body, const QIcon& icon)
{
    if (!isThere()) {
        return false;
    }
    const QString appId = QString::fromLatin1(BuildInfo::AppId);
    QVariantMap hints{{QStringLiteral("desktop-entry"), appId}};
    const NotificationImage image = notificationImage(icon);
    if (image.width > 0) {
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/org/freedesktop/Notifications"), Service, QStringLiteral("Notify"));
    notify << QStringLiteral("Zorvel") << uint(0) << appId << summary << body << QStringList() << hints
           << MessageMs;
    // Sent without waiting: the id it answers is of no use to the program.
    return m_bus.send(notify);
}
