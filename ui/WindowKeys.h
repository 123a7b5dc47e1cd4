#pragma once

#include <functional>

class QWidget;

// Esc in the window, wherever its focus is, does `close` (by default the window's own close()):
// what a dialog does by itself, for the windows that are no dialogs.
void closeOnEscape(QWidget* window, std::function<void()> close = {});

// Enter (either key) in the window, wherever its focus is, does `accept`: the default button of a
// window that is no dialog.
void acceptOnEnter(QWidget* window, std::function<void()> accept);
