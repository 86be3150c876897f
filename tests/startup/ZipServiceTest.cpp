/*
 * Drives zipping, unpacking and folder clearing through the startup functions, on real files below
 * the test's own home. Zipping takes its archive from the shared ZipArchivePath and unpacking its
 * target from UnzippedFilePath, so a test sets these before it calls. Both return a text: empty
 * for success, the wording of the error otherwise. Progress comes back through handlers that
 * outlive a single call, which is why the fixture clears them after each test.
 */
#include "TestSupport.h"

#include "platform/dao/Dao.h"
#include "platform/shell/FileLock.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"
#include "startup/ZipService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ZipServiceTest : public testing::Test {
protected:
    // The handlers capture locals of a test body by reference, so they must be gone before another
    // test starts a run.
    void TearDown() override { startup::SetZipProgressHandler({}); }
};

TEST_F(ZipServiceTest, ErrorNumbersBecomeTheirTexts)
{
    // The fallback wording carries the number itself: for 30 it is Text(2536), then "30 ", then
    // Text(5032).
    const QString other30 = Text(2536) + "30 " + Text(5032);
    EXPECT_TRUE(Text(2536).startsWith("ERR"));
    EXPECT_EQ(startup::ZipErrorText(0), "");
    EXPECT_TRUE(startup::ZipErrorText(1).startsWith("Busy, can 't enter now - You tried"));
    EXPECT_TRUE(startup::ZipErrorText(2).startsWith("Unexpected end of ZIP file - When you add"));
    EXPECT_TRUE(startup::ZipErrorText(3).endsWith("Try fixing the ZIP file.  Be sure to make a backup copy first."));
    EXPECT_EQ(startup::ZipErrorText(4), Text(5234));
    EXPECT_EQ(startup::ZipErrorText(13), Text(6901));
    EXPECT_EQ(startup::ZipErrorText(21), Text(6618));
    EXPECT_EQ(startup::ZipErrorText(30), other30);
    EXPECT_EQ(startup::ZipErrorText(22), Text(2536) + "22 " + Text(5032));

    EXPECT_EQ(startup::UnzipErrorText(0), "");
    EXPECT_EQ(startup::UnzipErrorText(1), Text(2536) + "1 " + Text(5032));
    EXPECT_EQ(startup::UnzipErrorText(4), Text(5233));
    EXPECT_EQ(startup::UnzipErrorText(5), Text(5233));
    EXPECT_TRUE(startup::UnzipErrorText(12).startsWith("This error occurs when you specify a Destination"));
    EXPECT_EQ(startup::UnzipErrorText(28), Text(2489) + " \r\n" + Text(6678));
    EXPECT_EQ(startup::UnzipErrorText(42), Text(4126));
    EXPECT_EQ(startup::UnzipErrorText(50), Text(2205));
    EXPECT_EQ(startup::UnzipErrorText(13), Text(2536) + "13 " + Text(5032));

    // Every number the zip layer reports has its own wording.
    QSet<QString> zipTexts;
    for (int code = zip::ZipBusy; code <= zip::ZipInternalError; ++code)
        zipTexts.insert(startup::ZipErrorText(code));
    // The set drops repeated texts, so its size equals the last code only when the codes start at
    // 1 and no two share a wording.
    EXPECT_EQ(zipTexts.size(), zip::ZipInternalError);
    // Codes 4 and 5 stay out because both give Text(5233), which would leave the set smaller than
    // the array. The 18 codes listed must give 18 different texts.
    const int unzipCodes[] = {2, 3, 9, 11, 25, 28, 29, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50};
    QSet<QString> unzipTexts;
    for (const int code : unzipCodes) {
        EXPECT_FALSE(startup::UnzipErrorText(code).trimmed().isEmpty()) << code;
        unzipTexts.insert(startup::UnzipErrorText(code));
    }
    EXPECT_EQ(unzipTexts.size(), qsizetype(std::size(unzipCodes)));
}

TEST_F(ZipServiceTest, ZipsAndUnzipsWithProgressFromZero)
{
    const QString page = Home() + "pages/Aide.HTM";
    const QString image = Home() + "pages/logo.gif";
    WriteFile(page, QByteArray(100'000, 'h'));
    WriteFile(image, "GIF89a");
    std::vector<int> bar;
    int ended = 0; // each run ends, failed or not
    startup::SetZipProgressHandler([&](int percent) { bar.push_back(percent); }, [&] { ++ended; });

    G().ZipArchivePath = Home() + "HelpEnterprise.zip";
    EXPECT_EQ(startup::ZipFilesToArchive(page), "");
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_EQ(ended, 1);
    // The second file is added to the archive made above and does not replace it: Aide.HTM is
    // still unpacked from it below.
    EXPECT_EQ(startup::ZipFilesToArchive(image), "");

    // Emptied so that front() and back() below speak of the unpacking alone.
    bar.clear();
    G().UnzippedFilePath = Home() + "program/";
    // The pattern ignores case, so "*.htm" takes Aide.HTM, while logo.gif stays in the archive.
    EXPECT_EQ(startup::UnzipArchive(G().ZipArchivePath, -1, false, "*.htm", true), "");
    EXPECT_EQ(QDir(G().UnzippedFilePath).entryList(QDir::Files), QStringList({"Aide.HTM"}));
    EXPECT_EQ(ReadFile(G().UnzippedFilePath + "Aide.HTM"), ReadFile(page));
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 100);

    EXPECT_EQ(startup::UnzipArchive(G().ZipArchivePath, -1, false, "*.doc", true), Text(2850));
    EXPECT_EQ(startup::UnzipArchive(Home() + "none.zip", -1, false, "*.*", true), Text(5233));
    EXPECT_EQ(startup::ZipFilesToArchive(Home() + "pages/none.htm"), Text(3861));
    // Six runs ended: two zippings and one unpacking that succeed, then a pattern without a match,
    // an absent archive and an absent source file.
    EXPECT_EQ(ended, 6);
}

TEST_F(ZipServiceTest, EstimateUnpackedToTheExactCachePath)
{
    const QString estimate = Home() + "Estimates/ORIGINAL NAME.DEV";
    WriteFile(estimate, "estimate database");
    G().ZipArchivePath = Home() + "Estimates/Chantier.dvz";
    ASSERT_EQ(startup::ZipFilesToArchive(estimate), "");

    // Here the target is a complete file path, not a folder as in the test before. The entry
    // ORIGINAL NAME.DEV must land under the name Chantier.DEV, in a folder the test has not
    // created.
    G().UnzippedFilePath = Home() + "Cache/CacheTRV/Chantier.DEV";
    EXPECT_EQ(startup::UnzipArchive(G().ZipArchivePath, 0, false, "*.*", false), "");
    EXPECT_EQ(ReadFile(G().UnzippedFilePath), "estimate database");
    EXPECT_EQ(QDir(Home() + "Cache/CacheTRV/").entryList(QDir::Files), QStringList({"Chantier.DEV"}));
}

TEST_F(ZipServiceTest, ASecondZippingFromAProgressEventIsBusy)
{
    const QString file = Home() + "a.txt";
    WriteFile(file, QByteArray(50'000, 'a'));
    G().ZipArchivePath = Home() + "a.zip";
    QString nested = "not called";
    // Zips again from inside the running zipping. The first event, at 0, is passed over, and the
    // marker text limits the nested call to one result.
    startup::SetZipProgressHandler([&](int percent) {
        if (percent > 0 && nested == "not called")
            nested = startup::ZipFilesToArchive(file);
    });
    EXPECT_EQ(startup::ZipFilesToArchive(file), "");
    // The inner call is turned away with the text of number 1, while the outer one still finishes
    // without error.
    EXPECT_EQ(nested, startup::ZipErrorText(1));
}

TEST_F(ZipServiceTest, DeleteFolderFilesTakesTheFirst1001Files)
{
    const QString folder = Home() + "Exchange/";
    QDir().mkpath(folder);
    for (int i = 0; i < 1500; ++i) {
        // The number is padded to four digits, so that sorting by name is sorting by number.
        QFile file(folder + QString("f%1.xml").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + "sub");
    WriteFile(folder + "sub/kept.xml", "x");

    startup::DeleteFolderFiles(folder);
    const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    // f0000.xml to f1000.xml are 1001 files; of 1500, f1001.xml to f1499.xml remain, which is 499.
    ASSERT_EQ(left.size(), 499);
    EXPECT_EQ(left.first(), "f1001.xml");
    EXPECT_TRUE(QFileInfo::exists(folder + "sub/kept.xml"));

    startup::DeleteFolderFiles("");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 499);
}

TEST_F(ZipServiceTest, DeleteFolderFilesLeavesFilesInUse)
{
    const QString folder = Home() + "Exchange/";
    QDir().mkpath(folder);
    for (const char* name : {"free.xml", "held.xml", "base.dev", "old.dev", "old.dev-wal"})
        WriteFile(folder + name, "x");
    // Another holder locks one file; a database is open, its log and index beside it.
    shell::FileLock other;
    // A shared lock is enough to keep the file from being deleted.
    ASSERT_TRUE(other.lock(folder + "held.xml", shell::FileLock::Mode::Shared));
    // The placeholder from the loop makes way for a real database of the same name.
    QFile::remove(folder + "base.dev");
    dao::Database base = dao::DBEngine::CreateDatabase(folder + "base.dev", dao::dbLangGeneral);
    // Writing a table brings the -wal file into being, which the next line makes sure of before
    // the clearing is tried.
    base.Execute("CREATE TABLE Rows (n INTEGER)");
    ASSERT_TRUE(QFileInfo::exists(folder + "base.dev-wal"));

    startup::DeleteFolderFiles(folder);
    // free.xml goes, and so do old.dev and its -wal, since no one has that database open.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"base.dev", "base.dev-shm", "base.dev-wal", "held.xml"}));
    EXPECT_EQ(ReadFile(folder + "held.xml"), "x");

    // With the database closed and the lock released, the same call empties the folder.
    base.Close();
    other.unlock();
    startup::DeleteFolderFiles(folder);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

} // namespace
