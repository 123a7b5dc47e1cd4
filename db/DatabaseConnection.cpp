/*
 * Hands ended periods to the database thread and handles the answers on this object's thread.
 * log_period() and sendPending() enter a period in m_waiting under a new id, insert() queues it,
 * and its answer leads through insertAnswered() to settle(), which takes the entry out, brings the
 * pending file up to date and tells the callback. A failed connect or insert is reported and
 * switches the database off. Work that needs the password goes through withPassword(), which holds
 * it back until the keyring has answered.
 */
#include "db/DatabaseConnection.h"

#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/TextConversions.h"

#include <QSysInfo>
#include <QTimer>

#include <utility>

namespace {

const QString ConnectFailed =
    QStringLiteral("Konnte keine Verbindung zum MySQL-Server aufbauen. Deaktiviere MySQL.");

QString selectFailedText(const QString& database)
{
    return QStringLiteral("Konnte die Datenbank \"%1\" nicht auswählen. Deaktiviere MySQL.")
        .arg(quotedValue(database));
}

QString insertFailedText(const QString& serverError)
{
    return QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n") + serverError +
           QStringLiteral("\r\nDeaktiviere MySQL");
}

QString failureText(const DbResult& result, const QString& database)
{
    switch (result.failure) {
    case DbFailure::SelectDatabase:
        return selectFailedText(database);
    case DbFailure::Insert:
        return insertFailedText(result.serverError);
    // Any other failure reads as a failed connect, without the server's own text.
    default:
        return ConnectFailed;
    }
}

} // namespace

DatabaseConnection::DatabaseConnection(LiveSettings& settings, MessageDisplay& messages,
                                       const QString& pendingPath, QObject* parent)
    : QObject(parent), m_settings(settings), m_messages(messages), m_thread(this), m_pending(pendingPath)
{
    QObject::connect(&m_settings, &LiveSettings::passwordSettled, this, &DatabaseConnection::passwordSettled);
}

void DatabaseConnection::withPassword(std::function<void()> call, std::function<void()> ifLocked)
{
    // A keyring that stayed locked is asked again: the call waits for its answer.
    m_settings.askPasswordAgain();
    if (m_settings.passwordPending()) {
        m_awaitingPassword.push_back({std::move(call), std::move(ifLocked)});
    } else if (m_settings.passwordLocked()) {
        // Both this and call() below run before withPassword() returns, so a caller that needs its
        // answer later has to defer it itself, as log_period() does.
        ifLocked();
    } else {
        call();
    }
}

void DatabaseConnection::passwordSettled()
{
    // The list is emptied before the first call runs: a call that has to wait again goes into a
    // new list, not into the one being looped over.
    for (const AwaitingPassword& waiting : std::exchange(m_awaitingPassword, {})) {
        m_settings.passwordLocked() ? waiting.ifLocked() : waiting.call();
    }
}

DatabaseThread::Login DatabaseConnection::login() const
{
    const DatabaseSettings& s = m_settings.database();
    return {s.server, s.login, s.password, s.database};
}

void DatabaseConnection::loadAndConnect()
{
    m_settings.loadDatabase(LiveSettings::PasswordRead::WhenUsed);
    if (m_settings.database().use) {
        connect_db();
    }
}

void DatabaseConnection::connect_db()
{
    // The worker skips inserts of the batch that failed last. If batch 1 failed, the periods sent
    // now belong to batch 2 and are tried again.
    ++m_batch;
    m_connected = false;
    // Without the password from a locked keyring there is nothing to connect with; the setting stays.
    withPassword(
        [this, batch = m_batch] {
            // Read here and not before withPassword(), since the password may have come into force
            // only now.
            const DatabaseThread::Login with = login();
            m_thread.connect(with, batch, [this, name = with.database](const DatabaseThread::Answer& a) {
                connectAnswered(a, name);
            });
            // Queued behind the connect in its batch: a failed connect leaves them in the file.
            sendPending(with, batch);
        },
        [] {});
}

void DatabaseConnection::sendPending(const DatabaseThread::Login& with, int batch)
{
    PendingFile::Contents contents;
    runReported(m_messages, [&] { contents = m_pending.read(); });
    // The same junk is told of once in a row; when its lines change, the whole list is shown
    // again.
    if (!contents.junk.isEmpty() && contents.junk != m_reportedJunk) {
        m_messages.message(badPendingLinesText(m_pending.path(), contents.junk));
    }
    m_reportedJunk = contents.junk;
    for (const PendingFile::Entry& entry : contents.periods) {
        if (m_pendingSent.contains(entry.line)) {
            continue;
        }
        // The line's text is the key, so of two equal lines in the file one is sent and the other
        // waits for a later connect. settle() frees the text again.
        m_pendingSent.insert(entry.line);
        const int id = m_nextId++;
        // There is no callback to tell. The non-empty line marks the entry as one from the pending
        // file, which settle() goes by.
        m_waiting.insert(id, {nullptr, entry.period, entry.line});
        insert(id, with, entry.period, batch);
    }
}

void DatabaseConnection::insert(int id, const DatabaseThread::Login& with, const EndedPeriod& period,
                                int batch)
{
    const DatabaseThread::Period row{m_settings.database().table, period, hostName()};
    // The name comes from the login that was used, so a failure text names that database even when
    // the settings have changed before the answer arrives.
    m_thread.insert(with, row, batch, [this, id, name = with.database](const DatabaseThread::Answer& a) {
        insertAnswered(id, a, name);
    });
}

QString DatabaseConnection::hostName() const
{
    const QString& named = m_settings.database().hostname;
    return named.isEmpty() ? QSysInfo::machineHostName() : named;
}

std::optional<int> DatabaseConnection::pendingCount() const
{
    try {
        return static_cast<int>(m_pending.read().periods.size());
    } catch (const IoError&) {
        return std::nullopt; // said in a box where the file is read to be sent
    }
}

void DatabaseConnection::connectAnswered(const DatabaseThread::Answer& answer, const QString& database)
{
    m_connected = answer.result.ok();
    // Nothing more to do on success: the inserts queued behind the connect bring their own
    // answers.
    if (m_connected) {
        return;
    }
    m_messages.message(failureText(answer.result, database));
    runReported(m_messages, [this] { switchOff(); });
}

void DatabaseConnection::log_period(const EndedPeriod& period, Stored stored)
{
    const int id = m_nextId++;
    // Entered before the password is asked for, so finish() also finds a period whose insert was
    // still held back by the keyring.
    m_waiting.insert(id, {std::move(stored), period, {}});
    withPassword([this, id, period, batch = m_batch] { insert(id, login(), period, batch); },
                 // Not stored: the text log takes the period, later, as any answer comes.
                 [this, id] { QTimer::singleShot(0, this, [this, id] { settle(id, false); }); });
}

void DatabaseConnection::insertAnswered(int id, const DatabaseThread::Answer& answer, const QString& database)
{
    if (!m_waiting.contains(id)) {
        return; // given up at the program's end: the text log has the period
    }
    // An earlier job of the same batch failed, and its answer was handled before this one, so the
    // period is settled without a second message.
    if (answer.skipped) {
        settle(id, false);
        return;
    }
    if (answer.result.ok()) {
        m_connected = true;
        settle(id, true);
        return;
    }
    m_connected = false;
    m_messages.message(failureText(answer.result, database));
    // A settings file that cannot be written is reported, but the period must still reach the text log.
    runReported(m_messages, [this] { switchOff(); });
    settle(id, false);
}

void DatabaseConnection::settle(int id, bool stored)
{
    const Waiting waiting = m_waiting.take(id);
    // A period from the pending file is already in it: once stored its line goes, otherwise it
    // stays for the next connect. A period handed over by log_period() is added there when it was
    // not stored, before its callback hears of it.
    if (!waiting.pendingLine.isEmpty()) {
        m_pendingSent.remove(waiting.pendingLine);
        if (stored) {
            pendingStored(waiting.pendingLine);
        }
        return;
    }
    if (!stored) {
        keepPending(waiting.period);
    }
    if (waiting.stored) {
        runReported(m_messages, [&] { waiting.stored(stored); });
    }
}

void DatabaseConnection::keepPending(const EndedPeriod& period)
{
    runReported(m_messages, [&] { m_pending.append(period); });
    emit pendingChanged();
}

void DatabaseConnection::pendingStored(const QByteArray& line)
{
    runReported(m_messages, [&] { m_pending.remove(line); });
    emit pendingChanged();
}

void DatabaseConnection::disconnect_db()
{
    // Takes effect at once, while the closing itself queues behind the jobs already given.
    m_connected = false;
    m_thread.disconnect();
}

void DatabaseConnection::switchOff()
{
    // Periods logged after this get a new batch number, so the failure just handled does not make
    // the worker skip them.
    ++m_batch;
    DatabaseSettings off = m_settings.database();
    off.use = false;
    m_settings.setDatabase(off);
    // Closed before saving, so the handle goes even when the file cannot be written.
    disconnect_db();
    m_settings.saveDatabase();
}

bool DatabaseConnection::waitForAnswers(int timeoutMs)
{
    return m_thread.waitForIdle(QDeadlineTimer(timeoutMs));
}

void DatabaseConnection::finish()
{
    // Periods still waiting for the keyring never reached the server: the text log has them.
    m_awaitingPassword.clear();
    disconnect_db();
    // Answers that arrive in time are handled within this wait, so m_waiting is left with the
    // periods that got none.
    const bool answered = waitForAnswers(LongestWaitMs);
    // keys() returns a copy, so settle() can take entries out of m_waiting during the loop.
    for (const int id : m_waiting.keys()) {
        settle(id, false);
    }
    if (!answered) {
        // The thread's destructor waits for a running job without a time limit; giving the thread
        // up keeps a hung server from holding up the program's end.
        m_thread.abandon();
    }
}
