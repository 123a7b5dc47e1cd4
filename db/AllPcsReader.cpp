/*
 * Asks the database for the PCs' monthly sums and turns the rows into figures. probe() and load()
 * each queue one job on the reader's own DatabaseThread, with a disconnect behind it, and return
 * at once. The answer comes back later as a signal, on the thread this object was made on.
 */
#include "db/AllPcsReader.h"

#include "settings/LiveSettings.h"

#include <memory>

AllPcsReader::AllPcsReader(LiveSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_thread(this)
{}

DatabaseThread::Login AllPcsReader::login() const
{
    const DatabaseSettings& s = m_settings.database();
    return {s.server, s.login, s.password, s.database};
}

void AllPcsReader::probe()
{
    if (m_settings.database().server.isEmpty()) {
        emit availability(false);
        return;
    }
    // Shared by both lambdas because probe() has returned by the time they run. The job fills it
    // on the database thread, and the handler reads it after the job is done, so it needs no lock.
    auto columns = std::make_shared<ExtraColumns>();
    m_thread.run(
        login(),
        [table = m_settings.database().table, columns](PeriodWriter& w) {
            return w.extraColumns(table, *columns);
        },
        [this, columns](const DatabaseThread::Answer& a) {
            emit availability(a.result.ok() && columns->host);
        });
    // Each look with the settings then in force, and no connection kept to a server that may go.
    m_thread.disconnect();
}

void AllPcsReader::load(const QDate& today)
{
    auto rows = std::make_shared<QList<QList<QByteArray>>>();
    const QByteArray statement = allPcsStatement(m_settings.database().table, allPcsFirstMonth(today));
    m_thread.run(
        login(), [statement, rows](PeriodWriter& w) { return w.select(statement, *rows); },
        [this, rows](const DatabaseThread::Answer& a) {
            if (a.result.ok()) {
                emit loaded(allPcsFigures(*rows));
            } else {
                emit failed(a.result.serverError.isEmpty()
                                ? QStringLiteral("Keine Verbindung zum MySQL-Server.")
                                : a.result.serverError);
            }
        });
    m_thread.disconnect();
}

bool AllPcsReader::waitForAnswers(int timeoutMs)
{
    return m_thread.waitForIdle(QDeadlineTimer(timeoutMs));
}

QByteArray allPcsStatement(const QString& table, const QDate& from)
{
    // A period counts whole in the month it started, even when it ends in the next. SUM over
    // nothing but NULLs is NULL, which COALESCE turns into 0 for the two volume columns.
    return "SELECT host, YEAR(start), MONTH(start), SUM(TIMESTAMPDIFF(SECOND, start, end)), "
           "COALESCE(SUM(received), 0), COALESCE(SUM(sent), 0) FROM " +
           quotedIdentifier(table) + " WHERE start >= '" + from.toString(Qt::ISODate).toLatin1() +
           " 00:00:00' GROUP BY host, YEAR(start), MONTH(start)";
}

AllPcsFigures allPcsFigures(const QList<QList<QByteArray>>& rows)
{
    AllPcsFigures figures;
    for (const QList<QByteArray>& row : rows) {
        // The fields are read by position, in the order of the SELECT list in allPcsStatement(),
        // so a column added there needs a change here too.
        if (row.size() != 6 || row[1].isNull() || row[2].isNull()) {
            continue;
        }
        figures.rows.append({QString::fromUtf8(row[0]), row[1].toInt(), row[2].toInt(), row[3].toLongLong(),
                             row[4].toLongLong(), row[5].toLongLong()});
    }
    return figures;
}
