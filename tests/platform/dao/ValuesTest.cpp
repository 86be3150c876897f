// Values written to fields: the engine's conversions and errors, what reading
// gives back, and what the file holds (read directly with SQLite).
#include "DaoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace daotest;

namespace {

// One field of the test table together with the SQLite storage class its values must have in the
// file, whatever type was given to setValue.
struct TypedField {
    const char* name;
    dao::DataType type;
    int size;
    const char* storage; // typeof() of a non-null value in the file
};

// The size of 5 on Txt is what makes "abcdef" too long in the tests below. Dates and currency
// amounts are stored as reals, so a whole number written to them must not stay an integer.
const TypedField kFields[] = {
    {"Txt", dao::dbText, 5, "text"},        {"Mem", dao::dbMemo, 0, "text"},     {"Bin", dao::dbLongBinary, 0, "blob"},
    {"Flag", dao::dbBoolean, 0, "integer"}, {"Byt", dao::dbByte, 0, "integer"},  {"Int", dao::dbInteger, 0, "integer"},
    {"Lng", dao::dbLong, 0, "integer"},     {"Sng", dao::dbSingle, 0, "real"},   {"Dbl", dao::dbDouble, 0, "real"},
    {"Dat", dao::dbDate, 0, "real"},        {"Cur", dao::dbCurrency, 0, "real"},
};

// The fields are appended to the definition first, and the table comes into being with the last
// Append, on TableDefs.
dao::Database TypesDatabase()
{
    dao::Database db = NewDatabase("types.dev");
    dao::TableDef table = db.CreateTableDef("T");
    for (const TypedField& f : kFields)
        table.Fields().Append(table.CreateField(f.name, f.type, f.size));
    db.TableDefs().Append(table);
    return db;
}

} // namespace

TEST(DaoValues, ConversionsAndErrorsOfEachType)
{
    struct Case {
        const char* field;
        QVariant given;
        QVariant expected; // what reading gives back; ignored when error is set
        int error;
    };
    // Longer than 65535, so a length held in 16 bits would show up as a shortened text.
    const QString longText(70000, QChar(u'x'));
    // Two errors recur: 3421 for a value that cannot be converted to the type, 3349 for one that
    // converts but is out of range, such as 32768 for Int. True reads back as -1, also when given
    // as 5 or "Oui". Currency keeps four decimals, so 1.23456 becomes 1.2346. The byte array needs
    // its explicit length, because it starts with a zero byte.
    const Case cases[] = {
        {"Txt", "abc", "abc", 0},
        {"Txt", "abcdef", {}, 3163},
        {"Txt", 12, "12", 0},
        {"Txt", 1.5, "1.5", 0},
        {"Txt", true, "True", 0},
        {"Txt", "", {}, 3315}, // AllowZeroLength is false by default
        {"Mem", longText, longText, 0},
        {"Bin", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3), 0},
        {"Bin", 12, {}, 3421},
        {"Flag", true, -1, 0},
        {"Flag", 5, -1, 0},
        {"Flag", 0, 0, 0},
        {"Flag", "Oui", -1, 0},
        {"Flag", "false", 0, 0},
        {"Flag", "maybe", {}, 3421},
        {"Byt", 255, 255, 0},
        {"Byt", 256, {}, 3349},
        {"Byt", -1, {}, 3349},
        {"Byt", 2.5, 2, 0}, // halves go to even
        {"Byt", 3.5, 4, 0},
        {"Int", 32767, 32767, 0},
        {"Int", 32768, {}, 3349},
        {"Int", " 12 ", 12, 0},
        {"Int", "abc", {}, 3421},
        {"Int", "", {}, 3421},
        {"Lng", 2147483647LL, 2147483647, 0},
        {"Lng", 2147483648LL, {}, 3349},
        {"Lng", "-7", -7, 0},
        {"Sng", 1.1, float(1.1), 0},
        {"Sng", 1e39, {}, 3349},
        {"Dbl", "1,5", 1.5, 0},
        {"Dbl", "1.5e3", 1500.0, 0},
        {"Dbl", "x", {}, 3421},
        {"Dbl", true, -1.0, 0},
        {"Cur", 1.23456, 1.2346, 0},
        {"Dat", QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(0, 0)), 0},
        {"Dat", "2024-02-29 13:30:00", QDateTime(QDate(2024, 2, 29), QTime(13, 30)), 0},
        {"Dat", 45351.5, QDateTime(QDate(2024, 2, 29), QTime(12, 0)), 0},
        {"Dat", "not a date", {}, 3421},
    };
    dao::Database db = TypesDatabase();
    dao::Recordset rs = db.OpenRecordset("T");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.given.toString().left(20).toStdString());
        rs.AddNew();
        const int error = Number([&] { rs(c.field).setValue(c.given); });
        EXPECT_EQ(error, c.error);
        // The branch follows the error that occurred, not the expected one, so a wrong outcome
        // still ends with either Update or CancelUpdate and the next case can start its own
        // AddNew.
        if (error == 0) {
            rs.Update();
            // Goes to the record just added, so that the value is read back from there.
            rs.setBookmark(rs.LastModified());
            const QVariant read = rs(c.field).Value();
            // Checked apart from the value, since QVariant treats numbers of different types as
            // equal: an int 1 equals a double 1.0.
            EXPECT_EQ(read.typeId(), c.expected.typeId());
            EXPECT_EQ(read, c.expected);
            // Each case must name a field listed in kFields, because the result is used without a
            // test for the end. The std::string makes the comparison one of characters instead of
            // pointers.
            const TypedField* field = std::find_if(std::begin(kFields), std::end(kFields),
                                                   [&](const auto& f) { return f.name == std::string(c.field); });
            // Earlier cases leave their rows in T, so the highest rowid picks out the one just
            // written.
            EXPECT_EQ(
                RawValue(PathOf("types.dev"),
                         QString("SELECT typeof(%1) FROM T WHERE _rowid_ = (SELECT max(_rowid_) FROM T)").arg(c.field))
                    .toString(),
                field->storage);
        } else {
            rs.CancelUpdate();
        }
    }
}

TEST(DaoValues, NullStaysApartFromZeroAndEmptyText)
{
    dao::Database db = NewDatabase("nulls.dev");
    MakeTable(db, "T", {{"Txt", dao::dbText, 10}, {"Num", dao::dbDouble}});
    dao::Recordset rs = db.OpenRecordset("T");
    // An invalid QVariant is a Null, but a null QString inside a QVariant is a text and is stored
    // as ''. That gives one Null and two empty texts, and likewise one Null and two zeros in Num.
    const std::pair<QVariant, QVariant> rows[] = {{QVariant(), QVariant()}, {QString(""), 0}, {QString(), 0.0}};
    for (const auto& [text, number] : rows) {
        rs.AddNew();
        rs("Txt").setValue(text);
        rs("Num").setValue(number);
        rs.Update();
    }
    const QString path = PathOf("nulls.dev");
    EXPECT_EQ(RawValue(path, "SELECT count(*) FROM T WHERE Txt IS NULL").toInt(), 1);
    EXPECT_EQ(RawValue(path, "SELECT count(*) FROM T WHERE Txt = ''").toInt(), 2);
    EXPECT_EQ(RawValue(path, "SELECT count(*) FROM T WHERE Num IS NULL").toInt(), 1);
    EXPECT_EQ(RawValue(path, "SELECT count(*) FROM T WHERE Num = 0").toInt(), 2);
    rs.MoveFirst();
    EXPECT_FALSE(rs("Txt").Value().isValid());
    EXPECT_EQ(rs("Txt").Value().toString(), ""); // a Null reads as an empty text where one is wanted
    rs.MoveNext();
    EXPECT_TRUE(rs("Txt").Value().isValid());
}

// Each text is written twice, first as an SQL parameter and then through AddNew, and both ways
// must store the same bytes.
TEST(DaoValues, TextsAreStoredAsWrittenThroughParametersAndEdits)
{
    dao::Database db = NewDatabase("texts.dev");
    MakeTable(db, "T", {{"Id", dao::dbLong}, {"Txt", dao::dbMemo}});
    // The length of 10 keeps the part after the embedded nul, which would otherwise end the string
    // at "nul".
    const QString texts[] = {"", "plain text", QString::fromUtf8("C\u00e2ble 3G2,5 \u2014 12 \u20ac"),
                             QString::fromUtf8("nul\0inside", 10), QString::fromUtf8("\U0001F600 smile")};
    dao::Recordset rs = db.OpenRecordset("T");
    int id = 0;
    for (const QString& text : texts) {
        db.Execute("INSERT INTO T (Id, Txt) VALUES (?, ?)", {++id, text});
        rs.AddNew();
        rs("Id").setValue(++id);
        rs("Txt").setValue(text);
        rs.Update();
    }
    const QString path = PathOf("texts.dev");
    for (int i = 1; i <= id; ++i) {
        // Ids 1 and 2 belong to texts[0], 3 and 4 to texts[1], and so on up to 9 and 10 for
        // texts[4].
        const QString& text = texts[(i - 1) / 2];
        // Comparing in hex shows the bytes beyond an embedded nul. The empty text gives "text:",
        // whereas a Null would make the whole expression Null.
        EXPECT_EQ(RawValue(path, QString("SELECT typeof(Txt) || ':' || hex(Txt) FROM T WHERE Id = %1").arg(i)),
                  QString("text:") + QString::fromLatin1(text.toUtf8().toHex().toUpper()))
            << i;
    }
}

TEST(DaoValues, SqlWritesObeyTheFieldTypesToo)
{
    dao::Database db = TypesDatabase();
    // Whole numbers go into Sng and Dat and must be stored as reals, while 4.0 goes into Lng and
    // must become an integer. The row is also needed below, as an UPDATE on an empty table would
    // have nothing to refuse.
    db.Execute("INSERT INTO T (Txt, Sng, Dat, Lng, Flag) VALUES ('abc', 2, 3, 4.0, -1)");
    const QString path = PathOf("types.dev");
    EXPECT_EQ(RawValue(path, "SELECT typeof(Sng) || typeof(Dat) || typeof(Lng) FROM T").toString(), "realrealinteger");
    // SQL is stricter than setValue: a Flag of 1 is refused here instead of becoming -1, and 1.5
    // for Lng is an error, where setValue rounds 2.5 to 2 for Byt.
    const std::pair<const char*, int> refused[] = {
        {"UPDATE T SET Txt = 'abcdef'", 3163}, {"UPDATE T SET Txt = ''", 3315},    {"UPDATE T SET Flag = 1", 3421},
        {"UPDATE T SET Lng = 1.5", 3421},      {"UPDATE T SET Int = 40000", 3349}, {"UPDATE T SET Dbl = 'x'", 3421},
        {"UPDATE T SET Bin = 'text'", 3421},
    };
    for (const auto& [sql, error] : refused)
        EXPECT_EQ(Number([&] { db.Execute(sql); }), error) << sql;
    EXPECT_EQ(RawValue(path, "SELECT Txt FROM T").toString(), "abc");
}

TEST(DaoValues, DaySerials)
{
    // Serials count days from 1899-12-30. Before that day the fraction still counts forward from
    // midnight: 06:00 on 1899-12-29 is day -1 with a quarter day written after it, -1.25, not the
    // -0.75 of plain subtraction.
    const std::pair<QDateTime, double> cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},     {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},   {QDateTime(QDate(1899, 12, 30), QTime(18, 0)), 0.75},
        {QDateTime(QDate(2024, 2, 29), QTime(12, 0)), 45351.5},
    };
    for (const auto& [when, serial] : cases) {
        EXPECT_DOUBLE_EQ(dao::DateToSerial(when), serial);
        EXPECT_EQ(dao::SerialToDate(serial), when);
    }
    // A time a hair before midnight rounds to the next day, not to 24:00.
    EXPECT_EQ(dao::SerialToDate(1.9999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

TEST(DaoValues, RequiredRefusesNullAtUpdate)
{
    dao::Database db = NewDatabase("required.dev");
    dao::TableDef table = db.CreateTableDef("T");
    dao::Field key = table.CreateField("Key", dao::dbText, 10);
    key.setRequired(true);
    table.Fields().Append(key);
    table.Fields().Append(table.CreateField("Other", dao::dbLong));
    db.TableDefs().Append(table);
    dao::Recordset rs = db.OpenRecordset("T");
    rs.AddNew();
    rs("Other").setValue(1);
    // The missing Key is noticed at Update, not when Other is set, so fields can be filled in any
    // order.
    EXPECT_EQ(Number([&] { rs.Update(); }), 3314);
    EXPECT_EQ(rs.EditMode(), dao::dbEditAdd); // still pending after the failure
    // Supplying the missing value is enough to finish the same pending record. The count of 1
    // shows that the failed attempt added nothing.
    rs("Key").setValue("k");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO T (Other) VALUES (2)"); }), 3314);
}
