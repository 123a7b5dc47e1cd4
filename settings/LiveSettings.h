#pragma once

#include "core/MessageDisplay.h"
#include "core/StatistikSettings.h"
#include "settings/DatabaseSection.h"

#include <QObject>
#include <QString>

// The settings in force, section by section, and the file they are loaded from and saved to.
// The windows edit them, the database connection and the allowance warning read them; what is in
// force stays until the program ends, saved or not.
class LiveSettings : public QObject
{
    Q_OBJECT

public:
    LiveSettings(QString iniPath, MessageDisplay& messages, QObject* parent = nullptr);

    QString ini_file() const { return m_iniPath; }

    const DatabaseSettings& database() const { return m_database; }
    // An edit in the settings window: in force at once, not saved, not announced.
    void editDatabase(const DatabaseSettings& settings) { m_database = settings; }
    // A change from elsewhere (the database side switching itself off): announced, not saved.
    void setDatabase(const DatabaseSettings& settings);
    // Raise IoError (load) and ZvlError (save); what is in force stays as it was.
    void loadDatabase();
    void saveDatabase();

    const StatistikSettings& statistik() const { return m_statistik; }
    // Each value that is none is reported, once, and counts as not set. Raises IoError.
    void loadStatistik();
    // Into the file, then in force. Raises ZvlError; what is in force then stays as it was.
    void saveStatistik(const StatistikSettings& settings);

signals:
    void databaseChanged();
    void statistikChanged();

private:
    // A file with lines the reader drops is reported once, at the first section read from it.
    void reportIfNotWhole(bool whole);

    const QString m_iniPath;
    MessageDisplay& m_messages;
    DatabaseSettings m_database;
    StatistikSettings m_statistik;
    bool m_reportedNotWhole = false;
};
