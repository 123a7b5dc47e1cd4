/*
 * Holds one connection to a MySQL or MariaDB server and turns finished periods into INSERT
 * statements. A call to insert() first finds out which optional columns the table has, then joins
 * the fixed assignments with those for the columns found and sends the result. The free functions
 * at the end only build SQL text; the methods do the escaping, because that needs the open handle.
 * connect() has to succeed before anything else reaches the server, and the column lookup is
 * remembered until the connection closes or another table is asked for.
 */
#include "db/PeriodWriter.h"

#include <mysql.h>
#include <mysqld_error.h>

namespace {

DbResult serverFailure(MYSQL* handle)
{
    return {DbFailure::Insert, QString::fromUtf8(mysql_error(handle))};
}

bool run(MYSQL* handle, const QByteArray& statement)
{
    return mysql_real_query(handle, statement.constData(), static_cast<unsigned long>(statement.size())) == 0;
}

// The client library takes these values by pointer and applies them while connecting, so this has
// to run between mysql_init() and mysql_real_connect().
void setOptions(MYSQL* handle)
{
    constexpr unsigned ConnectTimeoutSeconds = PeriodWriter::ConnectTimeoutSeconds;
    constexpr unsigned ReadWriteTimeoutSeconds = PeriodWriter::ReadWriteTimeoutSeconds;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &ConnectTimeoutSeconds);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &ReadWriteTimeoutSeconds);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &ReadWriteTimeoutSeconds);
    // So "DFÜ: ..." arrives as written, whatever the server's default character set.
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
}

} // namespace

PeriodWriter::~PeriodWriter()
{
    disconnect();
}

DbResult PeriodWriter::connect(const QString& server, const QString& login, const QString& password,
                               const QString& database, unsigned port)
{
    disconnect();
    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) {
        return {DbFailure::Connect, {}};
    }
    setOptions(handle);
    const QByteArray host = server.toUtf8();
    const QByteArray user = login.toUtf8();
    const QByteArray pass = password.toUtf8();
    // No database is named here, so a refused login and an unusable database come back as two
    // different failures.
    if (mysql_real_connect(handle, host.constData(), user.constData(), pass.constData(), nullptr, port,
                           nullptr, 0) == nullptr) {
        // The error text belongs to the handle, so it is copied into the result before
        // mysql_close() frees it.
        DbResult failed{DbFailure::Connect, QString::fromUtf8(mysql_error(handle))};
        mysql_close(handle);
        return failed;
    }
    if (mysql_select_db(handle, database.toUtf8().constData()) != 0) {
        DbResult failed{DbFailure::SelectDatabase, QString::fromUtf8(mysql_error(handle))};
        mysql_close(handle);
        return failed;
    }
    // Stored only after both steps worked, so isConnected() is never true for a half-made
    // connection.
    m_handle = handle;
    m_columnsKnown = false;
    return {};
}

DbResult PeriodWriter::insert(const QString& table, const EndedPeriod& period, const QString& host)
{
    if (m_handle == nullptr) {
        return {DbFailure::NotConnected, {}};
    }
    ExtraColumns columns;
    // A failed lookup ends the call before any INSERT is sent.
    if (DbResult looked = extraColumns(table, columns); !looked.ok()) {
        return looked;
    }
    const QByteArray statement =
        insertStatement(table, sqlDateTimeText(period.start), sqlDateTimeText(period.stop),
                        escaped(period.comment.toUtf8())) +
        extraAssignments(columns, escaped(host.toUtf8()), period.volume);
    if (run(m_handle, statement)) {
        return {};
    }
    // A duplicate key leaves the failure at None, so ok() is true and only alreadyStored tells it
    // from a new row.
    if (mysql_errno(m_handle) == ER_DUP_ENTRY) {
        return {DbFailure::None, {}, true};
    }
    return serverFailure(m_handle);
}

DbResult PeriodWriter::select(const QByteArray& statement, QList<QList<QByteArray>>& rows)
{
    if (m_handle == nullptr) {
        return {DbFailure::NotConnected, {}};
    }
    if (!run(m_handle, statement)) {
        return serverFailure(m_handle);
    }
    // Fetches the whole result to the client, which leaves the connection free for the next
    // statement.
    MYSQL_RES* result = mysql_store_result(m_handle);
    if (result == nullptr) {
        return serverFailure(m_handle);
    }
    const unsigned n = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // The lengths hold for the current row only, so they are fetched again each time. They
        // also keep cells whole that contain zero bytes.
        const unsigned long* lengths = mysql_fetch_lengths(result);
        QList<QByteArray> cells;
        for (unsigned i = 0; i < n; ++i) {
            cells << (row[i] != nullptr ? QByteArray(row[i], static_cast<qsizetype>(lengths[i]))
                                        : QByteArray());
        }
        rows << cells;
    }
    mysql_free_result(result);
    return {};
}

DbResult PeriodWriter::extraColumns(const QString& table, ExtraColumns& columns)
{
    if (m_handle == nullptr) {
        return {DbFailure::NotConnected, {}};
    }
    // Only one table is remembered: asking for A, then B, then A again queries the server three
    // times.
    if (m_columnsKnown && m_columnsTable == table) {
        columns = m_columns;
        return {};
    }
    if (!run(m_handle, columnsQuery(escaped(table.toUtf8())))) {
        return serverFailure(m_handle);
    }
    MYSQL_RES* result = mysql_store_result(m_handle);
    if (result == nullptr) {
        return serverFailure(m_handle);
    }
    ExtraColumns found;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // MySQL treats column names as case-insensitive, so a column "Host" counts as "host".
        const QByteArray name = QByteArray(row[0]).toLower();
        found.host = found.host || name == "host";
        found.received = found.received || name == "received";
        found.sent = found.sent || name == "sent";
    }
    // A missing table gives no rows rather than an error. The count has to be read before the
    // result is freed.
    const bool exists = mysql_num_rows(result) > 0;
    mysql_free_result(result);
    // A table still missing may be made while the connection is open.
    m_columnsKnown = exists;
    m_columnsTable = table;
    m_columns = found;
    columns = found;
    return {};
}

void PeriodWriter::disconnect()
{
    if (m_handle == nullptr) {
        return;
    }
    mysql_close(m_handle);
    m_handle = nullptr;
    // The next connection may lead to another database, where a table of the same name can have
    // other columns.
    m_columnsKnown = false;
}

unsigned long PeriodWriter::connectionId() const
{
    return m_handle != nullptr ? mysql_thread_id(m_handle) : 0;
}

// Needs an open handle, since escaping depends on the connection's character set; both callers
// check for one first. Each byte can become two, and the library adds a terminating zero: for the
// three bytes a'b, seven are reserved, four are written and the rest is cut off.
QByteArray PeriodWriter::escaped(const QByteArray& text) const
{
    QByteArray out(text.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(m_handle, out.data(), text.constData(),
                                                     static_cast<unsigned long>(text.size()));
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

QByteArray sqlDateTimeText(DateTime moment)
{
    return toQDateTime(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

QByteArray quotedIdentifier(const QString& name)
{
    QByteArray id = name.toUtf8();
    id.replace('`', "``");
    return '`' + id + '`';
}

QByteArray insertStatement(const QString& table, const QByteArray& startText, const QByteArray& stopText,
                           const QByteArray& escapedComment)
{
    return "INSERT INTO " + quotedIdentifier(table) + " SET start='" + startText + "', end='" + stopText +
           "', comment='" + escapedComment + "'";
}

// Each part starts with a comma because the text is appended straight to insertStatement(). With
// the columns host and sent, host "pc" and 20 bytes sent, it yields ", host='pc', sent=20"; with
// none of the columns it is empty.
QByteArray extraAssignments(const ExtraColumns& columns, const QByteArray& escapedHost,
                            const std::optional<Volume>& volume)
{
    QByteArray out;
    if (columns.host) {
        out += ", host='" + escapedHost + "'";
    }
    if (volume && columns.received) {
        out += ", received=" + QByteArray::number(volume->received);
    }
    if (volume && columns.sent) {
        out += ", sent=" + QByteArray::number(volume->sent);
    }
    return out;
}

QByteArray columnsQuery(const QByteArray& escapedTable)
{
    // DATABASE() limits the search to the selected database, so a table of the same name elsewhere
    // does not count. The name is compared as a string here, hence escaped rather than put in
    // backticks.
    return "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
           "TABLE_NAME = '" +
           escapedTable + "'";
}
