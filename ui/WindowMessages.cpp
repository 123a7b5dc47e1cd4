/*
 * Passes each message and error on to the display it was given, adding the window concerned.
 */
#include "ui/WindowMessages.h"

#include <QWidget>

WindowMessages::WindowMessages(MessageDisplay& boxes, QWidget* window) : m_boxes(boxes), m_window(window) {}

void WindowMessages::message(const QString& text)
{
    m_boxes.messageAbout(m_window, text);
}

void WindowMessages::error(const QString& text)
{
    m_boxes.errorAbout(m_window, text);
}
