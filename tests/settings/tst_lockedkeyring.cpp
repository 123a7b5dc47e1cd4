// The database password and a real GNOME Keyring that is locked, on a bus of the test's own:
// without a prompter the unlock cannot be asked, and the file keeps the password, said once; at
// start a password in the locked keyring keeps logging as it was set instead of a failed connect.
// With the real prompter (gcr-prompter on an X server of the test's own, answered as a user
// would) the keyring opens and the password moves; a dismissed prompt is as a refusal.
#include "db/DatabaseConnection.h"
#include "settings/KeychainPasswordStore.h"
#include "settings/LiveSettings.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString SecretService = QStringLiteral("org.freedesktop.secrets");
const QString KeyringPassword = QStringLiteral("testpw");
const QString Stored = QStringLiteral("im-schluesselbund");
const QByteArray Settings = "[zvl]\nmysql_server=127.0.0.1\nmysql_login=anna\nmysql_db=zvl\nmysql_use=1\n"
                            "mysql_textlog=0\n";

QByteArray passwordLine(const QString& iniPath)
{
    for (const QByteArray& line : readFile(iniPath).split('\n')) {
        if (line.startsWith("mysql_password=")) {
            return line;
        }
    }
    return {};
}

QString lockedWriteText(const QString& iniPath)
{
    return QStringLiteral("Der Schlüsselbund ist gesperrt; das Passwort bleibt in %1 gespeichert.")
        .arg(iniPath);
}

void stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

} // namespace

class TestLockedKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        if (!m_bus.unavailableReason().isEmpty()) {
            QSKIP(qPrintable(m_bus.unavailableReason()));
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            m_env.insert(QString::fromLatin1(name), m_home.path());
        }
        // The login keyring made and the password put there while it is open, then locked by a
        // start without --unlock, as after a login that did not open it.
        QVERIFY2(startKeyring(true), "gnome-keyring-daemon does not start (Debian package gnome-keyring)");
        // From a process of its own: the keyring library keeps its session with the daemon it met.
        QProcess storing;
        storing.setProcessEnvironment(m_env);
        storing.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store"), Stored});
        QVERIFY(storing.waitForFinished(30000));
        QCOMPARE(storing.exitCode(), 0);
        stop(m_keyring);
        QVERIFY(startKeyring(false));
        QVERIFY(locked());
    }

    void cleanupTestCase()
    {
        stop(m_prompter);
        stop(m_display);
        stop(m_keyring);
    }

    void withoutAPrompterTheFileKeepsThePasswordAndSaysSoOnce()
    {
        ProgramDir dir;
        writeFile(dir.iniPath(), Settings + "mysql_password=neu\n");
        RecordingMessages messages;
        KeychainPasswordStore store(m_bus.connect(QStringLiteral("noprompter")));
        LiveSettings settings(dir.iniPath(), messages, &store);
        settings.loadDatabase();
        settings.saveDatabase();
        QTRY_COMPARE_WITH_TIMEOUT(messages.messages, QStringList{lockedWriteText(dir.iniPath())}, 30000);
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password=neu"));
        settings.saveDatabase();
        QTest::qWait(1000);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password=neu"));
        QVERIFY(locked());
    }

    // Before, the empty password met the server: "Konnte keine Verbindung …" and logging off.
    void atStartAPasswordInTheLockedKeyringLeavesLoggingAsSet()
    {
        ProgramDir dir;
        writeFile(dir.iniPath(), Settings);
        RecordingMessages messages;
        KeychainPasswordStore store(m_bus.connect(QStringLiteral("atstart")));
        LiveSettings settings(dir.iniPath(), messages, &store);
        DatabaseConnection database(settings, messages, dir.file(QStringLiteral("zvl.pending")));
        QSignalSpy settled(&settings, &LiveSettings::passwordSettled);
        settings.loadDatabase();
        database.connect_db();
        QVERIFY(settled.wait(30000));
        QVERIFY(database.waitForAnswers(DatabaseConnection::LongestWaitMs));
        QTest::qWait(500);
        QVERIFY(settings.passwordLocked());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages.constFirst().startsWith(QStringLiteral(
                     "Der Schlüsselbund ist gesperrt; das Passwort für den MySQL-Server liegt darin.")),
                 qPrintable(messages.messages.constFirst()));
        QVERIFY(messages.errors.isEmpty());
        QVERIFY(settings.database().use);
        QVERIFY(database.useDatabase());
        QVERIFY(!database.isConnected());
        QCOMPARE(DatabaseSection::load(dir.iniPath()).use, true);
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray());
        // A save meanwhile ("OK" with the field left empty) must not put an empty password in the
        // keyring's place once it opens.
        settings.saveDatabase();
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password="));
        QTest::qWait(1000);
        QCOMPARE(messages.messages.size(), 1);
    }

    // The desktop's prompt, answered: the password is read; dismissed: the file keeps the new one,
    // which moves at the next save once the keyring is open.
    void theRealPromptOpensTheKeyringOrIsDismissed()
    {
        const QString problem = startPrompter();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        ProgramDir dir;
        writeFile(dir.iniPath(), Settings);
        RecordingMessages messages;
        KeychainPasswordStore store(m_bus.connect(QStringLiteral("prompted")));
        LiveSettings settings(dir.iniPath(), messages, &store);
        QSignalSpy settled(&settings, &LiveSettings::passwordSettled);
        // The event loop goes on while the prompt waits for the user.
        int ticks = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
        ticking.start(10);
        settings.loadDatabase();
        QVERIFY(settings.passwordPending());
        QVERIFY2(answerPrompt({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                               KeyringPassword}),
                 "no prompt on the display");
        const int ticksWhilePrompting = ticks;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY(settled.wait(30000));
        QCOMPARE_GT(ticksWhilePrompting, 10);
        QCOMPARE(settings.database().password, Stored);
        QVERIFY(!settings.passwordLocked());
        QVERIFY(!locked());
        QVERIFY(messages.messages.isEmpty());

        // Locked again; a new password saved, the prompt dismissed.
        lock();
        DatabaseSettings edited = settings.database();
        edited.password = QStringLiteral("neuer");
        settings.editDatabase(edited);
        settings.saveDatabase();
        QVERIFY2(answerPrompt({QStringLiteral("key"), QStringLiteral("Escape")}), "no prompt on the display");
        QTRY_COMPARE_WITH_TIMEOUT(messages.messages, QStringList{lockedWriteText(dir.iniPath())}, 30000);
        QCOMPARE(passwordLine(dir.iniPath()), QByteArray("mysql_password=neuer"));

        // The next save, with the keyring opened at its prompt: the password moves there.
        settings.saveDatabase();
        QVERIFY2(answerPrompt({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                               KeyringPassword}),
                 "no prompt on the display");
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_COMPARE_WITH_TIMEOUT(passwordLine(dir.iniPath()), QByteArray("mysql_password="), 30000);
        QCOMPARE(messages.messages.size(), 1);
        LiveSettings reread(dir.iniPath(), messages, &store);
        QSignalSpy rereadSettled(&reread, &LiveSettings::passwordSettled);
        reread.loadDatabase();
        QVERIFY(rereadSettled.wait(30000));
        QCOMPARE(reread.database().password, QStringLiteral("neuer"));
    }

private:
    bool startKeyring(bool unlock)
    {
        m_keyring.setProcessEnvironment(m_env);
        m_keyring.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QStringList args{QStringLiteral("--components=secrets"), QStringLiteral("--foreground")};
        if (unlock) {
            args.prepend(QStringLiteral("--unlock"));
        }
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"), args);
        if (!m_keyring.waitForStarted(10000)) {
            return false;
        }
        if (unlock) {
            m_keyring.write(KeyringPassword.toUtf8());
        }
        m_keyring.closeWriteChannel();
        QDBusConnection bus = m_bus.connect(QStringLiteral("watch"));
        for (int i = 0; i < 100 && !bus.interface()->isServiceRegistered(SecretService); ++i) {
            QTest::qWait(100);
        }
        return bus.interface()->isServiceRegistered(SecretService);
    }

    bool locked() const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            SecretService, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusReply<QDBusVariant> reply = m_bus.connect(QStringLiteral("watch")).call(get);
        return reply.isValid() && reply.value().variant().toBool();
    }

    void lock() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            SecretService, QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
        m_bus.connect(QStringLiteral("watch")).call(call);
        QVERIFY(locked());
    }

    // An X server of our own and the real prompter on the test's bus.
    QString startPrompter()
    {
        const QString prompter = QStringLiteral("/usr/libexec/gcr-prompter");
        if (!QFile::exists(prompter)) {
            return QStringLiteral("no gcr-prompter (Debian package gcr)");
        }
        m_display.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // A display number no other server holds (its lock file names it).
        int number = 700 + int(QCoreApplication::applicationPid() % 200);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
            ++number;
        }
        m_displayName = QStringLiteral(":%1").arg(number);
        m_display.start(QStringLiteral("Xvfb"),
                        {m_displayName, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
        if (!m_display.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                             10000)) {
            return QStringLiteral("Xvfb does not start");
        }
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("DISPLAY"), m_displayName);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_prompter.setProcessEnvironment(env);
        m_prompter.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_prompter.start(prompter, {});
        QDBusConnection bus = m_bus.connect(QStringLiteral("watch"));
        const QString name = QStringLiteral("org.gnome.keyring.SystemPrompter");
        if (!m_prompter.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(name); }, 10000)) {
            return QStringLiteral("gcr-prompter does not start: ") +
                   QString::fromLocal8Bit(m_prompter.readAllStandardError());
        }
        return {};
    }

    bool xdotool(const QStringList& args) const
    {
        QProcess x;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_displayName);
        x.setProcessEnvironment(env);
        x.start(QStringLiteral("xdotool"), args);
        return x.waitForFinished(20000) && x.exitCode() == 0;
    }

    // Once the prompt's window is on the display: keys into its password field, which has the focus.
    bool answerPrompt(const QStringList& keys) const
    {
        const bool shown = QTest::qWaitFor(
            [this] {
                return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--class"), QStringLiteral("gcr-prompter")});
            },
            30000);
        // The field takes keys once the window is mapped and drawn.
        QTest::qWait(500);
        return shown && xdotool(keys);
    }

    QTemporaryDir m_home;
    PrivateBus m_bus;
    QProcessEnvironment m_env;
    QProcess m_keyring;
    QProcess m_display;
    QProcess m_prompter;
    QString m_displayName;
};

// As the helper process: puts the password into the keyring, as the program would.
int storePassword(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KeychainPasswordStore store;
    int result = 1;
    store.write(passwordKey(QStringLiteral("127.0.0.1"), QStringLiteral("anna")), QString::fromUtf8(argv[2]),
                &app, [&result](PasswordStore::Written written) {
                    result = written == PasswordStore::Written::Stored ? 0 : 1;
                    QCoreApplication::quit();
                });
    QCoreApplication::exec();
    return result;
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--store") == 0) {
        return storePassword(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestLockedKeyring test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockedkeyring.moc"
