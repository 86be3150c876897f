// The buffer database: its making, its usability test and the emptying of
// the copied task minutes.
#include "EstimateTestSupport.h"
#include "TestSupport.h"

#include "database/BufferDatabase.h"
#include "database/EstimateDatabase.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>

using namespace estimatetest;

namespace {

// Checks how the buffer database is opened, judged usable or made anew, and emptied. The tests put
// a file of known state at BufferDatabasePath, often through CreateEstimateDatabase, then call
// OpenBufferDatabase and read the tables back to see whether that file was kept or replaced.
// ExpectNewBuffer is the shared yardstick for a fresh buffer. An open buffer is held exclusively,
// so the order of opening and closing handles matters in these tests.
class BufferDatabase : public EstimateFilesTest {};

QStringList TaskKeysOfLines(const dao::Database& db)
{
    QStringList keys;
    for (const QVariant& key : ColumnValues(db, "Minute", "TaskIndex"))
        keys << key.toString();
    return keys;
}

// Uses EXPECT checks, so one mismatch does not hide the others. The buffer must be open and stays
// open for the caller. Comparing whole columns also proves that nothing of an earlier file
// survived, since one extra line would lengthen both lists.
void ExpectNewBuffer(const dao::Database& buffer)
{
    QStringList tables;
    for (int i = 0; i < buffer.TableDefs().Count(); ++i)
        tables << buffer.TableDefs()[i].Name();
    EXPECT_EQ(tables, QStringList({"WordProc", "Minute", "CurrencyTable"}));
    EXPECT_EQ(buffer.TableDefs()["WordProc"].Fields().Count(), 247);
    EXPECT_EQ(buffer.TableDefs()["Minute"].Fields().Count(), 96);
    EXPECT_EQ(buffer.TableDefs()["WordProc"].RecordCount(), 0);
    EXPECT_EQ(buffer.TableDefs()["CurrencyTable"].RecordCount(), 0);
    QVariantList numbers;
    for (int n = 1; n <= 100; ++n)
        numbers << n;
    EXPECT_EQ(ColumnValues(buffer, "Minute", "LineNumber"), numbers);
    // The lines share one key, so only LineNumber, 1 to 100, tells them apart.
    EXPECT_EQ(TaskKeysOfLines(buffer), QStringList(100, "GLOSSARY-IMAGE-X"));
    // Every other field at its default.
    dao::Recordset line = buffer.OpenRecordset("Minute");
    EXPECT_EQ(line("CoeffOnPrice").Value().toDouble(), 1);
    EXPECT_EQ(line("Description").Value().toString(), "");
    // isValid tells a null field from an empty text; toString gives an empty string for both.
    EXPECT_FALSE(line("DataTextString").Value().isValid());
    line.Close();
}

} // namespace

TEST_F(BufferDatabase, ANewBufferHoldsItsGlossaryImageLinesAndIsKept)
{
    const QString path = database::BufferDatabasePath();
    EXPECT_EQ(path, testsupport::Home() + "GLBUFFER.TMP");
    dao::Database buffer = database::OpenBufferDatabase();
    EXPECT_EQ(buffer.Version(), "3.0");
    ExpectNewBuffer(buffer);
    EXPECT_TRUE(database::IsBufferDatabaseUsable(buffer));

    // Held exclusively: another workspace cannot open it.
    EXPECT_NE(dao::ErrorNumberOf([&] { dao::DBEngine::CreateWorkspace("other").OpenDatabase(path); }), 0);

    // A usable buffer is opened as it is at the next start.
    buffer.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('GLOSSARY-----A1', 1)");
    buffer.Close();
    dao::Database again = database::OpenBufferDatabase();
    // 100 glossary lines plus the inserted one make 101. A buffer made anew would count 100, so
    // the sum shows that the file was reused.
    EXPECT_EQ(again.TableDefs()["Minute"].RecordCount(), 101);
    again.Close();
}

TEST_F(BufferDatabase, AnOutdatedOrDamagedBufferIsMadeAnew)
{
    const QString path = database::BufferDatabasePath();
    const auto narrowed = [&](const char* table, const char* field, int size) {
        // The returned maker runs later, in the loop over the cases, when the parameters of the
        // outer lambda are gone. It must therefore capture by value.
        return [=] {
            database::CreateEstimateDatabase(path, true, true, true);
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            db.TableDefs()[table].Fields()[field].setSize(size);
            // This line marks the old file: its key and its number would break both column checks
            // of ExpectNewBuffer if the file were kept.
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES ('0101000000000000', 3)");
            db.Close();
        };
    };
    const auto withoutField = [&](const char* table, const char* field) {
        return [=] {
            database::CreateEstimateDatabase(path, true, true, true);
            dao::Database db = dao::DBEngine::OpenDatabase(path);
            db.TableDefs()[table].Fields().Delete(field);
            db.Close();
        };
    };
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The widths and counts sit around the limits. A full Reference is 50 wide, so 49 is just too
    // narrow; Minute has 96 fields, and 95 are too few. WordProc has 247: losing two gives 245 and
    // a new file, while losing one gives 246 and is accepted after the loop.
    const Case cases[] = {
        {"Reference 30 wide", narrowed("Minute", "Reference", 30)},
        {"Reference 49 wide", narrowed("Minute", "Reference", 49)},
        {"Minute with 95 fields", withoutField("Minute", "FreeUSERNumField60")},
        {"WordProc with 245 fields",
         [&] {
             // The trailing parentheses run the maker at once. It closes its handle, so the file
             // is opened again to drop the second field.
             withoutField("WordProc", "TheAlternateQty5")();
             dao::Database db = dao::DBEngine::OpenDatabase(path);
             db.TableDefs()["WordProc"].Fields().Delete("TheAlternateQty4");
             db.Close();
         }},
        {"not a database", [&] { testsupport::WriteFile(path, QByteArray(3000, 'x')); }},
        {"no Minute table",
         [&] {
             // A valid database with a WordProc table, so it is the absent Minute table that is
             // put to the test, not an unreadable file.
             dao::Database db = dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral);
             db.Execute("CREATE TABLE WordProc (A INTEGER)");
             db.Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the buffer left by the round before.
        QFile::remove(path);
        c.make();
        dao::Database buffer = database::OpenBufferDatabase();
        ExpectNewBuffer(buffer);
        EXPECT_EQ(buffer.TableDefs()["Minute"].Fields()[19].Size(), 50);
        buffer.Close();
    }

    // A buffer with one field less than the full WordProc is still usable.
    QFile::remove(path);
    withoutField("WordProc", "TheAlternateQty5")();
    // Two values show that the file was kept: a new buffer would have 247 WordProc fields and 100
    // Minute lines, not 246 and 0.
    dao::Database kept = database::OpenBufferDatabase();
    EXPECT_EQ(kept.TableDefs()["WordProc"].Fields().Count(), 246);
    EXPECT_EQ(kept.TableDefs()["Minute"].RecordCount(), 0);
    kept.Close();
}

TEST_F(BufferDatabase, ABufferInUseElsewhereIsNeitherOpenedNorReplaced)
{
    const QString path = database::BufferDatabasePath();
    database::CreateEstimateDatabase(path, true, true, true);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        // The narrow field makes the file outdated, so opening it would normally lead to a
        // replacement. Only the holder below stands in the way.
        db.TableDefs()["Minute"].Fields()["Reference"].setSize(30);
        db.Close();
    }
    dao::Database holder = dao::DBEngine::CreateWorkspace("other copy").OpenDatabase(path, true);
    EXPECT_NE(dao::ErrorNumberOf([] { database::OpenBufferDatabase(); }), 0);
    // The exclusive hold must end before the file can be opened again to look at it.
    holder.Close();
    dao::Database old = dao::DBEngine::OpenDatabase(path);
    // A width still at 30 shows that the failed opening left the old file in place.
    EXPECT_EQ(old.TableDefs()["Minute"].Fields()["Reference"].Size(), 30);
    old.Close();
}

TEST_F(BufferDatabase, EmptyingDropsTheCopiedTaskMinutesOnly)
{
    dao::Database buffer = database::OpenBufferDatabase(); // held open, as the main window does
    // Keys starting with 0, 8, 9, F or f go, whatever their length; those starting with G or Z
    // stay. Of these eight, five are dropped and three are left.
    const QStringList keys = {"0101000000000000", "8A01000000000000", "FF01000000000000", "fe01000000000000",
                              "Z-COPY-BUFFER-ZZ", "ZZ01000000000000", "GLOSSARY-----A1",  "9"};
    for (const QString& key : keys)
        buffer.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 7)", {key});
    // Same key as a Minute line that is dropped, to show that WordProc is not touched.
    buffer.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen) VALUES ('0101000000000000', 1)");

    database::EmptyBufferMinuteTable();

    QStringList left = TaskKeysOfLines(buffer);
    left.removeAll("GLOSSARY-IMAGE-X");
    EXPECT_EQ(left, QStringList({"Z-COPY-BUFFER-ZZ", "ZZ01000000000000", "GLOSSARY-----A1"}));
    // The 100 glossary image lines and the three kept keys make 103.
    EXPECT_EQ(buffer.TableDefs()["Minute"].RecordCount(), 103);
    EXPECT_EQ(buffer.TableDefs()["WordProc"].RecordCount(), 1);
    buffer.Close();
}

TEST_F(BufferDatabase, EmptyingWithoutABufferDoesNothing)
{
    // With no file there, the call must neither fail nor create one.
    database::EmptyBufferMinuteTable();
    EXPECT_FALSE(QFileInfo::exists(database::BufferDatabasePath()));
    testsupport::WriteFile(database::BufferDatabasePath(), "not a database");
    database::EmptyBufferMinuteTable();
    // A file that cannot be read as a database is left byte for byte as it was, and no error
    // reaches the caller.
    EXPECT_EQ(testsupport::ReadFile(database::BufferDatabasePath()), "not a database");
}
