/*
 * Checks that the main settings survive the way from TRWINV6.INI into the globals and back.
 * SettingsLines holds a 99-line file in memory; the fixture writes it to disk, LoadMainSettings
 * reads it into G(), and SaveMainSettings writes the globals out again by way of TRWINV6.TMP.
 * Passwords take a side path: the file carries the marker {keyring} while the value sits in the
 * secret store. Loading can itself rewrite the file, for instance to move a clear password out of
 * it or to record a new program folder.
 */
#include "SettingsTestSupport.h"

#include "platform/shell/Folders.h"
#include "platform/shell/Secrets.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "startup/UserSettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using settingstest::FileLines;
using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// A settings file line by line, 1-based; the content of a freshly saved file.
class SettingsLines {
public:
    SettingsLines()
    {
        for (int n = 1; n <= 99; ++n)
            lines_[n] = QStringLiteral("0");
        for (int n :
             {20, 22, 37, 41, 42, 58, 62, 63, 64, 65, 66, 68, 70, 71, 72, 73, 76, 77, 78, 79, 81, 85, 86, 87, 91, 92})
            lines_[n] = QString();
        lines_[36] = QStringLiteral("C:\\");
        lines_[44] = QStringLiteral("6.10");
        lines_[45] = QStringLiteral("6.00");
        // The two server blocks have the same five lines, address, user, password, port and
        // folder: 46 to 50 for server 1 and 51 to 55 for server 2.
        for (int first : {46, 51}) {
            lines_[first] = QStringLiteral("host.example");
            lines_[first + 1] = QStringLiteral("user");
            lines_[first + 2] = QStringLiteral("{keyring}"); // the passwords are in the keyring
            lines_[first + 3] = QStringLiteral("21");
            lines_[first + 4] = QStringLiteral("/data");
        }
        lines_[57] = QStringLiteral("#");
        lines_[59] = QStringLiteral("-1");
        lines_[61] = QStringLiteral("50");
        lines_[80] = QStringLiteral("-1");
        lines_[13] = QStringLiteral("1");
    }

    QString& operator[](int n) { return lines_[n]; }

    // A count below 99 gives a file that is cut short. A count above it would throw, because at()
    // finds no such line.
    QByteArray bytes(int count = 99) const
    {
        QByteArray out;
        for (int n = 1; n <= count; ++n)
            out += lines_.at(n).toUtf8() + "\r\n";
        return out;
    }

private:
    std::map<int, QString> lines_;
};

// Sets up a complete, loadable installation: program folder, settings folders, stored passwords
// and default lines. A test then changes the lines it is about and calls WriteAndLoad.
class MainSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is shared by the whole process, so it is fixed here and given back in
        // TearDown.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        program_ = Home() + "program/";
        WriteFile(program_ + "zeraderu", "program");
        shell::SetRunningProgramFolder(program_);
        G().UserSettingsFolder = startup::GetUserSettingsFolder();
        G().WindowsFolder = startup::GetWindowsFolder();
        G().SystemFolder = shell::SystemFolder();
        shell::StoreSecret("TRWINV6/Server1Password", "pass");
        shell::StoreSecret("TRWINV6/Server2Password", "pass");
        lines_[1] = program_;
        for (int n = 2; n <= 12; ++n)
            lines_[n] = Home() + QString("dir%1/").arg(n);
    }

    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString Settings() const { return G().UserSettingsFolder + "TRWINV6.INI"; }
    void Write(int count = 99) { WriteFile(Settings(), lines_.bytes(count)); }
    void WriteAndLoad(int count = 99)
    {
        Write(count);
        startup::LoadMainSettings();
    }

    QString program_;
    SettingsLines lines_;
};

TEST_F(MainSettingsTest, SeparatorsComeFromTheSystemFormats)
{
    struct Case {
        startup::SystemFormatSamples samples;
        const char* decimal;
        const char* thousands;
        const char* date;
        const char* time;
    };
    // The samples come in the order thousand, decimal, date, time. The separator expected is the
    // first character of a sample that is not a digit: "13 Dec 2026" gives a blank and "13h30"
    // gives "h". In the third case the thousands separator is a narrow no-break space, which must
    // come through as one character.
    const Case cases[] = {
        {{"1,000.00", "1.01", "12/13/2026", "1:30 PM"}, ".", ",", "/", ":"},
        {{"1.000,00", "1,01", "13.12.26", "13:30"}, ",", ".", ".", ":"},
        {{"1\u202f000,00", "1,01", "13/12/2026", "13:30"}, ",", "\u202f", "/", ":"},
        {{"1,000.00", "1.01", "13 Dec 2026", "13h30"}, ".", ",", " ", "h"},
    };
    for (const Case& c : cases) {
        startup::SetSystemSeparators(c.samples);
        EXPECT_EQ(G().DecimalSeparator, c.decimal) << qPrintable(c.samples.decimal);
        EXPECT_EQ(G().ThousandsSeparator, QString::fromUtf8(c.thousands)) << qPrintable(c.samples.thousand);
        EXPECT_EQ(G().DateSeparator, c.date) << qPrintable(c.samples.date);
        EXPECT_EQ(G().TimeSeparator, c.time) << qPrintable(c.samples.time);
    }
    // The cases above use samples made by hand; this one goes through FormatSamples with a real
    // locale.
    const auto german = startup::FormatSamples(QLocale(QLocale::German, QLocale::Germany));
    startup::SetSystemSeparators(german);
    EXPECT_EQ(G().DecimalSeparator, ",");
    EXPECT_EQ(G().DateSeparator, ".");
}

TEST_F(MainSettingsTest, UnusableFormatsEndTheStart)
{
    struct Case {
        startup::SystemFormatSamples samples;
        int box;
    };
    QLocale ungrouped(QLocale::English, QLocale::UnitedStates);
    ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    // The number is the text shown: 7677 when the thousand sample has no grouping, 2935 when the
    // decimal separator equals the thousands one or is neither a point nor a comma, 4614 when the
    // date or time has digits only.
    const Case cases[] = {
        {startup::FormatSamples(ungrouped), 7677},                     // no digit grouping
        {{"1000.00", "1.01", "12/13/2026", "13:30"}, 7677},            // idem
        {{"1.000.00", "1.01", "12/13/2026", "13:30"}, 2935},           // decimal = thousands
        {{"1,000\u066b00", "1\u066b01", "12/13/2026", "13:30"}, 2935}, // neither "." nor ","
        {{"1,000.00", "1.01", "12132026", "13:30"}, 4614},             // date of digits only
        {{"1,000.00", "1.01", "12/13/2026", "1330"}, 4614},            // time of digits only
    };
    for (const Case& c : cases) {
        Ui().expectBox(Text(c.box), ui::vbOK);
        EXPECT_THROW(startup::SetSystemSeparators(c.samples), ui::ProcessEnded) << qPrintable(c.samples.thousand);
    }
    // One box per case, in the order of the table; the two checks below pick theirs by index, so a
    // new case in the middle would shift them.
    ASSERT_EQ(Ui().shownBoxes().size(), 6);
    // The prompt quotes the offending separator, here the point from "1.000.00".
    EXPECT_EQ(Ui().shownBoxes()[2].prompt, Text(2935) + "." + Text(535) + "\n" + Text(7676));
    EXPECT_EQ(Ui().shownBoxes()[4].title, Text(4613));
}

TEST_F(MainSettingsTest, ShortFileTakesDefaultsFromLine62On)
{
    lines_[79] = "ignored";
    WriteAndLoad(61);
    const auto& g = G();
    EXPECT_EQ(g.ProgramFolder, program_);
    EXPECT_EQ(g.DatabaseDirectories[4], Home() + "dir6/");
    EXPECT_TRUE(g.ProxyHost.isEmpty());
    EXPECT_FALSE(g.UseManagementDatabase);
    EXPECT_FALSE(g.DefaultEstimatePending);
    EXPECT_TRUE(g.InternetUsesHttp);
    EXPECT_EQ(g.WordMasterTemplate, program_ + startup::DefaultWordMasterTemplate);
    EXPECT_EQ(g.DefaultManagementRecordMode, 0);
    EXPECT_TRUE(g.ApplicationPassword.isEmpty());
    // With no saved widths, column 2 gets a width of its own, and column 30 shows what a later
    // column gets.
    EXPECT_EQ(g.OrderGridColumnWidths[2], 5000);
    EXPECT_EQ(g.OrderGridColumnWidths[30], 2000);
}

TEST_F(MainSettingsTest, MissingOrBrokenRequiredLinesEndTheStart)
{
    const QString file = G().UserSettingsFolder + "TRWINV6.INI";
    // No file has been written yet, since SetUp only prepares the lines. The number in the prompt
    // tells this case from the one of a file that ends too early.
    Ui().expectBox(Text(3366) + " " + file);
    EXPECT_THROW(startup::LoadMainSettings(), ui::ProcessEnded);
    EXPECT_TRUE(Ui().shownBoxes().back().prompt.contains("000053"));

    // The file stops in the middle of the required lines; compare the 61 lines that are enough in
    // the test above.
    Write(14);
    Ui().expectBox(Text(3366));
    EXPECT_THROW(startup::LoadMainSettings(), ui::ProcessEnded);
    EXPECT_TRUE(Ui().shownBoxes().back().prompt.contains(Text(4138) + "\n\n" + Text(2536) + "000062"));

    // A word where a number is required ends the start as well; it is not replaced by a default.
    lines_[13] = "three";
    Write();
    Ui().expectBox(Text(3366));
    EXPECT_THROW(startup::LoadMainSettings(), ui::ProcessEnded);
    EXPECT_EQ(Ui().shownBoxes().back().icon(), ui::vbCritical);
}

TEST_F(MainSettingsTest, ValuesAreClampedAsRead)
{
    struct Case {
        int line;
        const char* text;
        std::function<QString()> value;
        const char* expected;
    };
    // The lambda keeps a reference to the global and reads it when called, so it gives the value
    // after the load and not the one at the time the table was built.
    const auto number = [](const int& v) { return [&v] { return QString::number(v); }; };
    const auto& g = G();
    const Case cases[] = {
        {13, "0", number(g.CurrentDatabaseDirectory), "1"},
        {13, " -3 ", number(g.CurrentDatabaseDirectory), "1"},
        {13, "11", number(g.CurrentDatabaseDirectory), "11"},
        {61, "5", number(g.CacheCopiesKept), "20"},
        {61, "0", number(g.CacheCopiesKept), "50"},
        {61, "150", number(g.CacheCopiesKept), "99"},
        {61, "35", number(g.CacheCopiesKept), "35"},
        {57, "d", [&] { return g.CacheDrive; }, "D"},
        {57, "#", [&] { return g.CacheDrive; }, "#"},
        {57, "ab", [&] { return g.CacheDrive; }, "#"},
        {57, "", [&] { return g.CacheDrive; }, "#"},
        {95, "3", number(g.DefaultManagementRecordMode), "0"},
        {95, "-1", number(g.DefaultManagementRecordMode), "0"},
        {95, "2", number(g.DefaultManagementRecordMode), "2"},
        {22, " /est/a.DEV/;/Main estimate ", [&] { return g.DefaultEstimateFile; }, "/est/a.DEV"},
        {3, "/bases/one", [&] { return g.DatabaseDirectories[1]; }, "/bases/one/"},
        {3, "", [&] { return g.DatabaseDirectories[1]; }, "/"},
        {36, "  ", [&] { return g.ReservedSettingsLines.at(36); }, "C:\\"},
        {58, " abc ", [&] { return g.ReservedSettingsLines.at(58); }, "ABC"},
        {16, "300", [&] { return g.ReservedSettingsLines.at(16); }, "0"},
        {69, " True ", [&] { return QString::number(g.UseManagementDatabase); }, "1"},
        {80, "False", [&] { return QString::number(g.InternetUsesHttp); }, "0"},
        {80, "nonsense", [&] { return QString::number(g.InternetUsesHttp); }, "1"},
        {74, " 120 ", number(g.BaseWindowRefreshInterval), "120"},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so a bad value in one line does not carry over to the
        // next case.
        SettingsLines lines = lines_;
        lines[c.line] = c.text;
        WriteFile(Settings(), lines.bytes());
        startup::LoadMainSettings();
        EXPECT_EQ(c.value(), c.expected) << "line " << c.line << " [" << c.text << "]";
    }
}

TEST_F(MainSettingsTest, BlankServerLinesTakeTheirPlaceholders)
{
    // A line holding a lone blank counts as empty, not as a value.
    for (int n = 46; n <= 55; ++n)
        lines_[n] = " ";
    // The default folder depends on this line: "/data" when HTTP is off, "/httpdata" when it is
    // on, as the second load shows.
    lines_[80] = "0";
    WriteAndLoad();
    const auto& g = G();
    EXPECT_EQ(g.Server1Address, startup::MakerServerHost(1));
    // Both servers fall back to the same host, number 1.
    EXPECT_EQ(g.Server2Address, startup::MakerServerHost(1));
    EXPECT_EQ(g.Server1User, QString(16, '*'));
    EXPECT_EQ(g.Server2Password, QString(16, '*'));
    EXPECT_EQ(g.Server1Port, "**");
    EXPECT_EQ(g.Server1Folder, "/data");

    lines_[80] = "-1";
    WriteAndLoad();
    EXPECT_EQ(G().Server2Folder, "/httpdata");
}

TEST_F(MainSettingsTest, TerminalServerValuesReplaceTheLines)
{
    lines_[57] = "#";
    lines_[61] = "70";
    lines_[74] = "0";
    G().TerminalServerMode = true;
    G().TerminalCacheDrive = "e";
    G().TerminalCacheSize = 30;
    G().TerminalDisconnectTime = 45;
    WriteAndLoad();
    EXPECT_EQ(G().CacheCopiesKept, 30);
    EXPECT_EQ(G().CacheDrive, "E");
    EXPECT_TRUE(G().CacheOnOtherDrive);
    EXPECT_EQ(G().BaseWindowRefreshInterval, 45);

    // Outside terminal-server mode the terminal values are not used.
    G().TerminalServerMode = false;
    startup::LoadMainSettings();
    EXPECT_EQ(G().CacheCopiesKept, 70);
    EXPECT_EQ(G().CacheDrive, "#");
    // The cache root follows back to the settings folder, written without its trailing slash.
    EXPECT_EQ(G().CacheRoot, G().UserSettingsFolder.chopped(1));
}

TEST_F(MainSettingsTest, SaveAndLoadAgainKeepsEveryLine)
{
    // Every line with a value of its own, already in the form it is written in.
    for (int n = 16; n <= 19; ++n)
        lines_[n] = QString::number(n * 10);
    for (int n = 26; n <= 35; ++n)
        lines_[n] = QString::number(-100000 * n);
    lines_[22] = "/estimates/default.DEV";
    lines_[25] = "7";
    lines_[36] = "D:\\kept";
    lines_[37] = "kept 37";
    for (int n = 38; n <= 40; ++n)
        lines_[n] = QString::number(-n);
    lines_[41] = "GROUPS.GRP";
    lines_[42] = "1.5";
    lines_[43] = "6.05";
    lines_[57] = "F";
    lines_[58] = "KEPT 58";
    lines_[59] = "0";
    lines_[60] = "123456";
    lines_[61] = "42";
    for (int n = 62; n <= 66; ++n)
        lines_[n] = QString("proxy %1").arg(n);
    lines_[65] = "{keyring}";
    shell::StoreSecret("TRWINV6/ProxyPassword", "proxy 65");
    lines_[67] = "-1";
    lines_[68] = "/management/m.TRC";
    lines_[69] = "-1";
    for (int n = 70; n <= 73; ++n)
        lines_[n] = QString(" order %1 ").arg(n);
    lines_[74] = "300";
    lines_[76] = "/local/estimates/";
    lines_[77] = "/local/letters/";
    lines_[78] = "/management/files/";
    lines_[79] = "/templates/master.DOT";
    lines_[80] = "0";
    lines_[81] = "kept 81";
    lines_[82] = "-1";
    lines_[83] = "-1";
    lines_[84] = "-1";
    lines_[85] = "glossary";
    lines_[86] = " kept 86 ";
    lines_[87] = "kept 87";
    lines_[88] = "-1";
    lines_[89] = "-1";
    lines_[90] = "-1";
    // The line holds a hash from the start, since a clear password would be hashed at load and the
    // line would change.
    lines_[91] = startup::HashPassword("secret", startup::PasswordCase::Blind);
    lines_[92] = "/import/file.csv";
    lines_[93] = "2";
    lines_[94] = "-1";
    lines_[95] = "1";
    for (int n = 96; n <= 99; ++n)
        lines_[n] = "-1";
    lines_[13] = "4";
    // An older version number is put in the file on purpose, and the expected line is set to 6.10
    // after the save: the save writes the program's own version and does not repeat the one it
    // read.
    lines_[44] = "6.00";
    WriteAndLoad();
    startup::SaveMainSettings();

    lines_[44] = "6.10";
    const QStringList saved = FileLines(Settings());
    // The list is indexed up to 98 below, so a file of another length has to stop the test here.
    ASSERT_EQ(saved.size(), 99);
    for (int n = 1; n <= 99; ++n)
        EXPECT_EQ(saved[n - 1], lines_[n]) << "line " << n;
    // The temporary file must be gone after a save that worked.
    EXPECT_FALSE(QFileInfo::exists(G().UserSettingsFolder + "TRWINV6.TMP"));

    // A second round through load and save must change nothing, which shows that the written form
    // reads back to the same values.
    startup::LoadMainSettings();
    startup::SaveMainSettings();
    EXPECT_EQ(FileLines(Settings()), saved);
}

TEST_F(MainSettingsTest, IgnoredLinesAreWrittenWithTheirFixedContent)
{
    for (int n : {14, 15, 20, 21, 23, 24, 45, 56, 75})
        lines_[n] = "junk";
    WriteAndLoad();
    startup::SaveMainSettings();
    const QStringList saved = FileLines(Settings());
    ASSERT_EQ(saved.size(), 99);
    for (int n : {14, 15, 21, 23, 24, 56, 75})
        EXPECT_EQ(saved[n - 1], "0") << n;
    EXPECT_EQ(saved[19], "");
    EXPECT_EQ(saved[44], "6.00");
}

TEST_F(MainSettingsTest, SaveThatCannotWriteItsTemporaryFileKeepsTheOldFile)
{
    WriteAndLoad();
    const QByteArray before = ReadFile(Settings());
    // A changed value makes the saved file differ from the old one, so an unwanted write would
    // show in the comparison.
    G().ProxyHost = "changed";

    // The temporary file cannot be made (a folder holds its name).
    QDir().mkpath(G().UserSettingsFolder + "TRWINV6.TMP");
    Ui().expectBox(Text(3292) + "\n" + Text(4101) + "\n\n" + Text(2536) + "0000");
    // Unlike a failed load, a failed save warns and returns: the program goes on with its values
    // in memory.
    startup::SaveMainSettings();
    EXPECT_EQ(Ui().shownBoxes().back().icon(), ui::vbExclamation);
    EXPECT_EQ(ReadFile(Settings()), before);
}

TEST_F(MainSettingsTest, SaveInAReadOnlyFolderWarnsAndKeepsTheOldFile)
{
    WriteAndLoad();
    const QByteArray before = ReadFile(Settings());
    G().ProxyHost = "changed";
    // Folder permissions do not hold back some accounts, such as root on Linux. There the save
    // would succeed, so the test is skipped.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    // Without the write right no new file can be created in the folder, while the old one can
    // still be read.
    QFile::setPermissions(G().UserSettingsFolder, QFile::ReadOwner | QFile::ExeOwner);
    Ui().expectBox(Text(2536) + "000070");
    startup::SaveMainSettings();
    // The right is given back before the check, so a failure there does not leave a folder that
    // cannot be cleaned up.
    QFile::setPermissions(G().UserSettingsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadFile(Settings()), before);
}

TEST_F(MainSettingsTest, OldSettingsFileIsConvertedOnFirstUse)
{
    lines_[1] = "C:\\Program Files\\Old\\";
    lines_[62] = "proxy.example";
    // Only the file under the old name exists here. The load has to find it, write the new one
    // from it and leave the old one where it is.
    WriteFile(G().UserSettingsFolder + "TRWINV5.INI", lines_.bytes());
    startup::LoadMainSettings();
    const QStringList converted = FileLines(Settings());
    ASSERT_EQ(converted.size(), 99);
    EXPECT_EQ(converted[0], program_);
    EXPECT_EQ(converted[61], "proxy.example");
    EXPECT_TRUE(QFileInfo::exists(G().UserSettingsFolder + "TRWINV5.INI"));
    EXPECT_EQ(G().ProxyHost, "proxy.example");
}

TEST_F(MainSettingsTest, ProgramFolderWithoutTheProgramIsReplacedSilently)
{
    lines_[1] = Home() + "elsewhere/";
    // The folder exists but lacks the program file, so it is the missing program and not a missing
    // folder that causes the replacement.
    QDir().mkpath(lines_[1]);
    WriteAndLoad();
    EXPECT_EQ(G().ProgramFolder, program_);
    EXPECT_EQ(FileLines(Settings())[0], lines_[1]); // not saved
    const QStringList marker = FileLines(G().WindowsFolder + "TR-INSTALL.INI");
    EXPECT_EQ(marker, QStringList({"[PARMS]", "LANGUAGE=" + Text(7679), "INSTALLDIR=" + program_}));
}

TEST_F(MainSettingsTest, ProgramStartedFromASecondFolder)
{
    const QString first = Home() + "first/";
    WriteFile(first + "zeraderu", "program");
    lines_[1] = first;

    // The marker names the running folder, without its trailing separator: no question.
    WriteFile(G().WindowsFolder + "TR-INSTALL.INI",
              ("[PARMS]\r\nLANGUAGE=X\r\ninstalldir=" + program_.chopped(1)).toUtf8());
    WriteAndLoad();
    EXPECT_EQ(G().ProgramFolder, program_);
    EXPECT_EQ(FileLines(Settings())[0], first);

    // Otherwise the question; No keeps line 1 and the question returns next time.
    QFile::remove(G().WindowsFolder + "TR-INSTALL.INI");
    Ui().expectBox(Text(6794), ui::vbNo);
    WriteAndLoad();
    const ui::MessageBoxRequest question = Ui().shownBoxes().back();
    EXPECT_EQ(question.title, Text(1713));
    EXPECT_EQ(question.buttons(), ui::vbYesNo);
    EXPECT_EQ(question.defaultButton(), 1);
    // The folders as they are named on disk.
    EXPECT_EQ(question.prompt, Text(4041) + " " + Settings() + " " + Text(5384) + " " + first + "\n" + Text(976) + " " +
                                   program_ + "\n\n" + Text(6794));
    EXPECT_EQ(G().ProgramFolder, first);
    // After No the marker names the first folder and not the running one, which is why the next
    // load asks again.
    EXPECT_EQ(FileLines(G().WindowsFolder + "TR-INSTALL.INI")[2], "INSTALLDIR=" + first);

    Ui().expectBox(Text(6794), ui::vbYes);
    startup::LoadMainSettings();
    EXPECT_EQ(G().ProgramFolder, program_);
    EXPECT_EQ(FileLines(Settings())[0], program_);
}

TEST_F(MainSettingsTest, ClearPasswordIsTakenOverAsAHash)
{
    lines_[91] = "  Secret ";
    WriteAndLoad();
    const QString stored = G().ApplicationPassword;
    EXPECT_TRUE(startup::IsPasswordHash(stored));
    // Case and the blanks around the password do not count: " SECRET" matches the "  Secret " of
    // the file.
    EXPECT_TRUE(startup::PasswordMatches(" SECRET", stored));
    EXPECT_FALSE(startup::PasswordMatches("secrets", stored));
    // The file no longer holds the clear value.
    EXPECT_EQ(FileLines(Settings())[90], stored);
    // The check covers the whole file, so the clear value must not have ended up on another line
    // either.
    EXPECT_FALSE(ReadFile(Settings()).contains("Secret"));

    // A stored hash is kept as it is.
    startup::LoadMainSettings();
    EXPECT_EQ(G().ApplicationPassword, stored);
}

TEST_F(MainSettingsTest, ServerAndProxyPasswordsMoveToTheKeyring)
{
    lines_[48] = "ftp-secret";
    // Sixteen asterisks are the placeholder for a blank password line. It is not a password, so it
    // stays in the file and does not go to the keyring.
    lines_[53] = "****************";
    lines_[65] = "proxy-secret";
    WriteAndLoad();
    EXPECT_EQ(G().Server1Password, "ftp-secret");
    EXPECT_EQ(G().ProxyPassword, "proxy-secret");
    const QStringList written = FileLines(Settings());
    EXPECT_EQ(written[47], "{keyring}");
    EXPECT_EQ(written[52], "****************");
    EXPECT_EQ(written[64], "{keyring}");
    EXPECT_FALSE(ReadFile(Settings()).contains("secret"));

    // The globals are emptied so that the passwords found below can only come from the keyring,
    // the file having just the marker.
    startup::ResetGlobals();
    startup::LoadMainSettings();
    EXPECT_EQ(G().Server1Password, "ftp-secret");
    EXPECT_EQ(G().ProxyPassword, "proxy-secret");

    // Without a keyring a new password is not written out: it lasts for the
    // session, and the keyring keeps the old one.
    testsupport::Secrets().reachable = false;
    G().ProxyPassword = "another";
    Ui().expectBox(Text(9613));
    startup::SaveMainSettings();
    EXPECT_FALSE(ReadFile(Settings()).contains("another"));
    // The marker stays although the new password could not be stored, so the next start will read
    // the old one again.
    EXPECT_EQ(FileLines(Settings())[64], "{keyring}");
    EXPECT_EQ(G().ProxyPassword, "another");
    EXPECT_EQ(testsupport::Secrets().secrets["TRWINV6/ProxyPassword"], "proxy-secret");

    // An emptied password leaves the keyring once it can be reached.
    testsupport::Secrets().reachable = true;
    // An empty password with the keyring in reach counts as a removal: the line is emptied and the
    // stored entry deleted. The next test covers passwords that are empty because they could not
    // be read.
    G().ProxyPassword.clear();
    startup::SaveMainSettings();
    EXPECT_EQ(FileLines(Settings())[64], "");
    EXPECT_FALSE(testsupport::Secrets().secrets.contains("TRWINV6/ProxyPassword"));
}

TEST_F(MainSettingsTest, AKeyringThatCannotBeReadLosesNoPassword)
{
    lines_[65] = "{keyring}";
    shell::StoreSecret("TRWINV6/ProxyPassword", "proxy-secret");
    // A copy of the three stored passwords, to compare with after the save.
    const std::map<QString, QString> kept = testsupport::Secrets().secrets;
    testsupport::Secrets().reachable = false;
    Ui().expectBox(Text(9613), ui::vbOK); // once, for the three passwords
    WriteAndLoad();
    EXPECT_EQ(Ui().shownBoxes().size(), 1);
    EXPECT_TRUE(G().Server1Password.isEmpty());

    // The keyring answers again by the next save: nothing is removed from it,
    // and the file still sends every password there.
    testsupport::Secrets().reachable = true;
    // An unrelated change followed by a save. The passwords in memory are empty because the
    // keyring failed, and the save must not take that for a wish to delete them.
    G().ProxyHost = "changed";
    startup::SaveMainSettings();
    const QStringList written = FileLines(Settings());
    for (int line : {48, 53, 65})
        EXPECT_EQ(written[line - 1], "{keyring}") << line;
    EXPECT_EQ(testsupport::Secrets().secrets, kept);

    // Starting from empty globals shows that the passwords can still be read after the failed load
    // and the save.
    startup::ResetGlobals();
    startup::LoadMainSettings();
    EXPECT_EQ(G().Server1Password, "pass");
    EXPECT_EQ(G().ProxyPassword, "proxy-secret");
}

TEST_F(MainSettingsTest, ClearPasswordsStayWhileTheKeyringCannotTakeThem)
{
    // Readable by others as the mask allows, unless it holds passwords in the clear.
    const testsupport::ScopedUmask mask(002);
    lines_[48] = "ftp-secret";
    lines_[65] = "proxy-secret";
    // SetUp stored two passwords; they are removed so that those found at the end were put there
    // by the load.
    testsupport::Secrets().secrets.clear();
    testsupport::Secrets().reachable = false;
    Ui().expectBox(Text(9613));
    WriteAndLoad();
    EXPECT_EQ(Ui().shownBoxes().size(), 1);
    EXPECT_EQ(G().Server1Password, "ftp-secret");
    QStringList written = FileLines(Settings());
    // With no keyring to take them, the clear passwords are left in the file, since removing them
    // would lose them.
    EXPECT_EQ(written[47], "ftp-secret");
    EXPECT_EQ(written[64], "proxy-secret");
    // Clear passwords in the file limit it to its owner, whatever the umask would allow.
    EXPECT_EQ(testsupport::FileMode(Settings()), 0600);

    // The next start with a keyring moves them there.
    testsupport::Secrets().reachable = true;
    startup::ResetGlobals();
    startup::LoadMainSettings();
    written = FileLines(Settings());
    EXPECT_EQ(written[47], "{keyring}");
    EXPECT_EQ(written[64], "{keyring}");
    EXPECT_EQ(testsupport::Secrets().secrets["TRWINV6/Server1Password"], "ftp-secret");
    EXPECT_EQ(testsupport::Secrets().secrets["TRWINV6/ProxyPassword"], "proxy-secret");
    // With the passwords gone the usual mode returns: 0666 without the 002 of the mask is 0664.
    EXPECT_EQ(testsupport::FileMode(Settings()), 0664);
}

TEST_F(MainSettingsTest, SaveWritesTheVersionFile)
{
    WriteAndLoad();
    startup::SaveMainSettings();
    EXPECT_EQ(FileLines(G().SystemFolder + "TRVARV6.INI"), QStringList({program_, "6", "10", "0"}));
}

} // namespace
