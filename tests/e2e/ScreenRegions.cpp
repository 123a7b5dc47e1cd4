#include "tests/e2e/ScreenRegions.h"

#include <QHash>

#include <cstdlib>

namespace {

// Anti-aliased text and a cursor's shadow differ from their ground by far more than this.
constexpr int InkDistance = 60;
// A separator is a line or two; text is taller.
constexpr int MinTextHeight = 5;
// A menu's frame and padding, left out of the search for text.
constexpr int FrameMargin = 3;

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QRgb mostCommon(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

bool rowHasInk(const QImage& image, int y, int left, int right, QRgb ground)
{
    for (int x = left; x <= right; ++x) {
        if (distance(image.pixel(x, y), ground) > InkDistance) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace ScreenRegions {

QRect drawnOn(const QImage& image, const QRect& area, const QColor& background)
{
    QRect found;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (distance(image.pixel(x, y), background.rgb()) > InkDistance) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

QRect changed(const QImage& before, const QImage& after, const QRect& ignore)
{
    QRect found;
    if (before.size() != after.size()) {
        return found;
    }
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!ignore.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

QList<QRect> entryRows(const QImage& image, const QRect& menu)
{
    const QRect inside =
        menu.adjusted(FrameMargin, FrameMargin, -FrameMargin, -FrameMargin).intersected(image.rect());
    QList<QRect> rows;
    if (inside.isEmpty()) {
        return rows;
    }
    const QRgb ground = mostCommon(image, inside);
    int top = -1;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        const bool ink = y <= inside.bottom() && rowHasInk(image, y, inside.left(), inside.right(), ground);
        if (ink && top < 0) {
            top = y;
        } else if (!ink && top >= 0) {
            if (y - top >= MinTextHeight) {
                rows.append(QRect(inside.left(), top, inside.width(), y - top));
            }
            top = -1;
        }
    }
    return rows;
}

} // namespace ScreenRegions
