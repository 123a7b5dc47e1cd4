#include "db/PeriodWriter.h"

#include <mysql.h>

namespace {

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
    if (mysql_real_connect(handle, host.constData(), user.constData(), pass.constData(), nullptr, port,
                           nullptr, 0) == nullptr) {
        mysql_close(handle);
        return {DbFailure::Connect, {}};
    }
    if (mysql_select_db(handle, database.toUtf8().constData()) != 0) {
        mysql_close(handle);
        return {DbFailure::SelectDatabase, {}};
    }
    m_handle = handle;
    return {};
}

DbResult PeriodWriter::insert(const QString& table, const QString& comment, DateTime start, DateTime stop)
{
    if (m_handle == nullptr) {
        return {DbFailure::NotConnected, {}};
    }
    const QByteArray statement =
        insertStatement(table, sqlDateTimeText(start), sqlDateTimeText(stop), escaped(comment.toUtf8()));
    if (mysql_real_query(m_handle, statement.constData(), static_cast<unsigned long>(statement.size())) !=
        0) {
        return {DbFailure::Insert, QString::fromUtf8(mysql_error(m_handle))};
    }
    return {};
}

void PeriodWriter::disconnect()
{
    if (m_handle == nullptr) {
        return;
    }
    mysql_close(m_handle);
    m_handle = nullptr;
}

unsigned long PeriodWriter::connectionId() const
{
    return m_handle != nullptr ? mysql_thread_id(m_handle) : 0;
}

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
