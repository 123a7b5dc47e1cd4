// The report as a German user opens it: `zvl report` writes the CSV, LibreOffice Calc (headless,
// German, with formula evaluation on, the harshest import) converts it to a flat spreadsheet,
// which is read back cell by cell with the types Calc gave each cell.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A cell as Calc understood it, not as the CSV spelled it: `type` and `value` show what the import
// made of the field, `text` what is displayed, and `formula` is empty unless Calc took the field
// for a formula.
struct Cell
{
    QString type;  // office:value-type
    QString value; // office:value, office:date-value or office:time-value
    QString text;
    QString formula;
};

using Row = QList<Cell>;

// The first table's rows, repeated cells spelled out.
QList<Row> rowsOf(const QString& fodsPath)
{
    QFile file(fodsPath);
    // No rows for a file that cannot be opened; the caller's check of the row count then fails.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Row> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        // Leaves at the end of the first table, so rows of further sheets are not appended. Broken
        // XML ends the loop too, through `atEnd()`, with the rows read so far.
        if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("table:table")) {
            break;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            rows.append(Row());
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell") && !rows.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            // A cell carries the value attribute that fits its type and the others come back
            // empty, so joining the three yields the one that is set. The text follows later, in a
            // child element.
            Cell cell{a.value("office:value-type").toString(),
                      a.value("office:value").toString() + a.value("office:date-value").toString() +
                          a.value("office:time-value").toString(),
                      {},
                      a.value("table:formula").toString()};
            // A missing attribute converts to 0 and counts as one cell.
            const int repeated = qMax(1, a.value("table:number-columns-repeated").toInt());
            // Calc can describe the empty rest of a row as one cell repeated thousands of times. A
            // repeat of 3 gives 3 cells, one of 16000 gives 20, still beyond the columns checked
            // here.
            for (int i = 0; i < qMin(repeated, 20); ++i) {
                rows.last().append(cell);
            }
        } else if (xml.qualifiedName() == QLatin1String("text:p") && !rows.isEmpty() &&
                   !rows.last().isEmpty()) {
            // The text goes to the last copy of a repeated cell, and a further paragraph replaces
            // the one before. Without IncludeChildElements a nested element such as a span would
            // raise a read error.
            rows.last().last().text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return rows;
}

} // namespace

class TestReportCalc : public QObject
{
    Q_OBJECT

private slots:
    void germanCalcReadsNumbersDatesUmlautsAndFormulasAsText();
};

void TestReportCalc::germanCalcReadsNumbersDatesUmlautsAndFormulasAsText()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        QSKIP("LibreOffice (soffice) is not installed");
    }
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("zvl"));
    // The copy stands in a fresh folder, so the report reads the log, volume and settings files
    // written beside it below. ZVL_BINARY must name the built program, or the copy fails.
    QVERIFY(QFile::copy(qEnvironmentVariable("ZVL_BINARY"), program));
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Each line tries one thing: umlauts and a dash, a period across midnight with a comment that
    // looks like a formula, and a comment holding the separator and quotes.
    write("zvl.log", "Mi.;30.12.2026;10:00:00;11:00:00;1:00:00;DFÜ: Telekom LTE – Größe\r\n"
                     "Di.;29.12.2026;23:30:00;00:45:30;1:15:30;=1+1\r\n"
                     "Mo.;28.12.2026;09:00:00;09:00:20;0:00:20;+49 30; \"Büro\"\r\n");
    // Same date and start time as the first log line, so the volume belongs to that period.
    write("zvl.vol", "30.12.2026;10:00:00;52428800;3145728\r\n");
    // 1.9 cent a minute makes 60 × 1.9 = 114 cent for the first line's hour, the 1.14 expected in
    // the cost column.
    write("zvl.ini", "[statistik]\nstat_price_cent=1.9\n");

    QProcess report;
    report.setStandardOutputFile(dir.filePath(QStringLiteral("bericht.csv")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A socket path nobody creates, so neither the report nor Calc, which gets the same
    // environment, reaches the session bus of the desktop the test runs on.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir.filePath("no-bus"));
    report.setProcessEnvironment(env);
    report.start(program, {QStringLiteral("report")});
    QVERIFY(report.waitForFinished(30000));
    QCOMPARE(report.exitCode(), 0);

    // Separator ";", quote '"', UTF-8, from line 1, German (1031), special numbers detected,
    // formulas evaluated.
    QProcess calc;
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    calc.setProcessEnvironment(env);
    calc.setProcessChannelMode(QProcess::MergedChannels);
    // A profile inside the temporary folder keeps the user's own LibreOffice settings out of the
    // import, and a running instance from taking over the conversion.
    calc.start(soffice,
               {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"),
                QStringLiteral("--infilter=CSV:59,34,76,1,,1031,false,true,false,false,false,-1,true"),
                QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"),
                dir.path(), dir.filePath(QStringLiteral("bericht.csv"))});
    QVERIFY(calc.waitForFinished(120000));
    const QString fods = dir.filePath(QStringLiteral("bericht.fods"));
    // The converted file decides, not the exit code; if it is missing, Calc's merged output
    // becomes the message.
    QVERIFY2(QFile::exists(fods), calc.readAll().constData());

    const QList<Row> rows = rowsOf(fods);
    // The heading and the three periods. The rows are indexed directly below, while `value()`
    // gives an empty cell for a column that is missing.
    QVERIFY(rows.size() >= 4);
    QCOMPARE(rows[0].value(0).text, QStringLiteral("Datum"));
    QCOMPARE(rows[0].value(8).text, QStringLiteral("Kosten (€)"));

    const Row& first = rows[1];
    QCOMPARE(first.value(0).type, QStringLiteral("date"));
    QCOMPARE(first.value(0).value, QStringLiteral("2026-12-30"));
    QCOMPARE(first.value(1).type, QStringLiteral("time"));
    QCOMPARE(first.value(3).type, QStringLiteral("float"));
    QCOMPARE(first.value(3).value, QStringLiteral("3600"));
    QCOMPARE(first.value(6).type, QStringLiteral("float"));
    QCOMPARE(first.value(6).value, QStringLiteral("52428800"));
    QCOMPARE(first.value(8).type, QStringLiteral("float"));
    QCOMPARE(first.value(8).value, QStringLiteral("1.14"));
    QCOMPARE(first.value(9).type, QStringLiteral("string"));
    QCOMPARE(first.value(9).text, QStringLiteral("DFÜ: Telekom LTE – Größe"));

    const Row& formula = rows[2];
    QCOMPARE(formula.value(0).value, QStringLiteral("2026-12-29"));
    // 23:30:00 to 00:45:30 is 3600 + 900 + 30 seconds; the date stays that of the start.
    QCOMPARE(formula.value(3).value, QStringLiteral("4530"));
    QCOMPARE(formula.value(9).type, QStringLiteral("string"));
    // With formula evaluation on, an unprotected "=1+1" would arrive as a formula showing 2.
    // `endsWith` leaves room for something in front of the comment.
    QVERIFY(formula.value(9).formula.isEmpty());
    QVERIFY(formula.value(9).text.endsWith(QStringLiteral("=1+1")));

    const Row& quoted = rows[3];
    QCOMPARE(quoted.value(9).type, QStringLiteral("string"));
    QVERIFY(quoted.value(9).formula.isEmpty());
    // The comment's own ";" must not split the field, and its quotes must come back single, not
    // doubled as CSV writes them.
    QVERIFY(quoted.value(9).text.endsWith(QStringLiteral("+49 30; \"Büro\"")));
    // Nothing spilled into a further column.
    QVERIFY(quoted.size() <= 10 || quoted.value(10).text.isEmpty());
}

QTEST_GUILESS_MAIN(TestReportCalc)
#include "tst_e2e_report_calc.moc"
