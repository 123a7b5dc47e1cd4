#pragma once

#include <QWidget>

#include <functional>
#include <memory>

// A window made at its first showing (from the menu, `--show`, a second start or the bus): until
// then the program pays for neither its widgets nor its fonts. Once made it stays for the run and
// keeps what it shows between showings, as one made at start-up does.
class LazyWindow
{
public:
    using Make = std::function<std::unique_ptr<QWidget>()>;

    explicit LazyWindow(Make make);
    ~LazyWindow();
    LazyWindow(const LazyWindow&) = delete;
    LazyWindow& operator=(const LazyWindow&) = delete;

    // Made at the first call.
    QWidget* window();
    // None until then.
    QWidget* made() const { return m_window.get(); }
    // Shown normal, raised and active (bringUp), made first where it is not yet.
    void show();

private:
    Make m_make;
    std::unique_ptr<QWidget> m_window;
};
