#pragma once

#include "core/DateTime.h"

#include <QString>

// The database side of Stop. Without one, every period goes to the text log.
class PeriodDatabase
{
public:
    virtual ~PeriodDatabase() = default;
    virtual bool useDatabase() const = 0; // "MySQL-Server verwenden"
    virtual bool alsoTextLog() const = 0; // "Trotzdem zusätzlich in die Textdatei loggen"
    // False when the period could not be stored (the failure has been reported).
    virtual bool log_period(const QString& comment, DateTime start, DateTime stop) = 0;
};
