#pragma once

class QWidget;

// Asks the window manager to leave this window out of the taskbar. Call it from showEvent: the
// window exists then but is not yet mapped, and a window manager drops the request with every hide.
// Does nothing outside X11.
void keepOffTaskbar(QWidget* window);
