/*
 * Runs jobs one after the other on a PeriodWriter that lives on a thread of its own. The public
 * calls wrap their work for post(), which counts the job and queues it to the worker. A job puts
 * its answer, if it has one, into the context's event queue and then calls jobDone().
 * waitForIdle() relies on that count, so a new kind of job must end in jobDone() too.
 */
#include "db/DatabaseThread.h"

#include <QCoreApplication>
#include <QThread>

struct DatabaseThread::Worker : QObject
{
    PeriodWriter writer;
    // The batch that failed last; -1 matches none of DatabaseConnection's, which count up from 0.
    // Jobs on the worker's thread alone touch it, so it needs no lock.
    int failedBatch = -1;
};

DatabaseThread::DatabaseThread(QObject* context)
    : m_context(context), m_thread(new QThread), m_worker(new Worker)
{
    m_thread->setObjectName(QStringLiteral("database"));
    m_worker->moveToThread(m_thread);
    // The writer closes its connection on the thread that opened it.
    QObject::connect(m_thread, &QThread::finished, m_worker, [worker = m_worker] { delete worker; });
    m_thread->start();
}

DatabaseThread::~DatabaseThread()
{
    if (m_thread == nullptr) {
        return;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void DatabaseThread::abandon()
{
    // The destructor then returns without waiting. No job may be posted after this, as there is no
    // worker left to take it.
    m_thread = nullptr;
    m_worker = nullptr;
}

void DatabaseThread::post(std::function<void(PeriodWriter&, int&)> job)
{
    {
        // Counted before it is queued, so the job cannot count itself off first.
        const std::lock_guard lock(m_mutex);
        ++m_queued;
    }
    // The job keeps its own copy of the pointer, because abandon() may clear m_worker while jobs
    // are still queued.
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { job(worker->writer, worker->failedBatch); },
        Qt::QueuedConnection);
}

void DatabaseThread::jobDone()
{
    {
        const std::lock_guard lock(m_mutex);
        --m_queued;
    }
    m_idle.notify_all();
}

void DatabaseThread::connect(const Login& login, int batch, Done done)
{
    post([this, login, batch, done = std::move(done)](PeriodWriter& writer, int& failedBatch) {
        const DbResult result = writer.connect(login.server, login.login, login.password, login.database);
        if (!result.ok()) {
            failedBatch = batch;
        }
        // Posted before jobDone(), here and in the other jobs: once the count is 0, the answers
        // are already in the context's queue for waitForIdle() to deliver.
        QMetaObject::invokeMethod(
            m_context,
            [done, result] {
                done({result, false});
            },
            Qt::QueuedConnection);
        jobDone();
    });
}

void DatabaseThread::insert(const Login& login, const Period& period, int batch, Done done)
{
    post([this, login, period, batch, done = std::move(done)](PeriodWriter& writer, int& failedBatch) {
        Answer answer;
        // When the connect of batch 4 fails, the inserts of batch 4 behind it are skipped, while
        // one of batch 5 tries the server again.
        if (batch == failedBatch) {
            answer.skipped = true;
        } else if (!writer.isConnected()) {
            answer.result = writer.connect(login.server, login.login, login.password, login.database);
        }
        if (!answer.skipped && answer.result.ok()) {
            answer.result = writer.insert(period.table, period.period, period.host);
        }
        if (!answer.skipped && !answer.result.ok()) {
            failedBatch = batch;
        }
        QMetaObject::invokeMethod(
            m_context, [done, answer] { done(answer); }, Qt::QueuedConnection);
        jobDone();
    });
}

void DatabaseThread::run(const Login& login, Job job, Done done)
{
    post([this, login, job = std::move(job), done = std::move(done)](PeriodWriter& writer, int&) {
        Answer answer;
        if (!writer.isConnected()) {
            answer.result = writer.connect(login.server, login.login, login.password, login.database);
        }
        // With a connection already open, result is still the default one, which has to count as
        // ok() for the job to run.
        if (answer.result.ok()) {
            answer.result = job(writer);
        }
        QMetaObject::invokeMethod(
            m_context, [done, answer] { done(answer); }, Qt::QueuedConnection);
        jobDone();
    });
}

void DatabaseThread::disconnect()
{
    post([this](PeriodWriter& writer, int&) {
        writer.disconnect();
        jobDone();
    });
}

bool DatabaseThread::waitForIdle(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    const bool idle = m_idle.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()),
                                      [this] { return m_queued == 0; });
    // Unlocked before the answers are delivered: a handler may queue a new job, as switchOff()
    // does with its disconnect, and post() locks the same mutex. Such jobs are not waited for, and
    // idle does not speak of them.
    lock.unlock();
    // The answers of the jobs that ran are waiting in the context's queue.
    QCoreApplication::sendPostedEvents(m_context, QEvent::MetaCall);
    return idle;
}
