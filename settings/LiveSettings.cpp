/*
 * Holds the settings in memory, writes changes to the ini file and signals them to the rest of the
 * program. The database password may live in the file or in a PasswordStore, and most of the code
 * moves it between the two. loadDatabase() asks the store when the file has no password;
 * saveDatabase() writes the file first, and the password leaves it only after the store confirms.
 * m_saved remembers what was last saved and m_inStore what the store is known to hold, so that
 * late answers can be checked against both. Statistics and tariff plans are simpler: file first,
 * then memory, then the signal.
 */
#include "settings/LiveSettings.h"

#include "core/ErrorReport.h"
#include "settings/StatistikSection.h"

#include <algorithm>
#include <utility>

// Without a store the password stays in the file, and no read or write is ever asked for.
LiveSettings::LiveSettings(QString iniPath, MessageDisplay& messages, QObject* parent)
    : LiveSettings(std::move(iniPath), messages, nullptr, parent)
{}

LiveSettings::LiveSettings(QString iniPath, MessageDisplay& messages, PasswordStore* passwords,
                           QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_messages(messages), m_passwords(passwords)
{}

// Changes memory only; the file and m_saved stay as they are until saveDatabase().
void LiveSettings::setDatabase(const DatabaseSettings& settings)
{
    m_database = settings;
    emit databaseChanged();
}

void LiveSettings::loadDatabase(PasswordRead when)
{
    const SectionRead<DatabaseSettings> read = DatabaseSection::read(m_iniPath);
    m_saved = read.values;
    setDatabase(read.values);
    reportIfNotWhole(read.whole);
    m_passwordUnasked = false;
    // A password in the file wins over the store. With the database switched off and no
    // PasswordRead::Now, the question is only noted, for askPassword() to put later.
    if (m_passwords && read.values.password.isEmpty()) {
        if (when == PasswordRead::Now || read.values.use) {
            readPassword();
        } else {
            m_passwordUnasked = true;
        }
    }
}

void LiveSettings::askPassword()
{
    // The flag is cleared even if a password has been entered meanwhile, so a load leads to one
    // deferred question at most. It is set only when there is a store, which readPassword() relies
    // on.
    if (std::exchange(m_passwordUnasked, false) && m_database.password.isEmpty()) {
        readPassword();
    }
}

LiveSettings::StoredPassword LiveSettings::storedPassword(const DatabaseSettings& settings)
{
    return {passwordKey(settings.server, settings.login), settings.password};
}

void LiveSettings::askPasswordAgain()
{
    askPassword();
    // Asks again only after a locked answer. If askPassword() has just started a read,
    // m_passwordLocked is already false and no second one follows.
    if (m_passwords && m_passwordLocked && !m_passwordPending && m_database.password.isEmpty()) {
        readPassword();
    }
}

void LiveSettings::readPassword()
{
    const QString key = storedPassword(m_database).key;
    m_passwordPending = true;
    m_passwordLocked = false;
    // Numbers the reads so that only the newest counts: if a reload starts read 2 while read 1 is
    // open, the answer to 1 changes nothing and emits nothing.
    const int read = ++m_passwordRead;
    m_passwords->read(key, this, [this, key, read](PasswordStore::Outcome outcome, const QString& password) {
        if (read != m_passwordRead) {
            return; // a later load asked again
        }
        m_passwordPending = false;
        m_passwordLocked = outcome == PasswordStore::Outcome::Locked;
        // The exchange stands last, so the one message is not used up while the database is
        // switched off.
        if (m_passwordLocked && m_database.use && !std::exchange(m_reportedLockedRead, true)) {
            m_messages.message(
                QStringLiteral("Der Schlüsselbund ist gesperrt; das Passwort für den MySQL-Server "
                               "liegt darin. Bis er entsperrt ist, wird nicht mit dem Server "
                               "verbunden, und die Zeiträume gehen in die Logdatei."));
        }
        if (outcome == PasswordStore::Outcome::Found) {
            m_inStore = StoredPassword{key, password};
            // The answer may come after the user has edited the settings. It is filled in only if
            // server and login still give the same key and the password is still empty, so typed
            // input is never overwritten.
            if (storedPassword(m_database) == StoredPassword{key, QString()}) {
                m_database.password = password;
                emit databaseChanged();
            }
        }
        // Emitted whatever the outcome, so that whoever waits for the password can go on without
        // one.
        emit passwordSettled();
    });
}

void LiveSettings::saveDatabase()
{
    const StoredPassword now = storedPassword(m_database);
    const bool keptThere = m_inStore == now;
    // Writing an empty one now would overwrite what the store is about to answer, or what its
    // locked keyring holds.
    const bool stillReading = (m_passwordPending || m_passwordLocked) && now.password.isEmpty();
    // The password is cleared in a copy, since the running program still needs it in m_database.
    DatabaseSettings inFile = m_database;
    if (m_passwords && (keptThere || stillReading)) {
        inFile.password.clear();
    }
    DatabaseSection::save(m_iniPath, inFile);
    // Includes the password even where the file was written without it, because passwordStored()
    // compares the store's answer with this.
    m_saved = m_database;
    // A changed password goes into the file above and to the store here; once stored, the file is
    // written again without it. An unchanged one that the store already holds skips both.
    if (m_passwords && !keptThere && !stillReading) {
        storePassword(now);
    }
}

// The file keeps the password until the store has it, so that a store that fails loses nothing.
void LiveSettings::storePassword(const StoredPassword& password)
{
    m_passwords->write(
        password.key, password.password, this, [this, password](PasswordStore::Written written) {
            if (written == PasswordStore::Written::Stored) {
                passwordStored(password);
            } else if (written == PasswordStore::Written::Locked &&
                       !std::exchange(m_reportedLockedWrite, true)) {
                // Moved there at a later save, once the keyring is open.
                m_messages.message(
                    QStringLiteral("Der Schlüsselbund ist gesperrt; das Passwort bleibt in %1 gespeichert.")
                        .arg(m_iniPath));
            }
        });
}

void LiveSettings::passwordStored(const StoredPassword& password)
{
    m_inStore = password;
    if (password.password.isEmpty() || storedPassword(m_saved) != password) {
        return; // nothing to take out of the file, or a later save has written it since
    }
    DatabaseSettings inFile = m_saved;
    inFile.password.clear();
    // A save that throws here would do so inside the store's callback, out of reach of
    // saveDatabase()'s caller.
    runReported(m_messages, [&] { DatabaseSection::save(m_iniPath, inFile); });
}
void LiveSettings::loadStatistik()
{
    // Both parts are read before either member changes, so listeners to statistikChanged() never
    // see new settings beside old plans.
    const SectionRead<StatistikSettings> read = StatistikSection::load(m_iniPath);
    const TariffSections::Read plans = TariffSections::load(m_iniPath);
    m_statistik = read.values;
    m_plans = plans.plans;
    emit statistikChanged();
    reportIfNotWhole(read.whole && plans.whole);
    // Several at one start are one box, not one box stacked on another per key.
    const QStringList problems = read.problems + plans.problems;
    if (!problems.isEmpty()) {
        m_messages.message(problems.join(QLatin1Char('\n')));
    }
}

void LiveSettings::savePlan(const TariffPlan& plan)
{
    // Written first: if the save throws, the plans in memory stay as they were and no signal goes
    // out. A plan of the same name is then replaced in its place, a new one added at the end.
    TariffSections::save(m_iniPath, plan);
    const auto same = std::find_if(m_plans.begin(), m_plans.end(),
                                   [&](const TariffPlan& p) { return p.name == plan.name; });
    if (same != m_plans.end()) {
        *same = plan;
    } else {
        m_plans.push_back(plan);
    }
    emit statistikChanged();
}

void LiveSettings::removePlan(const QString& name)
{
    TariffSections::remove(m_iniPath, name);
    // A name that is not in the list removes nothing here, yet the signal is still sent.
    std::erase_if(m_plans, [&](const TariffPlan& p) { return p.name == name; });
    emit statistikChanged();
}

void LiveSettings::saveStatistik(const StatistikSettings& settings)
{
    StatistikSection::save(m_iniPath, settings);
    m_statistik = settings;
    emit statistikChanged();
}

void LiveSettings::reportIfNotWhole(bool whole)
{
    // Shared by both loads, so a damaged file is reported once per object, however often it is
    // read again.
    if (whole || m_reportedNotWhole) {
        return;
    }
    m_reportedNotWhole = true;
    m_messages.message(QStringLiteral("%1 enthält Zeilen, die nicht gelesen werden können. Die Datei wird "
                                      "nicht überschrieben, damit sie nicht verloren gehen.")
                           .arg(m_iniPath));
}
