#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

// Room for what a chart writes, whatever the screen, the font and the window's size: a least
// height that keeps title, legend, axis labels and a plot readable, and labels under the bars in
// a font small enough to show each whole.

// The least height of a chart written in `font`.
int chartMinimumHeight(const QFont& font);

// `font`, or a smaller size of it, so that the widest line of the labels fits `width` pixels;
// never below a size still to be read.
QFont fittedLabelFont(const QFont& font, const QStringList& labels, int width);

// `content` fills the window; where the window is smaller than it needs, it scrolls.
void scrollWhenTooSmall(QWidget* window, QWidget* content);
