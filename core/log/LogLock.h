#pragma once

#include "core/UniqueFd.h"

#include <QString>

// One program times into one log, whoever runs it: a lock on a file beside the log, held while the
// program runs. Another user's program on the same folder (a shared or portable one) finds it
// taken; only the holder may take a left-over checkpoint for a crashed program's. An flock() dies
// with its process, so a killed program never blocks the next start.
class LogLock
{
public:
    explicit LogLock(QString path) : m_path(std::move(path)) {}
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    enum class Outcome {
        Taken,
        // Another program holds it: holder() says whose.
        HeldElsewhere,
        // The folder takes no lock file (read-only, a link or a folder in its place): whether
        // another program runs cannot be told, and this one goes on as before locks were.
        Unchecked,
    };
    Outcome take();
    // The user whose program holds the lock, by name (by number where the name is not known).
    const QString& holder() const { return m_holder; }
    const QString& path() const { return m_path; }

private:
    Outcome heldBy(dev_t device, ino_t inode);

    QString m_path;
    QString m_holder;
    UniqueFd m_fd;
};

// The message for a start that finds the log's lock taken.
QString logInUseText(const QString& holder, const QString& logPath);
