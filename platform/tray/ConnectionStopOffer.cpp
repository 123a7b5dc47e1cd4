/*
 * Ties a choice in a desktop message to ending a connection, and reports a failure as a further
 * message. showWithStop() does not check canStop() itself, so callers ask that first.
 */
#include "platform/tray/ConnectionStopOffer.h"

#include "core/MessageDisplay.h"
#include "platform/links/DeferredLinkWatcher.h"
#include "platform/tray/NotificationIcon.h"

#include <utility>

ConnectionStopOffer::ConnectionStopOffer(NotificationIcon& icon, DeferredLinkWatcher& links,
                                         MessageDisplay& messages, QString title)
    : m_icon(icon), m_links(links), m_messages(messages), m_title(std::move(title))
{}

bool ConnectionStopOffer::canStop(const QString& comment) const
{
    return m_icon.offersChoices() && m_links.canDisconnect(comment);
}

bool ConnectionStopOffer::showWithStop(const QString& text, const QString& comment)
{
    // The handler runs later, when the choice is made: it holds its own copy of comment, but
    // `this` must still exist then.
    return m_icon.showMessage(m_title, text, QStringLiteral("Verbindung trennen"), [this, comment] {
        const auto failed = [this, comment](const QString& reason) {
            m_messages.message(
                QStringLiteral("Die Verbindung „%1“ konnte nicht getrennt werden: %2").arg(comment, reason));
        };
        // Gone in the meantime: there is nothing left to end.
        m_links.disconnect(comment, failed);
    });
}
