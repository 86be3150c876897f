// Files kept in database fields: the three stored forms, round trips, and
// failures that leave both the field and the file as they were.
#include "EstimateTestSupport.h"
#include "TestSupport.h"

#include "database/DatabaseCreation.h"
#include "database/FieldFiles.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace estimatetest;

namespace {

class FieldFiles : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        db_ = database::CreateDatabaseFile(PathOf("files.DEV"));
        database::AppendTable(db_, {"Files",
                                    {{"Name", dao::dbText, 20, QString("")},
                                     {"Sheet", dao::dbMemo, 0, QVariant()},
                                     {"Bytes", dao::dbLongBinary, 0, QVariant()}},
                                    {}});
        db_.Execute("INSERT INTO Files (Name) VALUES ('first')");
        rs_ = db_.OpenRecordset("Files");
    }
    void TearDown() override { db_.Close(); }

    // Stores the file into the field of the record and updates it; returns the error text.
    QString Store(const char* field, const QString& path)
    {
        rs_.Edit();
        const QString failure = database::StoreFileInField(rs_(field), path);
        if (failure.isEmpty())
            rs_.Update();
        else
            rs_.CancelUpdate();
        return failure;
    }

    dao::Database db_;
    dao::Recordset rs_;
};

// Every byte value, then a repeating pattern, `size` bytes in all.
QByteArray Content(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i < 256 ? i : (i * 7 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(FieldFiles, RoundTripsThroughEveryStoredForm)
{
    struct Case {
        const char* what;
        const char* field;
        bool chinese;
        int size;
        qint64 storedSize;
    };
    const Case cases[] = {
        {"long binary", "Bytes", false, 70000, 70000},
        {"memo in pieces", "Sheet", false, 70000, 70000},
        {"memo of one piece", "Sheet", false, 32768, 32768},
        {"memo of one piece and one byte", "Sheet", false, 32769, 32769},
        {"decimal form", "Sheet", true, 20000, 60011},
        {"long binary with the Chinese table", "Bytes", true, 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray content = Content(c.size);
        testsupport::WriteFile(PathOf("in.bin"), content);
        startup::G().ChineseLanguage = c.chinese;
        ASSERT_EQ(Store(c.field, PathOf("in.bin")), "");
        EXPECT_EQ(rs_(c.field).FieldSize(), c.storedSize);
        if (QByteArray(c.field) == "Sheet") {
            const QString start = rs_(c.field).GetChunk(0, 14).toString();
            if (c.chinese)
                EXPECT_EQ(start, "NEWENCODING000");
            else // one character per byte, in the Windows Latin code page
                EXPECT_EQ(rs_(c.field).GetChunk(0x7F, 4).toString(), QStringLiteral("\x7F€\u0081‚"));
        }
        // Read back whatever the language is by then.
        startup::G().ChineseLanguage = !c.chinese;
        QFile::remove(PathOf("out.bin"));
        ASSERT_EQ(database::ExtractFieldToFile(rs_(c.field), PathOf("out.bin")), "");
        EXPECT_TRUE(testsupport::ReadFile(PathOf("out.bin")) == content);
    }
}

TEST_F(FieldFiles, StoringReplacesWhatTheFieldHeld)
{
    testsupport::WriteFile(PathOf("long.bin"), Content(40000));
    testsupport::WriteFile(PathOf("short.bin"), "abc\x80");
    testsupport::WriteFile(PathOf("empty.bin"), "");
    ASSERT_EQ(Store("Sheet", PathOf("long.bin")), "");
    ASSERT_EQ(Store("Sheet", PathOf("short.bin")), "");
    EXPECT_EQ(rs_("Sheet").Value().toString(), QStringLiteral("abc€"));
    ASSERT_EQ(Store("Bytes", PathOf("long.bin")), "");
    ASSERT_EQ(Store("Bytes", PathOf("short.bin")), "");
    EXPECT_EQ(rs_("Bytes").Value().toByteArray(), "abc\x80");

    // An empty file leaves the memo empty; then nothing is extracted.
    ASSERT_EQ(Store("Sheet", PathOf("empty.bin")), "");
    EXPECT_EQ(rs_("Sheet").FieldSize(), 0);
    ASSERT_EQ(Store("Bytes", PathOf("empty.bin")), "");
    EXPECT_EQ(rs_("Bytes").FieldSize(), 0);
    // In the decimal form an empty file is the marker alone, and extracts to an empty file.
    startup::G().ChineseLanguage = true;
    ASSERT_EQ(Store("Sheet", PathOf("empty.bin")), "");
    EXPECT_EQ(rs_("Sheet").Value().toString(), "NEWENCODING");
    ASSERT_EQ(database::ExtractFieldToFile(rs_("Sheet"), PathOf("out.bin")), "");
    EXPECT_TRUE(QFileInfo::exists(PathOf("out.bin")));
    EXPECT_EQ(QFileInfo(PathOf("out.bin")).size(), 0);

    // Two files stored in one edit: the second replaces the first, as across updates.
    startup::G().ChineseLanguage = false;
    rs_.Edit();
    for (const char* field : {"Sheet", "Bytes"}) {
        ASSERT_EQ(database::StoreFileInField(rs_(field), PathOf("long.bin")), "");
        ASSERT_EQ(database::StoreFileInField(rs_(field), PathOf("short.bin")), "");
    }
    rs_.Update();
    EXPECT_EQ(rs_("Sheet").Value().toString(), QStringLiteral("abc€"));
    EXPECT_EQ(rs_("Bytes").Value().toByteArray(), "abc\x80");
}

TEST_F(FieldFiles, ExtractingAnEmptyFieldLeavesThePathAlone)
{
    EXPECT_EQ(database::ExtractFieldToFile(rs_("Sheet"), PathOf("none.bin")), "");
    EXPECT_FALSE(QFileInfo::exists(PathOf("none.bin")));
    testsupport::WriteFile(PathOf("kept.bin"), "kept");
    EXPECT_EQ(database::ExtractFieldToFile(rs_("Bytes"), PathOf("kept.bin")), "");
    EXPECT_EQ(testsupport::ReadFile(PathOf("kept.bin")), "kept");
}

TEST_F(FieldFiles, MemoWithoutTheMarkerIsOneBytePerCharacter)
{
    startup::G().ChineseLanguage = true;
    rs_.Edit();
    rs_("Sheet").setValue(QStringLiteral("Né à 5 € ‘x’ 中"));
    rs_.Update();
    ASSERT_EQ(database::ExtractFieldToFile(rs_("Sheet"), PathOf("text.txt")), "");
    // Windows Latin bytes; a character the code page lacks becomes "?".
    EXPECT_EQ(testsupport::ReadFile(PathOf("text.txt")), QByteArray("N\xE9 \xE0 5 \x80 \x91x\x92 ?"));
}

TEST_F(FieldFiles, FailuresLeaveFieldAndFileAsTheyWere)
{
    testsupport::WriteFile(PathOf("in.bin"), Content(1000));
    ASSERT_EQ(Store("Sheet", PathOf("in.bin")), "");
    ASSERT_EQ(Store("Bytes", PathOf("in.bin")), "");
    testsupport::WriteFile(PathOf("other.bin"), "other");

    // A file that cannot be read, a field that cannot hold a file, a record not being edited.
    rs_.Edit();
    EXPECT_NE(database::StoreFileInField(rs_("Sheet"), PathOf("missing.bin")), "");
    EXPECT_NE(database::StoreFileInField(rs_("Bytes"), testsupport::Home()), "");
    EXPECT_NE(database::StoreFileInField(rs_("Name"), PathOf("other.bin")), "");
    EXPECT_EQ(rs_("Sheet").FieldSize(), 1000);
    EXPECT_EQ(rs_("Bytes").FieldSize(), 1000);
    EXPECT_EQ(rs_("Name").Value().toString(), "first");
    rs_.Update();
    EXPECT_NE(database::StoreFileInField(rs_("Bytes"), PathOf("other.bin")), "");
    EXPECT_EQ(rs_("Bytes").FieldSize(), 1000);

    // Extraction: into a missing folder, from a text field, from a damaged decimal form.
    EXPECT_NE(database::ExtractFieldToFile(rs_("Bytes"), PathOf("no/such/folder/out.bin")), "");
    EXPECT_FALSE(QFileInfo::exists(PathOf("no/such/folder")));
    EXPECT_NE(database::ExtractFieldToFile(rs_("Name"), PathOf("other.bin")), "");
    for (const char* damaged : {"NEWENCODING065066x67", "NEWENCODING256"}) {
        rs_.Edit();
        rs_("Sheet").setValue(QString(damaged));
        rs_.Update();
        EXPECT_NE(database::ExtractFieldToFile(rs_("Sheet"), PathOf("other.bin")), "") << damaged;
    }
    EXPECT_EQ(testsupport::ReadFile(PathOf("other.bin")), "other");
    // No work file of a failed extraction is left.
    EXPECT_EQ(QDir(testsupport::Home()).entryList({"other.bin*"}, QDir::Files | QDir::Hidden),
              QStringList({"other.bin"}));
}

TEST_F(FieldFiles, LeftoverBlobIndexFilesAreDeletedAtMost301AtATime)
{
    const QString temp = startup::G().TempFolder;
    for (int i = 0; i < 305; ++i)
        testsupport::WriteFile(temp + QStringLiteral("BlobIndex%1.tmp").arg(i), "x");
    testsupport::WriteFile(temp + "blobindexLower", "x");
    testsupport::WriteFile(temp + "Other.tmp", "x");
    database::DeleteBlobIndexFiles();
    EXPECT_EQ(QDir(temp).entryList(QDir::Files).size(), 306 - 301 + 1);
    database::DeleteBlobIndexFiles();
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList({"Other.tmp"}));
}
