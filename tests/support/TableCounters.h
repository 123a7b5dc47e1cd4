#pragma once

#include "core/volume/CounterSource.h"

#include <QHash>

// Counters a test sets by hand; an interface not in the table is not there.
class TableCounters : public CounterSource
{
public:
    std::optional<ByteCounters> read(const QString& interfaceName) override
    {
        const auto it = table.constFind(interfaceName);
        return it == table.constEnd() ? std::nullopt : std::optional(*it);
    }

    QHash<QString, ByteCounters> table;
};
