#pragma once

#include "core/Errors.h"
#include "core/recording/StopwatchView.h"

#include <QList>

// The window as the stopwatch sees it: records the button states and refreshes, and can fail one.
class FakeView : public StopwatchView
{
public:
    void showTiming(bool running) override { timing.append(running); }
    void update_display() override
    {
        ++refreshes;
        if (failRefresh) {
            throw ConvertError(QStringLiteral("'x' ist keine gültige Uhrzeit"));
        }
    }
    QList<bool> timing;
    int refreshes = 0;
    bool failRefresh = false;
};

// A window that shows nothing, where a test looks only at files and the database.
class NullView : public StopwatchView
{
public:
    void showTiming(bool) override {}
    void update_display() override {}
};
