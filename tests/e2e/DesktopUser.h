#pragma once

#include "tests/e2e/Command.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The user a desktop session runs as when its compositor refuses root (sway): `nobody`, with a
// home and a runtime folder of its own in a temporary folder. Its programs are ended with it.
class DesktopUser
{
public:
    static constexpr uint Uid = 65534;
    static constexpr uint Gid = 65534;

    DesktopUser();
    ~DesktopUser();
    DesktopUser(const DesktopUser&) = delete;
    DesktopUser& operator=(const DesktopUser&) = delete;

    // Empty when the home is there, otherwise why not.
    QString problem() const { return m_problem; }
    QString home() const { return m_home; }
    QString runtimeDir() const { return m_home + QStringLiteral("/run"); }
    // Writes a file into the home, owned by the user.
    bool writeFile(const QString& relativePath, const QByteArray& content) const;

    // The session's environment: the user's folders, `busAddress` as the session bus.
    QProcessEnvironment environment(const QString& busAddress) const;
    // Starts `program` as the user; its output goes to <home>/<logName>.log.
    std::unique_ptr<QProcess> start(const QString& program, const QStringList& args,
                                    const QProcessEnvironment& env, const QString& logName) const;
    // Runs a short command as the user.
    CommandResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      int timeoutMs = 10000) const;
    // Ends a process the user runs: SIGTERM, then SIGKILL.
    static void stop(QProcess& process);

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/zvl-desktop-XXXXXX")};
    QString m_home;
    QString m_problem;
};
