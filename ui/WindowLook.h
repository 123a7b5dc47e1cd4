#pragma once

class QWidget;

// Every window of the program writes in the desktop's face at this height.
inline constexpr int WindowFontPixels = 11;

// The desktop's general font at WindowFontPixels.
void useWindowFont(QWidget* window);

// Centres the window with its frame on the screen it is on; before the window manager has framed
// it, the frame counts as none.
void centreOnScreen(QWidget* window);
