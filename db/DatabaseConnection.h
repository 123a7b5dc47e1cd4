#pragma once

#include "core/MessageDisplay.h"
#include "core/PeriodDatabase.h"
#include "db/PeriodWriter.h"
#include "settings/LiveSettings.h"

#include <QObject>

// The connection every finished period is inserted through, with the database settings in force:
// its failures are reported, and switch database logging off in the settings and their file.
class DatabaseConnection : public QObject, public PeriodDatabase
{
    Q_OBJECT

public:
    DatabaseConnection(LiveSettings& settings, MessageDisplay& messages, QObject* parent = nullptr);

    // Raises ZvlError to the calling handler when switching off cannot be saved.
    void connect_db();
    void disconnect_db();
    bool isConnected() const { return m_writer.isConnected(); }

    bool useDatabase() const override { return m_settings.database().use; }
    bool alsoTextLog() const override { return m_settings.database().textLog; }
    // Connects first when no connection is open. False on every failure, after its message.
    bool log_period(const QString& comment, DateTime start, DateTime stop) override;

private:
    // After a database failure: untick, close the connection, save.
    void switchOff();

    LiveSettings& m_settings;
    MessageDisplay& m_messages;
    PeriodWriter m_writer;
};
