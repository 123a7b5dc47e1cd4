/*
 * Checks the texts of the month axis, the font size that makes labels fit, the height that goes
 * with a font, and the colours a chart takes from its palette. The first three call plain
 * functions on made-up bars and fonts. The colour tests show a real HistoryChart, once with a
 * palette changed while it is visible and once with Breeze Dark set before showing, and read the
 * colours from the chart's settings or its drawn pixels.
 */
#include "core/statistik/MonthAxisLabels.h"
#include "ui/statistik/ChartRoom.h"
#include "ui/statistik/HistoryChart.h"

#include <QAbstractAxis>
#include <QChart>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QTest>

// What keeps the Statistik charts' labels whole: the month axis's texts, and the font they fit in.
class TestChartRoom : public QObject
{
    Q_OBJECT

private slots:
    void monthAxisNamesTheYearAtTheFirstBarAndEachJanuary();
    // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
    // once per row.
    void labelsShrinkUntilTheWidestLineFits_data();
    void labelsShrinkUntilTheWidestLineFits();
    void chartsGetTallerWithTheFont();
    void chartFollowsADarkPalette();
    void chartFollowsPlasmasBreezeDark();
};

void TestChartRoom::monthAxisNamesTheYearAtTheFirstBarAndEachJanuary()
{
    // Sixteen bars, November 2024 to February 2026, so that the run crosses two Januaries: index 2
    // is January 2025 and index 14 January 2026.
    std::vector<HistoryBar> months;
    for (QDate month(2024, 11, 1); month <= QDate(2026, 2, 1); month = month.addMonths(1)) {
        months.push_back({month, month.addMonths(1).addDays(-1), {}});
    }
    const ChartLabels labels = monthAxisLabels(months);
    QCOMPARE(labels.labels.size(), qsizetype(months.size()));
    QCOMPARE(labels.labels.mid(0, 4), (QStringList{"Nov\n2024", "Dez", "Jan\n2025", "Feb"}));
    // From index 13 on: December 2025 has no year, the January after it does.
    QCOMPARE(labels.labels.mid(13), (QStringList{"Dez", "Jan\n2026", "Feb"}));
    // The tooltips name the month whole.
    QCOMPARE(labels.names.first(), QStringLiteral("Nov 2024"));
    QCOMPARE(labels.names.last(), QStringLiteral("Feb 2026"));
    // The years already stand in the labels, so the axis needs no title.
    QVERIFY(labels.title.isEmpty());
}

void TestChartRoom::labelsShrinkUntilTheWidestLineFits_data()
{
    // The three widths aim at the three outcomes: the font kept, the font shrunk to fit, and the
    // lower limit of 8 pixels.
    QTest::addColumn<int>("width");
    QTest::newRow("room to spare") << 200;
    QTest::newRow("a narrow bar") << 24;
    QTest::newRow("hardly any room") << 4;
}

void TestChartRoom::labelsShrinkUntilTheWidestLineFits()
{
    QFETCH(int, width);
    QFont font = QApplication::font();
    // Set in pixels because pixelSize() gives -1 for a font sized in points, and the checks below
    // compare pixels.
    font.setPixelSize(19);
    const QStringList labels{"Jan\n2025", "Feb", "Mär"};
    const QFont fitted = fittedLabelFont(font, labels, width);
    const QFontMetrics metrics(fitted);
    // A label counts line by line: "Jan\n2025" needs the room of "2025", not of both lines
    // together. The test takes "2025" and "Mär" as the candidates for the widest line.
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("2025")),
                                metrics.horizontalAdvance(QStringLiteral("Mär")));
    QVERIFY(fitted.pixelSize() <= 19);
    QVERIFY(fitted.pixelSize() >= 8);
    if (width >= 200) {
        // With room to spare the font must not shrink at all.
        QCOMPARE(fitted.pixelSize(), 19);
    } else if (fitted.pixelSize() > 8) {
        QVERIFY2(widest <= width, qPrintable(QStringLiteral("%1 px wide in %2").arg(widest).arg(width)));
        // One pixel more must be too wide, which shows that the fitted size is the largest that
        // fits. At 8 pixels neither check applies, since the text may then be wider than its room.
        font.setPixelSize(fitted.pixelSize() + 1);
        QVERIFY(std::max(QFontMetrics(font).horizontalAdvance(QStringLiteral("2025")),
                         QFontMetrics(font).horizontalAdvance(QStringLiteral("Mär"))) > width);
    }
}

void TestChartRoom::chartsGetTallerWithTheFont()
{
    QFont small = QApplication::font();
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(19);
    // The minimum height follows the line spacing: at least twelve text lines of the font in use.
    QVERIFY(chartMinimumHeight(small) >= 12 * QFontMetrics(small).lineSpacing());
    QVERIFY(chartMinimumHeight(large) > chartMinimumHeight(small));
}

void TestChartRoom::chartFollowsADarkPalette()
{
    HistoryChart chart(QStringLiteral("Online-Zeit pro Tag, letzte 31 Tage"));
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Mid, QColor(90, 90, 90));
    // Set after the chart is on screen, so it has to take up a palette change and not only the
    // palette it was made with.
    chart.setPalette(dark);

    QCOMPARE(chart.chart()->backgroundBrush().color(), QColor(30, 30, 30));
    QCOMPARE(chart.chart()->titleBrush().color(), QColor(230, 230, 230));
    const QList<QAbstractAxis*> axes = chart.chart()->axes();
    QCOMPARE(axes.size(), 2);
    for (QAbstractAxis* axis : axes) {
        QCOMPARE(axis->labelsColor(), QColor(230, 230, 230));
        // rgb() leaves out the alpha value, so a grid line may be a translucent form of the text
        // colour and still match.
        QCOMPARE(axis->gridLineColor().rgb(), QColor(230, 230, 230).rgb());
    }
}

namespace {

// A colour of a Plasma colour scheme file ("BackgroundNormal=42,46,50" in its group).
QColor schemeColor(const QString& path, const QString& group, const QString& key)
{
    // Gives an invalid colour when the file, the group or the key is missing, or when the value is
    // not three parts; the caller skips its test on that.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Each header line switches the group on or off, so a key of the same name in another
            // group is passed over.
            inGroup = line.trimmed() == QLatin1Char('[') + group + QLatin1Char(']');
        } else if (inGroup && line.startsWith(key + QLatin1Char('='))) {
            const QStringList rgb = line.mid(key.size() + 1).trimmed().split(QLatin1Char(','));
            return rgb.size() == 3 ? QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()) : QColor();
        }
    }
    return {};
}

} // namespace

// Plasma's own dark scheme, as its platform theme turns it into a palette.
void TestChartRoom::chartFollowsPlasmasBreezeDark()
{
    const QString scheme = QStringLiteral("/usr/share/color-schemes/BreezeDark.colors");
    const QColor window =
        schemeColor(scheme, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
    const QColor text =
        schemeColor(scheme, QStringLiteral("Colors:Window"), QStringLiteral("ForegroundNormal"));
    const QColor view =
        schemeColor(scheme, QStringLiteral("Colors:View"), QStringLiteral("BackgroundNormal"));
    // The scheme belongs to an installed desktop package, so its absence skips the test and does
    // not fail it.
    if (!window.isValid() || !text.isValid() || !view.isValid()) {
        QSKIP("no Breeze Dark colour scheme (Debian package plasma-workspace or breeze)");
    }
    QPalette breezeDark;
    breezeDark.setColor(QPalette::Window, window);
    breezeDark.setColor(QPalette::WindowText, text);
    breezeDark.setColor(QPalette::Base, view);
    breezeDark.setColor(QPalette::Text, text);
    HistoryChart chart(QStringLiteral("Online-Zeit pro Monat, letzte 24 Monate"));
    chart.setPalette(breezeDark);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    // Drawn dark with light text: the chart's own pixels, not only its settings.
    const QImage drawn = chart.grab().toImage();
    // Samples the middle of the top edge, two pixels down.
    const QColor corner = drawn.pixelColor(drawn.width() / 2, 2);
    QVERIFY2(corner.lightness() < 80, qPrintable(corner.name()));
    QCOMPARE(chart.chart()->titleBrush().color(), text);
    // Lightness runs from 0 to 255, so a distance above 150 means clearly light on dark, whichever
    // exact colours the installed scheme has.
    QVERIFY(qAbs(text.lightness() - chart.chart()->backgroundBrush().color().lightness()) > 150);
}

// The test class is declared in this source file, so the moc output for it has to be included
// here.
QTEST_MAIN(TestChartRoom)
#include "tst_chartroom.moc"
