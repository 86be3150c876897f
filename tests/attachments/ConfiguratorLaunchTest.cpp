#include "TestSupport.h"

#include "attachments/ConfiguratorLaunch.h"
#include "platform/ini/IniFile.h"
#include "startup/Globals.h"

#include <QDir>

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
    for (const Case& c :
         {Case{"a=1\n", "a=1\n[Outil]\nmode=1\n"}, Case{"x\n  [OUTIL] \nMODE=1\n", "x\n  [OUTIL] \nMODE=1\n"},
          Case{"[Outil]\nautre\nmode=1\n", "[Outil]\nautre\nmode=1\n[Outil]\nmode=1\n"},
          Case{"a=1\r\nb=2", "a=1\r\nb=2\r\n[Outil]\r\nmode=1\r\n"}, Case{"", "[Outil]\nmode=1\n"}}) {
        testsupport::WriteFile(target, c.before);
        bool failed = true;
        attachments::AppendConfiguredIniLines(QStringLiteral("TRV-TEST.ini"), failed);
        EXPECT_FALSE(failed) << c.before;
        EXPECT_EQ(testsupport::ReadFile(target), QByteArray(c.after)) << c.before;
    }
    QFile::remove(target);
    testsupport::Ui().expectBox(startup::Text(7197));
    bool failed = false;
    attachments::AppendConfiguredIniLines(QStringLiteral("TRV-TEST.ini"), failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
