#pragma once

#include "core/MessageDisplay.h"
#include "core/PeriodDatabase.h"
#include "db/PeriodWriter.h"
#include "settings/DatabaseSection.h"

#include <QObject>

// The live database configuration, the settings file it is loaded from and saved to, and the
// connection every finished period is inserted through. The settings window edits the live
// configuration; what it holds is in force until the program ends, saved or not.
class DatabaseConnection : public QObject, public PeriodDatabase
{
    Q_OBJECT

public:
    DatabaseConnection(QString iniPath, MessageDisplay& messages, QObject* parent = nullptr);

    QString ini_file() const { return m_iniPath; }
    const DatabaseSettings& settings() const { return m_settings; }
    // An edit in the window: in force at once, not saved.
    void setSettings(const DatabaseSettings& settings) { m_settings = settings; }

    // These three raise ZvlError to the calling handler.
    void load_settings();
    void save_settings();
    void connect_db();
    void disconnect_db();
    bool isConnected() const { return m_writer.isConnected(); }

    bool useDatabase() const override { return m_settings.use; }
    bool alsoTextLog() const override { return m_settings.textLog; }
    // Connects first when no connection is open. False on every failure, after its message.
    bool log_period(const QString& comment, DateTime start, DateTime stop) override;

signals:
    // The configuration changed from here (loaded, or switched off after a failure), not by an edit.
    void settingsChanged();

private:
    // After a database failure: untick, close the connection, save.
    void switchOff();

    const QString m_iniPath;
    MessageDisplay& m_messages;
    DatabaseSettings m_settings;
    PeriodWriter m_writer;
};
