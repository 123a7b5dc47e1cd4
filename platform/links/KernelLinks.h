#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

// Where pppd keeps its pid files, and the table of processes, on the running system.
inline constexpr QLatin1String SystemRunDir{"/run"};
inline constexpr QLatin1String SystemProcDir{"/proc"};

// The kernel's dial-up links: the PPP interfaces that are up and running in this process's
// network namespace, each named after the pppd peer that owns it.
class KernelLinks
{
public:
    explicit KernelLinks(QString runDir = SystemRunDir, QString procDir = SystemProcDir);

    // Nothing when the list lacks even the loopback (the enumeration itself failed).
    std::optional<QStringList> activePpp() const;
    // The peer pppd was called with, else the interface's own name.
    QString entryName(const QString& ifname) const;

private:
    QString m_runDir;
    QString m_procDir;
};
