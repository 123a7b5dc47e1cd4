#pragma once

class QChart;
class QPalette;

// The chart in the colours of the window around it: its background, text and grid from the
// palette, so that a dark theme gets a dark chart with light text. The bars keep their colours.
void followPalette(QChart* chart, const QPalette& palette);
