#pragma once

#include "core/MessageDisplay.h"

class QWidget;

// The boxes of one window: what it reports is about what it shows, so each box opens on top of it
// (the window is its transient parent) while the window is shown.
class WindowMessages : public MessageDisplay
{
public:
    WindowMessages(MessageDisplay& boxes, QWidget* window);

    void message(const QString& text) override;
    void error(const QString& text) override;

private:
    MessageDisplay& m_boxes;
    QWidget* m_window;
};
