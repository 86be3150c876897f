/*
 * Checks registry reads and writes, the Windows user name lookup, drive queries and the folder
 * chooser. Values go in through the WriteRegistry functions or registry::SetValue and come back
 * through ReadRegistryDword and ReadRegistryString. The odd defaults -888 and "CANCELED" show that
 * a read fell back instead of finding data. The registry must not already hold the values that a
 * test expects to be missing. Folder choices are scripted through testsupport::Ui() before the
 * call that consumes them.
 */
#include "TestSupport.h"

#include "platform/shell/System.h"
#include "startup/RegistryServices.h"

#include <gtest/gtest.h>

using namespace startup;

namespace {

const QString kLocking = QStringLiteral("admintr\\locking");

TEST(RegistryServices, DwordsReadBackOnlyAsDwords)
{
    WriteRegistryDword(HKEY_CURRENT_USER, kLocking, "DISPLAY", 2);
    WriteRegistryDword(HKEY_CURRENT_USER, kLocking, "Negative", -888);
    WriteRegistryString(HKEY_CURRENT_USER, kLocking, "ALLOW", "1");
    // Key and value name are written in other letter case than when stored, so the lookup has to
    // ignore case; the default -888 would appear if it did not.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "ADMINTR\\Locking", "display", -888), 2);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kLocking, "Negative"), -888);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kLocking, "ALLOW", -888), -888); // text, not a DWORD
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kLocking, "Missing"), 0);
    EXPECT_EQ(ReadRegistryDword(HKEY_CLASSES_ROOT, kLocking, "DISPLAY", -888), -888); // another root key
}

TEST(RegistryServices, StringsReadBackOnlyAsPlainStrings)
{
    const QString key = "Software\\Microsoft\\Office\\16.0\\Excel\\InstallRoot";
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "Path", "/opt/office/");
    registry::SetValue(HKEY_LOCAL_MACHINE, key, "Expand", registry::Value::String("%ROOT%", registry::REG_EXPAND_SZ));
    // A NUL sits after the third character, and the read below stops there, giving "abc" without
    // "def".
    registry::SetValue(HKEY_LOCAL_MACHINE, key, "WithNul", registry::Value::String(QString("abc") + QChar(0) + "def"));
    WriteRegistryDword(HKEY_LOCAL_MACHINE, key, "Number", 7);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "Path", "CANCELED"), "/opt/office/");
    // The value exists, but its type is REG_EXPAND_SZ, so the reader treats it like a missing one
    // and returns the default unexpanded.
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "Expand", "CANCELED"), "CANCELED");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "WithNul"), "abc");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "Number", "CANCELED"), "CANCELED");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "Missing"), "");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\None", "Path", "CANCELED"), "CANCELED");
}

TEST(RegistryServices, CreateRegistryKeyMakesAnEmptyKey)
{
    CreateRegistryKey(HKEY_CLASSES_ROOT, kLocking);
    EXPECT_TRUE(registry::KeyExists(HKEY_CLASSES_ROOT, kLocking));
    EXPECT_EQ(ReadRegistryDword(HKEY_CLASSES_ROOT, kLocking, "DISPLAY", -888), -888);
}

struct UserNameCase {
    QString network;
    QString logon;
    QString registryName;
    QString expected;
};

TEST(RegistryServices, UserNameComesFromTheFirstStepThatGivesOne)
{
    const QString tooLong(255, 'n'); // does not fit the 255-character buffer with its NUL
    // Sources are tried in the order network, logon, registry. In the third row the 255-character
    // network name is dropped, so "logon" wins.
    const UserNameCase cases[] = {
        {"jdupont", "root", "martin", "jdupont"},
        {"", "abcdefghijkl", "martin", "abcdefghijkl"}, // a 12-character logon name
        {tooLong, "logon", "", "logon"},
        {"", "", "martin", "martin"},
        {QString("net") + QChar(0) + "x", "", "", "net"},
        {"", "", "", ""},
    };
    for (const UserNameCase& c : cases) {
        // The registry value outlives a turn of the loop. Without this delete, "martin" from an
        // earlier row would still answer in the last row, which expects an empty name.
        registry::DeleteValue(HKEY_LOCAL_MACHINE, "NETWORK\\LOGON", "username");
        if (!c.registryName.isEmpty())
            WriteRegistryString(HKEY_LOCAL_MACHINE, "NETWORK\\LOGON", "username", c.registryName);
        const UserNameSteps steps{[&] { return c.network; }, [&] { return c.logon; }};
        EXPECT_EQ(GetWindowsUserName(steps), c.expected) << qPrintable(c.network) << "/" << qPrintable(c.logon);
    }
}

TEST(RegistryServices, UserNameOfThisSessionIsFound)
{
    const QString name = GetWindowsUserName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(name == shell::SessionUserName() || name == shell::AccountUserName()) << qPrintable(name);
}

TEST(RegistryServices, DrivesAreTheMountPoints)
{
    const QStringList drives = ListLogicalDrives();
    EXPECT_TRUE(drives.contains("/"));
    EXPECT_EQ(GetDriveTypeLabel("/"), "Fixed Drive");
    EXPECT_EQ(GetDriveTypeLabel("Q:\\"), "Drive does not exist");
    EXPECT_EQ(GetDriveTypeLabel(testsupport::Home() + "nothing/"), "Drive does not exist");
}

TEST(RegistryServices, BrowseForFolderGivesTheFolderWithoutTrailingSeparator)
{
    // The three answers are used up in this order, one per BrowseForFolder call.
    testsupport::Ui().expectFolder("/data/bases/").expectFolder("").expectFolder("/");
    EXPECT_EQ(BrowseForFolder("Bases", "/data"), "/data/bases");
    EXPECT_EQ(BrowseForFolder("Bases", "/data"), ""); // cancelled
    // The root keeps its separator: stripping it would leave an empty string, which already means
    // a cancelled choice.
    EXPECT_EQ(BrowseForFolder("Bases", "/data"), "/");
}

} // namespace
