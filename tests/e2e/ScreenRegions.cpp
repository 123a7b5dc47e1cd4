/*
 * Finds things in screenshots by comparing pixels one by one and returning the rectangles that
 * enclose the matches. Colours are compared either exactly or by a summed channel distance held
 * against one of the thresholds below. Results are in image coordinates, and an empty rectangle or
 * list means that nothing was found. The functions keep no state between calls; the rectangle from
 * openedNear can be handed to entryRows together with the same later screenshot.
 */
#include "tests/e2e/ScreenRegions.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <cstdlib>

namespace {

// Anti-aliased text and a cursor's shadow differ from their ground by far more than this.
constexpr int InkDistance = 60;
// A separator is a line or two; text is taller.
constexpr int MinTextHeight = 5;
// The menu's ground is one colour; its frame, shadow and rounded corners are not.
constexpr int GroundDistance = 8;
// Beside the text, clear of rounded corners; above and below, clear of the frame alone.
constexpr int SideMargin = 12;
constexpr int EndMargin = 2;
// A faint shadow is no part of what opened; it would join it to its neighbours.
constexpr int OpenedDistance = 30;
// How far from the given point the opened thing may begin.
constexpr int NearRadius = 48;

// Sum of the three channel differences, from 0 to 765, with alpha left out. For #202020 and
// #336699 it is 19 + 70 + 121 = 210, well past InkDistance.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Counts exact colours, so two shades one step apart compete with each other. Among equal counts
// the hash's iteration order decides. The area must lie inside the image; an empty one gives 0.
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
    // Clipping keeps pixel() within the image; an area wholly outside leaves an empty rectangle
    // and the loops do not run.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (distance(image.pixel(x, y), background.rgb()) > InkDistance) {
                // Uniting with a null rectangle yields the other one, so the first hit needs no
                // special case.
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

// Compares exactly, so a change of a single step in one channel counts, unlike in openedNear.
// Screenshots of different sizes give an empty rectangle.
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

// Works in two passes: find the differing pixel closest to the point, then flood outwards from it
// over differing pixels.
QRect openedNear(const QImage& before, const QImage& after, QPoint near)
{
    if (before.size() != after.size()) {
        return {};
    }
    const int width = after.width();
    const auto differs = [&](int x, int y) {
        return distance(before.pixel(x, y), after.pixel(x, y)) > OpenedDistance;
    };
    QPoint start(-1, -1);
    // One more than the squared radius, so that the strict comparison below still accepts a pixel
    // exactly 48 away (2304 < 2305) but not the corners of the square window.
    int best = NearRadius * NearRadius + 1;
    const QRect window = QRect(near - QPoint(NearRadius, NearRadius), QSize(2 * NearRadius, 2 * NearRadius))
                             .intersected(after.rect());
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            const int d = (x - near.x()) * (x - near.x()) + (y - near.y()) * (y - near.y());
            if (d < best && differs(x, y)) {
                best = d;
                start = QPoint(x, y);
            }
        }
    }
    QRect found;
    if (start.x() < 0) {
        return found;
    }
    // One flag per pixel, stored row by row at y * width + x.
    QList<bool> seen(qsizetype(width) * after.height(), false);
    QList<QPoint> todo{start};
    // Pixels are flagged when queued, not when taken out, so each enters the list at most once and
    // the loop ends.
    seen[start.y() * width + start.x()] = true;
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        found |= QRect(p, QSize(1, 1));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                // All eight neighbours count, so parts touching only at a corner stay joined. The
                // bounds test has to come first, as it guards the index into seen.
                if (after.rect().contains(q) && !seen[q.y() * width + q.x()] && differs(q.x(), q.y())) {
                    seen[q.y() * width + q.x()] = true;
                    todo.append(q);
                }
            }
        }
    }
    return found;
}

QList<QRect> entryRows(const QImage& image, const QRect& menu)
{
    QList<QRect> rows;
    const QRect area = menu.intersected(image.rect());
    if (area.isEmpty()) {
        return rows;
    }
    const QRgb ground = mostCommon(image, area);
    // The box around all pixels close to the ground colour: text inside is enclosed by it, while a
    // frame of another colour falls outside.
    QRect body;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (distance(image.pixel(x, y), ground) <= GroundDistance) {
                body |= QRect(x, y, 1, 1);
            }
        }
    }
    const QRect inside = body.adjusted(SideMargin, EndMargin, -SideMargin, -EndMargin);
    if (inside.isEmpty()) {
        return rows;
    }
    int top = -1;
    // Goes one row past the bottom, where ink is forced to false, so that a run reaching the last
    // row is closed too.
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        const bool ink = y <= inside.bottom() && rowHasInk(image, y, inside.left(), inside.right(), ground);
        if (ink && top < 0) {
            top = y;
        } else if (!ink && top >= 0) {
            // Here y is the first row without ink: ink in rows 10 to 21 ends at y = 22 with height
            // 12 and is kept, a line in rows 30 and 31 has height 2 and is dropped.
            if (y - top >= MinTextHeight) {
                rows.append(QRect(inside.left(), top, inside.width(), y - top));
            }
            top = -1;
        }
    }
    return rows;
}

} // namespace ScreenRegions
