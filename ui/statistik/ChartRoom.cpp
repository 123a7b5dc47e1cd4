/*
 * Derives a chart's least height and its label font from the metrics of the font in use, and puts
 * a window's content into a scroll area.
 */
#include "ui/statistik/ChartRoom.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Title, legend, two lines of labels, the axis title, and a plot of eight lines, with margins.
constexpr int LinesOfAChart = 15;
constexpr int SmallestLabelPixels = 8;

int widestLine(const QFontMetrics& metrics, const QStringList& labels)
{
    int widest = 0;
    for (const QString& label : labels) {
        for (const QString& line : label.split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
    }
    return widest;
}

} // namespace

int chartMinimumHeight(const QFont& font)
{
    return LinesOfAChart * QFontMetrics(font).lineSpacing();
}

QFont fittedLabelFont(const QFont& font, const QStringList& labels, int width)
{
    QFont fitted = font;
    // The search goes down pixel by pixel, so the first size that fits is the largest. From 12 it
    // tries 12, 11 and so on to 8, and returns 8 even if that is still too wide. A font already
    // smaller than 8 comes back unchanged, as the loop does not run.
    for (int pixels = QFontInfo(font).pixelSize(); pixels >= SmallestLabelPixels; --pixels) {
        fitted.setPixelSize(pixels);
        if (widestLine(QFontMetrics(fitted), labels) <= width) {
            break;
        }
    }
    return fitted;
}

void scrollWhenTooSmall(QWidget* window, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the window; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}
