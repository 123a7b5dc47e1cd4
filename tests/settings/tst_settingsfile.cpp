// The settings file as a whole: a file the reader cannot take whole is never rewritten with less,
// and a huge value costs no more than its size.
#include "core/Errors.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestFiles.h"

#include <QTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void aFileWithLinesTheReaderDropsIsNeverRewritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray head = "[zvl]\nmysql_server=db.example.org\nmysql_use=0\n[statistik]\n";
        const QByteArray tail = "stat_allowance=30:00\nstat_price_cent=1.9\n";
        QTest::newRow("a NUL byte") << head + QByteArray("x\0y\n", 4) + tail;
        QTest::newRow("a NUL byte in a value") << head + QByteArray("stat_warn_percent=9\0\n", 21) + tail;
        QTest::newRow("a line that is no setting") << head + "Notiz: Tarif ab Mai\n" + tail;
        QTest::newRow("a key twice") << head + "stat_warn_percent=90\nstat_warn_percent=70\n" + tail;
        QTest::newRow("a section not closed") << head + "[alt\n" + tail;
        QTest::newRow("an empty key") << head + "=5\n" + tail;
    }

    void aFileWithLinesTheReaderDropsIsNeverRewritten()
    {
        QFETCH(QByteArray, file);
        ProgramDir dir;
        writeFile(dir.iniPath(), file);
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        settings.loadDatabase();
        settings.loadStatistik();
        // What can be read is read, the lines after the one the reader drops included.
        QCOMPARE(settings.database().server, QStringLiteral("db.example.org"));
        QCOMPARE(settings.statistik().allowanceMinutes, std::optional<qint64>(30 * 60));
        QCOMPARE(settings.statistik().priceMilliCent, std::optional<qint64>(1900));
        // Reported once for the file, naming it, not once per section.
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages.constFirst().startsWith(dir.iniPath()));

        QVERIFY_THROWS_EXCEPTION(ZvlError, settings.saveStatistik(settings.statistik()));
        QVERIFY_THROWS_EXCEPTION(ZvlError, settings.saveDatabase());
        QCOMPARE(readFile(dir.iniPath()), file);
    }

    void aSaveKeepsCommentsOtherSectionsAndAnOlderEncoding()
    {
        ProgramDir dir;
        const QByteArray file =
            "; von Hand\n[zvl]\nmysql_login=J\xF6rg\n[andere]\nschl\xFCssel = Wert mit Leerzeichen\n";
        writeFile(dir.iniPath(), file);
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        settings.loadDatabase();
        QCOMPARE(settings.database().login, QStringLiteral("Jörg"));
        StatistikSettings statistik;
        statistik.allowanceMinutes = 30 * 60;
        statistik.warnPercent = 90;
        statistik.priceMilliCent = 1900;
        settings.saveStatistik(statistik);
        settings.saveDatabase();
        QVERIFY(messages.messages.isEmpty());
        const QByteArray saved = readFile(dir.iniPath());
        QVERIFY(saved.contains("; von Hand\n"));
        QVERIFY(saved.contains("schl\xFCssel=Wert mit Leerzeichen\n"));
        QVERIFY(saved.contains("mysql_login=J\xC3\xB6rg\n"));
        QVERIFY(saved.contains("stat_allowance=30:00\n"));
    }

    // Every section goes through the one writer, which never lets a value or a section's name end a
    // line, whoever calls it (a section of its own, a plan named after a link).
    void aLineBreakNeverReachesTheFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("value");
        const QString fine = QStringLiteral("wert");
        QTest::newRow("LF in a value") << QByteArray("tarif LTE") << QStringLiteral("a\n[evil]\nx=1");
        QTest::newRow("CR in a value") << QByteArray("tarif LTE") << QStringLiteral("a\rx=1");
        QTest::newRow("NUL in a value") << QByteArray("tarif LTE") << QStringLiteral("a") + QChar(0) + fine;
        QTest::newRow("form feed in a value") << QByteArray("tarif LTE") << QStringLiteral("a\fx=1");
        QTest::newRow("paragraph separator") << QByteArray("tarif LTE") << QStringLiteral("a\u2029x=1");
        QTest::newRow("LF in a section's name") << QByteArray("tarif a\n[zvl]") << fine;
        QTest::newRow("a bracket in a section's name") << QByteArray("tarif a]b") << fine;
    }
    void aLineBreakNeverReachesTheFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, value);
        ProgramDir dir;
        const QByteArray file = "[zvl]\nmysql_server=db.example.org\n";
        writeFile(dir.iniPath(), file);
        QVERIFY_THROWS_EXCEPTION(ZvlError, SettingsFile::writeSection(dir.iniPath(), section.constData(),
                                                                      {{"tarif_match", value}},
                                                                      SettingsFile::Quoting::Plain));
        QCOMPARE(readFile(dir.iniPath()), file);

        if (SettingsFile::fitsOnOneLine(value)) {
            return; // the section's name was at fault
        }
        // Through a section's table the refusal names the field.
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        settings.loadDatabase();
        DatabaseSettings edited = settings.database();
        edited.password = value;
        settings.editDatabase(edited);
        try {
            settings.saveDatabase();
            QFAIL("saved");
        } catch (const ZvlError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("„Passwort“ darf keinen Zeilenumbruch")),
                     qPrintable(e.text()));
        }
        QCOMPARE(readFile(dir.iniPath()), file);
    }

    // A 10 MB value once took minutes and half a gigabyte to show in its box.
    void aHugeValueIsQuotedShort()
    {
        ProgramDir dir;
        writeFile(dir.iniPath(), "[statistik]\nstat_price_cent=" + QByteArray(10 * 1024 * 1024, '7') + "x\n");
        RecordingMessages messages;
        LiveSettings settings(dir.iniPath(), messages);
        settings.loadStatistik();
        QCOMPARE(settings.statistik().priceMilliCent, std::nullopt);
        QCOMPARE(messages.messages.size(), 1);
        const QString& message = messages.messages.constFirst();
        QVERIFY2(message.size() < 250, qPrintable(QString::number(message.size())));
        QVERIFY(message.contains(QStringLiteral(
            "7…' ist kein gültiger Wert für „Preis je angefangene Minute“ (stat_price_cent); erlaubt sind")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
