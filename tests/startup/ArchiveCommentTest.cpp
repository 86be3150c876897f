/*
 * Checks reading and writing the comment stored at the end of a zip archive. The fixture builds a
 * real archive with one member, then the tests write a comment, read it back and compare the bytes
 * around it. Both functions return text: the reader gives the comment or an error text, the writer
 * gives an empty text on success or an error text.
 */
#include "TestSupport.h"

#include "platform/zip/Zip.h"
#include "startup/ArchiveComment.h"
#include "startup/Globals.h"

#include <QtEndian>

#include <gtest/gtest.h>

using startup::AddCommentToZip;
using startup::GetCommentInZip;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ArchiveCommentTest : public testing::Test {
protected:
    void SetUp() override
    {
        archive = Home() + "Estimates/Chantier.dvz";
        WriteFile(Home() + "Estimates/Chantier.DEV", QByteArray(200'000, 'd'));
        // A failed assertion here ends SetUp and the test body is not run, so no test works on a
        // half-made archive.
        ASSERT_EQ(zip::AddFile(archive, Home() + "Estimates/Chantier.DEV"), zip::ZipOk);
    }

    QString archive;
};

TEST_F(ArchiveCommentTest, AnArchiveWithoutCommentGivesAnEmptyText)
{
    EXPECT_EQ(GetCommentInZip(archive), "");
}

TEST_F(ArchiveCommentTest, WritingTheCommentLeavesTheEntriesUnchanged)
{
    const QByteArray before = ReadFile(archive);
    const QString workingCopy = Home() + "Cache/CacheTRV/Chantier ~1.DEV";
    EXPECT_EQ(AddCommentToZip(archive, workingCopy), "");
    EXPECT_EQ(GetCommentInZip(archive), workingCopy);

    // Only the end of the archive (directory and comment) differs.
    const QByteArray after = ReadFile(archive);
    // These four bytes mark an entry of the zip central directory. The archive has one member, so
    // the last occurrence is where the directory starts, and the member's data lies before it.
    const qsizetype directory = before.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(directory, 0);
    EXPECT_EQ(after.left(directory), before.left(directory));

    // Writing an empty comment removes the one already there.
    EXPECT_EQ(AddCommentToZip(archive, ""), "");
    EXPECT_EQ(GetCommentInZip(archive), "");
}

TEST_F(ArchiveCommentTest, FailuresGiveTheErrorNumberAfterText2536)
{
    const QString missing = Home() + "Estimates/none.dvz";
    // The zip and unzip sides have separate error numbers, so the same missing file is checked
    // against a different constant for each call.
    EXPECT_EQ(AddCommentToZip(missing, "x"), Text(2536) + QString::number(zip::ZipArchiveNotFound));
    EXPECT_EQ(GetCommentInZip(missing), Text(2536) + QString::number(zip::UnzipArchiveNotFound));
    // The error text starts with ERR, which lets a caller tell a failure from a comment by its
    // first three letters.
    EXPECT_TRUE(GetCommentInZip(missing).left(3).toUpper() == "ERR");

    const QString notZip = Home() + "Estimates/notzip.dvz";
    WriteFile(notZip, "not an archive at all, just some text");
    EXPECT_EQ(GetCommentInZip(notZip), Text(2536) + QString::number(zip::UnzipStructureInvalid));
    EXPECT_EQ(AddCommentToZip(notZip, "x"), Text(2536) + QString::number(zip::ZipStructureInvalid));
    // The refused write must leave the file's content as it was.
    EXPECT_EQ(ReadFile(notZip), "not an archive at all, just some text");
}

TEST_F(ArchiveCommentTest, AnArchiveWithoutMembersGivesNoComment)
{
    const QString empty = Home() + "Estimates/empty.dvz";
    // Builds a bare end-of-directory record: a 4-byte signature, 16 zero bytes for the disk
    // numbers, member counts, directory size and offset, then a 2-byte little-endian comment
    // length. The comment follows it. With a member count of zero, the reader gives an empty text
    // although a comment is present.
    QByteArray end("PK\x05\x06", 4);
    end += QByteArray(16, '\0');
    const QByteArray comment = "/tmp/stale.DEV";
    char length[2];
    qToLittleEndian<quint16>(quint16(comment.size()), length);
    WriteFile(empty, end + QByteArray(length, 2) + comment);
    EXPECT_EQ(GetCommentInZip(empty), "");
}

} // namespace
