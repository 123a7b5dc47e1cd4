#pragma once

// What the window does for the stopwatch: buttons and tray icon, and the clocks.
class StopwatchView
{
public:
    virtual ~StopwatchView() = default;
    // "Start" enabled exactly when idle, "Stopp" when timing; the icon to match.
    virtual void showTiming(bool running) = 0;
    virtual void update_display() = 0;
};
