/*
 * Calls the stored factory when the window is first needed and hands out the same owned widget
 * afterwards.
 */
#include "ui/LazyWindow.h"

#include "ui/WindowDirectory.h"

#include <utility>

LazyWindow::LazyWindow(Make make) : m_make(std::move(make)) {}

LazyWindow::~LazyWindow() = default;

QWidget* LazyWindow::window()
{
    if (!m_window) {
        m_window = m_make();
    }
    return m_window.get();
}

void LazyWindow::show()
{
    bringUp(window());
}
