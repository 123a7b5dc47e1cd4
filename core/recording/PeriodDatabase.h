#pragma once

#include "core/recording/EndedPeriod.h"

#include <functional>

// The database side of Stop. Without one, every period goes to the text log.
class PeriodDatabase
{
public:
    // Called once, on the thread that handed the period over: false when the period could not be
    // stored (the failure has been reported).
    using Stored = std::function<void(bool stored)>;

    virtual ~PeriodDatabase() = default;
    virtual bool useDatabase() const = 0; // "MySQL-Server verwenden"
    virtual bool alsoTextLog() const = 0; // "Trotzdem zusätzlich in die Textdatei loggen"
    // Hands the period over and returns at once; `stored` tells later how it went.
    virtual void log_period(const EndedPeriod& period, Stored stored) = 0;
};
