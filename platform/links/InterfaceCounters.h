#pragma once

#include "core/volume/CounterSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <utility>

// The kernel's byte counters of a network interface: <sys>/class/net/<name>/statistics/rx_bytes
// and tx_bytes. sysfs shows the interfaces of the network namespace it was mounted in; tests
// mount one of their own and pass its folder.
class InterfaceCounters : public CounterSource
{
public:
    explicit InterfaceCounters(QString sysDir = QStringLiteral("/sys"));

    std::optional<ByteCounters> read(const QString& interfaceName) override;

private:
    QString m_sysDir;
    QHash<QString, std::pair<QByteArray, QByteArray>> m_paths; // rx_bytes and tx_bytes
};
