#include "ui/WindowLook.h"

#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

void useWindowFont(QWidget* window)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(WindowFontPixels);
    window->setFont(font);
}

void centreOnScreen(QWidget* window)
{
    if (window->screen() == nullptr) {
        return;
    }
    const QRect outer(QPoint(), window->frameGeometry().size());
    window->move(window->screen()->availableGeometry().center() - outer.center());
}
