#pragma once

#include "core/Clock.h"

// A clock the test moves by hand: wall time and monotonic time advance together, unless it sleeps.
class TestClock : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 12, 30), QTime(20, 15, 2)))
        : m_now(std::move(start))
    {}
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_ms; }
    qint64 boottimeMs() const override { return m_ms + m_sleptMs; }

    void advanceMs(qint64 ms)
    {
        m_ms += ms;
        m_now = m_now.addMSecs(ms);
    }
    void advanceSecond() { advanceMs(1000); }
    // The system sleeps: the wall clock and the boot-time clock run on, the monotonic one stands.
    void sleepMs(qint64 ms)
    {
        m_sleptMs += ms;
        m_now = m_now.addMSecs(ms);
    }
    // Moves the wall clock alone, as a user setting the time would.
    void setWallClock(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
    qint64 m_ms = 1'000'000;
    qint64 m_sleptMs = 0;
};
