/*
 * Checks a registry kept in an ini file: typed values, key paths and the rules for when a key
 * exists. Values go in through SetValue and come back through QueryValue, while some tests read or
 * write the file directly to fix its stored form. That form is one section per root key, entries
 * named by key path, a bar and the value name, and data led by a type tag.
 */
#include "TestSupport.h"

#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

using namespace registry;

namespace {

TEST(Registry, ValuesReadBackWithTheirType)
{
    // The second string gathers what could break a line of the file: outer blanks, quotes,
    // separators, brackets, a tab and a newline. Binary values give their length because they may
    // contain zero bytes.
    const Value values[] = {
        Value::String("C:\\Program Files\\Office\\"),
        Value::String("  %20 \"quoted\" a=b|c [x] ;y\tz\nnext line Été  "),
        Value::String(""),
        Value::String("%SystemRoot%\\x", REG_EXPAND_SZ),
        Value::Dword(0),
        Value::Dword(0xFFFFFC88u), // -888
        Value::Binary(REG_BINARY, QByteArray("\x00\x01\xFF", 3)),
        Value::Binary(REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)),
        Value::Binary(REG_QWORD, QByteArray(8, '\x7F')),
    };
    int n = 0;
    for (const Value& value : values) {
        // A name of its own for each value, so a failed write cannot be hidden by an earlier
        // value.
        const QString name = QStringLiteral("v%1").arg(n++);
        ASSERT_TRUE(SetValue(HKEY_CURRENT_USER, "Software\\Test", name, value)) << qPrintable(name);
        EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software\\Test", name), value) << qPrintable(name);
    }
}

TEST(Registry, RootKeysAreSectionsOfOneIniFile)
{
    ASSERT_TRUE(SetValue(HKEY_CURRENT_USER, "admintr\\locking", "DISPLAY", Value::Dword(1)));
    ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, "NETWORK\\LOGON", "username", Value::String("martin")));
    EXPECT_EQ(RegistryFile(), testsupport::Home() + "registry.ini");
    EXPECT_EQ(ini::GetPrivateProfileString("HKEY_CURRENT_USER", "admintr\\locking|DISPLAY", "", 255, RegistryFile()),
              "dword:00000001");
    EXPECT_EQ(ini::GetPrivateProfileString("HKEY_LOCAL_MACHINE", "network\\logon|USERNAME", "", 255, RegistryFile()),
              "sz:martin");
    // Each root key is its own tree.
    EXPECT_FALSE(QueryValue(HKEY_CLASSES_ROOT, "admintr\\locking", "DISPLAY"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "admintr"));
}

TEST(Registry, KeyPathsAndValueNamesAreCaseBlind)
{
    ASSERT_TRUE(SetValue(HKEY_CLASSES_ROOT, "Admintr\\Locking", "Allow", Value::Dword(1)));
    // Other case and a trailing backslash must still reach the first entry; the key list below
    // shows one entry in its first spelling.
    ASSERT_TRUE(SetValue(HKEY_CLASSES_ROOT, "ADMINTR\\locking\\", "ALLOW", Value::Dword(2)));
    EXPECT_EQ(QueryValue(HKEY_CLASSES_ROOT, "admintr\\LOCKING", "allow"), Value::Dword(2));
    EXPECT_EQ(ini::GetPrivateProfileKeys("HKEY_CLASSES_ROOT", RegistryFile()), QStringList({"Admintr\\Locking|Allow"}));
}

TEST(Registry, KeysExistWithTheirParentsAndOutliveTheirValues)
{
    // A root key exists even before anything has been stored under it.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "admintr"));
    ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "admintr\\locking"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "admintr"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "ADMINTR\\LOCKING"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "admintr\\lock")); // a prefix of a name is no key
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "admintr\\locking\\sub"));
    EXPECT_FALSE(QueryValue(HKEY_CURRENT_USER, "admintr\\locking", "DISPLAY"));

    ASSERT_TRUE(SetValue(HKEY_CURRENT_USER, "Software\\A\\B", "x", Value::Dword(5))); // creates the key
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "software\\a"));
    ASSERT_TRUE(DeleteValue(HKEY_CURRENT_USER, "Software\\A\\B", "X"));
    EXPECT_FALSE(QueryValue(HKEY_CURRENT_USER, "Software\\A\\B", "x"));
    // The key stays although its only value is gone.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\A\\B"));
    EXPECT_TRUE(DeleteValue(HKEY_CURRENT_USER, "Software\\A\\B", "x")); // already gone
}

TEST(Registry, UnknownRootKeyAndDamagedValuesReadAsAbsent)
{
    const Hkey HKEY_USERS = 0x80000003u;
    EXPECT_FALSE(SetValue(HKEY_USERS, "a", "b", Value::Dword(1)));
    EXPECT_FALSE(CreateKey(HKEY_USERS, "a"));
    // The empty path exists under a known root key but not under this one.
    EXPECT_FALSE(KeyExists(HKEY_USERS, ""));
    EXPECT_FALSE(QueryValue(HKEY_USERS, "a", "b"));

    // In turn: digits that are not hex, nine digits where a dword has eight, no type tag, and type
    // 4 (a dword) written in the hex form. The last entry is sound and must still be read among
    // the damaged ones.
    testsupport::WriteFile(RegistryFile(), "[HKEY_CURRENT_USER]\n"
                                           "k|bad=dword:xyz\n"
                                           "k|long=dword:123456789\n"
                                           "k|untyped=hello\n"
                                           "k|wrongtag=hex(4):00000000\n"
                                           "k|ok=hex(3):0aff\n");
    for (const char* name : {"bad", "long", "untyped", "wrongtag"})
        EXPECT_FALSE(QueryValue(HKEY_CURRENT_USER, "k", name)) << name;
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "k", "ok"), Value::Binary(REG_BINARY, QByteArray("\x0a\xff", 2)));
}

} // namespace
