#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <memory>

// A dial-up link as pppd would leave it, inside the namespaces of a running program: a PPP-type
// TUN device (ppp0 unless named), and /run/<device>.pid naming a process called with "call <peer>".
class DialUpLink
{
public:
    DialUpLink() = default;
    ~DialUpLink();
    DialUpLink(const DialUpLink&) = delete;
    DialUpLink& operator=(const DialUpLink&) = delete;

    // Brings the device up in the network and mount namespaces of process `nsPid`.
    bool up(qint64 nsPid, const QString& peer, const QString& device = QStringLiteral("ppp0"));
    // The kernel receives `bytes` through the link, in IP packets; true once they are written.
    bool receive(qint64 bytes);
    // Takes the link down and waits until the device is gone.
    bool down();
    bool isUp() const { return m_process != nullptr; }
    // Milliseconds since the link came up (or since it went down, after down()).
    qint64 msSinceUp() const { return m_upSince.elapsed(); }
    qint64 upForMs() const { return m_upForMs; }
    QString errorText() const { return m_error; }

private:
    std::unique_ptr<QProcess> m_process;
    QElapsedTimer m_upSince;
    qint64 m_upForMs = 0;
    QString m_error;
};
