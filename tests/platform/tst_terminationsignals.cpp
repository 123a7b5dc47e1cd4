/*
 * Raises real signals in the test's own process and checks that TerminationSignals passes them on
 * as `received` from the event loop, once for repeated ones. The object has to exist before
 * raise() is called, as the default action of these signals would end the test.
 */
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalArrivesInTheEventLoop_data();
    void signalArrivesInTheEventLoop();
    void brokenPipeIsIgnored();
};

void TestTerminationSignals::signalArrivesInTheEventLoop_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
    QTest::newRow("SIGUSR1") << SIGUSR1;
    QTest::newRow("SIGUSR2") << SIGUSR2;
}

void TestTerminationSignals::signalArrivesInTheEventLoop()
{
    QFETCH(int, signal);
    TerminationSignals signals_;
    QSignalSpy received(&signals_, &TerminationSignals::received);
    // Raised twice before the loop runs: the program closes once, not twice.
    QCOMPARE(::raise(signal), 0);
    QCOMPARE(::raise(signal), 0);
    // Still nothing right after raise(): the notification waits for the loop and is not emitted
    // from within the signal handler.
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE(received.count(), 1);
    // Gives a second notification time to appear.
    QTest::qWait(50);
    QCOMPARE(received.count(), 1);
}

void TestTerminationSignals::brokenPipeIsIgnored()
{
    TerminationSignals signals_;
    QSignalSpy received(&signals_, &TerminationSignals::received);
    QCOMPARE(::raise(SIGPIPE), 0); // would end this test with the default action
    QTest::qWait(50);
    QCOMPARE(received.count(), 0);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
