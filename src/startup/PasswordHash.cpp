/*
 * Turns passwords into salted, repeated SHA-256 hashes kept as one line of text, and checks typed
 * passwords against them. The text carries its letter-case rule and salt, so PasswordMatches can
 * repeat the calculation from the stored value alone. Hashing and checking share Normalized and
 * Digest; a change to either makes the existing hashes stop matching.
 */
#include "startup/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace startup {

namespace {

const QString Prefix = QStringLiteral("$zh1$");
constexpr int SaltBytes = 16;
// Counts the first hash too. The number is not written into the stored text, so changing it
// invalidates existing hashes unless the prefix changes and the old form is still handled.
constexpr int Rounds = 20000;

QString Normalized(const QString& password, PasswordCase letterCase)
{
    const QString trimmed = password.trimmed();
    return letterCase == PasswordCase::Blind ? trimmed.toUpper() : trimmed;
}

QByteArray Digest(const QByteArray& salt, const QString& normalized)
{
    const QByteArray secret = normalized.toUtf8();
    QByteArray digest = QCryptographicHash::hash(salt + secret, QCryptographicHash::Sha256);
    for (int i = 1; i < Rounds; ++i)
        digest = QCryptographicHash::hash(digest + salt + secret, QCryptographicHash::Sha256);
    return digest;
}

struct Parts {
    PasswordCase letterCase;
    QByteArray salt;
    QByteArray hash;
};

// Accepts only prefix, B or S, salt and hash, with exact decoded sizes; parts is filled only on
// success. Base64 never contains "$", so the split is unambiguous.
bool Split(const QString& stored, Parts& parts)
{
    if (!stored.startsWith(Prefix))
        return false;
    const QStringList fields = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (fields.size() != 3 || (fields[0] != QLatin1String("B") && fields[0] != QLatin1String("S")))
        return false;
    const auto salt = QByteArray::fromBase64Encoding(fields[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(fields[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.size() != SaltBytes || hash.decoded.size() != 32)
        return false;
    parts = {fields[0] == QLatin1String("B") ? PasswordCase::Blind : PasswordCase::Sensitive, salt.decoded,
             hash.decoded};
    return true;
}

} // namespace

// A blank password gives an empty text, which PasswordMatches never accepts. The fresh salt makes
// two hashes of one password differ, so they can't be compared as texts.
QString HashPassword(const QString& password, PasswordCase letterCase)
{
    const QString normalized = Normalized(password, letterCase);
    if (normalized.isEmpty())
        return {};
    std::array<quint32, SaltBytes / 4> random;
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray salt(reinterpret_cast<const char*>(random.data()), SaltBytes);
    return Prefix + (letterCase == PasswordCase::Blind ? QStringLiteral("B$") : QStringLiteral("S$")) +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(Digest(salt, normalized).toBase64());
}

bool IsPasswordHash(const QString& stored)
{
    Parts parts;
    return Split(stored, parts);
}

bool PasswordMatches(const QString& typed, const QString& stored)
{
    Parts parts;
    if (!Split(stored, parts))
        return false;
    const QByteArray digest = Digest(parts.salt, Normalized(typed, parts.letterCase));
    // Compare every byte, whatever the first difference.
    unsigned char difference = 0;
    // Split has ensured 32 hash bytes, the length of a SHA-256 digest, so the index stays in
    // range.
    for (int i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ parts.hash[i]);
    return difference == 0;
}

// Can be run again on its own result: a value already hashed comes back unchanged and is not
// hashed twice.
QString TakeOverPassword(const QString& value, PasswordCase letterCase)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || IsPasswordHash(trimmed))
        return trimmed;
    return HashPassword(trimmed, letterCase);
}

} // namespace startup
