// Passwords the program only compares are kept as salted hashes:
// "$zh1$" + B (case-blind) or S (case-sensitive) + "$" + salt + "$" + hash,
// salt and hash in base64, the hash an iterated SHA-256 of salt and password.
#pragma once

#include <QString>

namespace startup {

enum class PasswordCase { Sensitive, Blind };

// The stored form of a password, trimmed first (and upper-cased when case-blind);
// empty for a blank password.
QString HashPassword(const QString& password, PasswordCase letterCase);

// True when `stored` is in the stored form of HashPassword.
bool IsPasswordHash(const QString& stored);

// True when `typed` is the password `stored` was made from, compared the way it
// was stored. A blank stored value matches nothing.
bool PasswordMatches(const QString& typed, const QString& stored);

// A value read from a settings file, in the stored form: a hash stays as it is,
// a clear password is hashed.
QString TakeOverPassword(const QString& value, PasswordCase letterCase);

} // namespace startup
