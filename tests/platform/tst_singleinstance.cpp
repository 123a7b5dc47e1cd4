/*
 * Checks that a program started again for the same log finds the one already running and has it
 * show a window. Two SingleInstance objects in one process play the two programs, so the lock has
 * to hold between them as well. The first takes the log with claim(); a later one fails to, calls
 * askRunningToShow(), and the request goes through a local socket and comes out as the first one's
 * showRequested signal. The other tests cover leftovers of ended programs, raw requests on the
 * socket, the choice of the lock folder, and locks that belong to someone else.
 */
#include "platform/SingleInstance.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartForTheSameLogHandsOverToTheFirst();
    void otherLogsRunSideBySide();
    void endedProgramFreesItsLogForTheNextStart();
    void socketLeftByAKilledProgramDoesNotBlockTheNextStart();
    void secondStartWithNobodyListeningReportsFailure();
    void onlyTheUserCanReachTheSocket();
    void laterStartNamesTheWindowToShow_data();
    void laterStartNamesTheWindowToShow();
    void lockLivesInAFolderOnlyTheUserCanWrite_data();
    void lockLivesInAFolderOnlyTheUserCanWrite();
    void lockThatIsNotTheUsersOwnIsNoRunningProgram_data();
    void lockThatIsNotTheUsersOwnIsNoRunningProgram();

private:
    // The user's own folder for locks, as $XDG_RUNTIME_DIR is.
    QTemporaryDir m_locks;
};

namespace {

// A later start for the log finds `running` held and has it bring up its window.
void verifyLaterStartHandsOverTo(SingleInstance& running, const QString& logPath, const QString& locks)
{
    // Set up before the request, or a signal sent early would be missed.
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    SingleInstance later(logPath, locks);
    // False with an empty problem() means the log is taken. A lock that cannot be checked gives
    // true and a problem text instead, as the last test shows.
    QVERIFY(!later.claim());
    QVERIFY(later.problem().isEmpty());
    QVERIFY(later.askRunningToShow());
    // Both ends live in this thread, so the signal may come only once events are processed, which
    // QTRY_COMPARE does while it waits.
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toString(), QString()); // the main window
}

} // namespace

void TestSingleInstance::secondStartForTheSameLogHandsOverToTheFirst()
{
    ProgramDir dir;
    SingleInstance first(dir.logPath(), m_locks.path());
    QVERIFY(first.claim());
    QVERIFY(first.problem().isEmpty());
    verifyLaterStartHandsOverTo(first, dir.logPath(), m_locks.path());
}

void TestSingleInstance::otherLogsRunSideBySide()
{
    ProgramDir one;
    ProgramDir other;
    // Both use the same lock folder, so the lock must be told apart by the path of the log.
    SingleInstance first(one.logPath(), m_locks.path());
    SingleInstance second(other.logPath(), m_locks.path());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
    QVERIFY(second.problem().isEmpty());
}

void TestSingleInstance::endedProgramFreesItsLogForTheNextStart()
{
    ProgramDir dir;
    {
        SingleInstance first(dir.logPath(), m_locks.path());
        QVERIFY(first.claim());
        QVERIFY(QFile::exists(first.lockPath()));
    }
    // QDir::System lists a leftover socket too. The folder is shared by several tests, so anything
    // an earlier one left would also fail here.
    QCOMPARE(QDir(m_locks.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList()); // nothing left behind
    SingleInstance next(dir.logPath(), m_locks.path());
    QVERIFY(next.claim());
    verifyLaterStartHandsOverTo(next, dir.logPath(), m_locks.path());
}

void TestSingleInstance::socketLeftByAKilledProgramDoesNotBlockTheNextStart()
{
    ProgramDir dir;
    // Made first because socketPath() is known before claim(); the test needs it to put a socket
    // in the way.
    SingleInstance next(dir.logPath(), m_locks.path());
    // A socket file with nobody behind it, as a killed program leaves it.
    QLocalServer stale;
    QVERIFY(stale.listen(next.socketPath()));

    QVERIFY(next.claim());
    // The request must reach next, not the server that had the path before it.
    verifyLaterStartHandsOverTo(next, dir.logPath(), m_locks.path());
}

// Also where the folder lets others in: the socket itself takes the user's requests only.
void TestSingleInstance::onlyTheUserCanReachTheSocket()
{
    ProgramDir dir;
    SingleInstance running(dir.logPath(), m_locks.path());
    QVERIFY(running.claim());
    struct stat st = {};
    // lstat() does not follow links, so a link to a socket would fail the check below.
    QCOMPARE(::lstat(QFile::encodeName(running.socketPath()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    // Linux asks for write permission on a socket file to connect to it. A mode of 0700 passes,
    // 0770 would not.
    QCOMPARE(st.st_mode & (S_IRWXG | S_IRWXO), mode_t(0));
}

void TestSingleInstance::secondStartWithNobodyListeningReportsFailure()
{
    ProgramDir dir;
    // Nothing has called claim() for this log, so the request has no one to go to and must come
    // back as false.
    SingleInstance nobody(dir.logPath(), m_locks.path());
    QVERIFY(!nobody.askRunningToShow({}, 300));
}

void TestSingleInstance::laterStartNamesTheWindowToShow_data()
{
    // A "|" is not sent: it marks where the test cuts the request into separate writes.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("a window by name") << QByteArray("show statistik\n") << QStringList{"statistik"};
    QTest::newRow("an earlier version's request: the main window") << QByteArray("show\n") << QStringList{""};
    QTest::newRow("two requests on one connection")
        << QByteArray("show info\nshow logview\n") << QStringList{"info", "logview"};
    // Arrives as "sh", "ow my" and "sql\n"; it is complete only with the line end.
    QTest::newRow("a request in pieces") << QByteArray("sh|ow my|sql\n") << QStringList{"mysql"};
    QTest::newRow("no request") << QByteArray("hide all\n") << QStringList{};
    // Without a line end it never becomes a request, and it must not keep the running one from
    // answering others.
    QTest::newRow("an endless line") << QByteArray(4096, 'x') << QStringList{};
}

// Whatever the running one is sent, it passes on exactly the windows asked for.
void TestSingleInstance::laterStartNamesTheWindowToShow()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, shown);
    ProgramDir dir;
    SingleInstance running(dir.logPath(), m_locks.path());
    QVERIFY(running.claim());
    QSignalSpy requests(&running, &SingleInstance::showRequested);

    // A plain socket, since askRunningToShow() could not send broken or split requests.
    QLocalSocket socket;
    socket.connectToServer(running.socketPath());
    QVERIFY(socket.waitForConnected(5000));
    for (const QByteArray& piece : request.split('|')) {
        socket.write(piece);
        QVERIFY(socket.waitForBytesWritten(5000));
        // Runs the event loop, so the running one can read this piece before the next is written.
        QTest::qWait(20);
    }
    // A later start that names its window, after the connection above, is answered too.
    SingleInstance later(dir.logPath(), m_locks.path());
    QVERIFY(later.askRunningToShow(QStringLiteral("main")));
    // One more than the row's own, for "main". For "hide all" that makes 1, and the names are just
    // "main".
    QTRY_COMPARE(requests.count(), shown.size() + 1);
    QStringList names;
    for (const QList<QVariant>& arguments : requests) {
        names << arguments.first().toString();
    }
    QCOMPARE(names, shown + QStringList{"main"});
}

void TestSingleInstance::lockLivesInAFolderOnlyTheUserCanWrite_data()
{
    // The entry of the home folder that XDG_RUNTIME_DIR points to; when empty, the variable stays
    // unset. "taken" tells whether lockFolder() should accept it.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<bool>("taken");

    QTest::newRow("the user's runtime folder") << "own" << true;
    QTest::newRow("no runtime folder: the data folder") << "" << false;
    QTest::newRow("a runtime folder others can write") << "shared" << false;
    QTest::newRow("a link as runtime folder") << "link" << false;
    QTest::newRow("a relative runtime folder") << "relative" << false;
}

void TestSingleInstance::lockLivesInAFolderOnlyTheUserCanWrite()
{
    QFETCH(QString, runtime);
    QFETCH(bool, taken);
    QTemporaryDir home;
    const QString own = home.filePath(QStringLiteral("own"));
    QVERIFY(QDir().mkdir(own));
    QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString shared = home.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    // ::chmod because QFile's permissions have no sticky bit. As in /tmp, others cannot delete the
    // user's files here but can put their own in the way, so the folder is refused.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // Points to the folder that is accepted under its own name, so being a link is all that is
    // wrong with it.
    QVERIFY(QFile::link(own, home.filePath(QStringLiteral("link"))));

    // Starts out empty, so the variables of the user running the tests have no influence.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    if (runtime == QLatin1String("relative")) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("own"));
    } else if (!runtime.isEmpty()) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(runtime));
    }
    const QString folder = SingleInstance::lockFolder(env);
    QCOMPARE(folder, taken ? own : home.filePath(QStringLiteral(".local/share/zvl")));

    // The data folder is made, for the user alone, when it is missing.
    ProgramDir dir;
    SingleInstance first(dir.logPath(), folder);
    QVERIFY(first.claim());
    QVERIFY(first.problem().isEmpty());
    QVERIFY(QFile::exists(first.lockPath()));
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    verifyLaterStartHandsOverTo(first, dir.logPath(), folder);
}

void TestSingleInstance::lockThatIsNotTheUsersOwnIsNoRunningProgram_data()
{
    QTest::addColumn<QString>("planted");

    QTest::newRow("a link to a file that is not there") << "dangling link";
    QTest::newRow("a link to another's file") << "link";
    QTest::newRow("another user's lock, held") << "held by another";
    QTest::newRow("a folder others can write") << "shared folder";
}

// A planted or foreign lock neither stops the program nor has it write where the link points.
void TestSingleInstance::lockThatIsNotTheUsersOwnIsNoRunningProgram()
{
    QFETCH(QString, planted);
    QTemporaryDir locks;
    ProgramDir dir;
    // Never claims; it only tells where start, with the same log and folder, will look for its
    // lock.
    SingleInstance probe(dir.logPath(), locks.path());
    const QString target = dir.file(QStringLiteral("theirs"));
    // Out here so that the other's lock is still held when start calls claim().
    UniqueFd holder;
    if (planted == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(target, probe.lockPath()));
    } else if (planted == QLatin1String("link")) {
        writeFile(target, "their bytes\n");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::link(target, probe.lockPath()));
    } else if (planted == QLatin1String("held by another")) {
        writeFile(probe.lockPath(), QByteArray());
        // Without root the file cannot be given away, and this row alone is skipped.
        if (::chown(QFile::encodeName(probe.lockPath()).constData(), 65534, 65534) != 0) {
            QSKIP("handing a file to another user needs root");
        }
        // flock() belongs to the open file, not to the process, so this lock stands against
        // start's although both are in one program.
        holder.reset(::open(QFile::encodeName(probe.lockPath()).constData(), O_RDONLY | O_CLOEXEC));
        QCOMPARE(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    } else {
        // QTemporaryDir makes its folder for the owner alone, so it has to be opened to others
        // first.
        QCOMPARE(::chmod(QFile::encodeName(locks.path()).constData(), 0777), 0);
    }
    const FileState before = stateOf(target);

    SingleInstance start(dir.logPath(), locks.path());
    // True in spite of the problem: the program starts, and the text tells the user that the check
    // failed.
    QVERIFY(start.claim());
    QVERIFY2(start.problem().startsWith(QStringLiteral("Ob Zorvel schon läuft, lässt sich nicht prüfen: "
                                                       "Dateizugriff verweigert\n")),
             qPrintable(start.problem()));
    // The text ends with the path at fault: the folder itself when others can write to it,
    // otherwise the lock file.
    QVERIFY(start.problem().endsWith(planted == QLatin1String("shared folder") ? locks.path()
                                                                               : start.lockPath()));
    QVERIFY(stateOf(target) == before);
    // Opening a dangling link with O_CREAT would create the file it points to; "theirs" may exist
    // only where the test wrote it.
    QCOMPARE(QFile::exists(target), planted == QLatin1String("link"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
