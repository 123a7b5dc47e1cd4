#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

// What a person sees change on the screen, found in screenshots: where the icon sits on a panel,
// what a click opened, and the rows of entries in an opened menu.
namespace ScreenRegions {

// Pixels of `area` in `image` that are not of `background`: the icon on a plain panel.
QRect drawnOn(const QImage& image, const QRect& area, const QColor& background);
// The bounding box of what differs between the two screenshots, `ignore` left out.
QRect changed(const QImage& before, const QImage& after, const QRect& ignore = {});
// What opened next to `near` (a menu below an icon): the changed pixels that touch each other,
// starting from the changed one closest to `near`; a message appearing elsewhere stays out.
QRect openedNear(const QImage& before, const QImage& after, QPoint near);
// The rows of text in a menu drawn in `menu`, top to bottom; separator lines are no entries.
QList<QRect> entryRows(const QImage& image, const QRect& menu);

} // namespace ScreenRegions
