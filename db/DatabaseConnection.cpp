#include "db/DatabaseConnection.h"

#include "core/ErrorReport.h"

namespace {

const QString ConnectFailed =
    QStringLiteral("Konnte keine Verbindung zum MySQL-Server aufbauen. Deaktiviere MySQL.");

QString selectFailedText(const QString& database)
{
    return QStringLiteral("Konnte die Datenbank \"%1\" nicht auswählen. Deaktiviere MySQL.").arg(database);
}

QString insertFailedText(const QString& serverError)
{
    return QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n") + serverError +
           QStringLiteral("\r\nDeaktiviere MySQL");
}

} // namespace

DatabaseConnection::DatabaseConnection(LiveSettings& settings, MessageDisplay& messages, QObject* parent)
    : QObject(parent), m_settings(settings), m_messages(messages)
{}

void DatabaseConnection::connect_db()
{
    disconnect_db();
    const DatabaseSettings s = m_settings.database();
    const DbResult result = m_writer.connect(s.server, s.login, s.password, s.database);
    if (result.ok()) {
        return;
    }
    m_messages.message(result.failure == DbFailure::SelectDatabase ? selectFailedText(s.database)
                                                                   : ConnectFailed);
    switchOff();
}

bool DatabaseConnection::log_period(const QString& comment, DateTime start, DateTime stop)
{
    if (!m_writer.isConnected()) {
        // Ticked, then the window closed with the title-bar button: connect_db never ran.
        runReported(m_messages, [this] { connect_db(); });
        if (!m_writer.isConnected()) {
            return false;
        }
    }
    const DbResult result = m_writer.insert(m_settings.database().table, comment, start, stop);
    if (result.ok()) {
        return true;
    }
    m_messages.message(insertFailedText(result.serverError));
    // A settings file that cannot be written is reported, but the period must still reach the text log.
    runReported(m_messages, [this] { switchOff(); });
    return false;
}

void DatabaseConnection::disconnect_db()
{
    m_writer.disconnect();
}

void DatabaseConnection::switchOff()
{
    DatabaseSettings off = m_settings.database();
    off.use = false;
    m_settings.setDatabase(off);
    // Closed before saving, so the handle goes even when the file cannot be written.
    disconnect_db();
    m_settings.saveDatabase();
}
