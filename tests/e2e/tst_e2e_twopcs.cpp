// Two PCs, one server: two programs, each in a UTS namespace of its own with a host name of its
// own, log into one real MariaDB table with a `host` column; each row names its PC and carries
// the bytes pushed through that PC's link.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

namespace {

constexpr qint64 ReceivedKitchen = 1'500'000;
constexpr qint64 ReceivedOffice = 700'000;

// A server of this scenario's own (the script of the database tests).
class OwnServer
{
public:
    OwnServer() : m_script(qEnvironmentVariable("ZVL_DB_SCRIPT")), m_dir(qEnvironmentVariable("E2E_DB_DIR"))
    {}
    ~OwnServer()
    {
        if (!m_env.isEmpty()) {
            runCommand(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir}, 60000);
        }
    }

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
    QString value(const char* key) const { return m_env.value(QLatin1String(key)); }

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

private:
    QString m_script;
    QString m_dir;
    QHash<QString, QString> m_env;
};

// "localhost" is the client library's default socket, bound to the server's inside the namespace.
QByteArray settingsFor(const OwnServer& server)
{
    return QStringLiteral("[zvl]\nmysql_server=localhost\nmysql_login=%1\nmysql_password=%2\nmysql_db=%3\n"
                          "mysql_table=pcs\nmysql_use=1\nmysql_textlog=1\n")
        .arg(server.value("ZVL_DB_USER"), server.value("ZVL_DB_PASSWORD"), server.value("ZVL_DB_DATABASE"))
        .toUtf8();
}

QString socketSetup(const OwnServer& server)
{
    return QStringLiteral("mkdir -p /run/mysqld && : >/run/mysqld/mysqld.sock && "
                          "mount --bind '%1' /run/mysqld/mysqld.sock &&")
        .arg(server.value("ZVL_DB_SOCKET"));
}

} // namespace

class tst_e2e_twopcs : public QObject
{
    Q_OBJECT

private slots:
    void rowsNameTheirPcAndCarryItsBytes();
};

void tst_e2e_twopcs::rowsNameTheirPcAndCarryItsBytes()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    OwnServer server;
    const QString noServer = server.start();
    if (!noServer.isEmpty()) {
        QSKIP(qPrintable(noServer));
    }
    QCOMPARE(server.query(QStringLiteral("CREATE TABLE pcs (start DATETIME, end DATETIME, comment TEXT, "
                                         "host VARCHAR(64), received BIGINT, sent BIGINT, INDEX (start), "
                                         "UNIQUE KEY (host, start))")),
             QStringList());

    struct Pc
    {
        QString name;
        qint64 received;
        std::unique_ptr<Program> program;
        DialUpLink link;
    };
    Pc pcs[] = {{QStringLiteral("kueche"), ReceivedKitchen, nullptr, {}},
                {QStringLiteral("buero"), ReceivedOffice, nullptr, {}}};
    for (Pc& pc : pcs) {
        const QString folder = scenario.programFolder(pc.name);
        QVERIFY(writeBytes(folder + QStringLiteral("/zvl.ini"), settingsFor(server)));
        pc.program = scenario.program(folder);
        pc.program->setHostName(pc.name);
        QVERIFY2(pc.program->start(socketSetup(server)), pc.program->output().constData());
        QVERIFY2(pc.program->waitForIcon(), pc.program->output().constData());
    }
    // Both online at once, each through its own link.
    for (Pc& pc : pcs) {
        QVERIFY2(pc.link.up(pc.program->pid(), QStringLiteral("mobil")), qPrintable(pc.link.errorText()));
    }
    QTest::qWait(3 * TickMs);
    for (Pc& pc : pcs) {
        QVERIFY2(pc.link.receive(pc.received), qPrintable(pc.link.errorText()));
    }
    QTest::qWait(3 * TickMs);
    for (Pc& pc : pcs) {
        QVERIFY(pc.link.down());
    }
    for (Pc& pc : pcs) {
        const LoggedLines log = waitForLinesAfter(pc.program->logPath(), {}, 1, 10000);
        QVERIFY2(log.ok() && log.lines.size() == 1, qPrintable(log.problem));
    }

    const QString hosts = QStringLiteral("SELECT host, comment FROM pcs ORDER BY host");
    QTRY_COMPARE_WITH_TIMEOUT(
        server.query(hosts),
        (QStringList{QStringLiteral("buero\tDFÜ: mobil"), QStringLiteral("kueche\tDFÜ: mobil")}), 10000);
    // Nothing reads what the kernel sends out of a link, so nothing counts as sent.
    QCOMPARE(server.query(QStringLiteral("SELECT host, received, sent FROM pcs ORDER BY host")),
             (QStringList{QStringLiteral("buero\t%1\t0").arg(ReceivedOffice),
                          QStringLiteral("kueche\t%1\t0").arg(ReceivedKitchen)}));
}

QTEST_GUILESS_MAIN(tst_e2e_twopcs)
#include "tst_e2e_twopcs.moc"
