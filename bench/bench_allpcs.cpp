// "Alle PCs" on a table of 1,000,000 rows from 100 PCs over 24 months, on a MariaDB server of the
// benchmark's own: the query through the program's reader, and the window's refresh (query, table
// filled and painted), each beside the same SELECT run by the `mariadb` client. With --shot FILE
// it also saves the window over three PCs as a PNG.
//
//   bench_allpcs <server script> [--shot FILE]

#include "core/Clock.h"
#include "db/AllPcsReader.h"
#include "db/PeriodWriter.h"
#include "settings/LiveSettings.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestServer.h"
#include "ui/statistik/AllPcsWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clocked = std::chrono::steady_clock;
// Odd, so that median() returns a run that was really measured: index 7 / 2 = 3, the fourth of the
// sorted seven.
constexpr int Runs = 7;
// Fixed, because the rows fill() makes, the first month of the statement and the window's clock
// all have to agree. With the real date the periods would drift out of the months asked for.
const QDate Today(2026, 12, 30);

// Gives the window the same day as the one passed to reader.load(), so both ask for the same
// months.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(Today, QTime(12, 0)); }
    qint64 monotonicMs() const override { return 0; }
};

// Sorts a copy, so the caller's order of runs stays as it was. The vector must not be empty; for
// an even count this is the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(Clocked::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - t).count();
}

// True only if bash ended within four minutes with exit code 0; a start that fails or a timeout
// gives false.
bool script(const QString& path, const QString& mode, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {path, mode, dir});
    return p.waitForFinished(240'000) && p.exitCode() == 0;
}

// Builds the table in one INSERT from MariaDB's sequence table seq_0_to_N. seq DIV hosts is the
// time slot and seq MOD hosts the PC, which hostName, an SQL expression, may use as n. With 100
// hosts, seq 250 is slot 2 of PC 50 and starts 2 * step + 50 seconds after the beginning.
// `seconds` is the length of a period, 0 meaning half a step.
void fill(ServerQuery& q, const QString& table, int rows, int hosts, const QString& hostName, int seconds)
{
    q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    q.exec(QStringLiteral("CREATE TABLE %1 (start DATETIME, end DATETIME, comment TEXT, host VARCHAR(64), "
                          "received BIGINT, sent BIGINT, INDEX (start), UNIQUE KEY (host, start))")
               .arg(table));
    // Spread evenly over the 24 months up to today, each PC's periods apart by the same step.
    const qint64 span = QDate(2025, 1, 1).daysTo(Today) * 86400LL;
    // Whole seconds between two periods of one PC. 728 days are 62,899,200 s; at 1,000,000 / 100 =
    // 10,000 periods each, that is 6289 s. Rounding down keeps the last start inside the span.
    // There must be at least as many rows as hosts, or the divisor is 0.
    const qint64 step = span / (rows / hosts);
    // The arg() calls follow the numbers of the markers, %1 first. Periods of one PC start a whole
    // step apart, so the unique key on host and start holds, and the default length of 6289 / 2 =
    // 3144 s keeps them from overlapping.
    const QString sql =
        QStringLiteral("INSERT INTO %1 SELECT s, s + INTERVAL %2 SECOND, 'DFÜ: Netz', %6, r, t "
                       "FROM (SELECT '2025-01-01 00:00:00' + INTERVAL (seq DIV %3) * %4 SECOND + "
                       "INTERVAL (seq MOD %3) SECOND AS s, seq MOD %3 AS n, (seq MOD 997) * 250000 AS r, "
                       "(seq MOD 991) * 20000 AS t "
                       "FROM seq_0_to_%5) AS x")
            .arg(table)
            .arg(seconds > 0 ? seconds : step / 2)
            .arg(hosts)
            .arg(step)
            .arg(rows - 1)
            .arg(hostName);
    const QString error = q.exec(sql);
    // A failed INSERT is reported and the run goes on; the row count that main prints next shows
    // what the table holds.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
    }
}

// One run of the `mariadb` client, process start included; `lines` the rows it printed.
double clientMs(const TestServer& s, const QByteArray& statement, qsizetype& lines)
{
    QProcess p;
    const auto t = Clocked::now();
    // --no-defaults has to be the first option and keeps the user's option files out of the
    // figure. The password is joined to -p, since the client would take a separate argument for
    // the database name.
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
             QString::number(s.port), QStringLiteral("-u"), s.user, QStringLiteral("-p") + s.password,
             s.database, QStringLiteral("-e"), QString::fromUtf8(statement)});
    p.waitForFinished(120'000);
    // Taken before the output is read and counted, so that this work stays out of the figure.
    const double ms = msSince(t);
    // The client prints the column names as its first line, hence one less than the line breaks.
    // No output at all gives -1.
    lines = p.readAllStandardOutput().count('\n') - 1;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_allpcs <mariadb-test-server.sh> [--shot FILE]\n");
        return 2;
    }
    // indexOf gives -1 without the option, and index 0 is the program itself. A --shot with no
    // file name after it counts as not given.
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args[shotAt + 1] : QString();
    QTemporaryDir dir;
    const QString serverDir = dir.filePath(QStringLiteral("server"));
    if (!script(args[1], QStringLiteral("start"), serverDir)) {
        return 1;
    }
    // Has to be set before TestServer::fromEnvironment() is called; the file lies in the directory
    // the script was given.
    qputenv("ZVL_DB_ENV", (serverDir + QStringLiteral("/server.env")).toUtf8());
    const TestServer server = TestServer::fromEnvironment();
    if (!server.unavailable.isEmpty()) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(server.unavailable));
        return 1;
    }
    {
        // The block ends this connection before anything is timed.
        ServerQuery q(server);
        fill(q, QStringLiteral("viele"), 1'000'000, 100, QStringLiteral("CONCAT('pc', n)"), 0);
        // ELT counts from 1, so n = 0 gives 'Küche'. 900 rows for 3 PCs are 300 periods each, here
        // of 5400 s instead of half a step.
        fill(q, QStringLiteral("drei"), 900, 3, QStringLiteral("ELT(n + 1, 'Küche', 'Büro', 'Kinderzimmer')"),
             5400);
        std::printf("rows: %s\n",
                    qPrintable(q.rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT host) FROM viele"))
                                   .value(0)
                                   .join(QStringLiteral(" from hosts: "))));
    }

    RecordingMessages messages;
    const QString ini = dir.filePath(QStringLiteral("zvl.ini"));
    LiveSettings settings(ini, messages);
    DatabaseSettings db;
    db.server = server.host;
    db.login = server.user;
    db.password = server.password;
    db.database = server.database;
    db.table = QStringLiteral("viele");
    settings.editDatabase(db);
    AllPcsReader reader(settings);
    FixedClock clock;
    AllPcsWindow window(reader, clock);

    // The client and the direct select both run this very text, so their times can be compared.
    const QByteArray statement = allPcsStatement(db.table, allPcsFirstMonth(Today));
    qsizetype clientRows = 0;
    qsizetype readerRows = 0;
    // Connected before the window is shown, so that the first answer is counted too. Each answer
    // overwrites the number, and the last one is printed.
    QObject::connect(&reader, &AllPcsReader::loaded,
                     [&readerRows](const AllPcsFigures& f) { readerRows = f.rows.size(); });
    window.show();
    // Whatever the window asks for on being shown is answered and handled here, so that it does
    // not fall into the first timed run.
    reader.waitForAnswers(60'000);
    QApplication::processEvents();
    auto* refreshButton = window.findChild<QPushButton*>(QStringLiteral("btnRefresh"));

    // A connection of its own, for the select without the reader and its signal.
    PeriodWriter writer;
    writer.connect(server.host, server.user, server.password, server.database, server.port);

    // Interleaved, so that the machine's load falls on all of them alike.
    std::vector<double> clientRuns, select, query, refresh;
    for (int i = 0; i < Runs; ++i) {
        clientRuns.push_back(clientMs(server, statement, clientRows));
        {
            QList<QList<QByteArray>> rows;
            const auto t = Clocked::now();
            writer.select(statement, rows);
            select.push_back(msSince(t));
        }
        {
            QEventLoop loop;
            // Queued, so that quit() arrives through the event loop: a signal sent before exec()
            // runs is not lost, and slots connected directly have finished by then.
            QObject::connect(&reader, &AllPcsReader::loaded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
            const auto t = Clocked::now();
            reader.load(Today);
            loop.exec();
            query.push_back(msSince(t));
        }
        {
            QEventLoop loop;
            QObject::connect(&reader, &AllPcsReader::loaded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
            const auto t = Clocked::now();
            refreshButton->click();
            loop.exec();
            // Paints at once instead of leaving it to a later paint event, which would fall
            // outside the time.
            window.repaint();
            refresh.push_back(msSince(t));
        }
    }
    const double client = median(clientRuns);
    const double q = median(query);
    const double r = median(refresh);
    std::printf("groups: client %lld, reader %lld\n", static_cast<long long>(clientRows),
                static_cast<long long>(readerRows));
    std::printf("mariadb client, same SELECT (process start included): %.1f ms\n", client);
    std::printf("the program's select alone, on this thread: %.1f ms (%.2f x the client)\n", median(select),
                median(select) / client);
    std::printf("reader query (the signal, emitted on the window's thread): %.1f ms (%.2f x the client)\n", q,
                q / client);
    std::printf("window refresh (query, table, paint): %.1f ms (%.2f x the client)\n", r, r / client);

    // Done after the timed runs, because it points the settings at the small table. The click
    // loads the new rows, and the pending events are handled before the window is grabbed.
    if (!shot.isEmpty()) {
        db.table = QStringLiteral("drei");
        settings.editDatabase(db);
        refreshButton->click();
        reader.waitForAnswers(60'000);
        QApplication::processEvents();
        window.grab().save(shot);
        std::printf("screenshot: %s\n", qPrintable(shot));
    }
    window.hide();
    // The server's files lie in `dir`, which is deleted when main returns, so the server has to
    // stop first.
    script(args[1], QStringLiteral("stop"), serverDir);
    return 0;
}
