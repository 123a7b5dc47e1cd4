#pragma once

#include "settings/PasswordStore.h"

// The Secret Service on the session bus (GNOME Keyring, KWallet, KeePassXC), through QtKeychain,
// under the program's application id. Never falls back to a file of its own.
class KeychainPasswordStore : public PasswordStore
{
public:
    void read(const QString& key, QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& password, QObject* context, WriteDone done) override;
};
