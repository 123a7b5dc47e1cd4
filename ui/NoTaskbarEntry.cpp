/*
 * Adds the skip-taskbar state to a window's _NET_WM_STATE property over Qt's own X11 connection.
 * keepOffTaskbar() looks up both atoms by name, reads the property to see whether the state is
 * there already, and appends it if not. A failed atom lookup leaves the window as it is, while a
 * failed read counts as the state not being there.
 */
#include "ui/NoTaskbarEntry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create an atom it does not know yet. XCB allocates replies with
    // malloc, hence std::free.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool hasAtom(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t value)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A property that is not set comes back with format 0 and so holds no value.
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, value) != atoms + count;
}

} // namespace

void keepOffTaskbar(QWidget* window)
{
    // The offscreen platform offers the X11 interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    // windowHandle() is null until the widget has a native window.
    if (connection == nullptr || window->windowHandle() == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // The append below keeps the window's other states; this check keeps repeated calls from
    // adding the atom twice.
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE ||
        hasAtom(connection, id, state, skipTaskbar)) {
        return;
    }
    // Qt merges what is already in _NET_WM_STATE when it maps the window, so the hint survives.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    // XCB buffers requests; this sends the change now.
    xcb_flush(connection);
}
