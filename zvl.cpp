#include "core/BuildInfo.h"
#include "core/Clock.h"
#include "core/ErrorReport.h"
#include "core/FileLocations.h"
#include "core/FollowedFile.h"
#include "core/allowance/AllowanceMonitor.h"
#include "core/log/LogFiles.h"
#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/volume/VolumeRecorder.h"
#include "core/volume/VolumeTotals.h"
#include "db/DatabaseConnection.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/UnexpectedExit.h"
#include "platform/links/InterfaceCounters.h"
#include "platform/links/LinkWatcher.h"
#include "platform/tray/NotificationIcon.h"
#include "settings/KeychainPasswordStore.h"
#include "settings/LiveSettings.h"
#include "ui/QtMessageDisplay.h"
#include "ui/QtTranslations.h"
#include "ui/statistik/uStatistik.h"
#include "ui/uInfoForm.h"
#include "ui/uLogView.h"
#include "ui/uMainForm.h"
#include "ui/uMySQLProperties.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtTranslations(QLocale());
    // No display name: Qt would append it to every window caption ("Info — Zorvel").
    QApplication::setApplicationName(QLatin1String(BuildInfo::ProductName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON")));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildInfo::AppId));
    // Hidden windows are the normal state; only closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageDisplay messages;
    SystemClock clock;
    const FileLocations where = FileLocations::forProgram(QCoreApplication::applicationFilePath(),
                                                          QFile::decodeName(BuildInfo::InstalledBinDir),
                                                          QProcessEnvironment::systemEnvironment());
    LogFiles files(where, messages);

    SingleInstance instance(files.log_file(),
                            SingleInstance::lockFolder(QProcessEnvironment::systemEnvironment()));
    if (!instance.claim()) {
        instance.askRunningToShow();
        return 0;
    }
    if (!instance.problem().isEmpty()) {
        messages.message(instance.problem());
    }
    runReported(messages, [&where] { where.createFolders(); });

    // From here on a SIGTERM waits in the pipe until the loop runs, and then closes normally.
    TerminationSignals termination;
    LinkWatcher links(QDBusConnection::systemBus());
    LogTotals totals(files.log_file(), clock, messages);
    totals.readInSlices(FollowedFile::GuiSlice);
    NotificationIcon icon(QDBusConnection::sessionBus());
    KeychainPasswordStore passwords;
    LiveSettings settings(files.ini_file(), messages, &passwords);
    DatabaseConnection database(settings, messages);
    Recorder recorder(clock, files, links, totals, messages);
    TMainForm MainForm(recorder, messages, icon);
    // Like the log's checkpoint, before the first tick.
    VolumeFiles volumeFiles(where);
    runReported(messages, [&volumeFiles] { volumeFiles.recover_checkpoint(); });
    InterfaceCounters counters;
    VolumeRecorder volume(counters, volumeFiles, messages);
    recorder.setPeriodObserver(&volume);
    VolumeTotals volumeTotals(volumeFiles.vol_file(), messages);
    volumeTotals.readInSlices(FollowedFile::GuiSlice);
    const auto runningVolume = [&volume] { return volume.running(); };
    TLogView LogView(files, clock, messages);
    TAboutBox AboutBox;
    TMySQLProperties MySQLProperties(settings, database, messages);
    TStatistik Statistik(totals, clock, messages, settings);
    Statistik.showVolume(volumeTotals, runningVolume);
    AllowanceMonitor allowance(
        totals, clock, messages, [&settings] { return settings.statistik(); },
        [&icon](const QString& text) {
            return icon.showMessage(QStringLiteral("Monatliches Kontingent"), text);
        });

    // Wired before the settings load and connect.
    MainForm.setWindows(&AboutBox, &LogView, &MySQLProperties);
    MainForm.setStatistik(&Statistik);
    recorder.setDatabase(&database, [&database] { database.finish(); });
    QObject::connect(&recorder, &Recorder::ticked, &Statistik, &TStatistik::followTick);
    QObject::connect(&recorder, &Recorder::ticked, &allowance, &AllowanceMonitor::check);
    QObject::connect(&MainForm, &TMainForm::closing, &app, [&messages] { messages.toStandardError(); });
    QObject::connect(&MainForm, &TMainForm::closed, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::showRequested, &MainForm, &TMainForm::bringToFront);
    QObject::connect(&termination, &TerminationSignals::received, &MainForm, &QWidget::close);
    MySQLProperties.FormCreate();
    Statistik.FormCreate();
    allowance.watchVolume(volumeTotals, runningVolume);
    recorder.begin();
    // A lost display ends the program inside the loop: the running period is logged all the same.
    UnexpectedExit lostDisplay([&] {
        messages.toStandardError();
        MainForm.closeWithoutDisplay();
    });

    // Without a notification area the icon could never be clicked: once the icon has looked for
    // one, the main window stands in for it (TMainForm::trayAreaChanged).
    return app.exec();
}
