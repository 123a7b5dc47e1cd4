// One program per log, whoever runs it: the lock beside the log as root and as nobody see it, in
// both orders, on a folder both may write; a program killed leaves it free.
#include "core/log/LogLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as uid and as gid of the second user. The rows below expect the name "nobody" for it, so
// the system's user database has to map it that way.
constexpr uint Nobody = 65534;

// These words are what a helper sends over its pipe and what the tests compare literally. The
// holder is read from the lock, so pass the same object whose take() gave the outcome.
QString outcomeText(LogLock::Outcome outcome, const LogLock& lock)
{
    switch (outcome) {
    case LogLock::Outcome::Taken:
        return QStringLiteral("taken");
    case LogLock::Outcome::HeldElsewhere:
        return QStringLiteral("held by ") + lock.holder();
    case LogLock::Outcome::Unchecked:
        break;
    }
    return QStringLiteral("unchecked");
}

// As the helper process: takes the lock, says how it went, and holds it until stdin ends.
int takeAndHold(const char* path)
{
    // Lives until the function returns, so the lock stays held while the loop below blocks.
    LogLock lock(QFile::decodeName(path));
    const QByteArray said = outcomeText(lock.take(), lock).toUtf8() + '\n';
    // A raw write leaves nothing in a stdio buffer, so the parent gets the line at once while this
    // process goes on to wait.
    if (::write(STDOUT_FILENO, said.constData(), size_t(said.size())) != said.size()) {
        return 1;
    }
    char c = 0;
    // What arrives is thrown away; end of input or a read error ends the loop, and the lock is
    // then released by its destructor.
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// This test's own executable as a program of `uid`, holding the lock until it is killed.
struct Taker
{
    // Returns once the helper has reported, so the lock's fate is settled before the next step of
    // a test. If the start or the answer takes over ten seconds, `said` stays empty and the
    // comparison fails.
    Taker(const QString& path, uint uid)
    {
        const QStringList take{QCoreApplication::applicationFilePath(), QStringLiteral("--take"), path};
        if (uid == 0) {
            process.start(take.first(), take.mid(1));
        } else {
            // setpriv replaces itself with the given command, so the process killed later is the
            // lock's holder and no wrapper. The "--" keeps setpriv from reading "--take" as an
            // option of its own.
            process.start(QStringLiteral("setpriv"),
                          QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                      QStringLiteral("--regid=%1").arg(uid), QStringLiteral("--clear-groups"),
                                      QStringLiteral("--")} +
                              take);
        }
        if (process.waitForStarted(10000) && process.waitForReadyRead(10000)) {
            said = QString::fromUtf8(process.readLine()).trimmed();
        }
    }
    ~Taker() { kill(); }
    void kill()
    {
        // SIGKILL runs no destructors, so the helper cannot tidy up its lock file. Waiting for the
        // end matters: only then has the kernel closed its descriptors, and the next Taker may
        // start. A second call, from the destructor, finds nothing running.
        process.kill();
        process.waitForFinished(10000);
    }
    QProcess process;
    QString said;
};

QString ownName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

class TestLogLock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh folder for each test and each data row, so no lock file is left from the row
        // before. QTemporaryDir makes it for its owner alone, hence the chmod.
        m_folder = std::make_unique<QTemporaryDir>();
        // A folder two users share.
        QCOMPARE(::chmod(QFile::encodeName(m_folder->path()).constData(), 0777), 0);
        m_path = m_folder->filePath(QStringLiteral("zvl.lock"));
    }

    // Both locks live in one process here, so being held must show between two objects and not
    // just between two programs.
    void aSecondTakerFindsItHeldAndItsHolder()
    {
        LogLock first(m_path);
        QCOMPARE(first.take(), LogLock::Outcome::Taken);
        LogLock second(m_path);
        QCOMPARE(second.take(), LogLock::Outcome::HeldElsewhere);
        QCOMPARE(second.holder(), ownName());
    }

    void anEndedHolderLeavesNoFileAndTheLockFree()
    {
        {
            LogLock first(m_path);
            QCOMPARE(first.take(), LogLock::Outcome::Taken);
        }
        QVERIFY(!QFile::exists(m_path));
        LogLock next(m_path);
        QCOMPARE(next.take(), LogLock::Outcome::Taken);
    }

    void twoUsersInBothOrders_data()
    {
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("second");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<mode_t>("umask");
        QTest::newRow("root first") << 0u << Nobody << "root" << mode_t(022);
        QTest::newRow("nobody first") << Nobody << 0u << "nobody" << mode_t(022);
        // A lock file only its maker may open: the other still sees it held, and free once killed.
        QTest::newRow("root first, private files") << 0u << Nobody << "root" << mode_t(077);
        QTest::newRow("nobody first, private files") << Nobody << 0u << "nobody" << mode_t(077);
    }
    void twoUsersInBothOrders()
    {
        if (::geteuid() != 0) {
            QSKIP("a second user needs root");
        }
        QFETCH(uint, first);
        QFETCH(uint, second);
        QFETCH(QString, firstName);
        QFETCH(mode_t, umask);
        // The helpers inherit this umask, which decides who may open the lock file they make. The
        // guard puts the old one back even when a QCOMPARE leaves the function early.
        const mode_t before = ::umask(umask);
        const auto restore = qScopeGuard([before] { ::umask(before); });
        Taker holder(m_path, first);
        QCOMPARE(holder.said, QStringLiteral("taken"));
        {
            // The inner block ends this helper before the holder is killed, so it cannot be in the
            // way of the third one.
            Taker other(m_path, second);
            QCOMPARE(other.said, QStringLiteral("held by ") + firstName);
        }
        holder.kill();
        QVERIFY(QFile::exists(m_path)); // a killed program leaves its file
        // The second user now meets the file the first one left behind, and must get the lock in
        // spite of it.
        Taker next(m_path, second);
        QCOMPARE(next.said, QStringLiteral("taken"));
    }

    void aLinkOrAFolderInItsPlaceIsNoLock_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link") << true;
        QTest::newRow("a folder") << false;
    }
    void aLinkOrAFolderInItsPlaceIsNoLock()
    {
        QFETCH(bool, link);
        const QString target = m_folder->filePath(QStringLiteral("elsewhere"));
        // The link dangles, as nothing creates its target. The last check thus shows that take()
        // did not create a file through the link.
        QVERIFY(link ? QFile::link(target, m_path) : QDir().mkdir(m_path));
        LogLock lock(m_path);
        QCOMPARE(lock.take(), LogLock::Outcome::Unchecked);
        QVERIFY(!QFile::exists(target));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

int main(int argc, char** argv)
{
    // Decided before any test setup, so a helper started by Taker does not run the tests itself.
    // Other arguments go on to QTest.
    if (argc == 3 && qstrcmp(argv[1], "--take") == 0) {
        return takeAndHold(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestLogLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loglock.moc"
