#pragma once

#include "tests/e2e/Command.h"
#include "tests/e2e/LogCheck.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <csignal>

// A private server started by one scenario alone (the script of the database tests).
class OwnServer
{
public:
    OwnServer() : m_script(qEnvironmentVariable("ZVL_DB_SCRIPT")), m_dir(qEnvironmentVariable("E2E_DB_DIR"))
    {}
    ~OwnServer() { stop(); }

    // Empty when it runs; otherwise why not.
    QString start()
    {
        if (m_script.isEmpty() || m_dir.isEmpty()) {
            return QStringLiteral("ZVL_DB_SCRIPT/E2E_DB_DIR not set: run through ctest");
        }
        const CommandResult r =
            runCommand(QStringLiteral("bash"), {m_script, QStringLiteral("start"), m_dir}, 240000);
        for (const QByteArray& line : readBytes(m_dir + QStringLiteral("/server.env")).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) {
                m_env[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
            }
        }
        if (!r.ok() || m_env.isEmpty()) {
            return QStringLiteral("the test server script failed: %1")
                .arg(QString::fromLocal8Bit(r.out + r.err));
        }
        return m_env.value(QStringLiteral("ZVL_DB_UNAVAILABLE"));
    }
    void stop()
    {
        if (!m_env.isEmpty()) {
            runCommand(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir}, 60000);
            m_env.clear();
        }
    }
    QString value(const char* key) const { return m_env.value(QLatin1String(key)); }
    // Sends the server process a signal: SIGSTOP holds it as a hung server, SIGKILL ends it.
    bool signal(int number) const
    {
        const pid_t pid = readBytes(m_dir + QStringLiteral("/mariadbd.pid")).trimmed().toInt();
        return pid > 0 && ::kill(pid, number) == 0;
    }

    // The statement's rows, tab-separated, or the client's error.
    QStringList query(const QString& sql) const
    {
        const CommandResult r =
            runCommand(QStringLiteral("mariadb"),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
                        QStringLiteral("-S"), value("ZVL_DB_SOCKET"), QStringLiteral("-u"),
                        value("ZVL_DB_USER"), QStringLiteral("--password=") + value("ZVL_DB_PASSWORD"),
                        QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                        QStringLiteral("-B"), value("ZVL_DB_DATABASE"), QStringLiteral("-e"), sql},
                       20000);
        return QString::fromUtf8(r.out + r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The rows of the periods table, one "start|end|comment" each, as the server holds them.
    QStringList rows() const
    {
        return query(QStringLiteral("SELECT CONCAT_WS('|', start, end, comment) FROM `%1` ORDER BY start")
                         .arg(value("ZVL_DB_TABLE")));
    }

private:
    QString m_script;
    QString m_dir;
    QHash<QString, QString> m_env;
};
