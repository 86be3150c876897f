/*
 * Exercises adding, listing, commenting and extracting zip archives on real files below Home(),
 * with failure tests checking result codes together with what is left on disk. The ZipTest fixture
 * prepares two source files, and archives are made from them with zip::AddFile or directly through
 * libzip with MakeArchive. Damaged archives come from reading a good one, changing or cutting its
 * bytes and writing it back. RawMembers and MemberBytes compare archives byte for byte, while
 * FolderContents reveals stray files.
 */
#include "TestSupport.h"

#include "platform/zip/LibZip.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <vector>

using testsupport::Home;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Bytes that deflate cannot shrink.
QByteArray RandomBytes(qsizetype size)
{
    // The buffer starts uninitialized and is filled in whole 32-bit words, so size must be a
    // multiple of four, as 300'000 is. The fixed seed makes each call start the same sequence,
    // which keeps the archives repeatable.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Repetitive lines that deflate well, the counterpart of RandomBytes. The running number makes
// each line unique, so a test can find one, such as "Ligne 2000", and change a byte in it.
QByteArray TextBytes(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "Ligne " + QByteArray::number(i) + " du devis : cable 3G2,5 - 12,50 EUR\r\n";
    return text;
}

// Tests fill this by position, often with name and data alone, so the order of the fields and
// their defaults matter. A name ending in a slash stands for a folder.
struct Member {
    QByteArray name;
    QByteArray data;
    bool link = false;
    int method = ZIP_CM_DEFAULT;
};

// An archive made directly with libzip, for names and kinds our writer never makes.
void MakeArchive(const QString& path, const std::vector<Member>& members)
{
    int error = 0;
    libzip::zip_t* za = libzip::zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT leaves this helper but not the test that called it, which then runs on with
    // whatever archive is there.
    ASSERT_NE(za, nullptr);
    for (const Member& m : members) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it when the
        // archive is closed, so members must stay alive and unchanged until zip_close returns.
        libzip::zip_source_t* src = libzip::zip_source_buffer(za, m.data.constData(), m.data.size(), 0);
        const libzip::zip_int64_t index = libzip::zip_file_add(za, m.name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << m.name.constData();
        ASSERT_EQ(libzip::zip_set_file_compression(za, libzip::zip_uint64_t(index), m.method, 0), 0);
        // The upper 16 bits of the attributes hold the Unix mode, here 0xA1FF for a symbolic link
        // with all permissions, hence the shift. The member's data then acts as the link's target.
        if (m.link)
            libzip::zip_file_set_external_attributes(za, libzip::zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                     libzip::zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written at this point; the calls before it merely record what to write.
    ASSERT_EQ(libzip::zip_close(za), 0);
}

// What identifies a member on disk: name, method, check sum, sizes, date, compressed bytes.
QList<QByteArray> RawMembers(const QString& path)
{
    QList<QByteArray> members;
    int error = 0;
    libzip::zip_t* za = libzip::zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list, not a test failure.
    if (za == nullptr)
        return members;
    for (libzip::zip_int64_t i = 0; i < libzip::zip_get_num_entries(za, 0); ++i) {
        libzip::zip_stat_t st;
        libzip::zip_stat_index(za, libzip::zip_uint64_t(i), 0, &st);
        QByteArray raw(qsizetype(st.comp_size), '\0');
        // ZIP_FL_COMPRESSED delivers the bytes as stored, without inflating them, so the buffer
        // has the compressed size. Equal results therefore show that a member was carried over
        // without being packed again.
        libzip::zip_file_t* file = libzip::zip_fopen_index(za, libzip::zip_uint64_t(i), ZIP_FL_COMPRESSED);
        libzip::zip_fread(file, raw.data(), raw.size());
        libzip::zip_fclose(file);
        members << QByteArray(st.name) + '|' + QByteArray::number(st.comp_method) + '|' + QByteArray::number(st.crc) +
                       '|' + QByteArray::number(st.size) + '|' + QByteArray::number(qint64(st.mtime)) + '|' + raw;
    }
    // Closes the archive without writing, as it was opened just to be read.
    libzip::zip_discard(za);
    return members;
}

QString MemberComment(const QString& path, int index)
{
    int error = 0;
    libzip::zip_t* za = libzip::zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    libzip::zip_uint32_t length = 0;
    const char* comment = libzip::zip_file_get_comment(za, libzip::zip_uint64_t(index), &length, 0);
    // The comment comes with a length and belongs to the open archive, so its text is copied out
    // before zip_discard frees it.
    const QString text = comment != nullptr ? QString::fromUtf8(comment, length) : QString();
    libzip::zip_discard(za);
    return text;
}

// Hidden entries are included so that a temporary file left by a run shows up. The order puts
// capitals before small letters. A missing folder also gives an empty list, so tests check
// existence separately where the difference matters.
QStringList FolderContents(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList Names(const QString& archive)
{
    QList<zip::Entry> entries;
    // EXPECT is used since ASSERT cannot appear in a function that returns a value.
    EXPECT_EQ(zip::List(archive, entries), zip::UnzipOk);
    QStringList names;
    for (const zip::Entry& e : entries)
        names << e.name;
    return names;
}

class ZipTest : public testing::Test {
protected:
    // The random estimate barely shrinks and the notes shrink a lot, so both extremes are covered.
    // The sources lie in "work/" apart from the archive's folder, so listing that folder shows
    // what the archive code itself left there. The folder is made, but the archive is not.
    void SetUp() override
    {
        dir = Home() + "arch/";
        archive = dir + "Devis 2024.dvz";
        estimate = Home() + "work/Devis 2024.DEV";
        notes = Home() + "work/notes.txt";
        WriteFile(estimate, RandomBytes(300'000));
        WriteFile(notes, TextBytes(2000));
        QDir().mkpath(dir);
    }

    // The archive of the fixture: the estimate and the notes.
    void MakeFixtureArchive()
    {
        // The order counts: tests rely on the estimate being the first member and the notes the
        // second.
        ASSERT_EQ(zip::AddFile(archive, estimate), zip::ZipOk);
        ASSERT_EQ(zip::AddFile(archive, notes), zip::ZipOk);
    }

    QString dir, archive, estimate, notes;
};

TEST_F(ZipTest, FilesAddedOneByOneComeBackIdentical)
{
    std::vector<int> progress;
    zip::AddOptions options;
    options.fileComment = "Zeraderu";
    // The callback is passed for the first add alone, so the vector holds a single run and can be
    // checked for rising values.
    options.progress = [&](int percent) { progress.push_back(percent); };
    ASSERT_EQ(zip::AddFile(archive, estimate, options), zip::ZipOk);
    ASSERT_EQ(zip::AddFile(archive, notes), zip::ZipOk);

    // Stored under their names without folder, deflated, the comment kept with its member.
    QList<zip::Entry> entries;
    ASSERT_EQ(zip::List(archive, entries), zip::UnzipOk);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "Devis 2024.DEV");
    EXPECT_EQ(entries[0].size, 300'000);
    EXPECT_EQ(entries[1].name, "notes.txt");
    EXPECT_LT(entries[1].compressedSize, entries[1].size / 5);
    // The comment was given with the first add. Adding the notes afterwards rewrites the archive
    // and must carry it over.
    EXPECT_EQ(MemberComment(archive, 0), "Zeraderu");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const QString out = Home() + "out/";
    // Without this, the extraction's 0 would follow the earlier 100 and the sorted check would
    // fail.
    progress.clear();
    zip::ExtractOptions extract;
    extract.progress = [&](int percent) { progress.push_back(percent); };
    ASSERT_EQ(zip::ExtractToFolder(archive, out, extract), zip::UnzipOk);
    EXPECT_EQ(ReadFile(out + "Devis 2024.DEV"), ReadFile(estimate));
    EXPECT_EQ(ReadFile(out + "notes.txt"), ReadFile(notes));
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ZipTest, AddingAFileAgainReplacesItsMemberWhateverTheCase)
{
    MakeFixtureArchive();
    const QList<QByteArray> before = RawMembers(archive);
    // The file sits in another folder and differs from the stored name just in case. Since folders
    // are not stored, it meets the existing "notes.txt", and the member takes the new spelling.
    const QString renamed = Home() + "work2/NOTES.TXT";
    WriteFile(renamed, "new notes");
    ASSERT_EQ(zip::AddFile(archive, renamed), zip::ZipOk);

    EXPECT_EQ(Names(archive), QStringList({"Devis 2024.DEV", "NOTES.TXT"}));
    // The untouched estimate must keep its compressed bytes, date and check sum, not merely its
    // contents.
    EXPECT_EQ(RawMembers(archive).first(), before.first());
    const QString copy = Home() + "copy.txt";
    zip::ExtractOptions options;
    // The lower-case mask has to find the member now named "NOTES.TXT".
    options.mask = "notes.*";
    ASSERT_EQ(zip::ExtractToFile(archive, copy, options), zip::UnzipOk);
    EXPECT_EQ(ReadFile(copy), "new notes");
}

// The members and their headers: every byte before the central directory.
QByteArray MemberBytes(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    // The end record is searched from the back and holds the central directory's offset, 4 bytes
    // little-endian, at position 16. Everything before that offset is members. An archive comment
    // follows the record, so it must not contain the same signature, or the search would stop
    // there.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    return end < 0 ? QByteArray() : bytes.left(qFromLittleEndian<quint32>(bytes.constData() + end + 16));
}

TEST_F(ZipTest, CommentChangesWithoutTouchingTheMembers)
{
    MakeFixtureArchive();
    const QByteArray members = MemberBytes(archive);
    // Makes sure the comparisons below have real content, since MemberBytes returns an empty array
    // when it finds no end record.
    ASSERT_GT(members.size(), 300'000);
    // Starting from another text shows that an absent comment overwrites the variable with an
    // empty string.
    QString comment = "stale";
    ASSERT_EQ(zip::ReadComment(archive, comment), zip::UnzipOk);
    EXPECT_EQ(comment, "");

    // The accented letter takes two bytes in UTF-8, so a length counted in characters would cut
    // the text short.
    const QString path = "/home/élodie/Cache/CacheTRV/Devis 2024 ~1.DEV";
    ASSERT_EQ(zip::SetComment(archive, path), zip::ZipOk);
    ASSERT_EQ(zip::ReadComment(archive, comment), zip::UnzipOk);
    EXPECT_EQ(comment, path);
    EXPECT_EQ(MemberBytes(archive), members);

    ASSERT_EQ(zip::SetComment(archive, ""), zip::ZipOk);
    ASSERT_EQ(zip::ReadComment(archive, comment), zip::UnzipOk);
    EXPECT_EQ(comment, "");
    EXPECT_EQ(MemberBytes(archive), members);
    EXPECT_EQ(FolderContents(dir), QStringList({"Devis 2024.dvz"}));
}

TEST_F(ZipTest, WritingErrorsLeaveTheOldArchiveAlone)
{
    MakeFixtureArchive();
    const QByteArray good = ReadFile(archive);
    const QString damaged = dir + "damaged.dvz";
    // The end record is lost, but the file still starts like a zip. That is what separates
    // "unexpected end" from the "structure invalid" expected for plain text.
    WriteFile(damaged, good.left(good.size() / 2)); // cut short
    const QString notZip = dir + "notzip.dvz";
    WriteFile(notZip, TextBytes(50));
    const QString empty = dir + "empty.dvz";
    // A lone 22-byte end record, with all counts zero, is a well-formed archive without members.
    WriteFile(empty, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const QString folder = Home() + "work/";

    struct Case {
        const char* what;
        int code;
        int actual;
    };
    // The calls run in order while this array is being filled, so all results exist before the
    // first comparison, and the checks below see the folder after the last of them. The comment of
    // 70,000 characters exceeds the 65,535 bytes that the format's 16-bit length field can
    // express.
    const Case cases[] = {
        {"no archive name", zip::ZipNoArchiveName, zip::AddFile("", notes)},
        {"archive is a folder", zip::ZipNoArchiveName, zip::AddFile(folder, notes)},
        {"archive folder missing", zip::ZipArchiveFolderMissing, zip::AddFile(Home() + "none/a.dvz", notes)},
        {"no file", zip::ZipNoFileName, zip::AddFile(archive, "")},
        {"file missing", zip::ZipFileNotFound, zip::AddFile(archive, Home() + "work/none.DEV")},
        {"file is a folder", zip::ZipFileNotOrdinary, zip::AddFile(archive, folder)},
        {"file is the archive", zip::ZipFileIsArchive, zip::AddFile(archive, archive)},
        {"archive cut short", zip::ZipUnexpectedEnd, zip::AddFile(damaged, notes)},
        {"not an archive", zip::ZipStructureInvalid, zip::AddFile(notZip, notes)},
        {"comment, no archive", zip::ZipArchiveNotFound, zip::SetComment(dir + "none.dvz", "x")},
        {"comment too long", zip::ZipCommentTooLong, zip::SetComment(archive, QString(70'000, 'x'))},
        {"comment, archive cut short", zip::ZipUnexpectedEnd, zip::SetComment(damaged, "x")},
        {"comment, not an archive", zip::ZipStructureInvalid, zip::SetComment(notZip, "x")},
        {"comment, no member", zip::ZipArchiveEmpty, zip::SetComment(empty, "x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.code) << c.what;
    // Comparing whole files shows that no failed call rewrote an archive, and the folder list
    // shows that none left a partial one beside it.
    EXPECT_EQ(ReadFile(archive), good);
    EXPECT_EQ(ReadFile(damaged), good.left(good.size() / 2));
    EXPECT_EQ(ReadFile(notZip), TextBytes(50));
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(FolderContents(dir), QStringList({"Devis 2024.dvz", "damaged.dvz", "empty.dvz", "notzip.dvz"}));
}

TEST_F(ZipTest, AFailedWriteKeepsTheOldArchiveWhole)
{
    MakeFixtureArchive();
    const QByteArray old = ReadFile(archive);
    const QString big = Home() + "work/big.bin";
    WriteFile(big, RandomBytes(4'000'000));

    // The file size limit makes the new archive's writing fail half-way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write itself fails and the error reaches the code under test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The old
    // archive fits with 1,000,000 bytes to spare, while the 4,000,000 random bytes to be added do
    // not.
    limited.rlim_cur = rlim_t(old.size() + 1'000'000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int code = zip::AddFile(archive, big);
    // The limit and the handler apply to the whole process, so both are restored before any check
    // can fail or write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(code, zip::ZipWriteError);
    EXPECT_EQ(ReadFile(archive), old);
    EXPECT_EQ(FolderContents(dir), QStringList({"Devis 2024.dvz"}));
    // The same call succeeds once the limit is lifted, so the limit caused the failure, and the
    // failed run did not block later ones.
    EXPECT_EQ(zip::AddFile(archive, big), zip::ZipOk);
}

TEST_F(ZipTest, ARunStartedDuringAnotherIsRefused)
{
    MakeFixtureArchive();
    // Minus one means not called yet, so the first progress report alone starts the nested runs.
    // This relies on the result codes not being negative.
    int nestedZip = -1;
    int nestedUnzip = -1;
    zip::AddOptions options;
    options.progress = [&](int) {
        if (nestedZip < 0) {
            // Both calls happen inside the outer AddFile, which is still running. Adding and
            // extracting exclude each other, so the extraction is refused as well.
            nestedZip = zip::AddFile(archive, notes);
            nestedUnzip = zip::ExtractToFolder(archive, Home() + "out/");
        }
    };
    ASSERT_EQ(zip::AddFile(archive, estimate, options), zip::ZipOk);
    EXPECT_EQ(nestedZip, zip::ZipBusy);
    EXPECT_EQ(nestedUnzip, zip::UnzipBusy);
    // The refusal comes before the destination folder is made.
    EXPECT_FALSE(QFileInfo::exists(Home() + "out/"));
    // Once the outer run has returned, the same extraction is accepted.
    EXPECT_EQ(zip::ExtractToFolder(archive, Home() + "out/"), zip::UnzipOk);
}

TEST(ZipMask, WindowsMasksMatchCaseBlind)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // "*.*" also matches a name without a dot. A question mark needs exactly one character, so
    // "?b.doc" rejects "b.doc", and a mask must reach the end of the name, so "*.gi" rejects
    // "logo.gif". In "l*o*.g?f" the first star matches nothing, the second "go" and the question
    // mark "i". Accented letters are folded too.
    const Case cases[] = {
        {"Page.HTM", "*.htm", true},    {"page.htm", "*.HTM", true},   {"README", "*.*", true},
        {"a.b.c", "*.c", true},         {"notes.txt", "*.doc", false}, {"Devis.DEV", "devis.dev", true},
        {"Été.doc", "été.DOC", true},   {"ab.doc", "?b.doc", true},    {"b.doc", "?b.doc", false},
        {"logo.gif", "l*o*.g?f", true}, {"logo.gif", "*.gi", false},   {"x", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zip::MaskMatches(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST_F(ZipTest, ExtractionByMaskIntoAFolder)
{
    MakeArchive(archive, {{"Page.HTM", "<html>"}, {"img/", ""}, {"img/logo.GIF", "GIF89a"}, {"notes.txt", "n"}});
    const QString out = Home() + "help/";
    zip::ExtractOptions options;
    options.mask = "*.htm";
    ASSERT_EQ(zip::ExtractToFolder(archive, out, options), zip::UnzipOk);
    // The "img/" entry does not match the mask, so no empty folder appears.
    EXPECT_EQ(FolderContents(out), QStringList({"Page.HTM"}));

    options.mask = "*.gif";
    // The folder entry does not match this mask either, yet "img" has to be created for the file
    // inside it.
    ASSERT_EQ(zip::ExtractToFolder(archive, out, options), zip::UnzipOk);
    EXPECT_EQ(ReadFile(out + "img/logo.GIF"), "GIF89a");

    // An existing file is replaced by the archive's copy.
    WriteFile(out + "notes.txt", "older notes");
    ASSERT_EQ(zip::ExtractToFolder(archive, out), zip::UnzipOk);
    EXPECT_EQ(ReadFile(out + "notes.txt"), "n");
    EXPECT_EQ(FolderContents(out), QStringList({"Page.HTM", "img", "notes.txt"}));

    options.mask = "*.doc";
    EXPECT_EQ(zip::ExtractToFolder(archive, out, options), zip::UnzipNoMatch);
    // A blank mask is an error, unlike leaving the mask at its default, which extracted everything
    // above.
    options.mask = " ";
    EXPECT_EQ(zip::ExtractToFolder(archive, out, options), zip::UnzipNoMask);
    EXPECT_EQ(zip::ExtractToFolder(archive, ""), zip::UnzipNoDestination);
}

TEST_F(ZipTest, ExtractionToAnExactPathWhateverTheStoredName)
{
    // Item numbers count files and skip folder entries. Item 0 is therefore "folder/ORIGINAL.DEV",
    // item 1 is "second.txt", and item 2 is already out of range although the archive has three
    // entries.
    MakeArchive(archive, {{"folder/", ""}, {"folder/ORIGINAL.DEV", "estimate data"}, {"second.txt", "2"}});
    const QString cache = Home() + "Cache/CacheTRV/Devis 2024.DEV";
    WriteFile(cache, "stale copy");
    zip::ExtractOptions first;
    first.item = 0;
    ASSERT_EQ(zip::ExtractToFile(archive, cache, first), zip::UnzipOk);
    EXPECT_EQ(ReadFile(cache), "estimate data");
    EXPECT_EQ(FolderContents(Home() + "Cache/CacheTRV/"), QStringList({"Devis 2024.DEV"}));

    first.item = 1;
    ASSERT_EQ(zip::ExtractToFile(archive, cache, first), zip::UnzipOk);
    EXPECT_EQ(ReadFile(cache), "2");

    zip::ExtractOptions beyond;
    beyond.item = 2;
    EXPECT_EQ(zip::ExtractToFile(archive, cache, beyond), zip::UnzipNoSuchItem);
    // Minus one is passed elsewhere together with a mask to mean no particular item, so minus two
    // is used to test an invalid negative.
    beyond.item = -2;
    EXPECT_EQ(zip::ExtractToFile(archive, cache, beyond), zip::UnzipNoSuchItem);
    EXPECT_EQ(zip::ExtractToFile(archive, Home() + "Cache/", first), zip::UnzipDestinationIsFolder);
    const QString empty = dir + "empty.dvz";
    WriteFile(empty, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_EQ(zip::ExtractToFile(empty, cache, first), zip::UnzipArchiveEmpty);
    // The failed calls since the last success must not have touched the existing file.
    EXPECT_EQ(ReadFile(cache), "2");
}

TEST_F(ZipTest, MembersThatWouldLeaveTheFolderAreRefused)
{
    const QString outside = Home() + "outside/";
    QDir().mkpath(outside);
    const QString out = Home() + "out/";
    QDir().mkpath(out);
    // The link lies inside the destination but leads out of it. "linked/evil.txt" has no ".." in
    // its name, so looking at the name alone would not show where it ends up.
    ASSERT_TRUE(QFile::link(outside, out + "linked"));

    struct Case {
        const char* name;
        bool link;
        int code;
    };
    // "sub/../../evil.txt" goes down one folder and up two, ending above the destination.
    // Backslashes and a drive letter count as path syntax even on Linux. The null name stands for
    // tooLong, whose 304 bytes exceed the 255 that Linux file systems commonly allow.
    const Case cases[] = {
        {"../evil.txt", false, zip::UnzipUnsafePath},  {"sub/../../evil.txt", false, zip::UnzipUnsafePath},
        {"..\\evil.txt", false, zip::UnzipUnsafePath}, {"/tmp/evil.txt", false, zip::UnzipUnsafePath},
        {"C:\\evil.txt", false, zip::UnzipUnsafePath}, {"linked/evil.txt", false, zip::UnzipUnsafePath},
        {"evil.lnk", true, zip::UnzipLinkRefused},     {nullptr, false, zip::UnzipInvalidName},
    };
    const QByteArray tooLong = QByteArray(300, 'x') + ".txt";
    for (const Case& c : cases) {
        // A harmless member first: nothing at all is written when one is refused.
        const QByteArray name = c.name != nullptr ? QByteArray(c.name) : tooLong;
        // The archive is truncated and rebuilt for each case. The data matters in the link case,
        // where it is the path the link would point to.
        MakeArchive(archive, {{"good.txt", "fine"}, {name, "/etc/passwd", c.link}});
        EXPECT_EQ(zip::ExtractToFolder(archive, out), c.code) << name.constData();
    }
    // The missing "good.txt" shows that names are checked before the first member is written.
    EXPECT_EQ(FolderContents(out), QStringList({"linked"}));
    EXPECT_TRUE(FolderContents(outside).isEmpty());
    EXPECT_TRUE(FolderContents(Home() + "arch/").size() == 1);
}

TEST_F(ZipTest, ReadingErrors)
{
    MakeFixtureArchive();
    const QByteArray good = ReadFile(archive);
    const QString damaged = dir + "damaged.dvz";
    WriteFile(damaged, good.left(good.size() / 2));
    const QString notZip = dir + "notzip.dvz";
    WriteFile(notZip, TextBytes(50));

    // A byte changed in the middle of the notes' compressed data.
    const QString corrupt = dir + "corrupt.dvz";
    QByteArray bytes = good;
    // The first hit is the name in the member's local header, since the central directory comes at
    // the end. Adding its 9 characters and 40 more bytes lands inside the compressed data.
    const qsizetype notesData = bytes.indexOf("notes.txt") + 9 + 40;
    // XOR with 0x55 flips four bits, so the byte changes whatever its value was.
    bytes[notesData] = char(bytes[notesData] ^ 0x55);
    WriteFile(corrupt, bytes);

    const QString out = Home() + "out/";
    QString comment;
    QList<zip::Entry> entries;
    struct Case {
        const char* what;
        int code;
        int actual;
    };
    // In the damaged data case the mask limits the run to the notes, whose bytes were changed. As
    // in the writing test, the calls run while the array is filled.
    const Case cases[] = {
        {"no archive name", zip::UnzipNoArchiveName, zip::ExtractToFolder("", out)},
        {"archive missing", zip::UnzipArchiveNotFound, zip::ExtractToFolder(dir + "none.dvz", out)},
        {"archive is a folder", zip::UnzipArchiveUnreadable, zip::ExtractToFolder(dir, out)},
        {"archive cut short", zip::UnzipUnexpectedEnd, zip::ExtractToFolder(damaged, out)},
        {"not an archive", zip::UnzipStructureInvalid, zip::ExtractToFolder(notZip, out)},
        {"damaged data", zip::UnzipDamagedData, zip::ExtractToFile(corrupt, out + "n.txt", {"*.txt", -1, {}})},
        {"comment, archive missing", zip::UnzipArchiveNotFound, zip::ReadComment(dir + "none.dvz", comment)},
        {"comment, not an archive", zip::UnzipStructureInvalid, zip::ReadComment(notZip, comment)},
        {"list, archive cut short", zip::UnzipUnexpectedEnd, zip::List(damaged, entries)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.code) << c.what;
    EXPECT_FALSE(QFileInfo::exists(out + "n.txt"));
}

TEST_F(ZipTest, EncryptedMembersAreRefused)
{
    // Encryption depends on how libzip was built, so the test is skipped where AES is absent.
    if (!libzip::zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "this libzip cannot encrypt";
    MakeArchive(archive, {{"secret.txt", "secret"}});
    int error = 0;
    // The archive is opened again without ZIP_TRUNCATE, so the existing member is kept and
    // zip_close rewrites it encrypted.
    libzip::zip_t* za = libzip::zip_open(QFile::encodeName(archive).constData(), 0, &error);
    ASSERT_EQ(libzip::zip_file_set_encryption(za, 0, ZIP_EM_AES_256, "password"), 0);
    ASSERT_EQ(libzip::zip_close(za), 0);
    EXPECT_EQ(zip::ExtractToFolder(archive, Home() + "out/"), zip::UnzipEncrypted);
    EXPECT_FALSE(QFileInfo::exists(Home() + "out/secret.txt"));
}

} // namespace

namespace {

// Writes `value` into a field of the first member, in its local header (at
// `local`) and in the central directory (at `central`).
void RewriteFirstMemberField(const QString& path, quint32 value, int local, int central)
{
    QByteArray bytes = ReadFile(path);
    // The first local header must start the file, because local is used as an offset from the
    // first byte.
    ASSERT_TRUE(bytes.startsWith(QByteArray("PK\x03\x04", 4)));
    qToLittleEndian(value, bytes.data() + local);
    // The first match is taken as the first member's directory record, so the member data must not
    // contain this signature. Overwriting 4 bytes in place moves no other offset, and setting both
    // copies alike means a reader cannot notice the change by comparing the headers.
    const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(directory, 0);
    qToLittleEndian(value, bytes.data() + directory + central);
    WriteFile(path, bytes);
}

// An archive that lies about the uncompressed size of its first member.
void DeclareFirstMemberSize(const QString& path, quint32 size)
{
    // The directory record has one more 2-byte version field near its start than the local header,
    // so the same field lies 2 bytes further on: 22 becomes 24 here, and 14 becomes 16 for the
    // check sum.
    RewriteFirstMemberField(path, size, 22, 24);
}

// An archive that gives its first member another check sum.
void DeclareFirstMemberCrc(const QString& path, quint32 crc)
{
    RewriteFirstMemberField(path, crc, 14, 16);
}

} // namespace

// Stored, deflated and other members come back as they were; a stored member's
// changed byte or a member's wrong check sum is damage.
TEST_F(ZipTest, EachKindOfMemberComesBackOrIsFoundDamaged)
{
    const QByteArray text = TextBytes(3000);
    const struct {
        const char* what;
        int method;
        QByteArray data;
        bool flipByte;
        bool wrongCrc;
        int code;
    } cases[] = {
        {"stored", ZIP_CM_STORE, text, false, false, zip::UnzipOk},
        {"deflated", ZIP_CM_DEFLATE, text + RandomBytes(200'000), false, false, zip::UnzipOk},
        {"empty", ZIP_CM_DEFLATE, QByteArray(), false, false, zip::UnzipOk},
        {"empty, stored", ZIP_CM_STORE, QByteArray(), false, false, zip::UnzipOk},
        {"bzip2", ZIP_CM_BZIP2, text, false, false, zip::UnzipOk},
        {"stored, a byte changed", ZIP_CM_STORE, text, true, false, zip::UnzipDamagedData},
        {"stored, wrong check sum", ZIP_CM_STORE, text, false, true, zip::UnzipDamagedData},
        {"deflated, wrong check sum", ZIP_CM_DEFLATE, text, false, true, zip::UnzipDamagedData},
        {"bzip2, wrong check sum", ZIP_CM_BZIP2, text, false, true, zip::UnzipDamagedData},
    };
    const QString out = Home() + "out/member.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Bzip2 is optional in libzip, so its cases are passed over where the library cannot write
        // it.
        if (!libzip::zip_compression_method_supported(c.method, 1))
            continue;
        MakeArchive(archive, {{"member.txt", c.data, false, c.method}});
        if (c.flipByte) {
            QByteArray bytes = ReadFile(archive);
            // The text can be found because a stored member is not compressed; flipByte makes
            // sense for stored cases only. Lines run from 0 to 2999, so the searched one exists.
            const qsizetype at = bytes.indexOf("Ligne 2000");
            ASSERT_GT(at, 0);
            // Swapping the capital for a small letter keeps the length, so the sizes still agree
            // and the check sum has to reveal the change.
            bytes[at] = 'l';
            WriteFile(archive, bytes);
        }
        if (c.wrongCrc)
            DeclareFirstMemberCrc(archive, 12345);
        EXPECT_EQ(zip::ExtractToFile(archive, out), c.code);
        // The output must exist exactly when the run succeeded; a damaged member may not leave a
        // partial file.
        EXPECT_EQ(QFileInfo::exists(out), c.code == zip::UnzipOk);
        if (c.code == zip::UnzipOk) {
            EXPECT_EQ(ReadFile(out), c.data);
        }
        // Each case has to start without an output file, or the existence check would see the
        // previous one.
        QFile::remove(out);
    }
}

TEST_F(ZipTest, ExtractionPastTheLimitIsRefusedBeforeAnythingIsWritten)
{
    // A few kilobytes that expand past the limit.
    const QByteArray zeros(qsizetype(zip::MinExtractionLimit + (1 << 20)), '\0');
    MakeArchive(archive, {{"small.txt", "x"}, {"bomb.DEV", zeros}});
    // The content exceeds the fixed minimum, and the minimum exceeds archive size times ratio, so
    // the content is past both bounds.
    ASSERT_LT(QFileInfo(archive).size() * zip::MaxExpansionRatio, zip::MinExtractionLimit);
    const QString out = Home() + "out/deeper/";
    EXPECT_EQ(zip::ExtractToFolder(archive, out), zip::UnzipTooLarge);
    zip::ExtractOptions second;
    // Item 1 is the large member, so asking for it alone is refused like the whole archive.
    second.item = 1;
    EXPECT_EQ(zip::ExtractToFile(archive, out + "copy.DEV", second), zip::UnzipTooLarge);
    // Not even the harmless first member or the parent folder was created, so the size is judged
    // before any writing.
    EXPECT_FALSE(QFileInfo::exists(Home() + "out"));

    // Under the limit, a small archive may expand far past the ratio.
    MakeArchive(archive, {{"zeros.bin", QByteArray(1 << 20, '\0')}});
    // Here 1 MiB is more than the ratio would allow but still extracts, which shows that passing
    // the ratio alone is no reason to refuse.
    ASSERT_GT(qint64(1 << 20), QFileInfo(archive).size() * zip::MaxExpansionRatio);
    EXPECT_EQ(zip::ExtractToFolder(archive, out), zip::UnzipOk);
    EXPECT_EQ(QFileInfo(out + "zeros.bin").size(), 1 << 20);
}

TEST_F(ZipTest, AMemberLongerOrShorterThanItsDeclaredSizeIsDamaged)
{
    MakeArchive(archive, {{"liar.DEV", QByteArray(4 << 20, '\0')}});
    // The data is 4 MiB but claims 1000 bytes. The claim passes a limit based on declared sizes,
    // so the excess has to be noticed while unpacking.
    DeclareFirstMemberSize(archive, 1000);
    const QString out = Home() + "out/";
    EXPECT_EQ(zip::ExtractToFolder(archive, out), zip::UnzipDamagedData);
    EXPECT_EQ(zip::ExtractToFile(archive, Home() + "cache/liar.DEV"), zip::UnzipDamagedData);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(Home() + "cache"));

    // Shorter than declared: its data ends early.
    const QByteArray text = TextBytes(3000);
    MakeArchive(archive, {{"short.DEV", text}});
    // The data runs out 10 bytes before the declared end, which must count as damage and not as a
    // shorter file.
    DeclareFirstMemberSize(archive, quint32(text.size() + 10));
    EXPECT_EQ(zip::ExtractToFile(archive, Home() + "cache/short.DEV"), zip::UnzipDamagedData);
    EXPECT_FALSE(QFileInfo::exists(Home() + "cache"));
}

TEST_F(ZipTest, AFailedExtractionLeavesNothingBehind)
{
    // The third member's data is damaged: the first two were written already.
    MakeArchive(archive, {{"notes.txt", "new notes"}, {"sub/deeper/page.htm", "<html>"}, {"zz.txt", TextBytes(2000)}});
    QByteArray bytes = ReadFile(archive);
    // The name's 6 characters and 40 more bytes lead from the local header into the third member's
    // compressed data.
    const qsizetype data = bytes.indexOf("zz.txt") + 6 + 40;
    bytes[data] = char(bytes[data] ^ 0x55);
    const QString damaged = dir + "damaged.dvz";
    WriteFile(damaged, bytes);
    const QString a = dir + "a.zip";
    // Here the file "a" comes first, so the folder needed for "a/b" cannot be made. The archive
    // below has the reverse order, where the folder exists by the time the file "a" is due.
    MakeArchive(a, {{"notes.txt", "new notes"}, {"a", "file"}, {"a/b", "file in a folder of that name"}});
    const QString b = dir + "b.zip";
    MakeArchive(b, {{"notes.txt", "new notes"}, {"a/b", "file in a folder"}, {"a", "file of the folder's name"}});

    const struct {
        QString archive;
        int code;
    } cases[] = {
        {damaged, zip::UnzipDamagedData}, {a, zip::UnzipCannotCreateFolder}, {b, zip::UnzipCannotCreateFolder}};
    const QString out = Home() + "out/";
    // Each archive begins with a member of this name, so a failure further on puts the older file
    // at risk.
    WriteFile(out + "notes.txt", "older notes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        EXPECT_EQ(zip::ExtractToFolder(c.archive, out), c.code);
        // New files and folders, such as "sub" or "a", must be gone again, with the older file as
        // the sole entry.
        EXPECT_EQ(FolderContents(out), QStringList({"notes.txt"}));
        EXPECT_EQ(ReadFile(out + "notes.txt"), "older notes");
        // A destination the run had to make goes too.
        EXPECT_EQ(zip::ExtractToFolder(c.archive, Home() + "fresh/deeper/"), c.code);
        // Checking the upper folder covers both levels that the run created.
        EXPECT_FALSE(QFileInfo::exists(Home() + "fresh"));
    }
    zip::ExtractOptions third;
    // The archive has no folder entries, so item 2 is the third member, the damaged "zz.txt".
    third.item = 2;
    EXPECT_EQ(zip::ExtractToFile(damaged, out + "notes.txt", third), zip::UnzipDamagedData);
    EXPECT_EQ(FolderContents(out), QStringList({"notes.txt"}));
    // The single-file route must likewise keep the old contents when its replacement fails.
    EXPECT_EQ(ReadFile(out + "notes.txt"), "older notes");
}
