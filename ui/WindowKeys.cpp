/*
 * Gives a window keys of its own through QShortcut objects that are its children: they fire while
 * the window is active and are destroyed with it.
 */
#include "ui/WindowKeys.h"

#include <QShortcut>
#include <QWidget>

#include <utility>

void closeOnEscape(QWidget* window, std::function<void()> close)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("EscapeKey"));
    if (!close) {
        close = [window] { window->close(); };
    }
    QObject::connect(escape, &QShortcut::activated, window, std::move(close));
}

void acceptOnEnter(QWidget* window, std::function<void()> accept)
{
    auto* enter = new QShortcut(window);
    enter->setObjectName(QStringLiteral("EnterKey"));
    // Return is the main key and Enter the keypad's; one shortcut takes both.
    enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QObject::connect(enter, &QShortcut::activated, window, std::move(accept));
}
