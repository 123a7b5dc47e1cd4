// A dial-up period through which the kernel receives 50 MB: its line in the volume file pairs with
// its log line and holds the bytes exactly, and the Statistik window shows them for the day.
#include "tests/e2e/Command.h"
#include "tests/e2e/DialUpLink.h"
#include "tests/e2e/LogCheck.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"

#include <QtTest>

using namespace ProgramWindows;

namespace {

constexpr qint64 Received = 50'000'000;

// The volume chart's colour for what was received.
bool isReceivedBlue(const QColor& c)
{
    return std::abs(c.red() - 32) < 12 && std::abs(c.green() - 120) < 12 && std::abs(c.blue() - 200) < 12;
}

// The rightmost pixel of that colour: today's bar is the last of the day chart.
QPoint lastReceivedPixel(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (isReceivedBlue(image.pixelColor(x, y))) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

} // namespace

class tst_e2e_volume : public QObject
{
    Q_OBJECT

private slots:
    void periodsVolumeIsInItsFileAndInStatistik();
};

void tst_e2e_volume::periodsVolumeIsInItsFileAndInStatistik()
{
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    auto zvl = scenario.program(scenario.programFolder());
    E2E_VERIFY(zvl->startWithIcon());

    DialUpLink link;
    QVERIFY2(link.up(zvl->pid(), QStringLiteral("mobil")), qPrintable(link.errorText()));
    // The period begins at the tick that sees the link; what comes after it is the period's.
    QTest::qWait(3 * TickMs);
    QVERIFY2(link.receive(Received), qPrintable(link.errorText()));
    QTest::qWait(3 * TickMs);
    QVERIFY(link.down());

    const LoggedLines log = waitForLinesAfter(zvl->logPath(), {}, 1, 10000);
    QVERIFY2(log.ok(), qPrintable(log.problem));
    QCOMPARE(log.lines.size(), 1);
    const QString volPath = zvl->path(QStringLiteral("zvl.vol"));
    QVERIFY2(waitUntil([&] { return QFile::exists(volPath); }, 5000), "no volume file");
    const QList<QByteArray> fields = log.lines[0].raw.split(';');
    // Nothing reads what the kernel sends out of the link, so nothing counts as sent.
    QCOMPARE(readBytes(volPath), fields[1] + ';' + fields[2] + ';' + QByteArray::number(Received) + ";0\r\n");

    QVERIFY(clickIcon(desktop, zvl->pid(), 3));
    QTest::qWait(500);
    QVERIFY(desktop.key(QStringLiteral("s")));
    WindowId statistik = 0;
    QVERIFY2(
        waitUntil(
            [&] { return (statistik = shownWindow(desktop, zvl->pid(), QStringLiteral("Statistik"))) != 0; },
            10000),
        "&Statistik... does not open the Statistik window");
    QTest::qWait(500);
    QVERIFY(desktop.click(statistik, QPoint(130, 20))); // "Datenvolumen", beside "Online-Zeit"
    QTest::qWait(1000);
    const QImage window = desktop.grab(statistik);
    const QPoint bar = lastReceivedPixel(window);
    QVERIFY2(bar.x() > window.width() / 2, "no bar of today's volume in the Statistik window");
    // The pointer rests on today's bar: its tooltip names the day's volume.
    QVERIFY(desktop.hover(statistik, bar + QPoint(-2, 20)));
    QTest::qWait(2500);
    const QString shot = scenario.keepScreenshot(QStringLiteral("volume-statistik"));
    qInfo("screenshot of the volume charts: %s", qPrintable(shot));

    QVERIFY(zvl->terminate());
    QVERIFY(zvl->exitedCleanly());
}

QTEST_GUILESS_MAIN(tst_e2e_volume)
#include "tst_e2e_volume.moc"
