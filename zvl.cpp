#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "core/BuildInfo.h"
#include "core/Clock.h"
#include "core/ErrorReport.h"
#include "core/FileLocations.h"
#include "core/FollowedFile.h"
#include "core/ReportedOnce.h"
#include "core/allowance/AllowanceMonitor.h"
#include "core/log/LogFiles.h"
#include "core/log/LogLock.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/status/ProgramStatus.h"
#include "core/tariff/PlanTotals.h"
#include "core/volume/VolumeRecorder.h"
#include "core/volume/VolumeTotals.h"
#include "db/AllPcsReader.h"
#include "db/DatabaseConnection.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/UnexpectedExit.h"
#include "platform/links/DeferredLinkWatcher.h"
#include "platform/links/InterfaceCounters.h"
#include "platform/status/StatusBusObject.h"
#include "platform/tray/ConnectionStopOffer.h"
#include "platform/tray/NotificationIcon.h"
#include "settings/KeychainPasswordStore.h"
#include "settings/LiveSettings.h"
#include "ui/LazyWindow.h"
#include "ui/ProgramIcons.h"
#include "ui/QtMessageDisplay.h"
#include "ui/QtTranslations.h"
#include "ui/ShowOption.h"
#include "ui/WindowDirectory.h"
#include "ui/statistik/AllPcsWindow.h"
#include "ui/statistik/uStatistik.h"
#include "ui/uInfoForm.h"
#include "ui/uLogView.h"
#include "ui/uMainForm.h"
#include "ui/uMySQLProperties.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Said where a program that ends at start-up leaves it: on standard error, and in a box until the
// user closes it.
int endWithMessage(QtMessageDisplay& messages, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    QApplication::setQuitOnLastWindowClosed(true);
    messages.message(text);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (CommandLine::isCommand(argc, argv)) {
        return runCommand(argc, argv);
    }
    QApplication app(argc, argv);
    installQtTranslations(QLocale());
    // No display name: Qt would append it to every window caption ("Info — Zorvel").
    QApplication::setApplicationName(QLatin1String(BuildInfo::ProductName));
    QApplication::setWindowIcon(programIcon("MAINICON"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildInfo::AppId));
    // Hidden windows are the normal state; only closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser arguments;
    addShowOption(arguments);
    arguments.process(app);
    const ShowRequest show = showRequest(arguments);
    if (!show.error.isEmpty()) {
        std::fputs(qPrintable(show.error + QLatin1Char('\n')), stderr);
        return 2;
    }

    QtMessageDisplay messages;
    SystemClock clock;
    const FileLocations where = FileLocations::forProgram(QCoreApplication::applicationFilePath(),
                                                          QFile::decodeName(BuildInfo::InstalledBinDir),
                                                          QProcessEnvironment::systemEnvironment());
    LogFiles files(where, messages,
                   RescueFile(RescueFile::folderFor(QProcessEnvironment::systemEnvironment()),
                              where.dataBase + QStringLiteral(".log")));

    SingleInstance instance(files.log_file(),
                            SingleInstance::lockFolder(QProcessEnvironment::systemEnvironment()));
    if (!instance.claim()) {
        instance.askRunningToShow(show.window.value_or(QString()));
        return 0;
    }
    if (!instance.problem().isEmpty()) {
        messages.message(instance.problem());
    }
    runReported(messages, [&where] { where.createFolders(); });
    // Another user's program on the same folder: this one must neither time into its log nor take
    // its live checkpoint for a crashed one.
    LogLock logLock(files.lock_file());
    if (logLock.take() == LogLock::Outcome::HeldElsewhere) {
        return endWithMessage(messages, logInUseText(logLock.holder(), files.log_file()));
    }

    // From here on a SIGTERM waits in the pipe until the loop runs, and then closes normally.
    TerminationSignals termination;
    DeferredLinkWatcher links([] { return std::make_unique<LinkWatcher>(QDBusConnection::systemBus()); });
    LogTotals totals(files.log_file(), clock, messages);
    totals.readInSlices(FollowedFile::GuiSlice);
    NotificationIcon icon(QDBusConnection::sessionBus());
    KeychainPasswordStore passwords;
    LiveSettings settings(files.ini_file(), messages, &passwords);
    DatabaseConnection database(settings, messages, files.pending_file());
    Recorder recorder(clock, files, links, totals, messages);
    TMainForm MainForm(recorder, messages, icon);
    VolumeFiles volumeFiles(where);
    InterfaceCounters counters;
    VolumeRecorder volume(counters, volumeFiles, messages);
    recorder.setVolume(&volume);
    VolumeTotals volumeTotals(volumeFiles.vol_file(), messages);
    volumeTotals.readInSlices(FollowedFile::GuiSlice);
    PlanTotals planTotals(files.log_file(), volumeFiles.vol_file());
    // The other windows are made when first shown.
    LazyWindow LogView([&] {
        auto window = std::make_unique<TLogView>(files, clock, messages);
        window->setPriceSource([&settings] { return settings.statistik().priceMilliCent; });
        return window;
    });
    LazyWindow AboutBox([] { return std::make_unique<TAboutBox>(); });
    LazyWindow MySQLProperties(
        [&] { return std::make_unique<TMySQLProperties>(settings, database, messages); });
    AllPcsReader allPcsReader(settings);
    LazyWindow AllPcs([&] { return std::make_unique<AllPcsWindow>(allPcsReader, clock); });
    LazyWindow Statistik([&] {
        auto window = std::make_unique<TStatistik>(totals, clock, messages, settings);
        window->showVolume(volumeTotals);
        window->showPlans(planTotals);
        window->addButton(static_cast<AllPcsWindow*>(AllPcs.window())->createOpenButton(window.get()));
        // The running period as the ticks before it had it.
        window->followTick(recorder.snapshot());
        QObject::connect(&recorder, &Recorder::ticked, window.get(), &TStatistik::followTick);
        return window;
    });
    const QString allowanceTitle = QStringLiteral("Monatliches Kontingent");
    AllowanceMonitor allowance(
        totals, clock, messages, [&settings] { return settings.statistik(); },
        [&icon, &allowanceTitle](const QString& text) { return icon.showMessage(allowanceTitle, text); });
    ConnectionStopOffer stopOffer(icon, links, messages, allowanceTitle);
    allowance.offerStop(stopOffer);

    // Wired before the settings load and connect.
    recorder.setDatabase(&database, [&database] { database.finish(); });
    QObject::connect(&recorder, &Recorder::ticked, &allowance, &AllowanceMonitor::check);
    QObject::connect(&MainForm, &TMainForm::closing, &app, [&messages] { messages.toStandardError(); });
    QObject::connect(&MainForm, &TMainForm::closed, &app, &QCoreApplication::quit);
    WindowDirectory windows;
    windows.add(QStringLiteral("main"), [&MainForm] { MainForm.bringToFront(); });
    windows.add(QStringLiteral("logview"), [&LogView] { LogView.show(); });
    windows.add(QStringLiteral("statistik"), [&Statistik] { Statistik.show(); });
    windows.add(QStringLiteral("mysql"), [&MySQLProperties] { MySQLProperties.show(); });
    windows.add(QStringLiteral("info"), [&AboutBox] { AboutBox.show(); });
    MainForm.setWindows(&windows);
    QObject::connect(&instance, &SingleInstance::showRequested, &app,
                     [&windows](const QString& window) { windows.show(window); });
    QObject::connect(&termination, &TerminationSignals::received, &MainForm, &QWidget::close);
    // What the settings windows' FormCreate does, without the windows.
    runReported(messages, [&database] { database.loadAndConnect(); });
    runReported(messages, [&settings] { settings.loadStatistik(); });
    allowance.watchVolume(volumeTotals);
    allowance.watchPlans(planTotals, [&settings] { return settings.plans(); });
    // What `zvl status` asks for, and a window shown by name.
    StatusBusObject statusBus(QDBusConnection::sessionBus(), files.log_file(),
                              [&windows](const QString& name) { return windows.show(name); });
    ProgramStatus programStatus(
        clock, totals, volumeTotals, [&settings] { return settings.statistik(); }, &planTotals,
        [&settings] { return settings.plans(); });
    allowance.shareFigures(programStatus.figures());
    ReportedOnce statusFailure(messages);
    const auto offerStatus = [&](const RecorderTick& tick) {
        statusFailure.run([&] {
            if (std::optional<StatusState> state = programStatus.of(tick)) {
                statusBus.setStatus(std::move(*state));
            }
        });
    };
    QObject::connect(&recorder, &Recorder::ticked, &statusBus, offerStatus);
    recorder.begin();
    // Before the loop answers the first question on the bus, not a tick later.
    statusFailure.run([&] { offerStatus(recorder.snapshot()); });
    // A lost display ends the program inside the loop: the running period is logged all the same.
    UnexpectedExit lostDisplay([&] {
        messages.toStandardError();
        MainForm.closeWithoutDisplay();
    });

    if (show.window) {
        windows.show(*show.window);
    }
    // The links are watched once the icon has its place, or a quarter second into the loop where
    // it is still looking: well before the first tick.
    QObject::connect(&icon, &NotificationIcon::areaChanged, &app, [&links] { links.watcher(); });
    QTimer::singleShot(250, &app, [&links] { links.watcher(); });

    // Without a notification area the icon could never be clicked: once the icon has looked for
    // one, the main window stands in for it (TMainForm::trayAreaChanged).
    return app.exec();
}
