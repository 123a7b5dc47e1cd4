#pragma once

#include "tests/e2e/Desktop.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A copy of the built program in a folder of its own, where its log, checkpoint and settings
// then live, run as a user would: on the scenario's desktop, in a private network namespace with
// a private /run. Whatever runs is ended when the object goes, also when a check failed.
class Program
{
public:
    // `folder` holds (or, on a private mount, will hold) the copy "zvl".
    Program(const Desktop& desktop, QString folder, QString workDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The built program (ZVL_BINARY) into the folder.
    static bool copyBinary(const QString& folder);
    // Why no network namespace can be made here, or empty.
    static QString namespaceUnavailable();

    // Starts the copy in fresh namespaces. `setup` is shell run there first (after /run is
    // private, before the program starts), e.g. mounts.
    bool start(const QString& setup = {});
    // Starts it in the namespaces of the running `other`, as a second start on the same system.
    bool startBeside(const Program& other);

    qint64 pid() const { return m_pid; }
    bool isRunning() const;
    // Started up: its icon is in the notification area.
    bool waitForIcon(int timeoutMs = 20000) const;
    // start(setup), then waitForIcon(): empty when the icon is there, else what went wrong, with
    // what the program wrote.
    QString startWithIcon(const QString& setup = {});

    // SIGTERM, then the wait for the end; false if it did not end in time.
    bool terminate(int timeoutMs = 15000);
    // SIGKILL at once, then the wait for the end.
    void kill();
    bool waitForExit(int timeoutMs);
    // Normal exit with code 0.
    bool exitedCleanly() const;
    // What the program and the namespace set-up wrote to stdout/stderr, for failure messages.
    QByteArray output();

    // Paths as this test process reaches them, also inside a private mount of the namespace.
    QString path(const QString& name) const;
    QString logPath() const { return path(QStringLiteral("zvl.log")); }
    QString tmpPath() const { return path(QStringLiteral("zvl.tmp")); }
    QString iniPath() const { return path(QStringLiteral("zvl.ini")); }
    const QString& folder() const { return m_folder; }

    // Runs it in a UTS namespace of its own under this host name (before start()).
    void setHostName(const QString& name) { m_hostName = name; }
    // Files written inside the namespace's own mounts are reached through the running process.
    void setPrivateFolder(bool isPrivate) { m_privateFolder = isPrivate; }
    // Runs the program as this user instead of root, with `home` (made for the user) as its HOME,
    // where its runtime and temporary folders then go too.
    void runAs(uint uid, uint gid, const QString& home);
    // The D-Bus address the program takes for the system bus; by default one where none is.
    void setSystemBus(const QString& address) { m_systemBus = address; }
    // The session bus the program is given (DBUS_SESSION_BUS_ADDRESS); without one, a bus
    // that is not there, so that it never reaches the machine's or starts one of its own.
    void setSessionBus(const QString& address) { m_sessionBus = address; }
    // libfaketime on the program alone (not on the namespace's tools): its wall clock at the
    // `offset` ("-10d", "+3600") from the real one; the monotonic clock stays real.
    void setWallClockOffset(const QString& offset) { m_wallClockOffset = offset; }

private:
    bool launch(const QString& program, const QStringList& args);
    QProcessEnvironment environment() const;
    // The shell command that becomes the program, in its folder.
    QString execCommand() const;

    const Desktop& m_desktop;
    QString m_folder;
    QString m_workDir;
    bool m_privateFolder = false;
    QString m_wallClockOffset;
    QString m_home;
    uint m_uid = 0;
    uint m_gid = 0;
    QString m_systemBus;
    QString m_sessionBus;
    QString m_hostName;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    QByteArray m_output;
};
