#pragma once

#include "settings/KeyringUnlock.h"
#include "settings/PasswordStore.h"

// The Secret Service on the session bus (GNOME Keyring, KWallet, KeePassXC), through QtKeychain,
// under the program's application id. Never falls back to a file of its own. A locked keyring is
// asked to open first (KeyringUnlock).
class KeychainPasswordStore : public PasswordStore
{
public:
    explicit KeychainPasswordStore(const QDBusConnection& bus = QDBusConnection::sessionBus()) : m_unlock(bus)
    {}
    void read(const QString& key, QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& password, QObject* context, WriteDone done) override;

private:
    static void readOpen(const QString& key, QObject* context, ReadDone done);
    static void writeOpen(const QString& key, const QString& password, QObject* context, WriteDone done);

    KeyringUnlock m_unlock;
};
