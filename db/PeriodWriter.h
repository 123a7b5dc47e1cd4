#pragma once

#include "core/DateTime.h"
#include "core/recording/EndedPeriod.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct st_mysql;

// What went wrong in a database operation.
enum class DbFailure {
    None,
    Connect,        // server unreachable or login refused
    SelectDatabase, // the database cannot be selected
    Insert,         // the statement failed: no such table, lost connection, ...
    NotConnected,   // no handle: the library was not called
};

struct DbResult
{
    DbFailure failure = DbFailure::None;
    QString serverError; // the client library's text
    // The row was there already (a unique key, such as (host, start), refused a second one).
    bool alreadyStored = false;

    bool ok() const { return failure == DbFailure::None; }
};

// The columns beyond the designed three that a table may have, each filled where it is there.
struct ExtraColumns
{
    bool host = false;
    bool received = false;
    bool sent = false;

    bool operator==(const ExtraColumns&) const = default;
};

// One connection to a MySQL/MariaDB server and the insert of finished periods into a table.
// Every call blocks; each wait is bounded by the connection's timeouts (DatabaseThread runs them).
class PeriodWriter
{
public:
    // A server that accepts but never answers is given up after these.
    static constexpr unsigned ConnectTimeoutSeconds = 5;
    static constexpr unsigned ReadWriteTimeoutSeconds = 10;

    PeriodWriter() = default;
    ~PeriodWriter();
    PeriodWriter(const PeriodWriter&) = delete;
    PeriodWriter& operator=(const PeriodWriter&) = delete;

    // Closes an open connection first. A failed connect leaves none open.
    // `port` 0 is the client library's default port.
    DbResult connect(const QString& server, const QString& login, const QString& password,
                     const QString& database, unsigned port = 0);
    // `host` goes into a column `host`, the volume into `received` and `sent`, where the table has
    // them (looked up once per connection and table). A row the table's unique key already holds
    // counts as stored.
    DbResult insert(const QString& table, const EndedPeriod& period, const QString& host);
    DbResult insert(const QString& table, const QString& comment, DateTime start, DateTime stop)
    {
        return insert(table, EndedPeriod{comment, start, stop, std::nullopt}, QString());
    }
    // Closes the connection once; does nothing when none is open.
    void disconnect();

    bool isConnected() const { return m_handle != nullptr; }
    // The server's id for this connection, 0 when none is open.
    unsigned long connectionId() const;

    // The rows of a query, each cell as the server sent it (NULL as a null QByteArray).
    DbResult select(const QByteArray& statement, QList<QList<QByteArray>>& rows);
    // Which of the extra columns the table has, from the server once per connection.
    DbResult extraColumns(const QString& table, ExtraColumns& columns);

private:
    QByteArray escaped(const QByteArray& text) const;

    st_mysql* m_handle = nullptr;
    bool m_columnsKnown = false;
    QString m_columnsTable;
    ExtraColumns m_columns;
};

// "yyyy-MM-dd HH:mm:ss", the text form DATETIME columns accept.
QByteArray sqlDateTimeText(DateTime moment);
// The table name as an identifier in backticks, any backtick in it doubled.
QByteArray quotedIdentifier(const QString& name);
// The INSERT for one period; the comment must already be escaped for the connection.
QByteArray insertStatement(const QString& table, const QByteArray& startText, const QByteArray& stopText,
                           const QByteArray& escapedComment);
// What follows the designed assignments: ", host='…'" and the bytes where the table has the columns
// (the bytes only with a volume). The host must already be escaped for the connection.
QByteArray extraAssignments(const ExtraColumns& columns, const QByteArray& escapedHost,
                            const std::optional<Volume>& volume);
// The query for the columns: the table name must already be escaped for the connection.
QByteArray columnsQuery(const QByteArray& escapedTable);
