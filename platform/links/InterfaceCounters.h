#pragma once

#include "core/UniqueFd.h"
#include "core/volume/CounterSource.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

// The kernel's byte counters of a network interface: <sys>/class/net/<name>/statistics/rx_bytes
// and tx_bytes. sysfs shows the interfaces of the network namespace it was mounted in; tests
// mount one of their own and pass its folder.
// The two files stay open and are read again from their start each second: opening them walked
// sysfs' long paths, a third of a timing second's cost. An interface that went fails its next
// read and is opened anew; one the kernel announces as made or gone is forgotten at once.
class InterfaceCounters : public CounterSource
{
public:
    explicit InterfaceCounters(QString sysDir = QStringLiteral("/sys"));

    std::optional<ByteCounters> read(const QString& interfaceName) override;
    void forget(const QString& interfaceName) override;

private:
    struct Opened
    {
        UniqueFd received; // rx_bytes
        UniqueFd sent;     // tx_bytes
    };
    std::optional<Opened> open(const QString& interfaceName) const;

    QString m_sysDir;
    std::unordered_map<QString, Opened> m_opened;
};
