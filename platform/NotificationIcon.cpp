/*
 * Wraps a Qt tray icon owned by this object and turns its activations into click signals carrying
 * the cursor position. The icon stays hidden until add() is called.
 */
#include "platform/NotificationIcon.h"

#include <QCursor>
#include <QSystemTrayIcon>

NotificationIcon::NotificationIcon(QObject* parent) : QObject(parent), m_tray(new QSystemTrayIcon(this))
{
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as a double or middle click, are passed over.
        if (reason == QSystemTrayIcon::Trigger) {
            emit leftClicked(QCursor::pos());
        } else if (reason == QSystemTrayIcon::Context) {
            emit rightClicked(QCursor::pos());
        }
    });
}

bool NotificationIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void NotificationIcon::add(const QIcon& icon, const QString& toolTip)
{
    m_tray->setIcon(icon);
    m_tray->setToolTip(toolTip);
    m_tray->show();
}

void NotificationIcon::setIcon(const QIcon& icon)
{
    m_tray->setIcon(icon);
}

void NotificationIcon::remove()
{
    m_tray->hide();
}

void NotificationIcon::showMessage(const QString& text)
{
    // Messages are also dropped before add() and after remove(), while the icon is hidden.
    if (!isAvailable() || !m_tray->isVisible()) {
        return;
    }
    // The time is in milliseconds, so 15 seconds; the desktop may treat it as a hint.
    m_tray->showMessage(QStringLiteral("Zorvel"), text, QSystemTrayIcon::Information, 15000);
}

bool NotificationIcon::isShown() const
{
    return m_tray->isVisible();
}

QIcon NotificationIcon::icon() const
{
    return m_tray->icon();
}

QString NotificationIcon::toolTip() const
{
    return m_tray->toolTip();
}
