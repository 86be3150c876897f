/*
 * Pins down how the ini functions read and rewrite profile files: name matching, quoting, size
 * limits, encodings, and what is left on disk when a write is refused or fails. A typical test
 * puts raw bytes into a file under Home(), calls the functions and compares the returned text or
 * the file's bytes. Reading rules run as a table of cases over one sample, while writing tests
 * compare whole files, so untouched lines count too. The last two have the system refuse the
 * write, and undo that condition before they check the result.
 */
#include "TestSupport.h"

#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

using testsupport::Home;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// General appears twice in different case, with Other between, to show that the parts are joined.
// A key added to either part also changes the list expected in ListsTheKeysOfASection. The bytes
// C2 A0 are a no-break space in UTF-8.
const char* const kSample = "; settings\n"
                            "Top=outside any section\n"
                            "[General]\n"
                            "  Name =   Dupont \t \n"
                            "Quoted=\"  padded  \"\n"
                            "Single='x'\n"
                            "Half=\"abc\n"
                            "Empty=\n"
                            "Long=abcdefghij\n"
                            "Spaced=a\xC2\xA0\n"
                            "NoEquals\n"
                            ";Hidden=1\n"
                            "\n"
                            "[ Other ]\n"
                            "name=second\n"
                            "[general]\n"
                            "Extra=merged\n"
                            "NAME=later duplicate\n";

// The size works like that of a C buffer that includes its terminator: 5 turns abcdefghij into
// abcd, 1 leaves room for nothing, and 0 gives empty text as well. The expected text is UTF-8.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    int size;
    const char* expected;
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsProfileRules)
{
    const QString path = Home() + "sample.ini";
    // Written anew for each case, so no case depends on a file left by another.
    WriteFile(path, kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(ini::GetPrivateProfileString(c.section, c.key, c.defaultValue, c.size, path),
              QString::fromUtf8(c.expected))
        << c.section << "/" << c.key << " size " << c.size;
}

// The sample holds the key Name three times: Dupont in General, second in Other, and later
// duplicate where General resumes. A lookup in General must give the first and never the one from
// Other.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(ReadCase{"General", "Name", "", 255, "Dupont"},          // blanks around key and value dropped
                    ReadCase{"GENERAL", "nAmE", "dflt", 255, "Dupont"},      // case-blind; first occurrence wins
                    ReadCase{" general ", " name ", "", 255, "Dupont"},      // names are trimmed
                    ReadCase{"General", "Quoted", "", 255, "  padded  "},    // quotes keep inner blanks
                    ReadCase{"General", "Single", "", 255, "x"},             // single quotes too
                    ReadCase{"General", "Half", "", 255, "\"abc"},           // an unmatched quote stays
                    ReadCase{"General", "Empty", "dflt", 255, ""},           // present but empty: not the default
                    ReadCase{"General", "Spaced", "", 255, "a\xC2\xA0"},     // a no-break space is no blank
                    ReadCase{"General", "Long", "", 5, "abcd"},              // at most size - 1 characters
                    ReadCase{"General", "Long", "", 1, ""},                  //
                    ReadCase{"General", "Long", "dflt", 0, ""},              //
                    ReadCase{"General", "Missing", "dflt  \t", 255, "dflt"}, // default without trailing blanks
                    ReadCase{"General", "Missing", "default", 4, "def"},     // the default is cut as well
                    ReadCase{"General", "Extra", "", 255, "merged"},         // a repeated section counts as one
                    ReadCase{"Other", "NAME", "", 255, "second"},            //
                    ReadCase{"General", "Top", "none", 255, "none"},         // lines before any section
                    ReadCase{"General", "NoEquals", "none", 255, "none"},    // a line without "=" is no key
                    ReadCase{"General", ";Hidden", "none", 255, "none"},     // comments are no keys
                    ReadCase{"Absent", "Name", "none", 255, "none"}));

TEST(IniFile, MissingFileGivesDefault)
{
    EXPECT_EQ(ini::GetPrivateProfileString("S", "K", "dflt", 255, Home() + "none.ini"), "dflt");
    EXPECT_TRUE(ini::GetPrivateProfileKeys("S", Home() + "none.ini").isEmpty());
}

TEST(IniFile, ListsTheKeysOfASection)
{
    const QString path = Home() + "sample.ini";
    WriteFile(path, kSample);
    // The list keeps file order, original spelling and duplicates: both Name and NAME appear,
    // although a lookup sees only the first. The line without an equals sign, the comment and the
    // key of Other are left out.
    EXPECT_EQ(ini::GetPrivateProfileKeys("general", path),
              QStringList({"Name", "Quoted", "Single", "Half", "Empty", "Long", "Spaced", "Extra", "NAME"}));
}

TEST(IniFile, ReadsLatin1AndRewritesAsUtf8KeepingLineEnds)
{
    const QString path = Home() + "old.ini";
    // E9 followed by a plain t cannot be UTF-8, so the file has to be taken as Latin-1. A hex
    // escape swallows all hex digits after it, so the character following one here must not be 0-9
    // or a-f.
    WriteFile(path, "[Soci\xE9t\xE9]\r\nNom=Fran\xE7ois\r\n");
    EXPECT_EQ(ini::GetPrivateProfileString("SOCIÉTÉ", "nom", "", 255, path), "François");
    ASSERT_TRUE(ini::WritePrivateProfileString("Société", "Ville", "Besançon", path));
    // The whole file changes encoding, not just the new line: E9 becomes C3 A9 in the section name
    // too. The added line takes over the CR LF ending.
    EXPECT_EQ(ReadFile(path), "[Soci\xC3\xA9t\xC3\xA9]\r\nNom=Fran\xC3\xA7ois\r\nVille=Besan\xC3\xA7on\r\n");
}

TEST(IniFile, ReadsUtf8WithByteOrderMark)
{
    const QString path = Home() + "bom.ini";
    // If the three mark bytes were kept as text, the first line would not begin with a bracket and
    // the section would not be found.
    WriteFile(path, "\xEF\xBB\xBF[Devis]\nTitre=\xC3\x89tude\n");
    EXPECT_EQ(ini::GetPrivateProfileString("devis", "titre", "", 255, path), "Étude");
}

TEST(IniFile, WritesInPlaceAppendsKeysAndSections)
{
    const QString path = Home() + "w.ini";
    WriteFile(path, "; keep me\n"
                    "[Virazevu]\n"
                    "RecentFile1 = /a.dvz\n"
                    "RecentFile2=/b.dvz\n"
                    "\n"
                    "[Police]\n"
                    "Police0=Arial;10\n");
    // Only the rewritten line loses the blanks around its equals sign.
    ASSERT_TRUE(ini::WritePrivateProfileString("VIRAZEVU", "recentfile1", "/c.dvz", path)); // original spelling kept
    // The new key goes before the blank line that separates the sections, not after it.
    ASSERT_TRUE(ini::WritePrivateProfileString("virazevu", "RecentFile3", "/d.dvz", path)); // after the last key
    ASSERT_TRUE(ini::WritePrivateProfileString("NewTask", "TextTask", "A", path));          // new section at the end
    EXPECT_EQ(ReadFile(path), "; keep me\n"
                              "[Virazevu]\n"
                              "RecentFile1=/c.dvz\n"
                              "RecentFile2=/b.dvz\n"
                              "RecentFile3=/d.dvz\n"
                              "\n"
                              "[Police]\n"
                              "Police0=Arial;10\n"
                              "[NewTask]\n"
                              "TextTask=A\n");
    EXPECT_EQ(ini::GetPrivateProfileString("virazevu", "RECENTFILE1", "", 255, path), "/c.dvz");
}

TEST(IniFile, WriteCreatesAMissingFileButNoFolder)
{
    const QString path = Home() + "new.ini";
    ASSERT_TRUE(ini::WritePrivateProfileString("S", "K", "v", path));
    EXPECT_EQ(ReadFile(path), "[S]\nK=v\n");
    EXPECT_FALSE(ini::WritePrivateProfileString("S", "K", "v", Home() + "no/such/folder/x.ini"));
    // Not even the first folder of the path may have been made.
    EXPECT_FALSE(QFile::exists(Home() + "no"));
}

TEST(IniFile, DeletesEveryCopyOfAKey)
{
    const QString path = Home() + "d.ini";
    WriteFile(path, "[A]\nK=1\nL=2\n[B]\nK=3\n[a]\nk=4\n");
    // K goes from both parts of section A, while the K in B stays. The second header remains even
    // though nothing is left under it.
    ASSERT_TRUE(ini::DeletePrivateProfileKey("a", "k", path));
    EXPECT_EQ(ReadFile(path), "[A]\nL=2\n[B]\nK=3\n[a]\n");
    // Deleting what is not there counts as success, and a missing file is not created for it.
    EXPECT_TRUE(ini::DeletePrivateProfileKey("A", "Absent", path));
    EXPECT_TRUE(ini::DeletePrivateProfileKey("A", "K", Home() + "none.ini"));
    EXPECT_FALSE(QFile::exists(Home() + "none.ini"));
}

TEST(IniFile, RefusesTextThatWouldChangeTheFileStructure)
{
    const QString path = Home() + "s.ini";
    WriteFile(path, "[A]\nK=1\n");
    // Stored as it stands, this value would read back as a new section with a key Admin. Likewise
    // the key K=J with value x could not be told from the key K with value J=x.
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "K", "x\n[B]\nAdmin=1", path));
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "K=J", "x", path));
    EXPECT_FALSE(ini::WritePrivateProfileString("A]x", "K", "x", path));
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "[B", "x", path));
    EXPECT_EQ(ReadFile(path), "[A]\nK=1\n");
}

// Hidden files are included so that a temporary file with a leading dot shows up as well.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(IniFile, FailedWriteInReadOnlyFolderKeepsTheOldFile)
{
    const QString folder = Home() + "ro/";
    const QString path = folder + "settings.ini";
    WriteFile(path, "[A]\nK=old\n");
    // Mode bits do not stop a superuser, so the test goes on only if the guard reports no failure;
    // otherwise the write could succeed and prove nothing.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    // Without write permission no file can be created or renamed in the folder; the execute bit
    // keeps the existing file reachable.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool written = ini::WritePrivateProfileString("A", "K", "new", path);
    // Given back before the checks, since a folder without write permission cannot be emptied
    // afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), "[A]\nK=old\n");
    EXPECT_EQ(FolderEntries(folder), QStringList({"settings.ini"}));
}

TEST(IniFile, WriteFailingHalfWayKeepsTheOldFileAndLeavesNoTemporary)
{
    const QString path = Home() + "big.ini";
    WriteFile(path, "[A]\nK=old\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it leaves
    // the write to fail with an error the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The new content needs 207 bytes, 4 for the section line and 203 for the key line, so it
    // breaks off at 64. Only the soft limit is lowered, because an ordinary process could not
    // raise the hard one again.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ini::WritePrivateProfileString("A", "K", QString(200, 'x'), path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted first, so the old handler never meets the small one. Both come before
    // the checks, whose own output to a file would fall under the limit too.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), "[A]\nK=old\n");
    EXPECT_EQ(FolderEntries(Home()), QStringList({"big.ini"}));
}

} // namespace
