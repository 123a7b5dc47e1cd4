#pragma once

class QRect;
class QSize;
class QWidget;

// The windows were designed at this font height, and it stays theirs as long as the desktop's
// font is no bigger than the usual default of a desktop (KDE's, GNOME's, Xfce's, Qt's own).
inline constexpr int WindowFontPixels = 11;
inline constexpr int UsualDesktopFontPixels = 15;

// How much bigger than designed a window is drawn: 1 up to the usual desktop font, above it in
// proportion to the desktop's font. Qt's own scaling (QT_SCALE_FACTOR, the screen's) comes on top.
double windowGrowth();

// The desktop's face at WindowFontPixels, grown with windowGrowth().
void useWindowFont(QWidget* window);

// A designed place or size, grown.
QRect grown(const QRect& designed, double growth);
QSize grown(const QSize& designed, double growth);
int grown(int designed, double growth);

// Grows what the window places by hand: every child that no layout places, its own fixed size,
// and a pixel font a child was given. Nothing changes at a growth of 1.
void growLayout(QWidget* window, double growth);

// Centres the window with its frame on the screen it is on; before the window manager has framed
// it, the frame counts as none.
void centreOnScreen(QWidget* window);
