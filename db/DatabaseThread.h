#pragma once

#include "core/DateTime.h"
#include "db/PeriodWriter.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// The connection to the server on a thread of its own, so that a slow or hung server never holds
// up the caller's thread. Each call is queued and returns at once; the jobs run one after the other
// in the order they were given, and each answer comes back on the thread of `context`.
//
// A failure marks its batch: jobs of that batch still in the queue are answered as skipped
// instead of trying the server again, since the failure has already been reported.
class DatabaseThread
{
public:
    struct Login
    {
        QString server;
        QString login;
        QString password;
        QString database;
    };
    struct Period
    {
        QString table;
        EndedPeriod period;
        QString host; // for a column `host`
    };
    struct Answer
    {
        DbResult result;
        bool skipped = false;
    };
    using Done = std::function<void(const Answer&)>;

    explicit DatabaseThread(QObject* context);
    // Closes the connection; a job still running is waited for, unless abandon() gave it up.
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    // Closes an open connection, then opens one.
    void connect(const Login& login, int batch, Done done);
    // Opens a connection first when none is open.
    void insert(const Login& login, const Period& period, int batch, Done done);
    void disconnect();
    // Any work on the connection, opened first when none is open; in no batch, so its failure
    // stops nothing else. The job runs on the thread.
    using Job = std::function<DbResult(PeriodWriter&)>;
    void run(const Login& login, Job job, Done done);

    // Until every job given so far has run and its answer is delivered, at most until `deadline`.
    // False when a job still runs.
    bool waitForIdle(QDeadlineTimer deadline);
    // At the program's end, when a job outlasts its timeouts: the thread is left to the process's end.
    void abandon();

private:
    struct Worker;
    void post(std::function<void(PeriodWriter&, int& failedBatch)> job);
    void jobDone();

    QObject* m_context;
    QThread* m_thread;
    Worker* m_worker;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_queued = 0; // guarded by m_mutex
};
