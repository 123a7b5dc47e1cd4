// Times the log viewer on a decade of log: 100,000 lines, offscreen. Prints, never asserts.
#include "bench/BenchLog.h"
#include "core/Clock.h"
#include "core/LogFiles.h"
#include "core/LogLine.h"
#include "core/MessageDisplay.h"
#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "ui/uLogView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int Lines = 100'000;
constexpr int Runs = 5;
constexpr double TargetMs = 300.0;

// About 27 periods a day for ten years up to today, so "akt. Monat" finds a month's worth.
QByteArray generateLog(const QDate& today)
{
    std::mt19937 random(20260315);
    std::uniform_int_distribution<int> seconds(10, 4 * 3600);
    const QDate first = today.addDays(-(Lines / 27));
    QByteArray log;
    log.reserve(Lines * 60);
    for (int i = 0; i < Lines; ++i) {
        const QDate day = first.addDays(i / 27);
        const QDateTime start(day, QTime(0, 0).addSecs((i % 27) * 3000));
        const int elapsed = seconds(random);
        const QString comment = i % 3 ? QStringLiteral("DFÜ: Provider") : QStringLiteral("manuell");
        const TLogEintrag entry = makeLogEntry(toDateTime(start), toDateTime(start.addSecs(elapsed)),
                                               fromSeconds(elapsed), comment);
        log += encodeLine(entry.toLine()) + "\r\n";
    }
    return log;
}

double timeMs(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/zvl");
    SystemClock clock;
    CountingMessages messages;
    LogFiles files(program, messages);
    PosixFile::replace(files.log_file(), generateLog(clock.now().date()));

    TLogView view(files, clock, messages);
    auto* list = view.findChild<QTableView*>(QStringLiteral("ListView1"));
    auto click = [&](const char* name) { view.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    auto clickHeader = [&](int column) {
        QHeaderView* header = list->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };

    struct Step
    {
        const char* name;
        std::function<void()> action;
        std::vector<double> ms;
    };
    std::vector<Step> steps{
        {"Laden und Sortieren (FormShow)", [&] { view.show(); }, {}},
        {"alles", [&] { click("btnGesamt"); }, {}},
        {"akt. Monat", [&] { click("btnMonat"); }, {}},
        {"Spalte sortieren (Datum)", [&] { clickHeader(1); }, {}},
        {"nichts", [&] { click("btnNichts"); }, {}},
        {"Heute", [&] { click("btnTag"); }, {}},
        {"alles, dann Spalte sortieren",
         [&] {
             click("btnGesamt");
             clickHeader(4);
         },
         {}},
        {"Schließen", [&] { view.close(); }, {}},
    };
    int rows = 0;
    for (int run = 0; run < Runs; ++run) {
        for (Step& step : steps) {
            step.ms.push_back(timeMs(step.action));
            rows = std::max(rows, list->model()->rowCount());
        }
    }

    std::printf("Log viewer, %d lines (%d rows listed), median of %d runs, offscreen\n\n", Lines, rows, Runs);
    std::printf("| %-30s | %9s | %9s |        |\n", "action", "ms", "target");
    std::printf("|%s|%s|%s|--------|\n", std::string(32, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str());
    for (const Step& step : steps) {
        const double ms = median(step.ms);
        const std::string name = step.name;
        const bool targeted =
            name != "Heute" && name != "alles, dann Spalte sortieren" && name != "Schließen";
        std::printf("| %-30s | %9.1f | %9s | %-6s |\n", step.name, ms, targeted ? "< 300" : "-",
                    targeted ? (ms < TargetMs ? "ok" : "OVER") : "");
    }
    if (messages.count != 0) {
        std::printf("\n%d message boxes were raised; the generated log should give none.\n", messages.count);
        return 1;
    }
    return 0;
}
