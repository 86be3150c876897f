// Secrets the program must send (server and proxy passwords) are kept in the
// system keyring, never in its files.
#pragma once

#include <QString>

#include <map>

namespace shell {

// What a read of the keyring found: a secret cannot be told from no secret when
// the keyring could not be reached.
struct SecretRead {
    enum class Status { Found, Absent, Unreachable };
    Status status = Status::Absent;
    QString secret; // when found
};

class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual SecretRead read(const QString& key) = 0;
    virtual bool remove(const QString& key) = 0;
};

// Stores `secret` under `key`; an empty secret removes it. False when the keyring cannot be reached.
bool StoreSecret(const QString& key, const QString& secret);
// The secret stored under `key`, or why there is none.
SecretRead ReadSecret(const QString& key);

// Installs a backend (not owned); nullptr goes back to the system keyring.
void SetSecretBackend(SecretBackend* backend);

// Test double: secrets kept in memory; `reachable` false acts as a keyring that cannot be reached.
class InMemorySecrets final : public SecretBackend {
public:
    bool write(const QString& key, const QString& secret) override;
    SecretRead read(const QString& key) override;
    bool remove(const QString& key) override;

    bool reachable = true;
    std::map<QString, QString> secrets;
};

} // namespace shell
