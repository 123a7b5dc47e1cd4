#pragma once

#include "core/MessageDisplay.h"
#include "core/recording/PeriodDatabase.h"
#include "db/DatabaseThread.h"
#include "settings/LiveSettings.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <vector>

// The connection every finished period is inserted through, with the database settings in force:
// its failures are reported, and switch database logging off in the settings and their file.
// The server is only ever waited for on a thread of its own; what it answers is handled here, on
// the thread that made this object, in the order of the calls.
class DatabaseConnection : public QObject, public PeriodDatabase
{
    Q_OBJECT

public:
    // The longest a period handed over waits for the server: a connect and an insert.
    static constexpr int LongestWaitMs =
        (PeriodWriter::ConnectTimeoutSeconds + PeriodWriter::ReadWriteTimeoutSeconds) * 1000 + 1000;

    DatabaseConnection(LiveSettings& settings, MessageDisplay& messages, QObject* parent = nullptr);

    // Closes an open connection first. Raises ZvlError to the calling handler when switching off
    // after a failure cannot be saved.
    void connect_db();
    void disconnect_db();
    // As the server's last answer left it.
    bool isConnected() const { return m_connected; }

    bool useDatabase() const override { return m_settings.database().use; }
    bool alsoTextLog() const override { return m_settings.database().textLog; }
    // Connects first when no connection is open. Not stored after every failure, after its message.
    void log_period(const EndedPeriod& period, Stored stored) override;

    // Until the server has answered everything asked so far and the answers are handled, at most
    // `timeoutMs`. False when it has not.
    bool waitForAnswers(int timeoutMs);
    // At the program's end: waits for the periods still with the server at most as long as their
    // timeouts allow, answers those still waiting as not stored, and closes the connection.
    void finish();

private:
    // At once, or once the keyring has answered for the password.
    // `call` once the password in force is the one; `ifLocked` instead where the keyring holding
    // it stays locked.
    void withPassword(std::function<void()> call, std::function<void()> ifLocked);
    void passwordSettled();
    DatabaseThread::Login login() const;
    void connectAnswered(const DatabaseThread::Answer& answer, const QString& database);
    void insertAnswered(int id, const DatabaseThread::Answer& answer, const QString& database);
    // The period reaches its callback once, whatever comes later.
    void settle(int id, bool stored);
    // After a database failure: untick, close the connection, save.
    void switchOff();

    LiveSettings& m_settings;
    MessageDisplay& m_messages;
    DatabaseThread m_thread;
    bool m_connected = false;
    // A new batch starts with every connect and every switching off (DatabaseThread).
    int m_batch = 0;
    int m_nextId = 0;
    QHash<int, Stored> m_waiting;
    struct AwaitingPassword
    {
        std::function<void()> call;
        std::function<void()> ifLocked;
    };
    std::vector<AwaitingPassword> m_awaitingPassword;
};
