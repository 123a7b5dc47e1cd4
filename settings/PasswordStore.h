#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Where the database password is kept apart from the settings file. Every call returns at once;
// its answer comes later on the thread of `context`, and never once `context` is gone.
class PasswordStore
{
public:
    enum class Outcome {
        Found,
        NotThere,
        // No keyring on the session bus, or it refused: the settings file keeps the password.
        Unavailable,
        // The keyring is there but locked, and unlocking it was refused or could not be asked.
        Locked,
    };
    enum class Written { Stored, Locked, Failed };
    using ReadDone = std::function<void(Outcome, const QString& password)>;
    using WriteDone = std::function<void(Written)>;

    virtual ~PasswordStore() = default;
    virtual void read(const QString& key, QObject* context, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& password, QObject* context, WriteDone done) = 0;
};

// The entry of one login, so that another server or user never gets this one's password.
inline QString passwordKey(const QString& server, const QString& login)
{
    return QStringLiteral("mysql_password@%1/%2").arg(server, login);
}
