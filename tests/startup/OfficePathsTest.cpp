/*
 * Checks how the Excel and Word programs are located and which version label each one gets. Both
 * lookups return the label and hand back the program path through their argument. They draw on
 * registry entries per Office version, paths files in the user settings folder, the search path
 * and an install location for LibreOffice. The fixture narrows PATH and sets the settings folder,
 * and the tests then place small executable scripts where a program should be found.
 */
#include "TestSupport.h"

#include "startup/Globals.h"
#include "startup/OfficePaths.h"
#include "startup/RegistryServices.h"
#include "startup/UserSettingsFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using startup::G;
using testsupport::Home;
using testsupport::WriteFile;

namespace {

class OfficePathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // PATH belongs to the whole process, so the old value is kept for TearDown; otherwise
        // later tests would search the test folder too.
        savedPath_ = qgetenv("PATH");
        qputenv("PATH", (Home() + "bin").toUtf8()); // no office program unless a test puts one there
        G().UserSettingsFolder = startup::GetUserSettingsFolder();
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    static void Register(const char* version, const char* program, const QString& root)
    {
        // The key becomes, for example, Software\Microsoft\Office\14.0\Excel\InstallRoot. A usable
        // root is a folder ending in a separator, since the lookup adds EXCEL.EXE or WINWORD.EXE
        // to it.
        startup::WriteRegistryString(startup::HKEY_LOCAL_MACHINE,
                                     QString("Software\\Microsoft\\Office\\%1\\%2\\InstallRoot").arg(version, program),
                                     "Path", root);
    }
    static QString Program(const QString& path)
    {
        WriteFile(path, "#!/bin/sh\n");
        // The execute permission sets this file apart from the plain workbook that PathsFiles
        // expects to be refused.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray savedPath_;
};

TEST_F(OfficePathsTest, RegisteredVersionsGiveTheirLabels)
{
    const QString root = Home() + "Office14/";
    Program(root + "EXCEL.EXE");
    Program(root + "WINWORD.EXE");
    Register("14.0", "Excel", root);
    Register("14.0", "Word", root);
    Register("9.0", "Excel", Home() + "Office9/"); // an older one, found later in the order
    QString path;
    EXPECT_EQ(startup::LocateExcelInstallation(path), "VS");
    EXPECT_EQ(path, root + "EXCEL.EXE");
    EXPECT_EQ(startup::LocateWordInstallation(path), "XP");
    EXPECT_EQ(path, root + "WINWORD.EXE");

    struct Case {
        const char* version;
        const char* word;
        const char* excel;
    };
    // The labels differ between the programs: 16.0 is VS for Excel but XP for Word, while 11.0 is
    // XP for both.
    const Case cases[] = {
        {"16.0", "XP", "VS"}, {"11.0", "XP", "XP"}, {"9.0", "2000", "2000"}, {"8.0", "97", "97"}, {"7.0", "95", "95"}};
    for (const Case& c : cases) {
        const QString folder = Home() + "Office" + c.version + "/";
        Program(folder + "EXCEL.EXE");
        Program(folder + "WINWORD.EXE");
        // Empties the registry so that only this turn's version is registered. Otherwise 16.0 from
        // the first turn would still be found ahead of 11.0 and the older ones.
        testsupport::WriteFile(Home() + "registry.ini", QByteArray());
        Register(c.version, "Excel", folder);
        Register(c.version, "Word", folder);
        EXPECT_EQ(startup::LocateExcelInstallation(path), c.excel) << c.version;
        EXPECT_EQ(startup::LocateWordInstallation(path), c.word) << c.version;
        // Both lookups write to the same variable, so it now holds the answer of the later one,
        // Word.
        EXPECT_EQ(path, folder + "WINWORD.EXE");
    }
}

TEST_F(OfficePathsTest, RegisteredPathsThatAreNotFoldersOrMissAreSkipped)
{
    QString path;
    // Without a closing separator the value does not count as a folder, and the entry gives
    // neither label nor path.
    Register("16.0", "Excel", Home() + "no-separator");
    EXPECT_EQ(startup::LocateExcelInstallation(path), "");
    EXPECT_TRUE(path.isEmpty());

    // A registered folder without the program: nothing at all.
    Register("15.0", "Excel", Home() + "Empty/");
    // The 16.0 entry from above is still registered, so two unusable entries together still yield
    // nothing.
    EXPECT_EQ(startup::LocateExcelInstallation(path), "");
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(OfficePathsTest, EmptyRegisteredPathFallsBackOnThePathsFileWithTheVersionsLabel)
{
    // The entry exists but names no folder: the version still decides the label, 12.0 giving VS,
    // while the path comes from the file.
    Register("12.0", "Excel", "");
    const QString excel = Program(Home() + "picked/excel-program");
    // The blanks around the path must be trimmed off. The file name is in capitals here and mixed
    // case in other tests, so the lookup has to accept both spellings.
    WriteFile(G().UserSettingsFolder + "TRAPPPATHS.INI", ("MS EXCEL\r\n " + excel + " \r\n").toUtf8());
    QString path;
    EXPECT_EQ(startup::LocateExcelInstallation(path), "VS");
    EXPECT_EQ(path, excel);
}

TEST_F(OfficePathsTest, PathsFiles)
{
    const QString word = Program(Home() + "picked/word-program");
    QString path;

    // Recorded by the document command: found again, with no label.
    WriteFile(G().UserSettingsFolder + "TRAPPPath2.INI", ("MS WINWORD\r\n" + word + "\r\n").toUtf8());
    // An empty label does not mean that nothing was found, so a caller has to look at the path as
    // well.
    EXPECT_EQ(startup::LocateWordInstallation(path), "");
    EXPECT_EQ(path, word);

    // A first line that is not the label is the path.
    WriteFile(G().UserSettingsFolder + "TRAPPPath2.INI", (word + "\r\n").toUtf8());
    EXPECT_EQ(startup::LocateWordInstallation(path), "");
    EXPECT_EQ(path, word);

    // A recorded file that is no program (a workbook, a folder): nothing is ever started on it.
    const QString workbook = Home() + "picked/book.xlsx";
    WriteFile(workbook, "PK");
    for (const QString& recorded : {workbook, Home() + "picked"}) {
        WriteFile(G().UserSettingsFolder + "TRAPPPaths.INI", ("MS EXCEL\r\n" + recorded + "\r\n").toUtf8());
        EXPECT_EQ(startup::LocateExcelInstallation(path), "");
        // On the first turn path still holds the Word program from above, so this also shows that
        // a failed lookup clears it.
        EXPECT_TRUE(path.isEmpty()) << recorded.toStdString();
    }

    // A recorded program that is gone: nothing.
    QFile::remove(word);
    // TRAPPPath2.INI still names the removed program, so the lookup must check that the file
    // exists.
    EXPECT_EQ(startup::LocateWordInstallation(path), "");
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(OfficePathsTest, LibreOfficeReadsAsACurrentVersion)
{
    QString path;
    EXPECT_EQ(startup::LocateWordInstallation(path), "");
    EXPECT_TRUE(path.isEmpty());

    // In its install folder.
    const QString installed = Program(G().OfficeInstallProgram);
    // Makes sure the install location used here lies inside the test home and not in a real
    // installation.
    EXPECT_TRUE(installed.startsWith(Home()));
    EXPECT_EQ(startup::LocateWordInstallation(path), "XP");
    EXPECT_EQ(path, installed);

    // On the search path, found first.
    const QString soffice = Program(Home() + "bin/soffice");
    EXPECT_EQ(startup::LocateWordInstallation(path), "XP");
    EXPECT_EQ(path, soffice);
    EXPECT_EQ(startup::LocateExcelInstallation(path), "VS");
    EXPECT_EQ(path, soffice);

    // Picked by hand and recorded.
    const QString picked = Program(Home() + "opt/libreoffice7.6/program/soffice");
    WriteFile(G().UserSettingsFolder + "TRAPPPaths.INI", ("MS EXCEL\r\n" + picked + "\r\n").toUtf8());
    // The recorded program wins although bin/soffice is still on the search path. It also gets a
    // label, unlike the recorded word-program in PathsFiles.
    EXPECT_EQ(startup::LocateExcelInstallation(path), "VS");
    EXPECT_EQ(path, picked);
}

} // namespace
