#pragma once

#include "core/LocalTimeReader.h"

#include <QDateTime>

#include <mutex>

// "Now" as the stopwatch sees it: the wall clock for the logged moments, a monotonic clock for
// the counted duration (so a clock change or a late timer never skews what a period cost).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Stands still while the system sleeps.
    virtual qint64 monotonicMs() const = 0;
    // Runs on while the system sleeps; running ahead of monotonicMs() tells that it slept.
    virtual qint64 boottimeMs() const { return monotonicMs(); }
};

// Its now() carries the local offset in force (Qt::OffsetFromUTC): the same date, time and
// moment as QDateTime::currentDateTime(), without a look at the zone for every reading.
class SystemClock : public Clock
{
public:
    SystemClock();
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 boottimeMs() const override;

private:
    mutable std::mutex m_lock;
    mutable LocalTimeReader m_local;
};
