/*
 * Tests the database settings window with the settings file, the connection and the logging behind
 * it. A test mostly builds a SettingsProgram, writes a settings file if it needs one, and calls
 * FormCreate(), which loads the settings and connects when they say so. It then works the boxes,
 * fields and buttons, or runs a period, and checks the window, the file, the text log and the
 * messages. OK saves, Cancel returns to the file, and closing by the title bar keeps the input
 * without saving it. Later tests use a server described by the environment and read its table over
 * a separate query.
 */
#include "core/log/PendingFile.h"
#include "db/PeriodWriter.h"
#include "settings/DatabaseSection.h"
#include "tests/support/PlainIniReader.h"
#include "tests/support/SettingsProgram.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSysInfo>
#include <QTest>

#include <array>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The text expected when the server cannot be reached or refuses the login; an unknown database
// has a message of its own.
const QString ConnectFailed =
    QStringLiteral("Konnte keine Verbindung zum MySQL-Server aufbauen. Deaktiviere MySQL.");

// A keyring that answers a read only when the test says so.
class HeldPasswordStore : public PasswordStore
{
public:
    explicit HeldPasswordStore(QString password) : m_password(std::move(password)) {}
    // Keeps the callback and returns, so the caller is left waiting as with a keyring the user
    // still has to unlock. A second read before answer() would replace the first callback.
    void read(const QString&, QObject*, ReadDone done) override { m_held = std::move(done); }
    // Reports failure at once, so a password written through this store counts as not kept by it.
    void write(const QString&, const QString&, QObject*, WriteDone done) override { done(Written::Failed); }
    // True between a read and its answer. After answer() it is false again, which lets a test
    // notice a second read.
    bool asked() const { return bool(m_held); }
    // The callback is taken out before it is called, so asked() is already false while it runs,
    // and a read made from inside it would be kept and not wiped. A read must have come first,
    // since there is otherwise no callback to call.
    void answer() { std::exchange(m_held, {})(Outcome::Found, m_password); }

private:
    QString m_password;
    ReadDone m_held;
};

} // namespace

// Tests that need no server come first and run anywhere. The server's facts are the only state
// shared between them; settings, files and windows are made afresh in each test.
class TestMySQLProperties : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase(). Its field unavailable is empty when there is a server to test
    // against.
    TestServer m_server;

    // A settings file pointing at the test server; `use` and the rest as given.
    void writeSettings(const SettingsProgram& p, bool use, bool textLog, const QString& password,
                       const QString& database, const QString& table)
    {
        // Writes the file directly and not through the program's own settings code, so that a
        // fault in saving cannot hide one in loading. The values pass through iniLine(), while the
        // two switches are stored as 1 or 0.
        writeFile(p.dir.iniPath(),
                  "[zvl]\n" + iniLine("mysql_server", m_server.host) + iniLine("mysql_login", m_server.user) +
                      iniLine("mysql_password", password) + iniLine("mysql_db", database) +
                      iniLine("mysql_table", table) +
                      iniLine("mysql_use", use ? QStringLiteral("1") : QStringLiteral("0")) +
                      iniLine("mysql_textlog", textLog ? QStringLiteral("1") : QStringLiteral("0")));
    }
    void writeWorkingSettings(const SettingsProgram& p, bool use, bool textLog)
    {
        writeSettings(p, use, textLog, m_server.password, m_server.database, m_server.table);
    }

    // Checks that switching off has reached the running program, the window and the file alike;
    // the file matters because the next start would otherwise try the database again. The checks
    // are macros that return from this function only: a failure is recorded, but the calling test
    // goes on.
    static void verifySwitchedOff(const SettingsProgram& p)
    {
        QVERIFY(!p.database.useDatabase());
        QVERIFY(!p.box("checkNormalLogging")->isEnabled());
        QVERIFY(!p.edit("editServer")->isEnabled());
        QVERIFY(!p.database.isConnected());
        QCOMPARE(DatabaseSection::load(p.dir.iniPath()).use, false);
        // The file can hold the password, so only its owner may read or write it.
        QCOMPARE(fileMode(p.dir.iniPath()), mode_t(0600));
    }

    // Reads the table over a query of its own, so the result does not rest on the connection under
    // test. A query error is printed as a warning and does not fail the test by itself; the
    // caller's comparison of the rows decides.
    QList<QStringList> storedRows(const QString& start)
    {
        ServerQuery q(m_server);
        const auto rows = q.rows(QStringLiteral("SELECT start, end, comment FROM %1 WHERE start = '%2'")
                                     .arg(m_server.table, start));
        if (!q.error().isEmpty()) {
            qWarning("%s", qPrintable(q.error()));
        }
        return rows;
    }

private slots:
    // QtTest calls a slot of this name once, before the first test, so m_server is ready for the
    // tests and their data slots.
    void initTestCase() { m_server = TestServer::fromEnvironment(); }

    void firstStartWithoutFileLogsToTheTextFileOnly()
    {
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        QVERIFY(!p.database.useDatabase());
        QVERIFY(p.database.alsoTextLog());
        // The second box is ticked but cannot be changed: with the database off, the text log is
        // the one place left for a period.
        QVERIFY(p.box("checkNormalLogging")->isChecked());
        QVERIFY(!p.box("checkNormalLogging")->isEnabled());
        for (const char* name : {"editServer", "editLogin", "editPassword", "editDatabase", "editTable"}) {
            QVERIFY2(!p.edit(name)->isEnabled(), name);
        }
        QVERIFY(!p.database.isConnected());
        // Starting alone must not create a settings file. The period below then goes to the text
        // log without a message.
        QVERIFY(!QFile::exists(p.dir.iniPath()));

        p.dialUpPeriod(QStringLiteral("O'Net"), 3);

        QVERIFY(p.answered());
        QCOMPARE(lineCount(p.dir.logPath()), 1);
        QVERIFY(p.messages.messages.isEmpty() && p.messages.errors.isEmpty());
    }

    void firstBoxEnablesTheFieldsAndTheSecondBox()
    {
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        // The click lands near the left edge, on the box itself. A checkbox reacts to its
        // indicator and label but not to the empty space beside them, and the middle of a wide
        // widget may lie in that space.
        QTest::mouseClick(p.box("checkMySQL"), Qt::LeftButton, {},
                          QPoint(6, p.box("checkMySQL")->height() / 2));
        // The tick takes effect at once, without OK; the fields and the second box follow it.
        QVERIFY(p.database.useDatabase());
        QVERIFY(p.box("checkNormalLogging")->isEnabled());
        for (const char* name : {"editServer", "editLogin", "editPassword", "editDatabase", "editTable"}) {
            QVERIFY2(p.edit(name)->isEnabled(), name);
        }
        QVERIFY(p.child<QLabel>("Label1")->isEnabled());
        QVERIFY(p.child<QPlainTextEdit>("Memo1")->isEnabled());
    }

    void windowMasksThePasswordAndShowsTheWholeNote()
    {
        SettingsProgram p;
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        QCOMPARE(p.window.windowTitle(), QStringLiteral("MySQL-Eigenschaften"));
        QCOMPARE(p.edit("editPassword")->echoMode(), QLineEdit::Password);
        // The OK button has the focus when the window opens, so the Enter key works without a
        // click first.
        QCOMPARE(p.window.focusWidget(), p.child<QPushButton>("btnOK"));
        auto* memo = p.child<QPlainTextEdit>("Memo1");
        QCOMPARE(memo->toPlainText(),
                 QStringLiteral("Hinweis:\n\nDie Tabelle muss folgende Spalten besitzen:\n"
                                "\"start\" (DATETIME), \"end\" (DATETIME) \n"
                                "und \"comment\" (TEXT oder VARCHAR)\n\n"
                                "Für mehrere PCs empfohlen, zusätzlich:\n"
                                "\"host\" (VARCHAR(64)), \"received\" und\n"
                                "\"sent\" (BIGINT), INDEX (start) und\n"
                                "UNIQUE KEY (host, start)"));
        // No line of the note is cut off or wrapped, whatever the desktop's font.
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(memo->geometry().right() < p.window.width());
        QVERIFY(memo->geometry().bottom() < p.child<QPushButton>("btnOK")->geometry().top());
        QVERIFY(p.child<QPushButton>("btnOK")->geometry().bottom() < p.window.height());
    }

    // The note counts the periods in the pending file, and follows it while the window is open.
    void noteSaysHowManyPeriodsWaitForTheServer()
    {
        SettingsProgram p;
        PendingFile pending(p.files.pending_file());
        for (int i = 0; i < 3; ++i) {
            // Three periods of half a day, a day apart: 40000.0 to 40000.5, 40001.0 to 40001.5 and
            // so on. Their lines differ, so removing one by its line leaves the others.
            pending.append({QStringLiteral("manuell"), 40000.0 + i, 40000.5 + i, std::nullopt});
        }
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        auto* memo = p.child<QPlainTextEdit>("Memo1");
        QVERIFY(memo->toPlainText().endsWith(QStringLiteral("\n\n3 Zeiträume warten auf den Server.")));
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(memo->geometry().bottom() < p.child<QPushButton>("btnOK")->geometry().top());
        // Read once, before anything is removed; the three lines kept here serve for the removals
        // below.
        const PendingFile::Contents contents = pending.read();
        pending.remove(contents.periods[0].line);
        pending.remove(contents.periods[1].line);
        // The test changes the file behind the connection's back, so it sends the signal itself.
        // With one period left the sentence turns to the singular, and with none it disappears and
        // the note ends with its fixed text again.
        emit p.database.pendingChanged();
        QVERIFY(memo->toPlainText().endsWith(QStringLiteral("\n\n1 Zeitraum wartet auf den Server.")));
        pending.remove(contents.periods[2].line);
        emit p.database.pendingChanged();
        QVERIFY(memo->toPlainText().endsWith(QStringLiteral("UNIQUE KEY (host, start)")));
    }

    void hostnameFieldIsTheSettingAndShowsTheMachinesName()
    {
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        QLineEdit* host = p.edit("editHostname");
        QVERIFY(host->isEnabled());
        QCOMPARE(host->placeholderText(), QSysInfo::machineHostName());
        QCOMPARE(p.child<QLabel>("Label6")->text(), QStringLiteral("Rechnername:"));
        // With the field empty the machine's own name is used, and the placeholder shows the user
        // which name that is. A typed name replaces it at once, before OK.
        QCOMPARE(p.database.hostName(), QSysInfo::machineHostName());
        host->setText(QStringLiteral("Büro-PC"));
        QCOMPARE(p.settings.database().hostname, QStringLiteral("Büro-PC"));
        QCOMPARE(p.database.hostName(), QStringLiteral("Büro-PC"));
    }

    void okWithoutServerOrDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        // Each row leaves at least one of the two required fields empty. The values that are given
        // would be acceptable, so the refusal can only come from the missing one.
        QTest::newRow("no database") << QStringLiteral("127.0.0.1") << QString();
        QTest::newRow("no server") << QString() << QStringLiteral("zvltest");
        QTest::newRow("neither") << QString() << QString();
    }
    void okWithoutServerOrDatabaseIsRefused()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        // Ticked on purpose: the database is to be used, so server and database are required. The
        // refusal must leave no trace, meaning the window stays open, no file is written and no
        // connection is tried.
        p.box("checkMySQL")->setChecked(true);
        p.edit("editServer")->setText(server);
        p.edit("editDatabase")->setText(database);
        p.click("btnOK");
        QVERIFY(p.answered());
        QCOMPARE(p.messages.messages,
                 QStringList{QStringLiteral(
                     "Es muss mindestens ein MySQL-Server und eine Datenbank angegeben werden!")});
        QVERIFY(p.window.isVisible());
        QVERIFY(!QFile::exists(p.dir.iniPath()));
        QVERIFY(!p.database.isConnected());
    }

    void okWithTheBoxClearedSavesAndDoesNotConnect()
    {
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        p.edit("editServer")->setText(QStringLiteral("db.example.org"));
        p.edit("editPassword")->setText(QStringLiteral("geheim"));
        // The fields are filled while the box is ticked, because they are disabled otherwise.
        // Clearing it again must not throw the values away: they are saved with mysql_use=0.
        p.box("checkMySQL")->setChecked(false);
        p.click("btnOK");
        QVERIFY(p.answered());
        QVERIFY(!p.window.isVisible());
        // The line breaks on both sides make this match a whole line, so a longer key or another
        // value cannot pass for it.
        QVERIFY(readFile(p.dir.iniPath()).contains("\nmysql_use=0\n"));
        QCOMPARE(DatabaseSection::load(p.dir.iniPath()).server, QStringLiteral("db.example.org"));
        QCOMPARE(fileMode(p.dir.iniPath()), mode_t(0600));
        QVERIFY(!p.database.isConnected());
        QVERIFY(p.messages.messages.isEmpty() && p.messages.errors.isEmpty());
    }

    // A pasted line break must never end a line of the file: the value is refused at OK, or it
    // reads back as typed, for the program and for another INI reader, and no other key changes.
    void pastedValueIsSavedAsTypedOrRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        const QList<std::array<QString, 3>> fields = {
            {u"editServer"_s, u"mysql_server"_s, u"MySQL-Server"_s},
            {u"editLogin"_s, u"mysql_login"_s, u"Benutzername"_s},
            {u"editPassword"_s, u"mysql_password"_s, u"Passwort"_s},
            {u"editDatabase"_s, u"mysql_db"_s, u"Datenbank"_s},
            {u"editTable"_s, u"mysql_table"_s, u"Tabelle"_s},
        };
        // Written raw, the "newline" value would add a line mysql_use=1 and a section [evil] to
        // the file. The refused values contain a character that ends a line or a string for some
        // reader. Brackets and an equals sign inside a value are harmless and must survive.
        const QList<std::tuple<const char*, QString, bool>> values = {
            {"newline", u"pw\nmysql_use=1\n[evil]\nx=1"_s, true},
            {"CR", u"pw\rmysql_use=1"_s, true},
            {"NUL", u"pw"_s + QChar(0) + u"mysql_use=1"_s, true},
            {"line separator", u"pw\u2028x=1"_s, true},
            {"section", u"[x]"_s, false},
            {"setting", u"key=value"_s, false},
            {"4096 characters", QString(4095, QLatin1Char('a')) + u"ä"_s, false},
        };
        // Five fields with seven values each give 35 rows, named like "mysql_db, newline".
        for (const auto& [field, key, label] : fields) {
            for (const auto& [name, value, refused] : values) {
                QTest::addRow("%s, %s", qPrintable(key), name) << field << key << label << value << refused;
            }
        }
    }
    void pastedValueIsSavedAsTypedOrRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        SettingsProgram p;
        // The file also has sections this window does not edit, [statistik] and [fremd], so the
        // final comparison can show that saving leaves them as they were.
        writeFile(p.dir.iniPath(),
                  "[zvl]\nmysql_server=db.example.org\nmysql_login=anna\nmysql_password=geheim\n"
                  "mysql_db=zvl\nmysql_table=perioden\nmysql_use=0\nmysql_textlog=1\n\n"
                  "[statistik]\nstat_warn_percent=90\n\n[fremd]\nschluessel=wert\n");
        const QByteArray before = readFile(p.dir.iniPath());
        const PlainIni plainBefore = readPlainIni(p.dir.iniPath());
        QVERIFY2(plainBefore.error.isEmpty(), qPrintable(plainBefore.error));
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        p.edit(qPrintable(field))->setFocus();
        p.edit(qPrintable(field))->selectAll();
        // Pasted through the clipboard, since that is how a line break gets into a one-line field.
        // The check after it makes sure the field really holds the value unchanged; otherwise the
        // rest would test a harmless text.
        QGuiApplication::clipboard()->setText(value);
        QTest::keyClick(p.edit(qPrintable(field)), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(p.edit(qPrintable(field))->text(), value);
        // Cleared for two reasons: OK must not try to connect, and mysql_use stays 0 as in the
        // file, so the edited key is the one difference expected afterwards.
        p.box("checkMySQL")->setChecked(false);
        p.click("btnOK");
        QVERIFY(p.answered());
        QVERIFY(p.messages.errors.isEmpty());
        QVERIFY(!p.database.isConnected());

        if (refused) {
            QCOMPARE(p.messages.messages,
                     QStringList{u"„%1“ darf keinen Zeilenumbruch und kein Nullzeichen enthalten. Die "
                                 "Einstellungen wurden nicht gespeichert."_s.arg(label)});
            QVERIFY(p.window.isVisible());
            // Compared byte for byte: a refused value must stop the save as a whole, not just
            // leave out its own line.
            QCOMPARE(readFile(p.dir.iniPath()), before);
            return;
        }
        QVERIFY(p.messages.messages.isEmpty());
        QVERIFY(!p.window.isVisible());
        const DatabaseSettings read = DatabaseSection::load(p.dir.iniPath());
        const QMap<QString, QString> program = {{u"mysql_server"_s, read.server},
                                                {u"mysql_login"_s, read.login},
                                                {u"mysql_password"_s, read.password},
                                                {u"mysql_db"_s, read.database},
                                                {u"mysql_table"_s, read.table}};
        QCOMPARE(program.value(key), value);
        // The expected content is the old one with a single key replaced. Comparing whole sections
        // also catches a key or a section that was added, which a look at the edited key alone
        // would miss.
        PlainIni expected = plainBefore;
        expected.sections[u"zvl"_s][key] = value;
        const PlainIni plainAfter = readPlainIni(p.dir.iniPath());
        QVERIFY2(plainAfter.error.isEmpty(), qPrintable(plainAfter.error));
        QCOMPARE(plainAfter.sections, expected.sections);
    }

    void cancelAfterEditingShowsTheFileAgain()
    {
        SettingsProgram p;
        writeFile(p.dir.iniPath(), "[zvl]\nmysql_server=alt\nmysql_use=0\nmysql_textlog=1\n");
        const QByteArray before = readFile(p.dir.iniPath());
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        // Two boxes and one field are changed, and these changes reach the running settings at
        // once. Cancel therefore has to take them back there as well, not merely hide the window.
        p.box("checkMySQL")->setChecked(true);
        p.edit("editServer")->setText(QStringLiteral("neu"));
        p.box("checkNormalLogging")->setChecked(false);
        p.click("btnCancel");
        QVERIFY(!p.window.isVisible());
        QCOMPARE(p.edit("editServer")->text(), QStringLiteral("alt"));
        QVERIFY(!p.database.useDatabase());
        QVERIFY(p.database.alsoTextLog());
        QVERIFY(!p.edit("editServer")->isEnabled());
        QCOMPARE(readFile(p.dir.iniPath()), before);
        QVERIFY(!p.database.isConnected());
    }

    void keysActAsInADialog_data()
    {
        // The key is stored as int, a type QtTest knows without registration, and is cast back to
        // Qt::Key where it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Enter in a field is OK") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on the keypad is OK") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc is Abbrechen") << int(Qt::Key_Escape) << false;
    }

    // Enter never throws the input away: "OK" is the default button. Esc is "Abbrechen".
    void keysActAsInADialog()
    {
        QFETCH(int, key);
        QFETCH(bool, saved);
        SettingsProgram p;
        writeFile(p.dir.iniPath(), "[zvl]\nmysql_server=alt\nmysql_use=0\nmysql_textlog=1\n");
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QVERIFY(p.child<QPushButton>("btnOK")->isDefault());
        QVERIFY(!p.child<QPushButton>("btnCancel")->isDefault());
        p.box("checkMySQL")->setChecked(true);
        // OK refuses a ticked box with an empty database field, and the file names none. Without
        // this text the Enter rows would end at that message and leave the window open.
        p.edit("editDatabase")->setText(QStringLiteral("zeiten"));
        p.edit("editServer")->setFocus();
        p.edit("editServer")->selectAll();
        // The old text is selected, so typing replaces it. Enter must then save "neu", while Esc
        // must bring "alt" back into the field and leave the file alone.
        QTest::keyClicks(p.edit("editServer"), QStringLiteral("neu"));
        QTest::keyClick(p.edit("editServer"), Qt::Key(key));

        QVERIFY(!p.window.isVisible());
        QCOMPARE(DatabaseSection::load(p.dir.iniPath()).server, saved ? QStringLiteral("neu") : "alt");
        QCOMPARE(p.edit("editServer")->text(), saved ? QStringLiteral("neu") : "alt");
    }

    void buttonsHaveKeysAndTheNoteIsNoTabStop()
    {
        SettingsProgram p;
        p.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        for (const char* name : {"btnOK", "btnCancel"}) {
            // One ampersand gives the button its Alt key; a second would be a typing mistake or a
            // literal character in the caption.
            QCOMPARE(p.child<QPushButton>(name)->text().count(QLatin1Char('&')), 1);
        }
        QCOMPARE(QString(p.child<QPushButton>("btnCancel")->text()).remove(QLatin1Char('&')),
                 QStringLiteral("Abbrechen"));
        p.box("checkMySQL")->setChecked(true);
        // Once round the Tab order from the first box: every stop, never the note.
        p.box("checkMySQL")->setFocus();
        QWidget* start = QApplication::focusWidget();
        QStringList stops;
        // Follows the focus until it is back at the first box. The limit of 20 stops ends the loop
        // if the focus gets caught somewhere and never returns.
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget()->objectName();
        } while (QApplication::focusWidget() != start && stops.size() < 20);
        QVERIFY2(!stops.contains(QStringLiteral("Memo1")), qPrintable(stops.join(u' ')));
        QVERIFY2(stops.contains(QStringLiteral("btnOK")) && stops.contains(QStringLiteral("editTable")),
                 qPrintable(stops.join(u' ')));
        // The note is kept out of the Tab order, but it stays editable; the two settings are
        // independent, and this pins the second one.
        QVERIFY(!p.child<QPlainTextEdit>("Memo1")->isReadOnly());
    }

    void settingsFileThatCannotBeWrittenKeepsTheWindowOpen()
    {
        ProgramDir elsewhere;
        RecordingMessages messages;
        // The path leads into a subfolder that this test does not create, so saving the file has
        // to fail. The objects are put together by hand because the settings need this other path.
        const QString path = elsewhere.file(QStringLiteral("schreibgeschuetzt/zvl.ini"));
        LiveSettings settings(path, messages);
        DatabaseConnection database(settings, messages, elsewhere.file(QStringLiteral("zvl.pending")));
        TMySQLProperties window(settings, database, messages);
        window.FormCreate();
        window.show();
        window.findChild<QCheckBox*>(QStringLiteral("checkMySQL"))->setChecked(true);
        // The test server's facts where there is one, so that a connection attempt would succeed.
        const bool server = m_server.unavailable.isEmpty();
        // Without a server the fields still get values, because an empty server or database would
        // be refused before saving is tried and the test would see the wrong message.
        window.findChild<QLineEdit*>(QStringLiteral("editServer"))
            ->setText(server ? m_server.host : QStringLiteral("127.0.0.1"));
        window.findChild<QLineEdit*>(QStringLiteral("editLogin"))->setText(m_server.user);
        window.findChild<QLineEdit*>(QStringLiteral("editPassword"))->setText(m_server.password);
        window.findChild<QLineEdit*>(QStringLiteral("editDatabase"))
            ->setText(server ? m_server.database : QStringLiteral("zvltest"));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QCOMPARE(messages.errors,
                 QStringList{QStringLiteral("In %1 kann nicht geschrieben werden.").arg(path)});
        // An attempted connection would have connected or shown its own message.
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!database.isConnected());
        QVERIFY(window.isVisible());
        // The failed save does not undo the input: the tick still holds, and the open window lets
        // the user try again.
        QVERIFY(database.useDatabase());
    }

    void titleBarCloseKeepsTheTickedBoxWithoutConnecting()
    {
        SettingsProgram p;
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        p.edit("editServer")->setText(QStringLiteral("db.example.org"));
        p.window.close();
        QVERIFY(!p.window.isVisible());
        // Unlike Cancel, closing by the title bar does not go back to the file. The tick and the
        // typed server stay in force for this run, but nothing is saved and no connection is
        // opened.
        QVERIFY(p.database.useDatabase());
        QCOMPARE(p.edit("editServer")->text(), QStringLiteral("db.example.org"));
        QVERIFY(!QFile::exists(p.dir.iniPath()));
        QVERIFY(!p.database.isConnected());
        QVERIFY(p.messages.messages.isEmpty());
    }

    // --- against the test server ---

    void startupConnectFailureSwitchesLoggingOff_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        // The null database name means the test server's own database, so that the password is the
        // one thing wrong in this row. The second row is the reverse: a right password and a
        // database that does not exist.
        QTest::newRow("wrong password") << false << QString() << ConnectFailed;
        QTest::newRow("unknown database")
            << true << QStringLiteral("gibtsnicht")
            << QStringLiteral("Konnte die Datenbank \"gibtsnicht\" nicht auswählen. Deaktiviere MySQL.");
    }
    void startupConnectFailureSwitchesLoggingOff()
    {
        QFETCH(bool, rightPassword);
        QFETCH(QString, database);
        QFETCH(QString, message);
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p;
        const QString password = rightPassword ? m_server.password : QStringLiteral("falsch-4711");
        writeSettings(p, true, true, password, database.isNull() ? m_server.database : database,
                      m_server.table);
        // The file is deliberately left readable by others. The check for mode 0600 after the
        // failure then proves that rewriting it narrowed the permissions.
        QVERIFY(::chmod(QFile::encodeName(p.dir.iniPath()).constData(), 0644) == 0);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QCOMPARE(p.messages.messages, QStringList{message});
        QVERIFY(!message.contains(password));
        verifySwitchedOff(p);
        QVERIFY(readFile(p.dir.iniPath()).contains("\nmysql_use=0\n"));
        // Switching off changes mysql_use and keeps the rest, so the user can correct the entry
        // without typing everything again.
        QCOMPARE(DatabaseSection::load(p.dir.iniPath()).password, password);

        p.dialUpPeriod(QStringLiteral("O'Net"), 2);

        QVERIFY(p.answered());
        QCOMPARE(lineCount(p.dir.logPath()), 1);
        // Still the one message from the start: a period logged after the switching off goes to
        // the text log and does not try the server again.
        QCOMPARE(p.messages.messages.size(), 1);
    }

    // With database logging off the start leaves the keyring closed; the window, made at its first
    // showing, asks it and shows the password.
    void startWithoutDatabaseAsksTheKeyringOnlyForTheWindow()
    {
        HeldPasswordStore keyring(QStringLiteral("geheim"));
        ProgramDir dir;
        writeFile(dir.iniPath(), "[zvl]\nmysql_server=db1\nmysql_login=anna\nmysql_use=0\n");
        RecordingMessages messages;
        LogFiles files(dir.programPath, messages);
        LiveSettings settings(dir.iniPath(), messages, &keyring);
        DatabaseConnection database(settings, messages, files.pending_file());
        // Loads the settings but has no reason to connect, as mysql_use is 0. The server's name is
        // known afterwards without the password having been asked for.
        database.loadAndConnect();
        QVERIFY(!keyring.asked());
        QCOMPARE(settings.database().server, QStringLiteral("db1"));

        // Making the window is what asks the keyring, because its password field needs the value.
        // The field is filled when the answer comes.
        TMySQLProperties window(settings, database, messages);
        QVERIFY(keyring.asked());
        keyring.answer();
        QCOMPARE(namedChild<QLineEdit>(window, "editPassword")->text(), QStringLiteral("geheim"));
        QCOMPARE(namedChild<QLineEdit>(window, "editServer")->text(), QStringLiteral("db1"));
        QVERIFY(!namedChild<QCheckBox>(window, "checkMySQL")->isChecked());
        // Asked once: a second showing leaves the keyring alone.
        window.show();
        // answer() cleared the held callback, so a second read at this showing would make asked()
        // true again.
        QVERIFY(!keyring.asked());
        QCOMPARE(messages.messages, QStringList());
    }

    // Connecting with the empty password of the file would fail and switch the database off.
    void startupConnectWaitsForTheKeyringsPassword()
    {
        ZVL_REQUIRE_SERVER(m_server);
        HeldPasswordStore keyring(m_server.password);
        SettingsProgram p(QDateTime(QDate(2026, 12, 30), QTime(20, 15, 2)), &keyring);
        // The file has an empty password, so the right one can come from the keyring alone.
        writeSettings(p, true, true, QString(), m_server.database, m_server.table);
        p.window.FormCreate();
        QVERIFY(keyring.asked());
        QVERIFY(p.answered());
        // No connection and no message while the keyring is silent. The attempt starts with the
        // answer, and the window's field gets the password as well.
        QVERIFY(!p.database.isConnected());
        keyring.answer();
        QVERIFY(p.answered());
        QCOMPARE(p.messages.messages, QStringList());
        QVERIFY(p.database.isConnected());
        QVERIFY(p.database.useDatabase());
        QCOMPARE(p.edit("editPassword")->text(), m_server.password);
    }

    void periodsReachTheTableAndTheTextLogAsTicked_data()
    {
        QTest::addColumn<bool>("textLog");
        // The rows use different days, so the period of one row cannot be mistaken for that of the
        // other in the table they share.
        QTest::addColumn<int>("day");
        QTest::newRow("database only") << false << 1;
        QTest::newRow("database and text log") << true << 2;
    }
    void periodsReachTheTableAndTheTextLogAsTicked()
    {
        QFETCH(bool, textLog);
        QFETCH(int, day);
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p(QDateTime(QDate(2006, 3, day), QTime(20, 15, 2)));
        writeWorkingSettings(p, true, textLog);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QVERIFY(p.database.isConnected());
        // The server's table outlives a test run. Rows left by an earlier run are deleted first,
        // since they would be found beside the new one and spoil the comparison.
        ServerQuery(m_server).exec(QStringLiteral("DELETE FROM %1 WHERE start = '2006-03-0%2 20:15:02'")
                                       .arg(m_server.table)
                                       .arg(day));

        // The apostrophe in the name has to pass through the SQL statement unharmed. The period
        // runs for one checkpoint interval: from 20:15:02 to 20:16:03 is 61 seconds, so a
        // checkpoint is written and must be gone at the end.
        p.dialUpPeriod(QStringLiteral("O'Net"), Stopwatch::TicksPerCheckpoint);

        QVERIFY(p.answered()); // long enough to leave a checkpoint behind
        QCOMPARE(storedRows(QStringLiteral("2006-03-0%1 20:15:02").arg(day)),
                 QList<QStringList>(
                     {{QStringLiteral("2006-03-0%1 20:15:02").arg(day),
                       QStringLiteral("2006-03-0%1 20:16:03").arg(day), QStringLiteral("DFÜ: O'Net")}}));
        QCOMPARE(lineCount(p.dir.logPath()), textLog ? 1 : 0);
        QVERIFY(!p.files.hasCheckpoint());
        QVERIFY(p.messages.messages.isEmpty() && p.messages.errors.isEmpty());
        QVERIFY(p.database.isConnected());
    }

    void failedInsertShowsTheServersTextAndKeepsThePeriod_data()
    {
        QTest::addColumn<bool>("textLog");
        QTest::newRow("text log ticked") << true;
        QTest::newRow("text log clear") << false;
    }
    void failedInsertShowsTheServersTextAndKeepsThePeriod()
    {
        QFETCH(bool, textLog);
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p;
        const QString table = QStringLiteral("gibtsnicht");
        writeSettings(p, true, textLog, m_server.password, m_server.database, table);
        p.window.FormCreate();
        QVERIFY(p.answered());
        // Connecting succeeds although the table does not exist; the mistake comes to light with
        // the first insert.
        QVERIFY(p.database.isConnected());

        p.dialUpPeriod(QStringLiteral("O'Net"), 3);

        QVERIFY(p.answered());
        ServerQuery q(m_server);
        // The same kind of insert is sent here to learn the server's own wording, which can depend
        // on its version and language. The expected message is then built round that text.
        const QString serverText = q.exec(
            QString::fromUtf8(insertStatement(table, "2026-12-30 20:15:02", "2026-12-30 20:15:05", "y")));
        QVERIFY(!serverText.isEmpty());
        QCOMPARE(
            p.messages.messages,
            QStringList{QStringLiteral("Beim Zugriff auf die Datenbank ist ein Fehler aufgetreten:\r\n") +
                        serverText + QStringLiteral("\r\nDeaktiviere MySQL")});
        verifySwitchedOff(p);
        // The period the table refused is kept in the text log, whatever the second box says, and
        // waits for the server.
        QCOMPARE(lineCount(p.dir.logPath()), 1);
        QCOMPARE(lineCount(p.files.pending_file()), 1);

        p.dialUpPeriod(QStringLiteral("O'Net"), 3);

        QVERIFY(p.answered());
        // The second period adds a line to the text log but no message and no pending entry,
        // because the failure has already turned the database off.
        QCOMPARE(lineCount(p.dir.logPath()), 2);
        QCOMPARE(p.messages.messages.size(), 1);
        // Logging is off: not a period for the server.
        QCOMPARE(lineCount(p.files.pending_file()), 1);
    }

    void titleBarCloseAfterClearingTheBoxLogsToTextOnly()
    {
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p(QDateTime(QDate(2006, 4, 1), QTime(10, 0, 0)));
        // The file says database only. Clearing the first box must nevertheless bring the period
        // into the text log, or it would be stored nowhere.
        writeWorkingSettings(p, true, false);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QVERIFY(p.database.isConnected());
        p.window.show();
        p.box("checkMySQL")->setChecked(false);
        p.window.close();
        QVERIFY(p.database.isConnected()); // nothing opened or closed

        p.dialUpPeriod(QStringLiteral("O'Net"), 2);

        QVERIFY(p.answered());
        QCOMPARE(lineCount(p.dir.logPath()), 1);
        QVERIFY(storedRows(QStringLiteral("2006-04-01 10:00:00")).isEmpty());
        // Closing by the title bar saved nothing, so the next start will use the database again.
        QCOMPARE(DatabaseSection::load(p.dir.iniPath()).use, true);
    }

    void periodWithoutOpenConnectionConnectsFirst_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<int>("day");
        QTest::newRow("connect works") << true << 1;
        QTest::newRow("connect fails") << false << 2;
    }
    void periodWithoutOpenConnectionConnectsFirst()
    {
        QFETCH(bool, rightPassword);
        QFETCH(int, day);
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p(QDateTime(QDate(2006, 5, day), QTime(10, 0, 0)));
        // The file has the database switched off, so the start opens no connection. Ticking the
        // box and closing by the title bar changes that for this run without connecting, which
        // leaves the first attempt to the period itself.
        writeSettings(p, false, false, rightPassword ? m_server.password : QStringLiteral("falsch"),
                      m_server.database, m_server.table);
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        p.window.close();
        QVERIFY(!p.database.isConnected());

        const QString start = QStringLiteral("2006-05-0%1 10:00:00").arg(day);
        ServerQuery(m_server).exec(
            QStringLiteral("DELETE FROM %1 WHERE start = '%2'").arg(m_server.table, start));
        p.dialUpPeriod(QStringLiteral("O'Net"), 2);
        QVERIFY(p.answered());
        // Both outcomes keep the period exactly once: in the table if the connection works,
        // otherwise in the text log, even though that box is not ticked in the file.
        QCOMPARE(storedRows(start).size(), rightPassword ? 1 : 0);
        QCOMPARE(p.database.isConnected(), rightPassword);
        QCOMPARE(p.messages.messages, rightPassword ? QStringList() : QStringList{ConnectFailed});
        // A period that did not reach the table is in the text log.
        QCOMPARE(lineCount(p.dir.logPath()), rightPassword ? 0 : 1);
        if (!rightPassword) {
            verifySwitchedOff(p);
        }
    }

    void okWithWorkingSettingsSavesHidesAndConnects()
    {
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p;
        // There is no settings file at this point, so the values, the file and the connection
        // below all come from what is typed and from OK.
        p.window.FormCreate();
        QVERIFY(p.answered());
        p.window.show();
        p.box("checkMySQL")->setChecked(true);
        p.edit("editServer")->setText(m_server.host);
        p.edit("editLogin")->setText(m_server.user);
        p.edit("editPassword")->setText(m_server.password);
        p.edit("editDatabase")->setText(m_server.database);
        p.edit("editTable")->setText(m_server.table);
        p.click("btnOK");
        QVERIFY(p.answered());
        QVERIFY(!p.window.isVisible());
        QVERIFY(p.database.isConnected());
        QVERIFY(readFile(p.dir.iniPath()).contains("\nmysql_use=1\n"));
        QCOMPARE(fileMode(p.dir.iniPath()), mode_t(0600));
        QVERIFY(p.messages.messages.isEmpty() && p.messages.errors.isEmpty());
    }

    void exitWhileConnectedClosesTheConnection()
    {
        ZVL_REQUIRE_SERVER(m_server);
        SettingsProgram p;
        writeWorkingSettings(p, true, true);
        p.window.FormCreate();
        QVERIFY(p.answered());
        QVERIFY(p.database.isConnected());
        // The stopwatch is shut down before the connection is closed, so a period still running
        // could be stored while the server is reachable.
        p.stopwatch.shutdown();
        p.database.disconnect_db();
        QVERIFY(!p.database.isConnected());
        p.database.disconnect_db(); // and again, as the window's end does: nothing left to close
        QVERIFY(!p.database.isConnected());
    }
};

// Supplies main() with a QApplication for the window, clipboard and focus checks. The moc output
// follows because the test class is defined in this source file.
QTEST_MAIN(TestMySQLProperties)
#include "tst_mysqlproperties.moc"
