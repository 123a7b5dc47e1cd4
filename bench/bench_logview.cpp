// Times the log viewer, offscreen, on logs of 100,000, 1,000,000 and 2,000,000 lines of three
// periods a day, beside `wc -l` and `sort` of the same file. Prints, never asserts.
//
// Each size runs in a child process of its own, so that its memory figures are its own: the
// resident memory before the first opening (after one opening on a one-line log, so that what
// Qt sets up once counts as idle), with the viewer open, the peak while opening, and after the
// viewer closed.
#include "bench/BenchLog.h"
#include "core/Clock.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "ui/uLogView.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// printRow() takes the second and third entry for its growth column, so the third has to stay
// twice the second for its 2M/1M heading to hold.
constexpr qint64 Sizes[] = {100'000, 1'000'000, 2'000'000};
// Used for the viewer and the shell commands alike. Odd, so that the median is a real run: index 5
// / 2 = 2 of the sorted values.
constexpr int Runs = 5;
// In the order of the log's columns. measure() indexes it up to LogColumnCount, so it needs an
// entry for each column. The names are also part of the keys under which the child prints and main
// looks up the sort times.
const char* const ColumnNames[] = {"Tag", "Datum", "Startzeit", "Stoppzeit", "Dauer", "Kommentar"};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy; there must be at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Until the events the action caused are handled, painting included.
double timeMs(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    QCoreApplication::processEvents();
    return msSince(start);
}

// The start of the shell is part of each time, as the whole command is timed from outside.
double commandMs(const QString& command)
{
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        ms.push_back(msSince(start));
    }
    return median(ms);
}

// VmRSS or VmHWM of this process in MB.
double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // `field` is given with its colon. For "VmRSS:", 6 characters and the tab after them are cut,
    // which leaves "12288 kB"; the number before the blank, divided by 1024, is 12 MB. A field
    // that is not there gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// On Linux, writing 5 to clear_refs sets the peak VmHWM back to the present resident size, so that
// the next reading covers only what happens from here on. The buffered byte goes out when `refs`
// is closed at the end of the function.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// One size: opens the viewer on `dir`'s log and prints "name value" lines.
int measure(const QString& program, const QString& bigLog)
{
    SystemClock clock;
    CountingMessages messages;
    LogFiles files(program, messages);
    // The first opening needs a log, and one line keeps the memory it takes out of the idle
    // figure.
    PosixFile::replace(files.log_file(), logLines(1, clock.now().date()));

    TLogView view(files, clock, messages);
    // The list and the buttons are found by object name. A name changed in the viewer has to be
    // changed here too, as the pointers are used unchecked.
    auto* list = view.findChild<QTableView*>(QStringLiteral("ListView1"));
    auto click = [&](const char* name) { view.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    auto clickHeader = [&](int column) {
        QHeaderView* header = list->horizontalHeader();
        // Ten pixels inside the left edge, so that the click lands in the section and not on the
        // border where columns are resized.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        // Goes to the viewport, since that is the widget of a header view that receives the mouse.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    timeMs([&] { view.show(); });
    timeMs([&] { view.close(); });
    // QFile::rename does not overwrite an existing file, so the one-line log has to go first.
    QFile::remove(files.log_file());
    QFile::rename(bigLog, files.log_file());

    std::map<std::string, std::vector<double>> ms;
    // Read after the first opening and closing but before the big log is opened; the other memory
    // figures are compared with this one.
    const double idle = statusMb("VmRSS:");
    double open = 0, peak = 0, sortPeak = 0;
    for (int run = 0; run < Runs; ++run) {
        // Keeps what earlier steps needed out of the peak of this opening.
        resetPeak();
        ms["open"].push_back(timeMs([&] { view.show(); }));
        // Memory is read in the first run only, because later openings can reuse what the process
        // already holds and would show less growth.
        if (run == 0) {
            open = statusMb("VmRSS:");
            peak = statusMb("VmHWM:");
        }
        // The highest peak any column's sort reaches, over the viewer open.
        for (int column = 0; run == 0 && column < LogColumnCount; ++column) {
            // Each column starts from a fresh peak, and the largest of them is kept. These extra
            // sorts are not timed.
            resetPeak();
            clickHeader(column);
            QCoreApplication::processEvents();
            sortPeak = std::max(sortPeak, statusMb("VmHWM:"));
        }
        ms["alles"].push_back(timeMs([&] { click("btnGesamt"); }));
        ms["nichts"].push_back(timeMs([&] { click("btnNichts"); }));
        ms["akt. Monat"].push_back(timeMs([&] { click("btnMonat"); }));
        // The timed sorts that follow run in the state this button leaves; the one after btnGesamt
        // is listed on its own.
        ms["Heute"].push_back(timeMs([&] { click("btnTag"); }));
        for (int column = 0; column < LogColumnCount; ++column) {
            ms[std::string("sort ") + ColumnNames[column]].push_back(timeMs([&] { clickHeader(column); }));
        }
        click("btnGesamt");
        // Counted from 0, so 4 is Dauer, the same field as the fifth of the sort command in
        // runSize().
        ms["alles, sort Dauer"].push_back(timeMs([&] { clickHeader(4); }));
        ms["Neu laden"].push_back(timeMs([&] { click("btnRefresh"); }));
        // The viewer must be closed at the end of each run, so that the next show() is an opening
        // again.
        ms["close"].push_back(timeMs([&] { view.close(); }));
    }
    // runSize() reads these lines back: the value follows the last blank, or the tab in a line
    // that starts with "ms ". The names must match the keys main asks for. The last figure is read
    // here, after the final close.
    std::printf("rss idle %.1f\nrss open %.1f\nrss peak %.1f\nrss sort peak %.1f\nrss closed %.1f\n", idle,
                open, peak, sortPeak, statusMb("VmRSS:"));
    for (const auto& [name, values] : ms) {
        std::printf("ms %s\t%.1f\n", name.c_str(), median(values));
    }
    std::printf("boxes %d\n", messages.count);

    // Any message box makes the child fail, as the times may then belong to something other than
    // the full log.
    return messages.count == 0 ? 0 : 1;
}

using Figures = std::map<std::string, double>;

// 0 for a figure a failed child did not give.
double get(const Figures& figures, const std::string& key)
{
    // Searched rather than indexed, as operator[] would insert the key and cannot be used on a
    // const map.
    const auto found = figures.find(key);
    return found == figures.end() ? 0.0 : found->second;
}

// The commands must run before the child, which moves the log to the viewer's own file name. What
// the child prints and what is measured here end up in one map.
Figures runSize(const QString& self, qint64 lines)
{
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/big.log");
    const QByteArray bytes = logLines(lines, QDate::currentDate());
    PosixFile::replace(log, bytes);
    Figures figures;
    // In units of 1024 * 1024 bytes, like statusMb(), so that the ratios of memory to file size
    // hold.
    figures["file MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    figures["wc -l"] = commandMs(QStringLiteral("wc -l '%1' >/dev/null").arg(log));
    // Sorts by the fifth field, the duration, in plain byte order and on one thread, as the
    // reference for the viewer's sorts.
    figures["sort"] =
        commandMs(QStringLiteral("LC_ALL=C sort -t';' -k5,5 --parallel=1 '%1' >/dev/null").arg(log));

    QProcess child;
    // Only the error output is passed through; the standard output is kept for the parsing below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--measure"), dir.path() + QStringLiteral("/zvl"), log});
    // Waits without a limit, since opening and sorting the largest log several times can take
    // longer than the default 30 seconds.
    child.waitForFinished(-1);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // "rss sort peak 210.5" is cut at its last blank into "rss sort peak" and 210.5, and "ms
        // sort Dauer", tab, "12.3" at the tab into "ms sort Dauer" and 12.3.
        const qsizetype cut = line.lastIndexOf(line.startsWith("ms ") ? '\t' : ' ');
        // Drops the empty piece after the last line break and lines without a separator.
        if (cut > 0) {
            figures[line.left(cut).toStdString()] = line.mid(cut + 1).toDouble();
        }
    }
    if (child.exitCode() != 0) {
        std::printf("The child for %lld lines failed (exit %d, %g message boxes).\n", lines, child.exitCode(),
                    figures["boxes"]);
    }
    return figures;
}

// One row of the table, with a cell per size. `value` works the figure out of a size's map, so
// that ratios need no entry of their own.
void printRow(const char* name, const std::vector<Figures>& all,
              const std::function<double(const Figures&)>& value, const char* format = "%10.1f")
{
    std::printf("| %-28s |", name);
    for (const Figures& f : all) {
        char cell[32];
        std::snprintf(cell, sizeof cell, format, value(f));
        std::printf(" %10s |", cell);
    }
    // Growth from 1M to 2M lines: 2.0 is linear.
    const double a = all.size() == 3 ? value(all[1]) : 0.0, b = a > 0 ? value(all[2]) : 0.0;
    // Stays 0.00 when there are not three sizes, as with --lines, or when the value for 1M is 0.
    // 400 ms and 820 ms would give 2.05.
    std::printf(" %6.2f |\n", a > 0 ? b / a : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is made, which chooses its platform then. The children
    // inherit both variables.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C");
    QApplication app(argc, argv);
    // The program starts itself again this way from runSize(); such a child measures one log and
    // prints no table.
    if (argc == 4 && qstrcmp(argv[1], "--measure") == 0) {
        return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    // "--lines N" measures that size alone.
    std::vector<qint64> sizes(std::begin(Sizes), std::end(Sizes));
    if (argc == 3 && qstrcmp(argv[1], "--lines") == 0) {
        sizes = {QByteArray(argv[2]).toLongLong()};
    }
    std::vector<Figures> all;
    for (const qint64 lines : sizes) {
        // One after the other, so that no child's load disturbs the times of another.
        all.push_back(runSize(QCoreApplication::applicationFilePath(), lines));
    }
    std::printf("Log viewer, offscreen, three periods a day; ms are medians of %d runs\n(memory added and "
                "peaks over the idle RSS, in MB like the file)\n\n",
                Runs);
    std::printf("| %-28s |", "lines");
    for (const qint64 lines : sizes) {
        std::printf(" %10s |", QLocale(QLocale::English).toString(lines).toLatin1().constData());
    }
    // 30 dashes are the 28 characters of the name column and its two blanks; the 12 and 8 below
    // fit the other cells in the same way.
    std::printf(" 2M/1M  |\n|%s|", std::string(30, '-').c_str());
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%s|", std::string(12, '-').c_str());
    }
    std::printf("--------|\n");
    // The function returned holds only the pointer, so the text of the key must live until the row
    // is printed. Literals do, and a temporary string does until the end of the printRow() call it
    // is made in.
    const auto is = [](const char* key) { return [key](const Figures& f) { return get(f, key); }; };
    printRow("file MB", all, is("file MB"));
    printRow("wc -l ms", all, is("wc -l"));
    printRow("sort -k5,5 ms", all, is("sort"));
    printRow("open ms", all, is("ms open"));
    printRow(
        "open / wc -l", all, [](const Figures& f) { return get(f, "ms open") / get(f, "wc -l"); }, "%10.2f");
    printRow(
        "open / sort", all, [](const Figures& f) { return get(f, "ms open") / get(f, "sort"); }, "%10.2f");
    for (const char* action : {"alles", "nichts", "akt. Monat", "Heute"}) {
        printRow((std::string(action) + " ms").c_str(), all, is((std::string("ms ") + action).c_str()));
    }
    // The slowest column of each size, in the order of `all`, gathered while the sort rows are
    // printed and used by the ratio to the sort command further down.
    std::vector<double> worstSort(all.size());
    for (const char* column : ColumnNames) {
        const std::string key = std::string("ms sort ") + column;
        printRow((std::string("sort ") + column + " ms").c_str(), all, is(key.c_str()));
        for (size_t i = 0; i < all.size(); ++i) {
            worstSort[i] = std::max(worstSort[i], is(key.c_str())(all[i]));
        }
    }
    printRow("alles, sort Dauer ms", all, is("ms alles, sort Dauer"));
    // The position of `f` is worked out from its address. That holds because printRow() passes
    // references to the elements of `all` itself; with copies the index would be meaningless.
    printRow(
        "slowest sort / sort cmd", all,
        [&](const Figures& f) { return worstSort[&f - all.data()] / get(f, "sort"); }, "%10.2f");
    printRow("Neu laden ms", all, is("ms Neu laden"));
    printRow("close ms", all, is("ms close"));
    printRow("RSS idle MB", all, is("rss idle"));
    printRow("RSS open MB", all, is("rss open"));
    printRow(
        "RSS open / file", all, [](const Figures& f) { return get(f, "rss open") / get(f, "file MB"); },
        "%10.2f");
    printRow("RSS peak MB", all, is("rss peak"));
    printRow(
        "RSS peak / file", all, [](const Figures& f) { return get(f, "rss peak") / get(f, "file MB"); },
        "%10.2f");
    // Only what the opened log added: 60 MB idle and 160 MB open with a file of 50 MB give 2.00.
    printRow(
        "added while open / file", all,
        [](const Figures& f) { return (get(f, "rss open") - get(f, "rss idle")) / get(f, "file MB"); },
        "%10.2f");
    printRow("RSS peak sorting MB", all, is("rss sort peak"));
    printRow(
        "peak sorting over idle / file", all,
        [](const Figures& f) { return (get(f, "rss sort peak") - get(f, "rss idle")) / get(f, "file MB"); },
        "%10.2f");
    printRow("RSS after close MB", all, is("rss closed"));
    // 1.00 would mean that the process is back at its idle size after the last close; more is
    // memory it still holds.
    printRow(
        "after close / idle", all, [](const Figures& f) { return get(f, "rss closed") / get(f, "rss idle"); },
        "%10.2f");
    return 0;
}
