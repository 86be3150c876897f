// INI files with the semantics of the Windows profile functions: case-blind
// sections and keys, defaults, the caller's buffer size, and a whole-file
// rewrite through a temporary file and a rename.
#pragma once

#include <QString>
#include <QStringList>

namespace ini {

// The value of `key` in `section` of `path`, at most size - 1 characters;
// `defaultValue` when the file, section or key is absent.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, int size,
                                const QString& path);

// Writes `value` for `key` in `section` (both created when missing). Returns
// false when the file could not be written; the old file is then untouched.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path);

} // namespace ini
