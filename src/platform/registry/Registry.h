// The registry keys and values the program keeps, for the three root keys it
// uses, in one INI-format file under the user settings root: one section per
// root key, one line per key ("path=") and per value ("path|name=type:data").
// Key paths and value names match without regard to case, as in the registry.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace registry {

// Root keys, as their Windows handle values.
using Hkey = std::uint32_t;
inline constexpr Hkey HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr Hkey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr Hkey HKEY_LOCAL_MACHINE = 0x80000002u;

// Value types, with their registry numbers.
enum ValueType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// A typed value: `text` for REG_SZ and REG_EXPAND_SZ, `dword` for REG_DWORD,
// `bytes` for every other type.
struct Value {
    std::uint32_t type = REG_NONE;
    QString text;
    std::uint32_t dword = 0;
    QByteArray bytes;

    static Value String(const QString& text, std::uint32_t type = REG_SZ) { return {type, text, 0, {}}; }
    static Value Dword(std::uint32_t number) { return {REG_DWORD, {}, number, {}}; }
    static Value Binary(std::uint32_t type, const QByteArray& bytes) { return {type, {}, 0, bytes}; }
    friend bool operator==(const Value&, const Value&) = default;
};

// The file holding the registry: HomeRoot() + "registry.ini".
QString RegistryFile();

// Creates the key (and the keys above it) when missing. False for an unknown
// root or when the file could not be written.
bool CreateKey(Hkey root, const QString& subKey);
// True when the key exists (it can be opened).
bool KeyExists(Hkey root, const QString& subKey);
// Writes the value, creating the key when missing. False when it could not be
// written; the registry is then as it was.
bool SetValue(Hkey root, const QString& subKey, const QString& name, const Value& value);
// The value with its type; nothing when the key or value is missing.
std::optional<Value> QueryValue(Hkey root, const QString& subKey, const QString& name);
// Removes the value; the key stays. True when the value is gone afterwards.
bool DeleteValue(Hkey root, const QString& subKey, const QString& name);

} // namespace registry
