/*
 * Runs the "Alle PCs" figures against a real server, from the SQL text through AllPcsReader to the
 * table and status line of AllPcsWindow. The tests write an ini file, load it into LiveSettings
 * and let the reader ask with those settings. Answers arrive asynchronously, so signal spies are
 * set up before the question and results are checked after waitForAnswers(). The tests share the
 * server's table allepcs, which fillThreePcs() rebuilds, so their order matters where one does not
 * fill it itself.
 */
#include "db/AllPcsReader.h"
#include "db/PeriodWriter.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestServer.h"
#include "ui/statistik/AllPcsWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Upper limit in milliseconds for one waitForAnswers(); an answer ends the wait earlier.
constexpr int AnswerMs = 20'000;

DateTime at(int year, int month, int day, int h)
{
    return toDateTime(QDateTime(QDate(year, month, day), QTime(h, 0, 0)));
}

} // namespace

// "Alle PCs" against the test server: the sums, the window, and a server that cannot answer.
class TestAllPcs : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;

    // Settings for the test server and `table`, in force.
    void useTable(const ProgramDir& dir, LiveSettings& settings, const QString& table)
    {
        // Replaces the whole ini file. LiveSettings already exists at this point, so
        // loadDatabase() has to follow for the new values to count.
        writeFile(dir.iniPath(), "[zvl]\nmysql_server=" + m_server.host.toUtf8() +
                                     "\nmysql_login=" + m_server.user.toUtf8() + "\nmysql_password=" +
                                     m_server.password.toUtf8() + "\nmysql_db=" + m_server.database.toUtf8() +
                                     "\nmysql_table=" + table.toUtf8() + "\n");
        settings.loadDatabase();
    }

    // Three PCs: two months back, this month, and one period older than the 24 months.
    void fillThreePcs()
    {
        ServerQuery q(m_server);
        // More than one test calls this. Without the drop, CREATE TABLE would fail on the table
        // left by the test before.
        QCOMPARE(q.exec(QStringLiteral("DROP TABLE IF EXISTS allepcs")), QString());
        QCOMPARE(q.exec(QStringLiteral("CREATE TABLE allepcs (start DATETIME, end DATETIME, comment TEXT, "
                                       "host VARCHAR(64), received BIGINT, sent BIGINT, INDEX (start), "
                                       "UNIQUE KEY (host, start))")),
                 QString());
        PeriodWriter w;
        QVERIFY(w.connect(m_server.host, m_server.user, m_server.password, m_server.database).ok());
        // A DateTime counts in days, so hours become a fraction of one: 3 hours are 0.125.
        const auto put = [&](const QString& host, DateTime start, int hours, std::optional<Volume> volume) {
            return w
                .insert(QStringLiteral("allepcs"), {QStringLiteral("x"), start, start + hours / 24.0, volume},
                        host)
                .ok();
        };
        QVERIFY(put(QStringLiteral("Küche"), at(2026, 12, 1, 8), 2, Volume{1'000'000, 500'000}));
        QVERIFY(put(QStringLiteral("Küche"), at(2026, 12, 20, 8), 1, Volume{2'000'000, 0}));
        // A period without a volume: its three hours must count in December while its bytes count
        // as 0.
        QVERIFY(put(QStringLiteral("Büro"), at(2026, 12, 2, 8), 3, std::nullopt));
        QVERIFY(put(QStringLiteral("Büro"), at(2026, 10, 2, 8), 1, Volume{10, 20}));
        // Ends at midnight on 1 November. The figures go by the start, so the hour belongs to
        // October.
        QVERIFY(put(QStringLiteral("Kind"), at(2026, 10, 31, 23), 1, Volume{7, 8}));
        // One day before 1 January 2025, the first day the statement takes in when asked on 30
        // December 2026.
        QVERIFY(put(QStringLiteral("Kind"), at(2024, 12, 31, 8), 1, Volume{1, 1}));
    }

private slots:
    void initTestCase() { m_server = TestServer::fromEnvironment(); }

    void statementSumsPerPcAndMonthFromTheFirstMonth()
    {
        // The current month is one of the 24, so December 2026 reaches back to January 2025, not
        // to December 2024.
        QCOMPARE(allPcsFirstMonth(QDate(2026, 12, 30)), QDate(2025, 1, 1));
        // A backtick in the table name is doubled so that it cannot end the quoted name. COALESCE
        // is needed because SUM over nothing but NULLs is NULL, not 0.
        QCOMPARE(allPcsStatement(QStringLiteral("a`b"), QDate(2025, 1, 1)),
                 QByteArray("SELECT host, YEAR(start), MONTH(start), SUM(TIMESTAMPDIFF(SECOND, start, end)), "
                            "COALESCE(SUM(received), 0), COALESCE(SUM(sent), 0) FROM `a``b` WHERE start >= "
                            "'2025-01-01 00:00:00' GROUP BY host, YEAR(start), MONTH(start)"));
    }

    void figuresAreThePcsMonthsAndTheirSum()
    {
        ZVL_REQUIRE_SERVER(m_server);
        fillThreePcs();
        ProgramDir dir;
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        useTable(dir, settings, QStringLiteral("allepcs"));
        AllPcsReader reader(settings);
        // Both spies must exist before probe() and load(), as a signal emitted earlier would not
        // be recorded.
        QSignalSpy loaded(&reader, &AllPcsReader::loaded);
        QSignalSpy available(&reader, &AllPcsReader::availability);
        reader.probe();
        reader.load(QDate(2026, 12, 30));
        QVERIFY(reader.waitForAnswers(AnswerMs));
        QCOMPARE(available.size(), 1);
        QCOMPARE(available[0][0].toBool(), true);
        QCOMPARE(loaded.size(), 1);
        const auto figures = loaded[0][0].value<AllPcsFigures>();
        QCOMPARE(figures.hosts(), (QStringList{"Büro", "Kind", "Küche"}));
        // Küche's two December periods: 2 + 1 hours, 1,000,000 + 2,000,000 received and 500,000 +
        // 0 sent.
        QCOMPARE(figures.total(QStringLiteral("Küche"), 2026, 12),
                 (PcMonth{"Küche", 2026, 12, 3 * 3600, 3'000'000, 500'000}));
        // Without a host the sum runs over every PC and carries an empty name. December has
        // Küche's 3 hours and Büro's 3, the latter without bytes.
        QCOMPARE(figures.total(std::nullopt, 2026, 12),
                 (PcMonth{"", 2026, 12, 6 * 3600, 3'000'000, 500'000}));
        // October joins Büro (1 hour, 10 and 20) with Kind (1 hour, 7 and 8).
        QCOMPARE(figures.total(std::nullopt, 2026, 10), (PcMonth{"", 2026, 10, 2 * 3600, 17, 28}));
        // Counted on the day it began; older than the 24 months, not at all.
        QCOMPARE(figures.total(QStringLiteral("Kind"), 2026, 11).seconds, 0);
        QCOMPARE(figures.total(QStringLiteral("Kind"), 2024, 12).seconds, 0);
        QVERIFY(messages.messages.isEmpty() && messages.errors.isEmpty());
    }

    void tableWithoutHostOffersNoButton()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ProgramDir dir;
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        useTable(dir, settings, m_server.table);
        AllPcsReader reader(settings);
        TestClock clock;
        AllPcsWindow window(reader, clock);
        QWidget statistik;
        QPushButton* open = window.createOpenButton(&statistik);
        // Nothing here calls probe() itself: showing the parent widget is what makes the window
        // ask whether the table will do. The spy therefore has to be in place before show().
        QSignalSpy available(&reader, &AllPcsReader::availability);
        statistik.show();
        QVERIFY(reader.waitForAnswers(AnswerMs));
        QCOMPARE(available.size(), 1);
        QVERIFY(open->isHidden());

        // This test does not create allepcs but uses the table that
        // figuresAreThePcsMonthsAndTheirSum() left behind. Qt Test runs the slots in the order of
        // their declaration, so keep that test ahead of this one.
        useTable(dir, settings, QStringLiteral("allepcs"));
        // A widget that is already visible gets no new show event, so it must be hidden first for
        // the question to be asked again.
        statistik.hide();
        statistik.show();
        QVERIFY(reader.waitForAnswers(AnswerMs));
        QVERIFY(!open->isHidden());
    }

    void windowSaysLoadingThenShowsEveryPc()
    {
        ZVL_REQUIRE_SERVER(m_server);
        fillThreePcs();
        ProgramDir dir;
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        useTable(dir, settings, QStringLiteral("allepcs"));
        AllPcsReader reader(settings);
        TestClock clock;
        AllPcsWindow window(reader, clock);
        window.show();
        // The widgets are found by object name; after a renaming in the window findChild() returns
        // null and the next line dereferences it.
        auto* status = window.findChild<QLabel*>(QStringLiteral("labelStatus"));
        // Has to be checked before waitForAnswers(), which lets the answer replace this text.
        QCOMPARE(status->text(), QStringLiteral("wird geladen…"));
        QVERIFY(reader.waitForAnswers(AnswerMs));
        QCOMPARE(status->text(), QString());
        auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableMonate"));
        // One column per PC in the order Büro, Kind, Küche, then the sum of all.
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Alle PCs"));
        // Row 0 is the billing period; rows 1 to 24 are the months from December 2026 back to
        // January 2025.
        QCOMPARE(table->rowCount(), 25);
        QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("Abrechnungszeitraum\nDezember 2026"));
        QCOMPARE(table->verticalHeaderItem(24)->text(), QStringLiteral("Januar 2025"));
        // 3,000,000 received and 500,000 sent make 3,5 MB, so a megabyte is 1,000,000 bytes here.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("03:00:00\n3,5 MB"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("06:00:00\n3,5 MB"));
        // Row 3 is October 2026. Kind's 7 + 8 bytes round to 0,0 MB.
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("01:00:00\n0,0 MB"));
        QVERIFY(messages.messages.isEmpty());

        // A refresh asks with the settings then in force, not over the connection of the last one.
        writeFile(
            dir.iniPath(),
            readFile(dir.iniPath()).replace("mysql_db=" + m_server.database.toUtf8(), "mysql_db=gibtsnicht"));
        settings.loadDatabase();
        window.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
        QCOMPARE(status->text(), QStringLiteral("wird geladen…"));
        QVERIFY(reader.waitForAnswers(AnswerMs));
        QVERIFY2(status->text().contains(QStringLiteral("gibtsnicht")), qPrintable(status->text()));
        // A failed refresh changes the status line and leaves the rows of the last good answer in
        // place.
        QCOMPARE(table->rowCount(), 25);
    }

    void failureIsTheServersTextInTheWindow()
    {
        ZVL_REQUIRE_SERVER(m_server);
        ProgramDir dir;
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        useTable(dir, settings, QStringLiteral("gibtsnicht"));
        AllPcsReader reader(settings);
        TestClock clock;
        AllPcsWindow window(reader, clock);
        window.show();
        QVERIFY(reader.waitForAnswers(AnswerMs));
        ServerQuery q(m_server);
        // The same statement is sent over a separate connection, so the expected text is the
        // server's own wording, whatever its version or language.
        const QString expected =
            q.exec(QString::fromUtf8(allPcsStatement(QStringLiteral("gibtsnicht"), QDate(2025, 1, 1))));
        // Guards the comparison below, which two empty texts would pass as well.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("labelStatus"))->text(), expected);
        // After a failure the user must be able to ask again.
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->isEnabled());
        QVERIFY(messages.messages.isEmpty() && messages.errors.isEmpty());
    }
};

// The tests create widgets, so they need the QApplication this macro sets up.
QTEST_MAIN(TestAllPcs)
#include "tst_allpcs.moc"
