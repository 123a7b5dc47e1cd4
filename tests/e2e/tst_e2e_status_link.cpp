// `zvl status --follow` beside the running program while a dial-up link comes up, carries bytes
// and goes down: the program answers over a private session bus, and each change is a line.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/PrivateBus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>

namespace {

// Large enough to be told from an idle link; the counts are checked as at least this much.
constexpr qint64 Received = 5'000'000;

// The next line `follow` prints that `wanted` accepts, skipping the others; empty after `ms`.
QJsonObject nextLine(QProcess& follow, const std::function<bool(const QJsonObject&)>& wanted, int ms = 20000)
{
    // Lines that `wanted` refuses are used up, so calls have to follow the order of events. A
    // later call starts behind the last accepted line and cannot match an earlier state.
    QJsonObject found;
    waitUntil(
        [&] {
            while (follow.canReadLine()) {
                const QJsonObject line = QJsonDocument::fromJson(follow.readLine()).object();
                if (wanted(line)) {
                    found = line;
                    return true;
                }
            }
            // If the process ends, waiting is pointless; the result stays empty.
            return follow.state() == QProcess::NotRunning;
        },
        ms, 100);
    return found;
}

} // namespace

class tst_e2e_status_link : public QObject
{
    Q_OBJECT

private slots:
    void followShowsThePeriodOfALinkAsItComesAndGoes();
};

void tst_e2e_status_link::followShowsThePeriodOfALinkAsItComesAndGoes()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    auto zvl = scenario.program(scenario.programFolder());
    // The address has to be set before start(), as the program gets it with its environment.
    zvl->setSessionBus(bus.address());
    QVERIFY2(zvl->start(), zvl->output().constData());
    QVERIFY2(zvl->waitForIcon(), zvl->output().constData());

    QProcess follow;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same bus as the program's; on another one `follow` would not find it.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    follow.setProcessEnvironment(env);
    dieWithTest(follow);
    follow.start(zvl->path(QStringLiteral("zvl")), {"status", "--follow", "--format", "json"});
    // Accepts whatever comes first. This also uses up the offline line from before the link, which
    // could otherwise be taken for the period's end below.
    const QJsonObject idle = nextLine(follow, [](const QJsonObject&) { return true; });
    QCOMPARE(idle.value("online").toBool(), false);

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("mobil")), qPrintable(link.errorText()));
    const QJsonObject online =
        nextLine(follow, [](const QJsonObject& l) { return l.value("online").toBool(); });
    // Checked first, so a timeout shows the program's output instead of a mismatched comment.
    QVERIFY2(!online.isEmpty(), zvl->output().constData());
    QCOMPARE(online.value("comment").toString(), QStringLiteral("DFÜ: mobil"));
    QVERIFY2(link.receive(Received), qPrintable(link.errorText()));
    const QJsonObject counted = nextLine(
        follow, [](const QJsonObject& l) { return l.value("period_received").toInteger() >= Received; });
    QVERIFY2(!counted.isEmpty(), "the running period's bytes never reach the status");
    QCOMPARE(counted.value("online").toBool(), true);
    QVERIFY(counted.value("cycle_received").toInteger() >= Received);
    const qint64 elapsed = counted.value("elapsed").toInteger();
    QVERIFY(elapsed >= 1);
    // The running period is the only one today, so both counts must agree within one line.
    QCOMPARE(counted.value("today").toInteger(), elapsed);

    QVERIFY(link.down());
    const QJsonObject ended =
        nextLine(follow, [](const QJsonObject& l) { return !l.value("online").toBool(); });
    QVERIFY2(!ended.isEmpty(), "the period's end never reaches the status");
    // The key has to be there and hold null: a missing key would be undefined, for which isNull()
    // is false.
    QVERIFY(ended.value("comment").isNull());
    QVERIFY(ended.value("cycle_received").toInteger() >= Received);
    // At least `elapsed`, since the period ran on after that line was printed.
    QVERIFY(ended.value("today").toInteger() >= elapsed);

    ::kill(pid_t(follow.processId()), SIGTERM);
    // SIGTERM has to lead to an orderly end with code 0. The program is stopped after it, so
    // `follow` has its partner until then.
    QVERIFY(follow.waitForFinished(10000));
    QCOMPARE(follow.exitCode(), 0);
    QVERIFY(zvl->terminate());
}

QTEST_GUILESS_MAIN(tst_e2e_status_link)
#include "tst_e2e_status_link.moc"
