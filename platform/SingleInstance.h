#pragma once

#include "core/UniqueFd.h"

#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QSocketNotifier;

// One program per log. The first start for a log holds a lock and listens; a later start finds the
// lock taken, asks the running one to bring up one of its windows (the main window unless named)
// and ends. Lock and socket lie in a
// folder only the user can write, so no one else can plant or hold them.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    SingleInstance(const QString& logPath, const QString& lockFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is the user's own, else the user's data folder.
    static QString lockFolder(const QProcessEnvironment& env);

    // False only when another program of this user runs for this log; this one then answers later
    // starts. A lock that cannot be checked is no such program: problem() then says why.
    bool claim();
    // Why claim() could not tell whether another program runs, for the user; empty when it could.
    const QString& problem() const { return m_problem; }
    // For a later start: false when the running one could not be reached within the time.
    // `window` is a name the running one knows (WindowDirectory); empty is the main window.
    bool askRunningToShow(const QString& window = {}, int timeoutMs = 5000);

    QString lockPath() const { return m_base + QStringLiteral(".lock"); }
    // Where a running program for this log listens.
    QString socketPath() const { return m_base + QStringLiteral(".socket"); }

signals:
    // A later start asked for this window; empty for the main window. Only the user can reach the
    // socket, yet the name is still to be checked.
    void showRequested(const QString& window);

private:
    bool takeLock();
    // Goes on without the lock, saying why.
    bool unchecked(const QString& reason, const QString& path);
    void acceptRequests();
    void readFrom(int fd);
    void drop(int fd);

    // A later start's connection: what it sent that is no whole line yet.
    struct Connection
    {
        UniqueFd fd;
        QSocketNotifier* readable = nullptr;
        QByteArray unread;
    };

    QString m_folder;
    QString m_base;
    QString m_problem;
    UniqueFd m_lock;
    UniqueFd m_listening;
    QSocketNotifier* m_accepting = nullptr;
    QHash<int, std::shared_ptr<Connection>> m_connections;
};
