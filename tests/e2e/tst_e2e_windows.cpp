// Every window within reach where no notification area is, under the real window managers: the
// main window's right-click menu (and the menu key), `zvl --show` and the desktop entry's actions
// bring up each window, also one the window manager minimised, normal, mapped and active.
#include "tests/e2e/Command.h"
#include "tests/e2e/LaterStart.h"
#include "tests/e2e/ProgramWindows.h"
#include "tests/e2e/Scenario.h"
#include "tests/support/PrivateBus.h"

#include <QtTest>

using namespace ProgramWindows;
using namespace LaterStart;

namespace {

constexpr int WindowWaitMs = 10000;
constexpr int MenuPauseMs = 800;
// Where pJetzt is, in the main window: nothing there takes a right click for itself.
constexpr QPoint ClockInMainWindow(171, 86);

struct Entry
{
    const char* key; // the menu entry's mnemonic
    QString title;   // its window's caption
    QString name;    // for `zvl --show`
};

const QList<Entry> Entries{{"i", QStringLiteral("Info"), QStringLiteral("info")},
                           {"l", LogViewTitle, QStringLiteral("logview")},
                           {"s", QStringLiteral("Statistik"), QStringLiteral("statistik")},
                           {"m", QStringLiteral("MySQL-Eigenschaften"), QStringLiteral("mysql")}};

// A window manager on the scenario's display, with a session bus of its own (KWin will not run
// without one).
class WindowManager
{
public:
    WindowManager(QString program, const Desktop& desktop, const QString& dir)
        : m_program(std::move(program)), m_desktop(desktop), m_dir(dir)
    {}
    ~WindowManager()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString unavailableReason() const
    {
        return QStandardPaths::findExecutable(m_program).isEmpty()
                   ? m_program + QStringLiteral(" is not installed (Debian packages kwin-x11, xfwm4)")
                   : QString();
    }

    QString start()
    {
        if (!m_bus.unavailableReason().isEmpty()) {
            return m_bus.unavailableReason();
        }
        QProcessEnvironment env = m_desktop.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("HOME"), m_dir);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir + QStringLiteral("/wm-config"));
        env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir + QStringLiteral("/wm.log"));
        dieWithTest(m_process);
        const QStringList args =
            m_program == QLatin1String("xfwm4")
                ? QStringList{QStringLiteral("--replace"), QStringLiteral("--compositor=off")}
                : QStringList{QStringLiteral("--replace")};
        m_process.start(m_program, args);
        // A window manager says so on the root window once it manages the screen.
        const bool up = waitUntil(
            [&] {
                return runCommand(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}, 5000,
                                  m_desktop.environment())
                    .out.contains("window id");
            },
            20000, 200);
        return up && m_process.state() == QProcess::Running
                   ? QString()
                   : m_program + QStringLiteral(" did not start, see ") + m_dir + QStringLiteral("/wm.log");
    }

private:
    QString m_program;
    const Desktop& m_desktop;
    QString m_dir;
    PrivateBus m_bus;
    QProcess m_process;
};

QString xprop(const Desktop& desktop, WindowId window, const QString& property)
{
    return QString::fromLatin1(runCommand(QStringLiteral("xprop"), {"-id", QString::number(window), property},
                                          5000, desktop.environment())
                                   .out);
}

WindowId activeWindow(const Desktop& desktop)
{
    return runCommand(QStringLiteral("xdotool"), {"getactivewindow"}, 5000, desktop.environment())
        .out.trimmed()
        .toULongLong();
}

bool isViewable(const Desktop& desktop, WindowId window)
{
    return runCommand(QStringLiteral("xwininfo"), {"-id", QString::number(window)}, 5000,
                      desktop.environment())
        .out.contains("IsViewable");
}

// Brought back as a user means it: mapped, not minimised, and the window with the focus.
QString notBroughtUp(const Desktop& desktop, WindowId window)
{
    const bool up = waitUntil(
        [&] {
            return isViewable(desktop, window) &&
                   !xprop(desktop, window, QStringLiteral("_NET_WM_STATE"))
                        .contains("_NET_WM_STATE_HIDDEN") &&
                   activeWindow(desktop) == window;
        },
        WindowWaitMs, 200);
    if (up) {
        return {};
    }
    return QStringLiteral("window %1: viewable %2, %3, active window %4")
        .arg(window)
        .arg(isViewable(desktop, window))
        .arg(xprop(desktop, window, QStringLiteral("_NET_WM_STATE")).trimmed())
        .arg(activeWindow(desktop));
}

bool minimize(const Desktop& desktop, WindowId window)
{
    runCommand(QStringLiteral("xdotool"), {"windowminimize", QString::number(window)}, 5000,
               desktop.environment());
    return waitUntil(
        [&] {
            return !isViewable(desktop, window) ||
                   xprop(desktop, window, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_HIDDEN");
        },
        WindowWaitMs, 200);
}

} // namespace

class tst_e2e_windows : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowComesBackUnder_data();
    void everyWindowComesBackUnder();
};

void tst_e2e_windows::everyWindowComesBackUnder_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("kwin") << "kwin_x11";
    QTest::newRow("xfwm4") << "xfwm4";
}

void tst_e2e_windows::everyWindowComesBackUnder()
{
    QFETCH(QString, windowManager);
    Scenario scenario;
    E2E_REQUIRE(scenario);
    const Desktop& desktop = scenario.desktop();
    WindowManager wm(windowManager, desktop, scenario.workDir());
    if (!wm.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(wm.unavailableReason()));
    }
    const QString wmProblem = wm.start();
    QVERIFY2(wmProblem.isEmpty(), qPrintable(wmProblem));

    const QString folder = scenario.programFolder();
    // A log to view: without one the viewer opens on top of its box "Datei nicht gefunden".
    QFile log(folder + QStringLiteral("/zvl.log"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("Mi.;30.12.2026;10:00:00;10:01:00;00:01:00;manuell\r\n");
    log.close();
    auto program = scenario.program(folder);
    QVERIFY(program->start());
    // No notification area: the main window stands in for the icon.
    QVERIFY2(waitUntil([&] { return shownWindow(desktop, program->pid(), MainTitle) != 0; }, 20000),
             program->output().constData());
    const WindowId main = shownWindow(desktop, program->pid(), MainTitle);

    for (const Entry& entry : Entries) {
        // Twice from the main window's menu: first to open, then after the window manager
        // minimised it; the second time with the menu key instead of the pointer.
        for (const bool byKeyboard : {false, true}) {
            if (byKeyboard) {
                QVERIFY(desktop.key(main, QStringLiteral("Menu")));
            } else {
                // On the clocks, and for the first window on "Stopp", disabled while idle.
                QVERIFY(desktop.click(
                    main, entry.name == QLatin1String("info") ? StoppButton : ClockInMainWindow, 3));
            }
            QTest::qWait(MenuPauseMs);
            QVERIFY(desktop.key(QLatin1String(entry.key)));
            WindowId window = 0;
            if (!waitUntil([&] { return (window = shownWindow(desktop, program->pid(), entry.title)) != 0; },
                           WindowWaitMs)) {
                const QString shot =
                    scenario.keepScreenshot(QStringLiteral("windows-missing-") + windowManager);
                QFAIL(qPrintable(
                    QStringLiteral("%1 did not come from the menu (%2); see %3")
                        .arg(entry.title, byKeyboard ? QStringLiteral("menu key") : "right click", shot)));
            }
            const QString problem = notBroughtUp(desktop, window);
            QVERIFY2(problem.isEmpty(), qPrintable(entry.title + QStringLiteral(": ") + problem));
            QVERIFY2(minimize(desktop, window), qPrintable(entry.title));
        }
        // And from the command line, as a launcher runs it, while the window is minimised.
        QVERIFY(
            laterStart(scenario, {}, {folder + QStringLiteral("/zvl"), QStringLiteral("--show"), entry.name})
                .isEmpty());
        WindowId window = 0;
        QVERIFY(waitUntil([&] { return (window = shownWindow(desktop, program->pid(), entry.title)) != 0; },
                          WindowWaitMs));
        const QString problem = notBroughtUp(desktop, window);
        QVERIFY2(problem.isEmpty(), qPrintable(entry.title + QStringLiteral(" by --show: ") + problem));
        QVERIFY(minimize(desktop, window));
    }
    scenario.keepScreenshot(QStringLiteral("windows-") + windowManager);

    // The user on another virtual desktop: the window comes to where the user is.
    const QProcessEnvironment env = desktop.environment();
    QVERIFY(runCommand(QStringLiteral("xdotool"), {"set_num_desktops", "2"}, 5000, env).ok());
    QVERIFY(waitUntil(
        [&] {
            return runCommand(QStringLiteral("xdotool"), {"set_desktop", "1"}, 5000, env).ok() &&
                   runCommand(QStringLiteral("xdotool"), {"get_desktop"}, 5000, env).out.trimmed() == "1";
        },
        WindowWaitMs, 200));
    QVERIFY(laterStart(scenario, {}, {folder + QStringLiteral("/zvl"), QStringLiteral("--show"), "info"})
                .isEmpty());
    WindowId info = 0;
    QVERIFY(
        waitUntil([&] { return (info = shownWindow(desktop, program->pid(), QStringLiteral("Info"))) != 0; },
                  WindowWaitMs));
    const QString elsewhere = notBroughtUp(desktop, info);
    QVERIFY2(elsewhere.isEmpty(), qPrintable(QStringLiteral("Info from another desktop: ") + elsewhere));
    QVERIFY(runCommand(QStringLiteral("xdotool"), {"set_desktop", "0"}, 5000, env).ok());

    // The desktop entry's actions, their Exec lines run as the launcher runs them.
    for (const auto& [action, title] :
         {std::pair{QStringLiteral("logview"), LogViewTitle},
          std::pair{QStringLiteral("statistik"), QStringLiteral("Statistik")}}) {
        const QString problem =
            laterStart(scenario, {}, actionCommand(action, folder + QStringLiteral("/zvl")));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        WindowId window = 0;
        QVERIFY(waitUntil([&] { return (window = shownWindow(desktop, program->pid(), title)) != 0; },
                          WindowWaitMs));
        const QString notUp = notBroughtUp(desktop, window);
        QVERIFY2(notUp.isEmpty(), qPrintable(title + QStringLiteral(" by the desktop action: ") + notUp));
    }

    // The main window, minimised (which hides it), comes back by `--show main`.
    QVERIFY(minimize(desktop, main));
    QVERIFY(laterStart(scenario, {},
                       {folder + QStringLiteral("/zvl"), QStringLiteral("--show"), QStringLiteral("main")})
                .isEmpty());
    const QString mainProblem = notBroughtUp(desktop, main);
    QVERIFY2(mainProblem.isEmpty(), qPrintable(QStringLiteral("main window: ") + mainProblem));

    // Exactly one program, and it ends cleanly.
    QCOMPARE(processesRunning(folder + QStringLiteral("/zvl")).size(), 1);
    QVERIFY(program->terminate());
    QVERIFY2(program->exitedCleanly(), program->output().constData());
}

QTEST_GUILESS_MAIN(tst_e2e_windows)
#include "tst_e2e_windows.moc"
