/*
 * Reads and writes passwords as QtKeychain jobs, each started only after KeyringUnlock has said
 * that the keyring is open. If it stays locked, the caller gets Locked and no job is made.
 * Otherwise the job's finished signal is translated into the store's own result and passed to the
 * callback, which is dropped if its context is destroyed first.
 */
#include "settings/KeychainPasswordStore.h"

#include "core/BuildInfo.h"

#include <qt6keychain/keychain.h>

namespace {

// The job deletes itself after finished, so callers must not keep the pointer beyond that handler.
// With the insecure fallback off, a missing keyring ends in an error instead of a password in
// plain settings.
template <typename JobType> JobType* newJob(const QString& key)
{
    auto* job = new JobType(QString::fromLatin1(BuildInfo::AppId));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

void KeychainPasswordStore::read(const QString& key, QObject* context, ReadDone done)
{
    // The lambda is mutable so that `done` can be moved on; in a const one std::move would
    // silently copy it.
    m_unlock.whenOpen(context, [key, context, done = std::move(done)](bool open) mutable {
        if (!open) {
            done(Outcome::Locked, QString());
            return;
        }
        readOpen(key, context, std::move(done));
    });
}

void KeychainPasswordStore::readOpen(const QString& key, QObject* context, ReadDone done)
{
    auto* job = newJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
        switch (job->error()) {
        case QKeychain::NoError:
            done(Outcome::Found, job->textData());
            break;
        // Kept apart from the other errors: the keyring answered and has no such entry, whereas
        // Unavailable says nothing about what it holds.
        case QKeychain::EntryNotFound:
            done(Outcome::NotThere, QString());
            break;
        default:
            done(Outcome::Unavailable, QString());
            break;
        }
    });
    job->start();
}

void KeychainPasswordStore::write(const QString& key, const QString& password, QObject* context,
                                  WriteDone done)
{
    m_unlock.whenOpen(context, [key, password, context, done = std::move(done)](bool open) mutable {
        if (!open) {
            done(Written::Locked);
            return;
        }
        writeOpen(key, password, context, std::move(done));
    });
}

void KeychainPasswordStore::writeOpen(const QString& key, const QString& password, QObject* context,
                                      WriteDone done)
{
    auto* job = newJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
        done(job->error() == QKeychain::NoError ? Written::Stored : Written::Failed);
    });
    job->start();
}
