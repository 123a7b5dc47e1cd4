// The database password in a real GNOME Keyring on a bus of the test's own: kept there instead of
// in the settings file, moved there from the file, and the file as before where no keyring is.
#include "settings/KeychainPasswordStore.h"
#include "settings/LiveSettings.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

// While this name has an owner on the bus, a keyring is there to answer; the tests use that to
// wait for its start and for its end.
const QString SecretService = QStringLiteral("org.freedesktop.secrets");

// The keyring's answers as they come, so that a test can wait for a write that fails.
class RecordingStore : public PasswordStore
{
public:
    void read(const QString& key, QObject* context, ReadDone done) override
    {
        m_store.read(key, context, std::move(done));
    }
    void write(const QString& key, const QString& password, QObject* context, WriteDone done) override
    {
        // The result is noted first and then handed on within the same callback, so a test that
        // sees the entry from its wait can go on to look at what `done` did. The callback holds
        // `this`, so the store has to outlive a running write; the tests declare it before the
        // settings that use it.
        m_store.write(key, password, context, [this, done = std::move(done)](Written written) {
            writes << (written == Written::Stored);
            done(written);
        });
    }
    // One entry per finished write, true if the password was stored. Comparing the whole list also
    // proves that no further write took place.
    QList<bool> writes;

private:
    KeychainPasswordStore m_store;
};

// Gives the whole line, so that a key without a value ("mysql_password=") can be told from a key
// that is absent, which gives an empty result.
QByteArray passwordLine(const QString& iniPath)
{
    for (const QByteArray& line : readFile(iniPath).split('\n')) {
        if (line.startsWith("mysql_password=")) {
            return line;
        }
    }
    return {};
}

} // namespace

class TestKeyringPassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        if (!m_bus.unavailableReason().isEmpty()) {
            QSKIP(qPrintable(m_bus.unavailableReason()));
        }
        // Read by the keyring library at its first call: every job of this process goes to this bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        // The keyring library looks at the desktop's name when it picks a backend; without it, the
        // choice does not depend on where the test is run.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        // All the folders the daemon would use for its files lead into the temporary one, so it
        // starts with no keyring and leaves the user's own alone.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            env.insert(QString::fromLatin1(name), m_home.path());
        }
        m_keyring.setProcessEnvironment(env);
        // Runs in the child before the daemon is started: the kernel then kills the daemon if the
        // test dies without reaching its cleanup.
        m_keyring.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                         QStringLiteral("--foreground")});
        if (!m_keyring.waitForStarted(10000)) {
            QSKIP("gnome-keyring-daemon does not start (Debian package gnome-keyring)");
        }
        // With --unlock the daemon reads the keyring's password from its standard input up to the
        // end, so the channel has to be closed after writing.
        m_keyring.write("testpw");
        m_keyring.closeWriteChannel();
        QDBusConnection bus = m_bus.connect(QStringLiteral("watch"));
        // A started process does not own the bus name yet. Waits for it in 100 steps of 100 ms, so
        // 10 seconds at most.
        for (int i = 0; i < 100 && !bus.interface()->isServiceRegistered(SecretService); ++i) {
            QTest::qWait(100);
        }
        if (!bus.interface()->isServiceRegistered(SecretService)) {
            QSKIP(qPrintable(QStringLiteral("gnome-keyring-daemon offers no Secret Service: %1")
                                 .arg(QString::fromLocal8Bit(m_keyring.readAllStandardError()))));
        }
    }

    void cleanupTestCase() { stopKeyring(); }

    // An empty `typed` means that nothing is edited and the password comes from the file. Each row
    // has its own server and login, so one cannot find what the other stored.
    void aSavedPasswordIsKeptInTheKeyringOnly_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::newRow("typed in the window")
            << QByteArray("[zvl]\nmysql_server=db1\nmysql_login=anna\n") << QStringLiteral("geh=eim;\"1");
        QTest::newRow("already in the file")
            << QByteArray("[zvl]\nmysql_server=db2\nmysql_login=bert\nmysql_password=alt\xc3\xa4pw\n")
            << QString();
    }

    void aSavedPasswordIsKeptInTheKeyringOnly()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        ProgramDir dir;
        writeFile(dir.iniPath(), file + "[statistik]\nstat_price_cent=1.9\n");
        RecordingMessages messages;
        RecordingStore store;
        QString password;
        {
            LiveSettings settings(dir.iniPath(), messages, &store);
            settings.loadDatabase();
            // An edit has to wait until the keyring's answer is in, as the password is not settled
            // before that.
            QTRY_VERIFY(!settings.passwordPending());
            if (!typed.isEmpty()) {
                DatabaseSettings edited = settings.database();
                edited.password = typed;
                settings.editDatabase(edited);
            }
            password = settings.database().password;
            QVERIFY(!password.isEmpty());
            settings.saveDatabase();
            QTRY_COMPARE(store.writes, QList<bool>{true});
            // The key stays in the file with an empty value. The other section must survive the
            // rewrite, and the password's bytes may not turn up anywhere in the file.
            QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password="));
            QVERIFY(!readFile(dir.iniPath()).contains(password.toUtf8()));
            QVERIFY(readFile(dir.iniPath()).contains("stat_price_cent=1.9"));
            // Once there, a save leaves the keyring alone.
            settings.saveDatabase();
            QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password="));
        }
        LiveSettings reread(dir.iniPath(), messages, &store);
        QSignalSpy settled(&reread, &LiveSettings::passwordSettled);
        reread.loadDatabase();
        // The file has no password to offer, so loading returns before it is known and
        // passwordSettled reports when it is.
        QVERIFY(reread.passwordPending());
        QVERIFY(settled.wait(10000));
        QCOMPARE(reread.database().password, password);
        // Still the single write from the first save: neither the second save nor the reading back
        // stored anything again.
        QCOMPARE(store.writes, QList<bool>{true});
        QCOMPARE(messages.messages, QStringList());
    }

    void anotherLoginDoesNotGetThePassword()
    {
        ProgramDir dir;
        writeFile(dir.iniPath(), "[zvl]\nmysql_server=db3\nmysql_login=carl\nmysql_password=carls\n");
        RecordingMessages messages;
        RecordingStore store;
        LiveSettings settings(dir.iniPath(), messages, &store);
        settings.loadDatabase();
        settings.saveDatabase();
        QTRY_COMPARE(store.writes, QList<bool>{true});
        // Same server, other login and no password in the file: what was stored for carl must not
        // be found for dora.
        writeFile(dir.iniPath(), "[zvl]\nmysql_server=db3\nmysql_login=dora\n");
        LiveSettings other(dir.iniPath(), messages, &store);
        QSignalSpy settled(&other, &LiveSettings::passwordSettled);
        other.loadDatabase();
        QVERIFY(settled.wait(10000));
        QCOMPARE(other.database().password, QString());
    }

    // Last: the keyring is stopped.
    void withoutAKeyringTheFileKeepsThePassword()
    {
        // Test functions run in the order they are declared, so a test placed after this one would
        // find no keyring.
        stopKeyring();
        QDBusConnection bus = m_bus.connect(QStringLiteral("watch"));
        QTRY_VERIFY(!bus.interface()->isServiceRegistered(SecretService));
        ProgramDir dir;
        writeFile(dir.iniPath(), "[zvl]\nmysql_server=db4\nmysql_login=emil\n");
        RecordingMessages messages;
        RecordingStore store;
        LiveSettings settings(dir.iniPath(), messages, &store);
        QSignalSpy settled(&settings, &LiveSettings::passwordSettled);
        settings.loadDatabase();
        // passwordSettled also comes when there is no keyring to ask; the password is then simply
        // empty.
        QVERIFY(settled.wait(30000));
        QCOMPARE(settings.database().password, QString());
        DatabaseSettings edited = settings.database();
        edited.password = QStringLiteral("nurdatei");
        settings.editDatabase(edited);
        settings.saveDatabase();
        // The failed write is reported as false, and only then is the file checked: it must hold
        // the password in plain text.
        QTRY_COMPARE_WITH_TIMEOUT(store.writes, QList<bool>{false}, 30000);
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password=nurdatei"));
        LiveSettings reread(dir.iniPath(), messages, &store);
        reread.loadDatabase();
        // A password found in the file is used at once, without asking the keyring, so nothing is
        // pending after loading.
        QVERIFY(!reread.passwordPending());
        QCOMPARE(reread.database().password, QStringLiteral("nurdatei"));
    }

private:
    // Called by the last test and again at cleanup; the state check makes the second call do
    // nothing. The daemon gets 5 seconds to end by itself before it is killed.
    void stopKeyring()
    {
        if (m_keyring.state() != QProcess::NotRunning) {
            m_keyring.terminate();
            if (!m_keyring.waitForFinished(5000)) {
                m_keyring.kill();
                m_keyring.waitForFinished(5000);
            }
        }
    }

    // Members are destroyed in reverse order, so the daemon's process object goes first, then the
    // bus, and last the folder that holds the daemon's files.
    QTemporaryDir m_home;
    PrivateBus m_bus;
    QProcess m_keyring;
};

QTEST_GUILESS_MAIN(TestKeyringPassword)
#include "tst_keyringpassword.moc"
