#pragma once

#include "core/MessageDisplay.h"
#include "core/log/PendingFile.h"
#include "core/recording/PeriodDatabase.h"
#include "db/DatabaseThread.h"
#include "settings/LiveSettings.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

// The connection every finished period is inserted through, with the database settings in force:
// its failures are reported, and switch database logging off in the settings and their file.
// The server is only ever waited for on a thread of its own; what it answers is handled here, on
// the thread that made this object, in the order of the calls.
//
// A period the server did not take waits in the pending file; the next switching on (connect_db)
// sends those first, oldest first, each taken out of the file once stored.
class DatabaseConnection : public QObject, public PeriodDatabase
{
    Q_OBJECT

public:
    // The longest a period handed over waits for the server: a connect and an insert.
    static constexpr int LongestWaitMs =
        (PeriodWriter::ConnectTimeoutSeconds + PeriodWriter::ReadWriteTimeoutSeconds) * 1000 + 1000;

    DatabaseConnection(LiveSettings& settings, MessageDisplay& messages, const QString& pendingPath,
                       QObject* parent = nullptr);

    // Start-up: the database settings from the file into force, and connected when they are on;
    // the keyring is asked for the password only then, or once the settings window needs it.
    // Raises IoError and ZvlError to the calling handler.
    void loadAndConnect();
    // Closes an open connection first, then sends the pending periods. Raises ZvlError to the calling handler
    // when switching off after a failure cannot be saved.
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

    // The periods waiting in the pending file; nothing when the file cannot be read.
    std::optional<int> pendingCount() const;
    // What a table's `host` column gets: "Rechnername:", else the machine's host name.
    QString hostName() const;

signals:
    void pendingChanged();

private:
    struct Waiting
    {
        Stored stored; // none for a period from the pending file
        EndedPeriod period;
        QByteArray pendingLine; // its line there; empty for a period handed over now
    };

    void sendPending(const DatabaseThread::Login& with, int batch);
    void insert(int id, const DatabaseThread::Login& with, const EndedPeriod& period, int batch);
    void keepPending(const EndedPeriod& period);
    void pendingStored(const QByteArray& line);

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
    QHash<int, Waiting> m_waiting;
    PendingFile m_pending;
    // Lines of the pending file with the server now, so a second switching on does not send them twice.
    QSet<QByteArray> m_pendingSent;
    QList<QByteArray> m_reportedJunk;
    struct AwaitingPassword
    {
        std::function<void()> call;
        std::function<void()> ifLocked;
    };
    std::vector<AwaitingPassword> m_awaitingPassword;
};
