#pragma once

#include "core/MessageDisplay.h"
#include "ui/WindowMessages.h"

#include <QDialog>

class DatabaseConnection;
class LiveSettings;
struct DatabaseSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The window "MySQL-Eigenschaften". Its controls are the live database configuration: every edit
// is in force at once, saved or not, and a change the database side makes shows here.
class TMySQLProperties : public QDialog
{
    Q_OBJECT

public:
    TMySQLProperties(LiveSettings& settings, DatabaseConnection& database, MessageDisplay& messages,
                     QWidget* parent = nullptr);

    // Start-up, right after construction: settings from the file, and the connection if on
    // (DatabaseConnection::loadAndConnect, which the program calls without the window). Like the
    // other handlers it shows its own failures.
    void FormCreate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void placeControls();
    void checkMySQLClick();
    void btnOKClick();
    void btnCancelClick();
    // The database settings from the file, and into it. Raise ZvlError to the calling handler.
    void load_settings();
    void save_settings();

    // The live configuration into the controls, and back.
    void showSettings();
    void takeEdit();
    DatabaseSettings controls() const;
    // The designed note, the table for several PCs, and how many periods wait for the server.
    void showNote();

    LiveSettings& m_settings;
    DatabaseConnection& m_database;
    WindowMessages m_messages;
    bool m_showing = false;

    QCheckBox* checkMySQL = nullptr;
    QCheckBox* checkNormalLogging = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* editServer = nullptr;
    QLineEdit* editLogin = nullptr;
    QLineEdit* editPassword = nullptr;
    QLineEdit* editDatabase = nullptr;
    QLineEdit* editTable = nullptr;
    QLineEdit* editHostname = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
