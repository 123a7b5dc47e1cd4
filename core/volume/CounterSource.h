#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A network interface's byte counters as the kernel keeps them since the interface was made.
struct ByteCounters
{
    quint64 received = 0;
    quint64 sent = 0;
    bool operator==(const ByteCounters&) const = default;
};

// Where the counters are read: the kernel for the program, a table for tests.
class CounterSource
{
public:
    virtual ~CounterSource() = default;
    // Nothing when the interface is not there (any more) or its counters cannot be read.
    virtual std::optional<ByteCounters> read(const QString& interfaceName) = 0;
    // The kernel announced the interface as made or gone: what the source keeps of it is stale.
    virtual void forget(const QString& interfaceName) { (void)interfaceName; }
};
