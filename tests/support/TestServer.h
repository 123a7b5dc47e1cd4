#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <mysql.h>

// The private server that mariadb-test-server.sh started, as its server.env describes it.
struct TestServer
{
    QString unavailable; // why there is no server; empty when there is one
    QString host, user, password, database, table, backtickTable, socket;
    unsigned port = 0;

    // Reads the file named by ZVL_DB_ENV. Call before anything else touches the client library:
    // the port becomes the library's default port (MYSQL_TCP_PORT, read once per process), so the
    // program's own connect, which asks for the default port, reaches the test server.
    static TestServer fromEnvironment()
    {
        TestServer s = fromFile(qEnvironmentVariable("ZVL_DB_ENV"));
        if (s.unavailable.isEmpty()) {
            qputenv("MYSQL_TCP_PORT", QByteArray::number(s.port));
        }
        return s;
    }

    static TestServer fromFile(const QString& path)
    {
        TestServer s;
        QFile f(path);
        if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            s.unavailable = QStringLiteral("no test server description at '%1'").arg(path);
            return s;
        }
        QHash<QString, QString> v;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) {
                v.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
            }
        }
        s.unavailable = v.value(QStringLiteral("ZVL_DB_UNAVAILABLE"));
        s.host = v.value(QStringLiteral("ZVL_DB_HOST"));
        s.port = v.value(QStringLiteral("ZVL_DB_PORT")).toUInt();
        s.user = v.value(QStringLiteral("ZVL_DB_USER"));
        s.password = v.value(QStringLiteral("ZVL_DB_PASSWORD"));
        s.database = v.value(QStringLiteral("ZVL_DB_DATABASE"));
        s.table = v.value(QStringLiteral("ZVL_DB_TABLE"));
        s.backtickTable = v.value(QStringLiteral("ZVL_DB_BACKTICK_TABLE"));
        s.socket = v.value(QStringLiteral("ZVL_DB_SOCKET"));
        if (s.unavailable.isEmpty() && s.port == 0) {
            s.unavailable = QStringLiteral("no port in '%1'").arg(path);
        }
        return s;
    }
};

// QSKIP leaves the function it is written in, so this cannot be a helper function.
#define ZVL_REQUIRE_SERVER(server)                                                                           \
    do {                                                                                                     \
        if (!(server).unavailable.isEmpty()) {                                                               \
            QSKIP(qPrintable(QStringLiteral("no test server: ") + (server).unavailable));                    \
        }                                                                                                    \
    } while (false)

// A connection of the test's own, to look at what the program stored.
class ServerQuery
{
public:
    explicit ServerQuery(const TestServer& s)
    {
        m_handle = mysql_init(nullptr);
        mysql_options(m_handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (mysql_real_connect(m_handle, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                               s.password.toUtf8().constData(), s.database.toUtf8().constData(), s.port,
                               nullptr, 0) == nullptr) {
            m_error = QString::fromUtf8(mysql_error(m_handle));
        }
    }
    ~ServerQuery() { mysql_close(m_handle); }
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    // The server's error text, empty after success.
    QString error() const { return m_error; }

    QString exec(const QString& sql)
    {
        const QByteArray q = sql.toUtf8();
        m_error = mysql_real_query(m_handle, q.constData(), static_cast<unsigned long>(q.size())) == 0
                      ? QString()
                      : QString::fromUtf8(mysql_error(m_handle));
        if (m_error.isEmpty()) {
            mysql_free_result(mysql_store_result(m_handle));
        }
        return m_error;
    }

    // Every row as texts; NULL reads as "NULL".
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        const QByteArray q = sql.toUtf8();
        if (mysql_real_query(m_handle, q.constData(), static_cast<unsigned long>(q.size())) != 0) {
            m_error = QString::fromUtf8(mysql_error(m_handle));
            return out;
        }
        MYSQL_RES* result = mysql_store_result(m_handle);
        if (result == nullptr) {
            return out;
        }
        const unsigned n = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            unsigned long* lengths = mysql_fetch_lengths(result);
            QStringList cells;
            for (unsigned i = 0; i < n; ++i) {
                cells << (row[i] != nullptr ? QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i]))
                                            : QStringLiteral("NULL"));
            }
            out << cells;
        }
        mysql_free_result(result);
        return out;
    }

    // Whether the server still serves the connection with this id.
    bool hasConnection(unsigned long id)
    {
        return !rows(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
                    .isEmpty();
    }

private:
    MYSQL* m_handle = nullptr;
    QString m_error;
};
