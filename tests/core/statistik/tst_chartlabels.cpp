/*
 * Checks the title, axis labels and full date names that dayLabels makes for a chart of the last
 * HistoryDays days. lastDays builds the bars up to a given day, and each row pairs such a day with
 * the title and first label it must lead to.
 */
#include "core/statistik/ChartLabels.h"

#include <QTest>

namespace {

std::vector<HistoryBar> lastDays(const QDate& today)
{
    std::vector<HistoryBar> days;
    // Starts HistoryDays - 1 days back because today is a bar itself: from 30.12.2026 the first
    // bar is 30.11.2026, which makes 31.
    for (QDate day = today.addDays(1 - HistoryDays); day <= today; day = day.addDays(1)) {
        days.push_back({day, day, {}});
    }
    return days;
}

} // namespace

class TestChartLabels : public QObject
{
    Q_OBJECT

private slots:
    void dayChartNamesEachMonthOnce_data();
    void dayChartNamesEachMonthOnce();
};

void TestChartLabels::dayChartNamesEachMonthOnce_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("one month") << QDate(2026, 12, 31) << "Dezember 2026"
                               << "1"
                               << "01.12.2026";
    QTest::newRow("two months") << QDate(2026, 12, 30) << "November – Dezember 2026"
                                << "30"
                                << "30.11.2026";
    QTest::newRow("across the turn of the year") << QDate(2027, 1, 5) << "Dezember 2026 – Januar 2027"
                                                 << "6"
                                                 << "06.12.2026";
    // The bars reach from 31 January over the whole of February to 2 March; the title names the
    // two ends and writes their common year once.
    QTest::newRow("February between two months") << QDate(2027, 3, 2) << "Januar – März 2027"
                                                 << "31"
                                                 << "31.01.2027";
}

void TestChartLabels::dayChartNamesEachMonthOnce()
{
    QFETCH(QDate, today);
    const ChartLabels labels = dayLabels(lastDays(today), QStringLiteral("dd.MM.yyyy"));
    QTEST(labels.title, "title");
    QCOMPARE(labels.labels.size(), HistoryDays);
    QCOMPARE(labels.names.size(), HistoryDays);
    QTEST(labels.labels.first(), "first");
    QTEST(labels.names.first(), "firstName");
    QCOMPARE(labels.labels.last(), QString::number(today.day()));
    QCOMPARE(labels.names.last(), today.toString(QStringLiteral("dd.MM.yyyy")));
}

QTEST_GUILESS_MAIN(TestChartLabels)
#include "tst_chartlabels.moc"
