// INI files with the semantics of the Windows profile functions: case-blind
// sections and keys, defaults, the caller's buffer size, and a whole-file
// rewrite through a temporary file and a rename.
//
// Files are read as UTF-8 (Latin-1 when the bytes are not valid UTF-8) and
// written as UTF-8, keeping the line endings the file already uses.
#pragma once

#include <QString>
#include <QStringList>

namespace ini {

// The value of `key` in `section` of `path`, at most size - 1 characters;
// `defaultValue` (without its trailing blanks) when the file, section or key
// is absent. Blanks around the value are dropped, then one pair of matching
// quotes (' or ") around it.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, int size,
                                const QString& path);

// The names of the keys of `section`, in file order, as the file spells them;
// empty when the file or section is absent.
QStringList GetPrivateProfileKeys(const QString& section, const QString& path);

// Writes `value` for `key` in `section` (both created when missing, the file
// too). Returns false when the file could not be written; the old file is then
// untouched.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& path);

// Removes `key` from `section`. True when the key is gone afterwards (also when
// it was never there); false when the file could not be written.
bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& path);

} // namespace ini
