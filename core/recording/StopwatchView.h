#pragma once

// Whom the stopwatch tells that timing began or ended, and that a counted second wants the clocks
// redrawn: the recorder, which passes it on to the windows.
class StopwatchView
{
public:
    virtual ~StopwatchView() = default;
    // "Start" enabled exactly when idle, "Stopp" when timing; the icon to match.
    virtual void showTiming(bool running) = 0;
    virtual void update_display() = 0;
};
