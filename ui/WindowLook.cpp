/*
 * Scales windows designed for an 11 pixel font to the desktop's font. windowGrowth() gives the
 * factor, grown() applies it with rounding, and useWindowFont() and growLayout() carry it over to
 * a window's font, its hand-placed children and its fixed size. growLayout() multiplies whatever
 * it finds, so a second call would grow the window again; it belongs after the children are placed
 * and the window has its font.
 */
#include "ui/WindowLook.h"

#include <QApplication>
#include <QFontInfo>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

double windowGrowth()
{
    // The application's font is the desktop's, as the platform theme hands it to Qt.
    const int desktop = QFontInfo(QApplication::font()).pixelSize();
    // A desktop font of 12 pixels gives 0.8, raised to 1; one of 27 gives 1.8.
    return std::max(1.0, double(desktop) / UsualDesktopFontPixels);
}

int grown(int designed, double growth)
{
    return int(std::lround(designed * growth));
}

QRect grown(const QRect& designed, double growth)
{
    return {grown(designed.x(), growth), grown(designed.y(), growth), grown(designed.width(), growth),
            grown(designed.height(), growth)};
}

QSize grown(const QSize& designed, double growth)
{
    return {grown(designed.width(), growth), grown(designed.height(), growth)};
}

void useWindowFont(QWidget* window)
{
    QFont font = QApplication::font();
    font.setPixelSize(grown(WindowFontPixels, windowGrowth()));
    window->setFont(font);
}

namespace {

bool placedByLayout(const QWidget* child)
{
    const QLayout* layout = child->parentWidget() != nullptr ? child->parentWidget()->layout() : nullptr;
    return layout != nullptr && layout->indexOf(child) >= 0;
}

} // namespace

void growLayout(QWidget* window, double growth)
{
    if (growth <= 1.0) {
        return;
    }
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->isWindow()) {
            continue;
        }
        // A child font as big as the window's is left alone, as that size is already the grown
        // one; another, say 13 pixels at 1.8, becomes 23.
        if (child->testAttribute(Qt::WA_SetFont) && child->font().pixelSize() > 0 &&
            child->font().pixelSize() != window->font().pixelSize()) {
            QFont font = child->font();
            font.setPixelSize(grown(font.pixelSize(), growth));
            child->setFont(font);
        }
        if (!placedByLayout(child)) {
            child->setGeometry(grown(child->geometry(), growth));
        }
    }
    // Equal limits mean a fixed size; a window that can be resized keeps its size here.
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(grown(window->minimumSize(), growth));
    }
}

void centreOnScreen(QWidget* window)
{
    if (window->screen() == nullptr) {
        return;
    }
    // Laid at the origin, the frame's centre is also the distance from its corner to its middle:
    // (166, 158) for 333 x 317.
    const QRect outer(QPoint(), window->frameGeometry().size());
    window->move(window->screen()->availableGeometry().center() - outer.center());
}
