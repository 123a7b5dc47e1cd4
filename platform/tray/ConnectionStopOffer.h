#pragma once

#include "core/allowance/StopOffer.h"

class DeferredLinkWatcher;
class MessageDisplay;
class NotificationIcon;

// The allowance's offer to end a period, made as a choice in the desktop's message: where its
// notification service shows choices and the period runs on a connection of NetworkManager's,
// the choice "Verbindung trennen" ends that connection, and so the period.
class ConnectionStopOffer : public StopOffer
{
public:
    ConnectionStopOffer(NotificationIcon& icon, DeferredLinkWatcher& links, MessageDisplay& messages,
                        QString title);

    bool canStop(const QString& comment) const override;
    bool showWithStop(const QString& text, const QString& comment) override;

private:
    NotificationIcon& m_icon;
    DeferredLinkWatcher& m_links;
    MessageDisplay& m_messages;
    QString m_title;
};
