/*
 * Finds out whether the default keyring is locked and, if so, has it unlocked, without blocking.
 * The steps run as a chain of asynchronous calls: askLocked(), then unlock(), then prompt() if the
 * service wants to ask the user. Each way through ends in answer(), which gives one result to all
 * callers queued in m_waiting. That queue also marks a chain as running: only the caller that
 * finds it empty starts one.
 */
#include "settings/KeyringUnlock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString Service = QStringLiteral("org.freedesktop.secrets");
const QString DefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
// Limits the wait for a method's reply, not the user's time at the prompt, whose outcome arrives
// as a separate signal.
constexpr int CallTimeoutMs = 25000;

} // namespace

KeyringUnlock::KeyringUnlock(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

void KeyringUnlock::whenOpen(QObject* context, std::function<void(bool open)> done)
{
    // Queued before the size is looked at: size 1 means no chain is running and starts one, size 2
    // or more means its answer will serve this caller too.
    m_waiting.push_back({context, std::move(done)});
    if (m_waiting.size() == 1) {
        askLocked();
    }
}

// Where the keyring is not there or has no default collection, its own calls fail and say so.
void KeyringUnlock::askLocked()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, DefaultCollection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error counts as open on purpose, so that the caller goes on to its own keyring call
        // and gets the real failure from there, not a wrong "locked".
        if (reply.isError() || !reply.value().variant().toBool()) {
            answer(true);
            return;
        }
        unlock();
    });
}

void KeyringUnlock::unlock()
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Unlock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(DefaultCollection)});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            answer(false);
            return;
        }
        // Unlock returns the collections it opened at once and a prompt path. The path "/" means
        // no prompt is needed, so the list decides: one entry is open, an empty list is still
        // locked. Any other path must be prompted before anything opens.
        const QString path = reply.argumentAt<1>().path();
        if (path == QLatin1String("/")) {
            answer(!reply.argumentAt<0>().isEmpty());
            return;
        }
        prompt(path);
    });
}

// The prompt's answer comes as a signal, whenever the user gives it.
void KeyringUnlock::prompt(const QString& path)
{
    m_prompt = path;
    // Connected before Prompt is called, so that a quick Completed cannot slip by.
    m_bus.connect(Service, path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"),
                  this, SLOT(promptCompleted(bool, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service, path, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Prompt"));
    call << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // A successful reply only means the prompt was started; the callers go on waiting for
        // promptCompleted().
        if (w->isError()) {
            answer(false);
        }
    });
}

void KeyringUnlock::promptCompleted(bool dismissed, const QDBusVariant& result)
{
    (void)result;
    answer(!dismissed);
}

void KeyringUnlock::answer(bool open)
{
    // m_prompt is set only while a prompt is connected. Disconnecting keeps a late Completed from
    // answering callers of a later chain.
    if (!m_prompt.isEmpty()) {
        m_bus.disconnect(Service, m_prompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                         QStringLiteral("Completed"), this, SLOT(promptCompleted(bool, QDBusVariant)));
        m_prompt.clear();
    }
    // The queue is emptied before any callback runs. A callback that calls whenOpen() again then
    // starts a new chain, instead of growing the vector being walked or waiting for an answer
    // already given.
    for (Waiting& waiting : std::exchange(m_waiting, {})) {
        if (waiting.context) {
            waiting.done(open);
        }
    }
}
