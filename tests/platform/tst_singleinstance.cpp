#include "platform/SingleInstance.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartForTheSameLogHandsOverToTheFirst();
    void otherLogsRunSideBySide();
    void endedProgramFreesItsLogForTheNextStart();
    void socketLeftByAKilledProgramDoesNotBlockTheNextStart();
    void secondStartWithNobodyListeningReportsFailure();
};

namespace {

// A later start for the log finds `running` held and has it bring up its window.
void verifyLaterStartHandsOverTo(SingleInstance& running, const QString& logPath)
{
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    SingleInstance later(logPath);
    QVERIFY(!later.claim());
    QVERIFY(later.askRunningToShow());
    QTRY_COMPARE(shown.count(), 1);
}

} // namespace

void TestSingleInstance::secondStartForTheSameLogHandsOverToTheFirst()
{
    ProgramDir dir;
    SingleInstance first(dir.logPath());
    QVERIFY(first.claim());
    verifyLaterStartHandsOverTo(first, dir.logPath());
}

void TestSingleInstance::otherLogsRunSideBySide()
{
    ProgramDir one;
    ProgramDir other;
    SingleInstance first(one.logPath());
    SingleInstance second(other.logPath());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
}

void TestSingleInstance::endedProgramFreesItsLogForTheNextStart()
{
    ProgramDir dir;
    const QString lockFile =
        QDir::tempPath() + QLatin1Char('/') + SingleInstance::serverName(dir.logPath()) + ".lock";
    {
        SingleInstance first(dir.logPath());
        QVERIFY(first.claim());
        QVERIFY(QFile::exists(lockFile));
    }
    QVERIFY(!QFile::exists(lockFile)); // nothing left behind in the temporary folder
    SingleInstance next(dir.logPath());
    QVERIFY(next.claim());
    verifyLaterStartHandsOverTo(next, dir.logPath());
}

void TestSingleInstance::socketLeftByAKilledProgramDoesNotBlockTheNextStart()
{
    ProgramDir dir;
    // A socket file with nobody behind it, as a killed program leaves it.
    QLocalServer stale;
    QVERIFY(stale.listen(SingleInstance::serverName(dir.logPath())));

    SingleInstance next(dir.logPath());
    QVERIFY(next.claim());
    verifyLaterStartHandsOverTo(next, dir.logPath());
}

void TestSingleInstance::secondStartWithNobodyListeningReportsFailure()
{
    ProgramDir dir;
    SingleInstance nobody(dir.logPath());
    QVERIFY(!nobody.askRunningToShow(300));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
