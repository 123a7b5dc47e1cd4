#include "core/FollowedFile.h"
#include "core/volume/VolumeTotals.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <QTest>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");
const VolumeTotals::Span December{QDate(2026, 12, 1), QDate(2026, 12, 31)};

void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestVolumeTotals : public QObject
{
    Q_OBJECT

private slots:
    void junkIsReportedOncePerChangeOfTheJunk();
    void aLineTooLongIsSkippedAndReportedOnce();
};

// The program appends a line each period: junk read before is not told of again, however the file
// is read; new junk is, alone.
void TestVolumeTotals::junkIsReportedOncePerChangeOfTheJunk()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, "30.12.2026;10:00:00;100;10\r\nMüll\r\n");
    RecordingMessages messages;
    TestClock clock;
    VolumeTotals totals(path, messages, Format, &clock);
    QCOMPARE(totals.amounts({December}).front(), (Volume{100, 10}));
    QCOMPARE(messages.errors, QStringList{"'Müll' ist keine gültige Zeile der Volumendatei."});

    for (int period = 0; period < 3; ++period) {
        appendFile(path, "30.12.2026;11:00:00;1;1\r\n");
        clock.advanceSecond();
        totals.amounts({December});
        clock.advanceMs(3000);
        totals.amounts({December});
    }
    QCOMPARE(messages.errors.size(), 1);

    appendFile(path, "30.12.2026;12:00:00;eins;1\r\n");
    QCOMPARE(totals.amounts({December}).front(), (Volume{103, 13}));
    QCOMPARE(messages.errors.size(), 2);
    QCOMPARE(messages.errors.back(),
             "'30.12.2026;12:00:00;eins;1' ist keine gültige Zeile der Volumendatei.");

    // Read again from its start: the same junk, told of already.
    writeFile(path, "Müll\r\n30.12.2026;12:00:00;eins;1\r\n30.12.2026;10:00:00;7;7\r\n");
    QCOMPARE(totals.amounts({December}).front(), (Volume{7, 7}));
    QCOMPARE(messages.errors.size(), 2);
}

void TestVolumeTotals::aLineTooLongIsSkippedAndReportedOnce()
{
    ProgramDir dir;
    const QString path = dir.file("zvl.vol");
    writeFile(path, "30.12.2026;10:00:00;100;10\r\n30.12.2026;11:00:00;" +
                        QByteArray(FollowedFile::MaxLine, '1') + ";1\r\n30.12.2026;12:00:00;1;1\r\n");
    RecordingMessages messages;
    TestClock clock;
    VolumeTotals totals(path, messages, Format, &clock);
    QCOMPARE(totals.amounts({December}).front(), (Volume{101, 11}));
    appendFile(path, "30.12.2026;13:00:00;1;1\r\n");
    QCOMPARE(totals.amounts({December}).front(), (Volume{102, 12}));
    QCOMPARE(messages.errors, QStringList{"Zeile 2 der Volumendatei ist zu lang und wird übergangen."});
}

QTEST_GUILESS_MAIN(TestVolumeTotals)
#include "tst_volumetotals.moc"
