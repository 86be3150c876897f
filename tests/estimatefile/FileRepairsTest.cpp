/*
 * Damages an estimate database on purpose, by removing or adding tables and fields, then runs the
 * repairs and compares the field lists with the current schema. Each helper opens the database and
 * closes it again, so every repair and every check starts from what is in the file. The tests also
 * follow the mark that asks for a save, which some repairs set and others leave alone.
 */
#include "EstimateFileFixture.h"
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/FileRepairs.h"
#include "estimatefile/SchemaFields.h"

namespace estimatefile {
namespace {

using estimatefiletest::EstimateFileTest;

class FileRepairsTest : public EstimateFileTest {
protected:
    QStringList Fields(const QString& table)
    {
        dao::Database db = Open();
        const QStringList names = FieldNames(db, table);
        db.Close();
        return names;
    }
    void DeleteFields(const QString& table, const QStringList& names)
    {
        dao::Database db = Open();
        for (const QString& name : names)
            db.TableDefs()[table].Fields().Delete(name);
        db.Close();
    }
    // Returns true when the repair failed, so the tests expect false. needToSave is passed through
    // and keeps its value unless the repair sets it.
    bool RepairTasks(bool& needToSave)
    {
        dao::Database db = Open();
        const bool failed = RepairTaskTableFields(db, needToSave);
        db.Close();
        return failed;
    }
    // The expected names in schema order; comparing whole lists with this checks positions as well
    // as presence.
    static QStringList SchemaNames()
    {
        QStringList names;
        for (const auto& field : database::EstimateTableSpec(QStringLiteral("WordProc")).fields)
            names << field.name;
        return names;
    }
};

TEST_F(FileRepairsTest, ManagementTablesAreCreatedOrCompleted)
{
    {
        dao::Database db = Open();
        db.TableDefs().Delete(QStringLiteral("ManagementQuotationTable"));
        db.TableDefs().Delete(QStringLiteral("ManagementVersionTable"));
        int marks = 0;
        // Both tables are missing, yet the callback is expected once: the mark is per repair, not
        // per table.
        RepairManagementTables(db, [&] { ++marks; });
        EXPECT_EQ(marks, 1);
        db.Close();
    }
    EXPECT_EQ(Fields(QStringLiteral("ManagementQuotationTable")).size(), 21);
    EXPECT_EQ(Fields(QStringLiteral("ManagementVersionTable")).size(), 18);

    // A table of 20 fields gets the 21st; the estimate is not marked.
    DeleteFields(QStringLiteral("ManagementQuotationTable"), {QStringLiteral("QUO-WhoManageString")});
    // Inserted while the field is missing, so the row shows whether the repair extends the table
    // or rebuilds it empty.
    Execute(QStringLiteral("INSERT INTO ManagementQuotationTable (\"QUO-Title\") VALUES ('kept')"));
    {
        dao::Database db = Open();
        int marks = 0;
        RepairManagementTables(db, [&] { ++marks; });
        EXPECT_EQ(marks, 0);
        db.Close();
    }
    const QStringList fields = Fields(QStringLiteral("ManagementQuotationTable"));
    EXPECT_EQ(fields.size(), 21);
    // The restored field stands last, which is its normal place in this table.
    EXPECT_EQ(fields.last(), QStringLiteral("QUO-WhoManageString"));
    dao::Database db = Open();
    dao::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT \"QUO-Title\" FROM ManagementQuotationTable"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(rows(0).Value().toString(), QStringLiteral("kept"));
    db.Close();
}

TEST_F(FileRepairsTest, MissingTaskFieldsTakeTheirPlacesWithTheDataKept)
{
    const QStringList schema = SchemaNames();
    ASSERT_EQ(schema.size(), 247);
    // Gives rows 0 and 1 the labels L0 and L1, and sets a 9 in a field that is not removed. A
    // value moved to the wrong column or row would show up below.
    Execute(QStringLiteral("UPDATE WordProc SET WPRLabel = 'L' || WPRPosOnScreen, TheAlternateQty5 = 9"));
    const QStringList added = {QStringLiteral("WPRIsAnOption"),    QStringLiteral("WPRPVFromMinute"),
                               QStringLiteral("TheTaskOwner"),     QStringLiteral("TheAlternateQty1"),
                               QStringLiteral("TheAlternateQty2"), QStringLiteral("TheAlternateQty3"),
                               QStringLiteral("TheAlternateQty4")};
    DeleteFields(QStringLiteral("WordProc"), added);

    bool needToSave = false;
    EXPECT_FALSE(RepairTasks(needToSave));
    // Putting missing fields back does not ask for a save, unlike deleting a surplus one in the
    // next test.
    EXPECT_FALSE(needToSave);
    EXPECT_EQ(Fields(QStringLiteral("WordProc")), schema);
    dao::Database db = Open();
    dao::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT WPRLabel, TheAlternateQty5, WPRIsAnOption FROM WordProc ORDER BY WPRPosOnScreen"), {},
        dao::dbOpenSnapshot);
    EXPECT_EQ(rows(0).Value().toString(), QStringLiteral("L0"));
    EXPECT_EQ(rows(1).Value().toDouble(), 9.0);
    // The restored field reads as 0 on a row that existed before the repair.
    EXPECT_EQ(rows(2).Value().toInt(), 0);
    rows.MoveNext();
    EXPECT_EQ(rows(0).Value().toString(), QStringLiteral("L1"));
    rows.Close();
    // The task index still works.
    dao::Recordset tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    // Seek works only on a table-type recordset with its index chosen first, so finding the key
    // shows that MasterIndex survived the repair.
    tasks.setIndex(QStringLiteral("MasterIndex"));
    tasks.Seek(u"=", {QStringLiteral("0101000000000000")});
    EXPECT_FALSE(tasks.NoMatch());
    tasks.Close();
    db.Close();

    // Checked again: nothing changes.
    EXPECT_FALSE(RepairTasks(needToSave));
    EXPECT_EQ(Fields(QStringLiteral("WordProc")), schema);
}

TEST_F(FileRepairsTest, SurplusTaskFieldIsDeleted)
{
    // The first run is the control: with a matching table the flag stays false, so the true seen
    // later can only come from the extra field.
    bool needToSave = false;
    EXPECT_FALSE(RepairTasks(needToSave));
    EXPECT_FALSE(needToSave); // exactly the current fields: unchanged

    {
        dao::Database db = Open();
        // Appended after the current fields. The repair must remove this one and leave the order
        // of the others alone.
        AppendSchemaField(db, QStringLiteral("WordProc"), {QStringLiteral("OldExtra"), dao::dbDouble, 0, 0});
        db.Close();
    }
    EXPECT_FALSE(RepairTasks(needToSave));
    EXPECT_TRUE(needToSave);
    EXPECT_EQ(Fields(QStringLiteral("WordProc")), SchemaNames());
}

} // namespace
} // namespace estimatefile
