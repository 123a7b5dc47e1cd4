#pragma once

#include "core/PeriodDatabase.h"

#include <QStringList>

// The database side of Stop, recording what it is handed, in order.
class FakeDatabase : public PeriodDatabase
{
public:
    bool useDatabase() const override { return use; }
    bool alsoTextLog() const override { return textLog; }
    bool log_period(const QString& comment, DateTime, DateTime) override
    {
        calls << QStringLiteral("log_period ") + comment;
        if (!stores) {
            use = false; // a failed insert switches database logging off
        }
        return stores;
    }
    bool use = true;
    bool textLog = false;
    bool stores = true;
    QStringList calls;
};
