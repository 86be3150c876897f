/*
 * Checks the shell functions largely against the running system: programs are started and looked
 * up, files replaced in a temporary folder, mounted drives read from the machine. Tables of inputs
 * cover what one machine cannot offer, such as many file systems and account groups. For opening
 * documents, a small script takes the place of the desktop handler and writes its arguments to a
 * file, which the tests then wait for.
 */
#include "TestSupport.h"

#include "platform/shell/Drives.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Processes.h"
#include "platform/shell/System.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using testsupport::Home;

namespace {

// Waits (at most five seconds) for a file that a started program writes.
QByteArray WaitForFile(const QString& path)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const QByteArray content = testsupport::ReadFile(path);
        // The final line end marks complete output; anything without it is read again after 20 ms.
        // After the deadline the result is empty, so a comparison with the expected text fails
        // instead of hanging.
        if (content.endsWith('\n'))
            return content;
        QThread::msleep(20);
    }
    return {};
}

TEST(Processes, ProgramIsFoundByItsFileNameWhateverTheCaseAndFolder)
{
    testsupport::RunningProgram program(Home() + "tools/ZrdExport.Exe");
    ASSERT_TRUE(program.started());
    // The lookup has to drop a folder written with either kind of slash, ignore case and do
    // without the .exe ending, so C:\TOOLS\zrdExport.exe finds the program started from tools/.
    for (const char* name : {"ZrdExport.Exe", "/elsewhere/ZRDEXPORT.EXE", "zrdexport", "C:\\TOOLS\\zrdExport.exe"})
        EXPECT_TRUE(shell::IsProgramRunning(name)) << name;
    // Near misses: a name one letter short, one with a further ending, the folder alone and an
    // empty name.
    for (const char* name : {"ZrdExpor", "ZrdExport.Exe.bak", "tools", ""})
        EXPECT_FALSE(shell::IsProgramRunning(name)) << name;
    program.stop();
    EXPECT_FALSE(shell::IsProgramRunning("ZrdExport.exe"));
}

TEST(Processes, LongNamesAreNotMatchedByTheirCutCommandName)
{
    // The kernel keeps only the first 15 characters of a command name.
    testsupport::RunningProgram program(Home() + "ZeraderuLongExportName");
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(shell::IsProgramRunning("zeraderulongexportname.exe"));
    // This name is exactly 15 characters long, as the kernel's cut name would be. A match would
    // mean that programs sharing their first 15 characters are confused.
    EXPECT_FALSE(shell::IsProgramRunning("ZeraderuLongExp"));
}

TEST(Processes, StartedProgramGetsItsArgumentsWithoutAShell)
{
    // A shell would split this at the semicolon and run a second command that creates "injected".
    // Passed as one argument, it names a single file, created in the working folder given to
    // StartProgram.
    const QString marker = Home() + "a b; touch injected";
    ASSERT_TRUE(shell::StartProgram("/usr/bin/touch", {"a b; touch injected"}, Home()));
    const QDeadlineTimer deadline(5000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(Home() + "injected"));
    EXPECT_FALSE(shell::StartProgram(Home() + "no-such-program"));
}

class OpenDocument : public testing::Test {
protected:
    void SetUp() override
    {
        opener_ = Home() + "opener.sh";
        // The script relies on ZERADERU_HOME being the folder that Home() returns. It writes one
        // argument per line under another name and renames the file at the end, so "opened"
        // appears with its whole content.
        testsupport::WriteFile(opener_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ZERADERU_HOME/opened.tmp\"\n"
                                        "mv \"$ZERADERU_HOME/opened.tmp\" \"$ZERADERU_HOME/opened\"\n");
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(opener_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener_);
    }
    // The opener outlives the fixture object, so it is reset here; otherwise later tests would
    // still start this script.
    void TearDown() override { shell::SetDesktopOpener({}); }

    // What the desktop handler was given for `target`, or empty when it was not started.
    QByteArray Opened(const QString& target)
    {
        // An earlier call's result must go first, or WaitForFile would return it at once for the
        // new target.
        QFile::remove(Home() + "opened");
        if (!shell::OpenDocument(target))
            return {};
        return WaitForFile(Home() + "opened");
    }

    QString opener_;
};

TEST_F(OpenDocument, PassesDocumentsAndWebOrMailAddressesToTheDesktopHandler)
{
    const QString document = Home() + "devis 1.pdf";
    testsupport::WriteFile(document, "%PDF");
    EXPECT_EQ(Opened(document), (document + "\n").toUtf8());
    EXPECT_EQ(Opened("https://example.com/a?b=1&c=2"), "https://example.com/a?b=1&c=2\n");
    // Surrounding spaces are dropped and the scheme is recognised in capitals, but the address
    // itself is passed on with its case unchanged.
    EXPECT_EQ(Opened(" HTTP://example.com "), "HTTP://example.com\n");
    EXPECT_EQ(Opened("mailto:contact@example.com"), "mailto:contact@example.com\n");
}

TEST_F(OpenDocument, RefusesOtherSchemesAndMissingDocuments)
{
    for (const char* target : {"file:///etc/passwd", "javascript:alert(1)", "smb://server/share", "ftp://example.com",
                               "x-scheme-handler:run", "", "/no/such/document.pdf"})
        EXPECT_FALSE(shell::OpenDocument(target)) << target;
    // A started handler runs on its own, so it gets 100 ms to write its file before the absence of
    // that file means anything.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(Home() + "opened"));
}

struct KindCase {
    const char* fileSystem;
    const char* device;
    shell::DriveKind kind;
};

TEST(Drives, FileSystemsMapToWindowsDriveKinds)
{
    using K = shell::DriveKind;
    // ext4 and overlay count as Fixed, even with a device that does not exist, while an empty file
    // system name gives Unknown.
    const KindCase cases[] = {
        {"nfs", "server:/export", K::Remote},    {"nfs4", "server:/", K::Remote},   {"cifs", "//nas/share", K::Remote},
        {"smb3", "//nas/share", K::Remote},      {"fuse.sshfs", "u@h:", K::Remote}, {"iso9660", "/dev/sr0", K::CdRom},
        {"udf", "/dev/sr0", K::CdRom},           {"tmpfs", "tmpfs", K::RamDisk},    {"ramfs", "ramfs", K::RamDisk},
        {"ext4", "/dev/no-such-disk", K::Fixed}, {"overlay", "overlay", K::Fixed},  {"", "", K::Unknown},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(shell::DriveKindOfFileSystem(c.fileSystem, c.device), c.kind) << c.fileSystem;
}

TEST(Drives, MountPointsAreTheDriveRoots)
{
    const QList<shell::Drive> drives = shell::MountedDrives();
    const auto root = std::find_if(drives.cbegin(), drives.cend(), [](const shell::Drive& d) { return d.root == "/"; });
    ASSERT_NE(root, drives.cend());
    EXPECT_GT(root->bytesTotal, 0);
    EXPECT_GE(root->bytesTotal, root->bytesAvailable);
    for (const shell::Drive& drive : drives)
        EXPECT_TRUE(drive.root.endsWith('/')) << qPrintable(drive.root);

    EXPECT_EQ(shell::DriveKindOf("/"), root->kind);
    // An existing folder that is no mount point gives NoRootDir, just as a missing folder, a
    // Windows root and an empty path do.
    for (const QString& notARoot : {Home(), Home() + "missing/", QString("Z:\\"), QString()})
        EXPECT_EQ(shell::DriveKindOf(notARoot), shell::DriveKind::NoRootDir) << qPrintable(notARoot);
}

} // namespace

// Root and the members of the groups that administer the system are administrators.
TEST(System, AdministratorsAreRootAndTheAdministeringGroups)
{
    struct Case {
        unsigned user;
        QStringList groups;
        bool administrator;
    };
    // User 0 needs no group. For user 1000 the group name must match exactly: sudo, wheel and
    // admin count, while adm, sudoers and Wheel do not.
    const Case cases[] = {
        {0, {}, true},
        {0, {"users"}, true},
        {1000, {"users", "sudo"}, true},
        {1000, {"wheel"}, true},
        {1000, {"admin", "users"}, true},
        {1000, {"users", "adm", "sudoers", "Wheel", ""}, false},
        {1000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups.join(",").toStdString());
        EXPECT_EQ(shell::IsAdministratorAccount(c.user, c.groups), c.administrator);
    }
}

TEST(Folders, AReplacingFileTakesTheOthersPlaceOrLeavesItAsItWas)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Devis.DEV"));
    const QString work = folder.filePath(QStringLiteral("~Devis.DEV.tmp"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only this lambda,
        // not the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The old content is 1 MiB and the new one nine bytes, so any remainder of the old file would
    // show in the comparison.
    write(target, QByteArray(1 << 20, 'a'));
    write(work, "converted");
    ASSERT_TRUE(shell::ReplaceFile(work, target));
    EXPECT_EQ(read(target), "converted");
    EXPECT_FALSE(QFile::exists(work));
    // A missing file replaces nothing; a missing target is simply made.
    EXPECT_FALSE(shell::ReplaceFile(work, target));
    EXPECT_EQ(read(target), "converted");
    write(work, "first");
    const QString other = folder.filePath(QStringLiteral("Autre.DEV"));
    ASSERT_TRUE(shell::ReplaceFile(work, other));
    EXPECT_EQ(read(other), "first");
}
