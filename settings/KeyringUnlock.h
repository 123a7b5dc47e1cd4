#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// Opens a locked keyring before it is used: the Secret Service's own Unlock, whose prompt is the
// desktop's (it may wait for the user as long as it takes; nothing here waits for it). Calls that
// come while one is asked wait for its answer.
class KeyringUnlock : public QObject
{
    Q_OBJECT

public:
    explicit KeyringUnlock(QDBusConnection bus, QObject* parent = nullptr);

    // `done(false)` once the keyring stayed locked (refused, or no prompt could be shown);
    // `done(true)` when it is open, or when there is no keyring that could be: its users say so.
    // Never called once `context` is gone.
    void whenOpen(QObject* context, std::function<void(bool open)> done);

private slots:
    void promptCompleted(bool dismissed, const QDBusVariant& result);

private:
    void askLocked();
    void unlock();
    void prompt(const QString& path);
    void answer(bool open);

    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };
    QDBusConnection m_bus;
    std::vector<Waiting> m_waiting;
    QString m_prompt;
};
