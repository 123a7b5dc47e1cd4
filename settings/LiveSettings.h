#pragma once

#include "core/MessageDisplay.h"
#include "core/statistik/StatistikSettings.h"
#include "core/tariff/TariffPlan.h"
#include "settings/DatabaseSection.h"
#include "settings/PasswordStore.h"

#include <QObject>
#include <QString>

// The settings in force, section by section, and the file they are loaded from and saved to.
// The windows edit them, the database connection and the allowance warning read them; what is in
// force stays until the program ends, saved or not.
class LiveSettings : public QObject
{
    Q_OBJECT

public:
    // With a `passwords` store the database password is kept there when it can take it, and the
    // file then holds none; without one the file keeps it.
    LiveSettings(QString iniPath, MessageDisplay& messages, QObject* parent = nullptr);
    LiveSettings(QString iniPath, MessageDisplay& messages, PasswordStore* passwords,
                 QObject* parent = nullptr);

    QString ini_file() const { return m_iniPath; }

    const DatabaseSettings& database() const { return m_database; }
    // An edit in the settings window: in force at once, not saved, not announced.
    void editDatabase(const DatabaseSettings& settings) { m_database = settings; }
    // A change from elsewhere (the database side switching itself off): announced, not saved.
    void setDatabase(const DatabaseSettings& settings);
    // Raise IoError (load) and ZvlError (save); what is in force stays as it was. A load whose file
    // holds no password asks the store; passwordSettled() follows its answer. The start asks it only
    // with database logging on (WhenUsed): the keyring is not opened for a server not used, until
    // askPassword().
    enum class PasswordRead { Now, WhenUsed };
    void loadDatabase(PasswordRead when = PasswordRead::Now);
    void saveDatabase();
    // While the store has not yet answered the load's question, the password in force is not the one.
    bool passwordPending() const { return m_passwordPending; }
    // The store's keyring stayed locked when the password was to be read from it: the password in
    // force is not the one. askPasswordAgain() asks it to open once more.
    bool passwordLocked() const { return m_passwordLocked; }
    void askPasswordAgain();
    // Where the load left the store unasked: asked now (the settings window shows the password).
    void askPassword();

    const StatistikSettings& statistik() const { return m_statistik; }
    // Each value that is none is reported, once, and counts as not set. Raises IoError.
    void loadStatistik();
    // Into the file, then in force. Raises ZvlError; what is in force then stays as it was.
    void saveStatistik(const StatistikSettings& settings);

    // The plans of their own ([tarif NAME] sections), loaded with the Statistik settings.
    const TariffPlans& plans() const { return m_plans; }
    // A plan of that name is replaced, a new one added at the end; into the file, then in force.
    // Raises ZvlError.
    void savePlan(const TariffPlan& plan);
    void removePlan(const QString& name);

signals:
    void databaseChanged();
    void statistikChanged();
    void passwordSettled();

private:
    struct StoredPassword
    {
        QString key;
        QString password;
        bool operator==(const StoredPassword&) const = default;
    };
    static StoredPassword storedPassword(const DatabaseSettings& settings);
    void readPassword();
    void storePassword(const StoredPassword& password);
    void passwordStored(const StoredPassword& password);

    // A file with lines the reader drops is reported once, at the first section read from it.
    void reportIfNotWhole(bool whole);

    const QString m_iniPath;
    MessageDisplay& m_messages;
    DatabaseSettings m_database;
    StatistikSettings m_statistik;
    TariffPlans m_plans;
    bool m_reportedNotWhole = false;
    PasswordStore* const m_passwords;
    bool m_passwordPending = false;
    bool m_passwordLocked = false;
    bool m_passwordUnasked = false;
    // Said once each while the program runs.
    bool m_reportedLockedRead = false;
    bool m_reportedLockedWrite = false;
    int m_passwordRead = 0;
    // What the store is known to hold, and what was last written to the file (its password unblanked).
    std::optional<StoredPassword> m_inStore;
    DatabaseSettings m_saved;
};
