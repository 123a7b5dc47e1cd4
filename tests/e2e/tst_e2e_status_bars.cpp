// `zvl status` in the status bars that run it, each the real program from Debian: i3blocks (its
// output read as i3bar reads it), polybar on Xvfb and waybar on a headless sway (what they draw
// read back from a screenshot by tesseract, the class's colour from waybar's CSS).
#include "tests/e2e/Command.h"
#include "tests/e2e/SwayDesktop.h"
#include "tests/support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The hour of 30.12. is what the tests expect as "Heute 01:00:00", so the program has to take
// 30.12.2026 as today. The half hour of the day before counts towards the month alone: 1:00:00 +
// 0:30:00 = 1:30:00.
const QByteArray Log = "Mi.;30.12.2026;10:00:00;11:00:00;1:00:00;DFÜ: Telekom LTE\r\n"
                       "Di.;29.12.2026;10:00:00;10:30:00;0:30:00;\r\n";
// This month holds 1:30:00: past the warning share of 1:40, used up at 1:30.
const QByteArray Warning = "[statistik]\nstat_allowance=1:40\nstat_warn_percent=80\n";
// Exactly the 90 minutes logged: reaching the allowance, not passing it, must already count as
// used up. Under the settings above, 80 % of 100 minutes is 80, so the same 90 minutes lie between
// the warning and the end.
const QByteArray UsedUp = "[statistik]\nstat_allowance=1:30\n";

// A copy of the program with its files, readable by every user (waybar runs as `nobody`).
class StatusProgram
{
public:
    // QTemporaryDir makes its folder accessible to its owner alone; without 0755 another user
    // could neither enter it nor run the copy.
    StatusProgram()
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        // QFile::copy takes the permissions along, so the copy stays executable.
        QFile::copy(qEnvironmentVariable("ZVL_BINARY"), path());
        write("zvl.log", Log);
        // Empty settings set no allowance, so a test starts without warning unless it writes its
        // own.
        write("zvl.ini", "");
    }
    QString path() const { return m_dir.filePath(QStringLiteral("zvl")); }
    QString dir() const { return m_dir.path(); }
    // Replaces a file in one step: the bytes go to a ".new" file beside it, which is then renamed
    // over the old one. A `status` reading at that moment sees the old content or the new, not a
    // half-written file. If opening or writing fails, the old file stays.
    void write(const char* name, const QByteArray& bytes) const
    {
        const QString file = m_dir.filePath(QLatin1String(name));
        QFile f(file + QStringLiteral(".new"));
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) {
            // Closing flushes QFile's buffer; a rename before it could put an incomplete file in
            // place.
            f.close();
            ::chmod(QFile::encodeName(f.fileName()).constData(), 0644);
            ::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(file).constData());
        }
    }
    // Adds to the log in place instead of replacing it. The line has to bring its own "\r\n".
    void append(const QByteArray& line) const
    {
        QFile f(m_dir.filePath(QStringLiteral("zvl.log")));
        if (f.open(QIODevice::Append)) {
            f.write(line);
        }
    }

private:
    // Deletes the folder when it goes. The tests declare their StatusProgram before the processes
    // that use it, so those are destroyed first.
    QTemporaryDir m_dir;
};

// Names a socket that does not exist in `dir`, so `zvl status` reaches no session bus and has to
// answer from the files there. Just removing the variable could let a bus library look for a
// default bus.
QProcessEnvironment withoutBus(const QString& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir + "/no-bus");
    return env;
}

// The text tesseract reads in `area` of `image`, enlarged for it.
QString readText(const QImage& image, const QRect& area, const QString& workDir)
{
    const QString png = workDir + QStringLiteral("/ocr.png");
    // Three times the size in both directions, so a bar of 400x30 becomes 1200x90: screen text is
    // small for tesseract.
    image.copy(area).scaled(area.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png);
    const CommandResult r =
        runCommand(QStringLiteral("tesseract"),
                   {png, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("7")});
    // simplified() drops the line break at the end and joins runs of blanks, so callers can
    // compare the whole text. Without output the result is empty, and a polling caller tries
    // again.
    return QString::fromUtf8(r.out).simplified();
}

// Counts exact matches only: the blended edges of letters drawn on a background do not count as
// that background. `area` has to lie within the image.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // QRect::bottom() is the last row inside, hence <=: a height of 30 from 0 gives rows 0 to 29.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

// Names the first tool not found in PATH; an empty string means that all are there.
QString missing(const QStringList& tools)
{
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return tool + QStringLiteral(" is not installed");
        }
    }
    return {};
}

} // namespace

// The tests share no state: each has its own folder and its own processes, so each can run alone.
class TestStatusBars : public QObject
{
    Q_OBJECT

private slots:
    void i3blocksShowsTheBlockAndMarksItUrgentOnceUsedUp();
    void polybarShowsTheLineAndFollowsTheLog();
    void waybarShowsTheTextAndColoursTheClass();
};

void TestStatusBars::i3blocksShowsTheBlockAndMarksItUrgentOnceUsedUp()
{
    if (const QString why = missing({QStringLiteral("i3blocks")}); !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    StatusProgram program;
    program.write("zvl.ini", Warning);
    // With interval=1 i3blocks runs the command anew each second, so changed settings show without
    // a restart.
    program.write("i3blocks.conf",
                  QStringLiteral("[zvl]\ncommand='%1' status --format i3blocks\ninterval=1\n")
                      .arg(program.path())
                      .toUtf8());
    QProcess bar;
    bar.setProcessEnvironment(withoutBus(program.dir()));
    dieWithTest(bar);
    bar.start(QStringLiteral("i3blocks"),
              {QStringLiteral("-c"), program.dir() + QStringLiteral("/i3blocks.conf")});
    // As i3bar reads it: a header, then one JSON array of blocks a line, each after a comma.
    const auto nextBlock = [&bar]() -> QJsonObject {
        QJsonObject found;
        waitUntil(
            [&] {
                // canReadLine() leaves a line that has only partly arrived in the buffer until its
                // rest is there.
                while (bar.canReadLine()) {
                    QByteArray line = bar.readLine().trimmed();
                    // ",[{...}]" is no JSON until the comma is gone. The lone "[" that opens the
                    // endless array does not parse either; it gives an empty array and is passed
                    // over.
                    if (line.startsWith(',')) {
                        line.remove(0, 1);
                    }
                    for (const QJsonValue& block : QJsonDocument::fromJson(line).array()) {
                        if (block.toObject().value("name").toString() == QLatin1String("zvl")) {
                            found = block.toObject();
                        }
                    }
                    // Stops at the first line with the block and leaves later ones unread, so the
                    // next call gets the oldest unread state, not the newest.
                    if (!found.isEmpty()) {
                        return true;
                    }
                }
                // A bar that has ended ends the wait too; the block returned is then empty.
                return bar.state() == QProcess::NotRunning;
            },
            15000, 100);
        return found;
    };
    QVERIFY(bar.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bar.canReadLine(), 10000);
    // The header has to be read before nextBlock(), which would swallow it: it is an object and so
    // yields no blocks.
    QCOMPARE(QJsonDocument::fromJson(bar.readLine()).object().value("version").toInt(), 1);
    const QJsonObject warning = nextBlock();
    QCOMPARE(warning.value("full_text").toString(), QStringLiteral("Heute 01:00:00"));
    QCOMPARE(warning.value("short_text").toString(), QStringLiteral("01:00:00"));
    QCOMPARE(warning.value("color").toString(), QStringLiteral("#FFAA00"));
    QVERIFY(!warning.value("urgent").toBool());

    program.write("zvl.ini", UsedUp);
    QJsonObject urgent;
    // Blocks printed before the new settings may still be waiting, so blocks are taken until one
    // is urgent. If the bar dies, the comparisons below fail on an empty block.
    QVERIFY(waitUntil(
        [&] {
            urgent = nextBlock();
            return urgent.value("urgent").toBool() || bar.state() == QProcess::NotRunning;
        },
        15000));
    QCOMPARE(urgent.value("color").toString(), QStringLiteral("#FF5555"));
    QCOMPARE(urgent.value("full_text").toString(), QStringLiteral("Heute 01:00:00"));
}

void TestStatusBars::polybarShowsTheLineAndFollowsTheLog()
{
    if (const QString why =
            missing({QStringLiteral("polybar"), QStringLiteral("Xvfb"), QStringLiteral("tesseract")});
        !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    StatusProgram program;
    QProcess xvfb;
    dieWithTest(xvfb);
    // With -displayfd 1 Xvfb chooses a free display itself and prints its number once it is ready.
    // Reading that line is therefore also the wait for the server: "7" becomes ":7".
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("800x100x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 15000);
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());
    // `tail = true` makes polybar take each line of the lasting --follow command as the new text.
    program.write("polybar.ini", QStringLiteral("[bar/zvl]\nwidth = 100%\nheight = 30\nbackground = #202020\n"
                                                "foreground = #FFFFFF\nfont-0 = DejaVu Sans:size=12;2\n"
                                                "modules-left = zvl\n\n[module/zvl]\ntype = custom/script\n"
                                                "exec = '%1' status --format polybar --follow\ntail = true\n")
                                     .arg(program.path())
                                     .toUtf8());
    QProcessEnvironment env = withoutBus(program.dir());
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess bar;
    bar.setProcessEnvironment(env);
    // Puts polybar's error messages into what readAll() shows if the text never appears.
    bar.setProcessChannelMode(QProcess::MergedChannels);
    dieWithTest(bar);
    bar.start(QStringLiteral("polybar"),
              {QStringLiteral("-c"), program.dir() + QStringLiteral("/polybar.ini"), QStringLiteral("zvl")});
    const auto barText = [&] {
        const CommandResult shot = runCommand(
            QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                       QStringLiteral("root"), program.dir() + QStringLiteral("/bar.png")});
        // The crop is the left half of the 800 pixel screen at the bar's height of 30, where
        // modules-left draws. A failed screenshot gives an empty text, so the wait goes on.
        return shot.ok() ? readText(QImage(program.dir() + QStringLiteral("/bar.png")), QRect(0, 0, 400, 30),
                                    program.dir())
                         : QString();
    };
    QString text;
    QVERIFY2(waitUntil([&] { return (text = barText()) == QLatin1String("Heute 01:00:00"); }, 40000, 500),
             qPrintable(text + QLatin1Char('\n') + QString::fromLocal8Bit(bar.readAll())));
    // One more minute today: 1:00:00 + 0:01:00 has to show as 01:01:00 through the same --follow
    // process.
    program.append("Mi.;30.12.2026;12:00:00;12:01:00;0:01:00;\r\n");
    QVERIFY2(waitUntil([&] { return (text = barText()) == QLatin1String("Heute 01:01:00"); }, 40000, 500),
             qPrintable(text));
    QDir().mkpath(qEnvironmentVariable("E2E_SHOTS"));
    QFile::copy(program.dir() + QStringLiteral("/bar.png"),
                qEnvironmentVariable("E2E_SHOTS") + "/status-polybar.png");
}

void TestStatusBars::waybarShowsTheTextAndColoursTheClass()
{
    if (const QString why = missing({QStringLiteral("tesseract")}); !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    PrivateBus bus(true);
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    StatusProgram program;
    program.write("zvl.ini", "");
    SwayDesktop sway(bus.address());
    // These two have to equal the CSS colours below exactly, since pixelsOf() allows no tolerance.
    const QColor idle(0x00, 0x66, 0x00);
    const QColor critical(0xCC, 0x00, 0x00);
    // "return-type": "json" makes waybar take text and class from each line; the class selects the
    // CSS rule. The warning has a third colour, so it cannot pass for critical.
    sway.setPanelConfig(QStringLiteral(R"({
    "layer": "top", "position": "top", "height": 30,
    "modules-left": ["custom/zvl"], "modules-right": ["tray"],
    "custom/zvl": { "exec": "'%1' status --format waybar --follow", "return-type": "json" }
})")
                            .arg(program.path())
                            .toUtf8(),
                        "* { border: none; border-radius: 0; min-height: 0; margin: 0; padding: 0; "
                        "font-family: 'DejaVu Sans'; font-size: 16px; }\n"
                        "window#waybar { background: #202020; color: #ffffff; }\n"
                        "#custom-zvl { padding: 0 8px; }\n"
                        "#custom-zvl.idle { background: #006600; }\n"
                        "#custom-zvl.warning { background: #cc6600; }\n"
                        "#custom-zvl.critical { background: #cc0000; }\n");
    if (const QString why = sway.start(); !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    QVERIFY2(sway.startPanel().isEmpty(), qPrintable(sway.logs()));
    // The left half holds the module; the tray sits at the right.
    const QRect barArea(0, 0, SwayDesktop::Width / 2, SwayDesktop::BarHeight);
    QImage shot;
    QString text;
    // Read until the bar has drawn the text too: a frame may show the colour first.
    QVERIFY2(waitUntil(
                 [&] {
                     shot = sway.screenshot();
                     // Checking the colour first spares a tesseract run on frames without the
                     // module.
                     if (shot.isNull() || pixelsOf(shot, barArea, idle) <= 200) {
                         return false;
                     }
                     text = readText(shot, barArea, program.dir());
                     return text.contains(QStringLiteral("01:00:00"));
                 },
                 40000, 500),
             qPrintable(text + QLatin1Char('\n') + sway.logs()));
    QDir().mkpath(qEnvironmentVariable("E2E_SHOTS"));
    shot.save(qEnvironmentVariable("E2E_SHOTS") + QStringLiteral("/status-waybar-idle.png"));

    program.write("zvl.ini", UsedUp);
    QVERIFY2(waitUntil(
                 [&] {
                     shot = sway.screenshot();
                     // Demanding that no idle pixel is left rejects a frame caught between the two
                     // colours.
                     return !shot.isNull() && pixelsOf(shot, barArea, critical) > 200 &&
                            pixelsOf(shot, barArea, idle) == 0;
                 },
                 40000, 500),
             qPrintable(sway.logs()));
    shot.save(qEnvironmentVariable("E2E_SHOTS") + QStringLiteral("/status-waybar-critical.png"));
}

// The test needs no display of its own: a QCoreApplication is enough for QProcess and QImage.
QTEST_GUILESS_MAIN(TestStatusBars)
#include "tst_e2e_status_bars.moc"
