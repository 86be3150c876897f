/*
 * Runs the launch of an outside configurator from a configuration file written key by key for the
 * test. The checks cover the lines appended to another ini file, the choice and emptying of the
 * exchange folder, and the start of the program itself. The functions under test receive only the
 * name of the configuration file, so the Windows folder in the global state must be set, and the
 * file written there, before they are called.
 */
#include "TestSupport.h"

#include "attachments/ConfiguratorLaunch.h"
#include "platform/ini/IniFile.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The block of [APPENDTOINI] goes at the end of its file unless the file holds
// its lines one after the other (trimmed, case-blind); a missing file fails.
TEST(ConfiguratorLaunch, TheConfiguredBlockIsAppendedOnlyWhereItIsNotAlready)
{
    startup::G().WindowsFolder = testsupport::Home() + QStringLiteral("Windows/");
    QDir().mkpath(startup::G().WindowsFolder);
    const QString config = startup::G().WindowsFolder + QStringLiteral("TRV-TEST.ini");
    const QString target = startup::G().WindowsFolder + QStringLiteral("cible.ini");
    ASSERT_TRUE(ini::WritePrivateProfileString("APPENDTOINI", "filename", "cible.ini", config));
    ASSERT_TRUE(ini::WritePrivateProfileString("APPENDTOINI", "line1", "[Outil]", config));
    ASSERT_TRUE(ini::WritePrivateProfileString("APPENDTOINI", "line2", "mode=1", config));
    struct Case {
        const char* before;
        const char* after;
    };
    // In the third case both lines are present but "autre" stands between them, so the block is
    // added again. In the fourth the last line has no end: one is added first, or "b=2" and
    // "[Outil]" would run together, and the new lines take the CRLF of the file. An empty file
    // gets plain line feeds.
    for (const Case& c :
         {Case{"a=1\n", "a=1\n[Outil]\nmode=1\n"}, Case{"x\n  [OUTIL] \nMODE=1\n", "x\n  [OUTIL] \nMODE=1\n"},
          Case{"[Outil]\nautre\nmode=1\n", "[Outil]\nautre\nmode=1\n[Outil]\nmode=1\n"},
          Case{"a=1\r\nb=2", "a=1\r\nb=2\r\n[Outil]\r\nmode=1\r\n"}, Case{"", "[Outil]\nmode=1\n"}}) {
        testsupport::WriteFile(target, c.before);
        // Starts at the opposite of the expected value, which proves that the call sets the flag
        // on success too.
        bool failed = true;
        attachments::AppendConfiguredIniLines(QStringLiteral("TRV-TEST.ini"), failed);
        EXPECT_FALSE(failed) << c.before;
        EXPECT_EQ(testsupport::ReadFile(target), QByteArray(c.after)) << c.before;
    }
    // Without its target the call shows a box and reports failure, and it must not create the
    // file.
    QFile::remove(target);
    testsupport::Ui().expectBox(startup::Text(7197));
    bool failed = false;
    attachments::AppendConfiguredIniLines(QStringLiteral("TRV-TEST.ini"), failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(QFile::exists(target));
}

// Gives each test a configuration file with the two file names of the exchange; a test adds the
// keys it needs through Set, which writes to the same file.
class ConfiguratorExchange : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().WindowsFolder = testsupport::Home() + QStringLiteral("Windows/");
        QDir().mkpath(startup::G().WindowsFolder);
        config = startup::G().WindowsFolder + QStringLiteral("TRV-TEST.ini");
        Set("EXCHANGE", "exchangefile", "reponse.txt");
        Set("EXCHANGE", "binaryfile1", "plan.dat");
    }
    void Set(const char* section, const char* key, const QString& value)
    {
        ASSERT_TRUE(ini::WritePrivateProfileString(QLatin1String(section), QLatin1String(key), value, config));
    }
    QString config;
};

// The exchange folder must be a folder of its own inside the program's exchange
// folder; emptying it deletes only the files of the exchange.
TEST_F(ConfiguratorExchange, ExchangeFolderIsConfinedAndOnlyItsFilesGo)
{
    const QString root = attachments::ConfigurationExchangeRoot();
    QDir().mkpath(testsupport::Home() + QStringLiteral("ailleurs"));
    QDir().mkpath(root);
    // The link lies inside the exchange root but leads out of it, so comparing path texts alone
    // would accept it.
    QFile::link(testsupport::Home() + QStringLiteral("ailleurs"), root + QStringLiteral("lien"));
    // An absolute path, a climb with "..", a link, and the root itself in two spellings: none is a
    // folder below the root.
    for (const QString& outside : {testsupport::Home() + QStringLiteral("ailleurs"), QStringLiteral("../ailleurs"),
                                   QStringLiteral("lien"), QStringLiteral("."), root}) {
        QDir().mkpath(root);
        Set("EXCHANGE", "exchangedir", outside);
        EXPECT_EQ(attachments::ConfigurationExchangeFolder(QStringLiteral("TRV-TEST.ini")), QString())
            << outside.toStdString();
        // The file bears the configured exchange name, so it would be deleted if a folder leading
        // to "ailleurs" were accepted.
        testsupport::WriteFile(testsupport::Home() + QStringLiteral("ailleurs/reponse.txt"), "keep");
        testsupport::Ui().expectBox(startup::Text(attachments::TxtExchangeFolderOutside));
        bool failed = false;
        attachments::EmptyConfigurationExchangeFolder(QStringLiteral("TRV-TEST.ini"), failed);
        EXPECT_TRUE(failed) << outside.toStdString();
        EXPECT_TRUE(QFile::exists(testsupport::Home() + QStringLiteral("ailleurs/reponse.txt")))
            << outside.toStdString();
    }
    Set("EXCHANGE", "exchangedir", QStringLiteral("acme"));
    const QString folder = root + QStringLiteral("acme/");
    EXPECT_EQ(attachments::ConfigurationExchangeFolder(QStringLiteral("TRV-TEST.ini")), folder);
    // The first two names are those SetUp put under [EXCHANGE]; propre.cfg is named nowhere in the
    // configuration and has to survive.
    for (const char* name : {"reponse.txt", "plan.dat", "propre.cfg"})
        testsupport::WriteFile(folder + QLatin1String(name), "x");
    bool failed = true;
    attachments::EmptyConfigurationExchangeFolder(QStringLiteral("TRV-TEST.ini"), failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(testsupport::Files(folder), QStringList{QStringLiteral("propre.cfg")});
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The configurator starts with its arguments as a list, its [CREATEFIRST] file in
// its exchange folder only, and the PATH extension in its own environment only.
TEST_F(ConfiguratorExchange, ConfiguratorGetsItsFileArgumentsAndPathOnly)
{
    const QString tool = testsupport::Home() + QStringLiteral("outil.sh");
    // The script stands in for the configurator and writes its PATH, then one argument to a line,
    // into a file beside itself.
    testsupport::WriteFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$PATH\" \"$@\" > \"$0.out\"\n");
    QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Set("INSTALL", "program", tool);
    Set("INSTALL", "extendenvironpath", QStringLiteral("/opt/outil"));
    Set("EXCHANGE", "exchangedir", QStringLiteral("outil"));
    // Quotes group words, so this gives two arguments: "a b" and "$(id);c". The second must arrive
    // letter for letter, which it would not if a shell read the line.
    Set("EXCHANGE", "commandlineoutsidedetail", QStringLiteral("\"a b\" $(id);c"));
    Set("CREATEFIRST", "line1", QStringLiteral("ouvrir"));
    // Kept to show after both launches that the extension did not leak into the test's own
    // environment.
    const QByteArray ownPath = qgetenv("PATH");
    // The first name climbs out of the exchange folder: its file must not appear outside, yet the
    // program still starts. The second is an ordinary name and its file is written.
    for (const QString& name : {QStringLiteral("../../evade.txt"), QStringLiteral("demande.txt")}) {
        // Output left by the previous turn would end the wait below before the new process has
        // written anything.
        QFile::remove(tool + QStringLiteral(".out"));
        Set("CREATEFIRST", "filename", name);
        testsupport::Ui().expectBox(startup::Text(6876), ui::vbYes);
        attachments::LaunchConfigurationTool(false, false, QStringLiteral("TRV-TEST.ini"), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tool + QStringLiteral(".out")); }, 5000));
        // The shell creates the output file before printf fills it, so its existence alone does
        // not mean that the text is there.
        QTest::qWait(50);
        const QStringList out = QString::fromUtf8(testsupport::ReadFile(tool + QStringLiteral(".out"))).split('\n');
        // PATH, two arguments and the empty piece after the last line feed.
        ASSERT_EQ(out.size(), 4);
        EXPECT_TRUE(out[0].endsWith(QStringLiteral(":/opt/outil")));
        EXPECT_EQ(out.mid(1, 2), (QStringList{QStringLiteral("a b"), QStringLiteral("$(id);c")}));
    }
    EXPECT_EQ(qgetenv("PATH"), ownPath);
    EXPECT_FALSE(QFile::exists(attachments::ConfigurationExchangeRoot() + QStringLiteral("../evade.txt")));
    EXPECT_FALSE(QFile::exists(testsupport::Home() + QStringLiteral("evade.txt")));
    EXPECT_EQ(testsupport::ReadFile(attachments::ConfigurationExchangeRoot() + QStringLiteral("outil/demande.txt")),
              "ouvrir\n");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
