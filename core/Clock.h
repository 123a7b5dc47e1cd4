#pragma once

#include <QDateTime>

// "Now" as the stopwatch sees it: the wall clock for the logged moments, a monotonic clock for
// the counted duration (so a clock change or a late timer never skews what a period cost).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};
