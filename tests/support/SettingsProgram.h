/*
 * Helpers for inspecting files a test leaves behind, and a struct that wires clock, log files,
 * stopwatch, settings, database and settings window together in one program folder. Ticks go into
 * the stopwatch, which is handed the database, while the window works on the same settings and
 * database. A test feeds periods, clicks widgets by name, waits with answered() and then looks at
 * files or recorded messages.
 */
#pragma once

#include "core/log/LogFiles.h"
#include "core/recording/Stopwatch.h"
#include "db/DatabaseConnection.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "ui/uMySQLProperties.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

// Masks off the file type: 0100600 gives 0600. A failed stat gives 0.
inline mode_t fileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Counts CRLF endings, so a last line without one is left out: "a\r\nb" gives 1.
inline int lineCount(const QString& path)
{
    return static_cast<int>(readFile(path).count("\r\n"));
}

// The program in small: the database side of the stopwatch, and the settings window on it.
struct SettingsProgram
{
    explicit SettingsProgram(QDateTime start = QDateTime(QDate(2026, 12, 30), QTime(20, 15, 2)),
                             PasswordStore* passwords = nullptr)
        : clock(std::move(start)), files(dir.programPath, messages), stopwatch(clock, files),
          settings(dir.iniPath(), messages, passwords), database(settings, messages, files.pending_file()),
          window(settings, database, messages)
    {
        stopwatch.setDatabase(&database);
    }

    // One period over a dial-up link named `entry`, `seconds` long.
    void dialUpPeriod(const QString& entry, int seconds)
    {
        // The count of 1 opens the period and 0 closes it; 3 seconds make 5 ticks.
        stopwatch.tick({true, 1, entry, {}});
        for (int i = 0; i < seconds; ++i) {
            clock.advanceSecond();
            stopwatch.tick({true, 1, entry, {}});
        }
        stopwatch.tick({true, 0, {}, {}});
    }

    // Once the server has answered everything asked so far, and the answers are handled.
    bool answered() { return database.waitForAnswers(DatabaseConnection::LongestWaitMs); }

    template <typename W> W* child(const char* name) const { return namedChild<W>(window, name); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    // Declaration order is construction order: the folder comes first because later members take
    // paths from it, and the window goes before the database on destruction.
    ProgramDir dir;
    RecordingMessages messages;
    TestClock clock;
    LogFiles files;
    Stopwatch stopwatch;
    LiveSettings settings;
    DatabaseConnection database;
    TMySQLProperties window;
};

inline QByteArray iniLine(const char* key, const QString& value)
{
    return QByteArray(key) + '=' + value.toUtf8() + '\n';
}
