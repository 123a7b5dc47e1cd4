#pragma once

#include "core/MessageDisplay.h"
#include "core/Stopwatch.h"
#include "db/PeriodWriter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The window "MySQL-Eigenschaften". Its controls are the live database configuration, and it owns
// the connection that every finished period is inserted through.
class TMySQLProperties : public QDialog, public DatabaseLogging
{
    Q_OBJECT

public:
    TMySQLProperties(QString iniPath, MessageDisplay& messages, QWidget* parent = nullptr);

    // Start-up, right after construction: settings from the file, and the connection if on.
    // Like the other handlers it shows its own failures.
    void FormCreate();

    QString ini_file() const { return m_iniPath; }
    // These three raise ZvlError to the calling handler.
    void load_settings();
    void save_settings();
    void connect_db();
    void disconnect_db();
    bool isConnected() const { return m_writer.isConnected(); }

    bool useDatabase() const override;
    bool alsoTextLog() const override;
    // Connects first when no connection is open. False on every failure, after its message.
    bool log_period(const QString& comment, DateTime start, DateTime stop) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void placeControls();
    void checkMySQLClick();
    void btnOKClick();
    void btnCancelClick();
    // After a database failure: untick, save, close the connection.
    void switch_off();

    const QString m_iniPath;
    MessageDisplay& m_messages;
    PeriodWriter m_writer;

    QCheckBox* checkMySQL = nullptr;
    QCheckBox* checkNormalLogging = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* editServer = nullptr;
    QLineEdit* editLogin = nullptr;
    QLineEdit* editPassword = nullptr;
    QLineEdit* editDatabase = nullptr;
    QLineEdit* editTable = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
