#pragma once

#include "core/recording/PeriodDatabase.h"

#include <QStringList>

#include <functional>
#include <utility>

// The database side of Stop, recording what it is handed, in order; it answers at once, or, with
// `answersAtOnce` false, when told to.
class FakeDatabase : public PeriodDatabase
{
public:
    bool useDatabase() const override { return use; }
    bool alsoTextLog() const override { return textLog; }
    void log_period(const EndedPeriod& period, Stored stored) override
    {
        calls << QStringLiteral("log_period ") + period.comment;
        periods.append(period);
        if (asked) {
            asked();
        }
        m_waiting.append(std::move(stored));
        if (answersAtOnce) {
            answer();
        }
    }
    // Every period handed over so far, as `stores` says.
    void answer()
    {
        const QList<Stored> waiting = std::exchange(m_waiting, {});
        for (const Stored& stored : waiting) {
            if (!stores) {
                use = false; // a failed insert switches database logging off
            }
            stored(stores);
        }
    }
    bool use = true;
    bool textLog = false;
    bool stores = true;
    bool answersAtOnce = true;
    // Called as each period is handed over, before it is answered.
    std::function<void()> asked;
    QStringList calls;
    QList<EndedPeriod> periods;

private:
    QList<Stored> m_waiting;
};
