#pragma once

#include "core/recording/Stopwatch.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/Program.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The program's tick and checkpoint, as the scenarios wait for them.
inline constexpr int TickMs = Stopwatch::TickMs;
inline constexpr int CheckpointTicks = Stopwatch::TicksPerCheckpoint;

// What every scenario starts from: its own desktop and a work folder holding the program folder
// "prog" (the copy of zvl and its data files) and whatever else the scenario needs.
class Scenario
{
public:
    Scenario() : m_desktop(Desktop::fromEnvironment()) { keepWorkIfAsked(); }
    // On a desktop the scenario brought up itself.
    explicit Scenario(Desktop desktop) : m_desktop(std::move(desktop)) { keepWorkIfAsked(); }

    // Why this scenario cannot run here, or empty.
    QString unavailable() const
    {
        if (!m_desktop.unavailableReason().isEmpty()) {
            return m_desktop.unavailableReason();
        }
        if (!m_work.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        if (qEnvironmentVariable("ZVL_BINARY").isEmpty() || qEnvironmentVariable("ZVL_TUNLINK").isEmpty()) {
            return QStringLiteral("ZVL_BINARY/ZVL_TUNLINK not set: run through ctest");
        }
        return Program::namespaceUnavailable();
    }

    const Desktop& desktop() const { return m_desktop; }
    QString workDir() const { return m_work.path(); }
    // A program folder of its own, the program copied in unless it lives on a private mount.
    QString programFolder(const QString& name = QStringLiteral("prog"), bool copy = true) const
    {
        const QString folder = m_work.filePath(name);
        QDir().mkpath(folder);
        if (copy && !Program::copyBinary(folder)) {
            qFatal("cannot copy the program into %s", qPrintable(folder));
        }
        return folder;
    }
    std::unique_ptr<Program> program(const QString& folder) const
    {
        return std::make_unique<Program>(m_desktop, folder, m_work.path());
    }
    // A screenshot kept in the build tree for a person to look at; returns its path.
    QString keepScreenshot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("E2E_SHOTS", m_work.path());
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        m_desktop.screenshot(path);
        return path;
    }

private:
    // E2E_KEEP set: the work folder stays for a person to look into.
    void keepWorkIfAsked()
    {
        if (qEnvironmentVariableIsSet("E2E_KEEP") && m_work.isValid()) {
            m_work.setAutoRemove(false);
            qInfo("work folder kept: %s", qPrintable(m_work.path()));
        }
    }

    Desktop m_desktop;
    QTemporaryDir m_work{QDir::tempPath() + QStringLiteral("/zvl-e2e-XXXXXX")};
};

// A helper's answer of what is wrong: empty passes, anything else fails with that text.
#define E2E_VERIFY(problem)                                                                                  \
    do {                                                                                                     \
        const QString problem_ = (problem);                                                                  \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                                  \
    } while (false)

#define E2E_REQUIRE(scenario)                                                                                \
    do {                                                                                                     \
        const QString broken_ = (scenario).desktop().brokenReason();                                         \
        if (!broken_.isEmpty()) {                                                                            \
            QFAIL(qPrintable(broken_));                                                                      \
        }                                                                                                    \
        const QString reason_ = (scenario).unavailable();                                                    \
        if (!reason_.isEmpty()) {                                                                            \
            QSKIP(qPrintable(reason_));                                                                      \
        }                                                                                                    \
    } while (false)
