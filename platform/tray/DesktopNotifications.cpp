/*
 * Tracks whether a notification service can be reached and sends messages to it, with nothing here
 * waiting for an answer. State comes from the bus's owner announcements and from replies to
 * questions asked at the start and whenever the service gains an owner; changes to what isThere()
 * reads go through announcing(), which emits the signal. A message with an action is remembered in
 * m_offered once the service has answered with its id, until the action is chosen, the message
 * closes or the owner changes.
 */
#include "platform/tray/DesktopNotifications.h"

#include "core/BuildInfo.h"
#include "platform/tray/BusTimeouts.h"
#include "platform/tray/DBusTypes.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace {

// Serves as both the bus name and the interface name in the calls below.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString DBusService = QStringLiteral("org.freedesktop.DBus");
// The key of the one action a message carries; never "default", which a click on the message
// itself invokes.
const QString ActionKey = QStringLiteral("choice");
using BusTimeouts::BusTimeoutMs;
using BusTimeouts::MessageMs;

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    // Without a bus the flags all stay false, so isThere() is false and both send() overloads send
    // nothing.
    if (!m_bus.isConnected()) {
        return;
    }
    registerNotificationDBusTypes();
    m_watcher = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // From here on a late answer to NameHasOwner is ignored, as it may describe the
                // state before this change.
                m_ownerKnown = true;
                setOwned(!newOwner.isEmpty());
            });
    // From any sender, so that Qt does not ask the bus for the owner and wait; a signal counts
    // only from the service that showed the message.
    m_bus.connect(QString(), Path, Service, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(QDBusMessage)));
    // The slots are named by text, so renaming one or changing its parameter still compiles but
    // ends the delivery.
    m_bus.connect(QString(), Path, Service, QStringLiteral("NotificationClosed"), this,
                  SLOT(closed(QDBusMessage)));
    // Asked only after the watcher is in place, so that an owner change between the question and
    // its answer is not missed.
    askWhetherThere();
}

void DesktopNotifications::askWhetherThere()
{
    // `take` runs only for a proper reply with at least one argument; after an error or a timeout
    // the flags keep their values.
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
        announcing([&] { m_activatable = names.toStringList().contains(Service); });
    });
}

void DesktopNotifications::askCapabilities()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("GetCapabilities"));
    // The question must not start a service that has just left the bus.
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, BusTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        // A service that does not answer shows plain messages all the same.
        announcing([&] {
            m_capabilitiesKnown = true;
            m_actions = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                        reply.arguments().first().toStringList().contains(QStringLiteral("actions"));
        });
    });
}

// Compares isThere() before and after, so several flags can change together with one signal at
// most. When a service the bus can start comes up, isThere() goes from true to false in setOwned()
// and back to true once the capabilities are answered, which makes two signals.
template <typename Change> void DesktopNotifications::announcing(Change change)
{
    const bool was = isThere();
    change();
    if (isThere() != was) {
        emit availabilityChanged(isThere());
    }
}

// Also runs with true when one owner directly replaces another. Offers have to go then, because a
// new service may give out the same ids again.
void DesktopNotifications::setOwned(bool owned)
{
    announcing([&] {
        m_owned = owned;
        // Another service knows neither the old one's capabilities nor its messages.
        m_capabilitiesKnown = false;
        m_actions = false;
        m_offered.clear();
    });
    // m_capabilitiesKnown was cleared above, so an owned service does not count as there until
    // this question is answered or fails.
    if (owned) {
        askCapabilities();
    }
}

QDBusMessage DesktopNotifications::notifyCall(const QString& summary, const QString& body, const QIcon& icon,
                                              const QStringList& actions) const
{
    const QString appId = QString::fromLatin1(BuildInfo::AppId);
    QVariantMap hints{{QStringLiteral("desktop-entry"), appId}};
    const NotificationImage image = notificationImage(icon);
    // A width of 0 means the icon had no image; the hint is then left out rather than sent empty.
    if (image.width > 0) {
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/org/freedesktop/Notifications"), Service, QStringLiteral("Notify"));
    // The 0 asks for a new message instead of replacing an earlier one. `actions` alternates key
    // and label, so one action takes two strings.
    notify << QStringLiteral("Zorvel") << uint(0) << appId << summary << body << actions << hints
           << MessageMs;
    return notify;
}

// Unlike the capabilities question, this call may start the service, which is why isThere() also
// accepts one that is merely activatable. True means the message was queued, not that it was
// shown.
bool DesktopNotifications::send(const QString& summary, const QString& body, const QIcon& icon)
{
    if (!isThere()) {
        return false;
    }
    // Sent without waiting: the id it answers is of no use to the program.
    return m_bus.send(notifyCall(summary, body, icon, {}));
}

bool DesktopNotifications::send(const QString& summary, const QString& body, const QIcon& icon, Action action)
{
    // Falls back to the plain message, and `action` is dropped without being run; the result may
    // then be false.
    if (!showsActions()) {
        return send(summary, body, icon);
    }
    const QDBusMessage notify = notifyCall(summary, body, icon, {ActionKey, action.label});
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(notify, BusTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, chosen = std::move(action.chosen)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    // The sender is kept as its unique connection name, the form in which signals
                    // name theirs too, so the two can be compared later.
                    m_offered.insert(reply.arguments().first().toUInt(), Offered{reply.service(), chosen});
                }
            });
    // Returned before the service has answered; an error reply only means that nothing is added to
    // m_offered.
    return true;
}

void DesktopNotifications::actionInvoked(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    // The signal carries the message id and then the key of the action. Another key, such as that
    // of a click on the message itself, is ignored.
    if (args.size() < 2 || args.at(1).toString() != ActionKey) {
        return;
    }
    const auto it = m_offered.constFind(args.at(0).toUInt());
    // Signals about other programs' messages arrive here as well, so both the id and the sender
    // have to match.
    if (it == m_offered.cend() || it->service != signal.service()) {
        return;
    }
    // Chosen once: a message whose action was taken stays taken.
    const std::function<void()> chosen = it->chosen;
    // The function was copied first because erasing destroys the entry. It is called last, when
    // m_offered is settled, so it may itself send a new message.
    m_offered.erase(it);
    chosen();
}

void DesktopNotifications::closed(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    if (args.isEmpty()) {
        return;
    }
    // Finds nothing when the action was already chosen or the message carried none.
    const auto it = m_offered.constFind(args.at(0).toUInt());
    // Closed by the service that showed it: its action can be chosen no more.
    if (it != m_offered.cend() && it->service == signal.service()) {
        m_offered.erase(it);
    }
}
