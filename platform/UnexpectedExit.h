#pragma once

#include <functional>

// Qt ends the program with exit() from inside the event loop when the connection to the display
// breaks, right after its warning "The X11 connection broke" (or "The Wayland connection broke");
// no window closes then. While this object lives, that warning runs `lastWords` first, while
// everything is still in place (an exit handler would run after some of Qt is torn down).
// Only one may live at a time.
class UnexpectedExit
{
public:
    explicit UnexpectedExit(std::function<void()> lastWords);
    ~UnexpectedExit();
    UnexpectedExit(const UnexpectedExit&) = delete;
    UnexpectedExit& operator=(const UnexpectedExit&) = delete;
};
