/*
 * Keeps, reads and removes secrets through one backend, looked up at each call: the one given to
 * SetSecretBackend, else the system keyring. Keyring jobs are asynchronous, so RunJob turns each
 * into a blocking call with an event loop of its own. The backend pointer is a global without a
 * lock, and an installed backend must live as long as it is set.
 */
#include "platform/shell/Secrets.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace shell {

namespace {

const QString ServiceName = QStringLiteral("Zeraderu");

// Runs a keyring job to its end while events run; true when it succeeded.
bool RunJob(QKeychain::Job& job)
{
    // The job stands on the caller's stack and is asked for its error and text after it finished,
    // so it must not delete itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before start(), so that the end of the job cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

class SystemKeyring final : public SecretBackend {
public:
    bool write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(ServiceName);
        job.setKey(key);
        job.setTextData(secret);
        return RunJob(job);
    }

    SecretRead read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(ServiceName);
        job.setKey(key);
        if (RunJob(job))
            return {SecretRead::Status::Found, job.textData()};
        if (job.error() == QKeychain::EntryNotFound)
            return {};
        // Every other error ends here, so that a failed read is not taken for an absent secret.
        return {SecretRead::Status::Unreachable, {}};
    }

    bool remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(ServiceName);
        job.setKey(key);
        // An entry that is not there counts as removed.
        return RunJob(job) || job.error() == QKeychain::EntryNotFound;
    }
};

SecretBackend* g_backend = nullptr;

SecretBackend& Backend()
{
    static SystemKeyring keyring;
    return g_backend ? *g_backend : keyring;
}

} // namespace

bool StoreSecret(const QString& key, const QString& secret)
{
    return secret.isEmpty() ? Backend().remove(key) : Backend().write(key, secret);
}

SecretRead ReadSecret(const QString& key)
{
    return Backend().read(key);
}

void SetSecretBackend(SecretBackend* backend)
{
    g_backend = backend;
}

bool InMemorySecrets::write(const QString& key, const QString& secret)
{
    if (!reachable)
        return false;
    secrets[key] = secret;
    return true;
}

SecretRead InMemorySecrets::read(const QString& key)
{
    if (!reachable)
        return {SecretRead::Status::Unreachable, {}};
    const auto it = secrets.find(key);
    if (it == secrets.end())
        return {};
    return {SecretRead::Status::Found, it->second};
}

bool InMemorySecrets::remove(const QString& key)
{
    if (!reachable)
        return false;
    secrets.erase(key);
    return true;
}

} // namespace shell
