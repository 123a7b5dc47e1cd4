#include "platform/tray/NotificationIcon.h"

#include "core/BuildInfo.h"
#include "platform/tray/BusTimeouts.h"
#include "platform/tray/DesktopNotifications.h"
#include "platform/tray/StatusNotifierItem.h"

#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString Watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
using BusTimeouts::BusTimeoutMs;
using BusTimeouts::MessageMs;
// How often the X11 tray is looked for while the icon is not in one: one small X request at most,
// Qt keeps a tray it knows up to date by itself.
constexpr int TrayPollMs = 2000;

} // namespace

NotificationIcon::NotificationIcon(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_notifications(new DesktopNotifications(bus, this))
{
    if (m_bus.isConnected()) {
        auto* watcher =
            new QDBusServiceWatcher(Watcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &NotificationIcon::follow);
        // From any sender: naming the watcher would make Qt ask the bus for its owner and wait.
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            m_bus.connect(QString(), WatcherPath, Watcher, QLatin1String(signal), this, SLOT(follow()));
        }
    }
    // Only X11 has a tray that can come and go under the program's feet.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_trayPoll = new QTimer(this);
        m_trayPoll->setInterval(TrayPollMs);
        connect(m_trayPoll, &QTimer::timeout, this, &NotificationIcon::followTray);
    }
}

NotificationIcon::~NotificationIcon()
{
    remove();
}

void NotificationIcon::setContextMenu(QMenu* menu)
{
    m_menu = menu;
    if (m_item != nullptr) {
        m_item->setMenu(menu);
    }
}

void NotificationIcon::add(const QIcon& icon, const QString& toolTip, const QString& title)
{
    m_icon = icon;
    m_toolTip = toolTip;
    m_shown = true;
    if (m_bus.isConnected()) {
        m_item = new StatusNotifierItem(m_bus, QString::fromLatin1(BuildInfo::AppId), this);
        m_item->setTitle(title);
        m_item->setIcon(icon);
        m_item->setToolTip(toolTip);
        m_item->setMenu(m_menu);
        connect(m_item, &StatusNotifierItem::activated, this, &NotificationIcon::leftClicked);
        connect(m_item, &StatusNotifierItem::contextMenuRequested, this, &NotificationIcon::rightClicked);
    }
    if (m_trayPoll != nullptr) {
        m_trayPoll->start();
    }
    QMetaObject::invokeMethod(this, &NotificationIcon::follow, Qt::QueuedConnection);
}

void NotificationIcon::setIcon(const QIcon& icon)
{
    m_icon = icon;
    if (m_item != nullptr) {
        m_item->setIcon(icon);
    }
    if (m_tray != nullptr) {
        m_tray->setIcon(icon);
    }
}

void NotificationIcon::remove()
{
    m_shown = false;
    if (m_trayPoll != nullptr) {
        m_trayPoll->stop();
    }
    if (m_item != nullptr) {
        m_item->withdraw();
    }
    if (m_tray != nullptr) {
        m_tray->hide();
    }
    ++m_look;
    m_area = Area::None;
    m_settled = false;
}

void NotificationIcon::callWatcher(const QDBusMessage& call,
                                   void (NotificationIcon::*answered)(const QDBusMessage&))
{
    QDBusMessage message = call;
    // A watcher that is not running is not started for the question.
    message.setAutoStartService(false);
    const int look = m_look;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(message, BusTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, look, answered](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (look == m_look && m_shown) {
                    (this->*answered)(done->reply());
                }
            });
}

// Where the icon belongs now: the panel is asked, and the answer decides.
void NotificationIcon::follow()
{
    if (!m_shown) {
        return;
    }
    ++m_look;
    if (!m_bus.isConnected()) {
        settleWithoutPanel();
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        Watcher, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    callWatcher(get, &NotificationIcon::hostAnswered);
}

void NotificationIcon::hostAnswered(const QDBusMessage& reply)
{
    // A watcher without a panel shows nothing.
    const bool host = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                      reply.arguments().first().value<QDBusVariant>().variant().toBool();
    if (!host || m_item == nullptr || !m_item->publish()) {
        settleWithoutPanel();
        return;
    }
    // Registered afresh also when the watcher was replaced: a new one knows no items.
    QDBusMessage call = QDBusMessage::createMethodCall(Watcher, WatcherPath, Watcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_item->serviceName();
    callWatcher(call, &NotificationIcon::registrationAnswered);
}

void NotificationIcon::registrationAnswered(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) {
        m_item->announceProperties();
        moveTo(Area::StatusNotifier);
    } else {
        settleWithoutPanel();
    }
}

// Asking Qt whether there is a tray must wait until no panel is on the bus: Qt decides once per
// process, at that first question, whether its icons go over the bus, and then they would never
// reach an X11 tray.
void NotificationIcon::settleWithoutPanel()
{
    if (m_item != nullptr) {
        m_item->withdraw();
    }
    if (m_trayPoll != nullptr && QSystemTrayIcon::isSystemTrayAvailable()) {
        moveTo(Area::XEmbed);
        return;
    }
    moveTo(Area::None);
}

// The panel on the bus announces itself; the X11 tray is looked for.
void NotificationIcon::followTray()
{
    if (m_shown && m_area != Area::StatusNotifier &&
        QSystemTrayIcon::isSystemTrayAvailable() != (m_area == Area::XEmbed)) {
        follow();
    }
}

void NotificationIcon::moveTo(Area area)
{
    if (area == Area::XEmbed) {
        QSystemTrayIcon* icon = tray();
        icon->setIcon(m_icon);
        icon->setToolTip(m_toolTip);
        icon->show();
    } else if (m_tray != nullptr) {
        m_tray->hide();
    }
    if (area == m_area && m_settled) {
        return;
    }
    m_settled = true;
    m_area = area;
    emit areaChanged(area);
}

QSystemTrayIcon* NotificationIcon::tray()
{
    if (m_tray == nullptr) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                emit leftClicked(QCursor::pos());
            } else if (reason == QSystemTrayIcon::Context) {
                emit rightClicked(QCursor::pos());
            }
        });
    }
    return m_tray;
}

bool NotificationIcon::showMessage(const QString& title, const QString& text)
{
    if (m_notifications->send(title, text, QGuiApplication::windowIcon())) {
        return true;
    }
    if (m_area == Area::XEmbed && m_tray != nullptr) {
        m_tray->showMessage(title, text, QSystemTrayIcon::Information, MessageMs);
        return true;
    }
    return false;
}

bool NotificationIcon::offersChoices() const
{
    return m_notifications->showsActions();
}

bool NotificationIcon::showMessage(const QString& title, const QString& text, const QString& label,
                                   std::function<void()> chosen)
{
    if (!offersChoices()) {
        return showMessage(title, text);
    }
    return m_notifications->send(title, text, QGuiApplication::windowIcon(), {label, std::move(chosen)});
}
