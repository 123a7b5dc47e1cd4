// Two PCs, one server: two programs, each in a UTS namespace of its own with a host name of its
// own, log into one real MariaDB table with a `host` column; each row names its PC and carries
// the bytes pushed through that PC's link.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/OwnServer.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

namespace {

constexpr qint64 ReceivedKitchen = 1'500'000;
constexpr qint64 ReceivedOffice = 700'000;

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
