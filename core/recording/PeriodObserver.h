#pragma once

#include "core/DateTime.h"
#include "core/recording/LinkSource.h"

struct TLogEintrag;

// What the stopwatch tells of the period it times, for what keeps more about a period than its
// log line (its volume). Each call comes after the stopwatch's own step it names.
class PeriodObserver
{
public:
    virtual ~PeriodObserver() = default;
    // Each tick's look at the links, before the stopwatch acts on it.
    virtual void polled(const LinkPoll& poll) = 0;
    virtual void started(DateTime startTime) = 0;
    // A second of the running period was counted.
    virtual void counted() = 0;
    // The ended period's entry was made; it goes into the log next.
    virtual void ended(const TLogEintrag& entry) = 0;
    // The ended period goes to the database alone: it gets no log line.
    virtual void discarded() = 0;
    // Every entry made so far is in the log now.
    virtual void appended() = 0;
    // The running period's checkpoint was written as this entry.
    virtual void checkpointed(const TLogEintrag& entry) = 0;
    // The log's checkpoint is gone: the period it held is in the log or was meant for no text log.
    virtual void checkpointRemoved() = 0;
};
