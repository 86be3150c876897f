/*
 * Builds descriptions of expected fields and compares a real database with them. The makers fill
 * in type and engine size, so that a test writes just a name, a default and, for text, a length.
 * ExpectSchema compares the list of table names and then hands each expected table to ExpectTable,
 * which goes through the fields by position and the indexes by name. Differences become test
 * failures, with the table, field or index in the trace, and the comparison goes on as far as it
 * can.
 */
#include "SchemaExpectations.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace schematest {

namespace {

// For the types that hold no text, whose zero-length rule is therefore expected to be false.
ExpectedField Fixed(const QString& name, dao::DataType type, int size, const QVariant& defaultValue)
{
    return {name, type, size, defaultValue, false};
}

bool IsText(dao::DataType type)
{
    return type == dao::dbText || type == dao::dbMemo;
}

// Defaults compared as the field's type holds them.
bool SameDefault(dao::DataType type, const QVariant& actual, const QVariant& expected)
{
    // No default and a default of 0 are different things: without this test an absent value would
    // convert to 0 or to the empty text and pass as equal.
    if (!expected.isValid() || !actual.isValid())
        return expected.isValid() == actual.isValid();
    if (IsText(type))
        return actual.toString() == expected.toString();
    if (type == dao::dbDate)
        return actual.toDateTime() == expected.toDateTime();
    if (type == dao::dbLongBinary)
        return actual.toByteArray() == expected.toByteArray();
    // The remaining types compare as numbers, so a default written as the integer 0 equals a
    // stored 0.0.
    return actual.toDouble() == expected.toDouble();
}

QString Describe(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(none)");
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(value.typeName()), value.toString());
}

} // namespace

ExpectedField Text(const QString& name, int size, const QVariant& defaultValue, bool allowZeroLength)
{
    return {name, dao::dbText, size, defaultValue, allowZeroLength};
}

ExpectedField Memo(const QString& name, const QVariant& defaultValue, bool allowZeroLength)
{
    return {name, dao::dbMemo, 0, defaultValue, allowZeroLength};
}

ExpectedField LongBinary(const QString& name)
{
    return Fixed(name, dao::dbLongBinary, 0, QVariant());
}

ExpectedField YesNo(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbBoolean, 1, defaultValue);
}

ExpectedField Byte(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbByte, 1, defaultValue);
}

ExpectedField Integer(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbInteger, 2, defaultValue);
}

ExpectedField Long(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbLong, 4, defaultValue);
}

ExpectedField Single(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbSingle, 4, defaultValue);
}

ExpectedField Double(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbDouble, 8, defaultValue);
}

ExpectedField Date(const QString& name, const QVariant& defaultValue)
{
    return Fixed(name, dao::dbDate, 8, defaultValue);
}

void ExpectTable(const dao::Database& database, const ExpectedTable& expected)
{
    SCOPED_TRACE(("table " + expected.name).toStdString());
    dao::TableDef table;
    // Looking up an unknown name raises an engine error; it is caught and becomes a number, 0 when
    // the table was found.
    const int missing = dao::ErrorNumberOf([&] { table = database.TableDefs()[expected.name]; });
    // ASSERT leaves this function at once, so nothing below reads an empty TableDef; ExpectSchema
    // still goes on to the next table.
    ASSERT_EQ(missing, 0) << "no such table";
    EXPECT_EQ(table.Name(), expected.name);

    const dao::FieldCollection fields = table.Fields();
    EXPECT_EQ(fields.Count(), int(expected.fields.size())) << "number of fields";
    // The shorter length bounds the loop, so neither list is read past its end. With 5 fields
    // present and 7 expected, positions 0 to 4 are compared, and 5 and 6 are reported as missing
    // further down. A field absent from the middle shifts those after it, so one omission can give
    // several failures.
    const int common = std::min(fields.Count(), int(expected.fields.size()));
    for (int position = 0; position < common; ++position) {
        const ExpectedField& want = expected.fields[size_t(position)];
        const dao::Field field = fields[position];
        SCOPED_TRACE(QStringLiteral("field %1 %2").arg(position).arg(want.name).toStdString());
        EXPECT_EQ(field.Name(), want.name);
        EXPECT_EQ(field.OrdinalPosition(), position);
        EXPECT_EQ(dao::TypeName(field.Type()), dao::TypeName(want.type));
        EXPECT_EQ(field.Size(), want.size);
        EXPECT_TRUE(SameDefault(want.type, field.DefaultValue(), want.defaultValue))
            << "default " << Describe(field.DefaultValue()).toStdString() << ", expected "
            << Describe(want.defaultValue).toStdString();
        EXPECT_EQ(field.AllowZeroLength(), want.allowZeroLength) << "zero-length rule";
        EXPECT_FALSE(field.Required());
    }
    for (int position = common; position < fields.Count(); ++position)
        ADD_FAILURE() << "unexpected field " << fields[position].Name().toStdString();
    for (size_t position = size_t(common); position < expected.fields.size(); ++position)
        ADD_FAILURE() << "missing field " << expected.fields[position].name.toStdString();

    const dao::IndexCollection indexes = table.Indexes();
    EXPECT_EQ(indexes.Count(), int(expected.indexes.size())) << "number of indexes";
    // Indexes are found by name, their order being free; one too many shows up in the count alone.
    for (const ExpectedIndex& want : expected.indexes) {
        SCOPED_TRACE(("index " + want.name).toStdString());
        dao::Index index;
        if (dao::ErrorNumberOf([&] { index = indexes[want.name]; }) != 0) {
            ADD_FAILURE() << "missing index";
            continue;
        }
        EXPECT_EQ(index.Name(), want.name);
        EXPECT_EQ(index.Primary(), want.primary) << "primary flag";
        EXPECT_EQ(index.Unique(), want.unique) << "unique flag";
        QStringList keys;
        const dao::FieldCollection keyFields = index.Fields();
        for (int i = 0; i < keyFields.Count(); ++i)
            keys << keyFields[i].Name();
        // Compared as a list: the same key fields in another order fail.
        EXPECT_EQ(keys, want.fields);
    }
}

void ExpectSchema(const dao::Database& database, const std::vector<ExpectedTable>& tables)
{
    QStringList actualNames;
    const dao::TableDefCollection defs = database.TableDefs();
    for (int i = 0; i < defs.Count(); ++i)
        actualNames << defs[i].Name();
    QStringList expectedNames;
    for (const ExpectedTable& table : tables)
        expectedNames << table.name;
    // EXPECT and not ASSERT, so that the tables are still compared one by one when the names
    // differ.
    EXPECT_EQ(actualNames, expectedNames) << "tables";
    for (const ExpectedTable& table : tables)
        ExpectTable(database, table);
}

void ExpectSchema(const QString& path, const std::vector<ExpectedTable>& tables)
{
    // Opened shared and read-only, so the comparison leaves the file as it is.
    dao::Database database = dao::DBEngine::OpenDatabase(path, false, true);
    ExpectSchema(database, tables);
    database.Close();
}

qint64 RecordCount(const dao::Database& database, const QString& table)
{
    return database.TableDefs()[table].RecordCount();
}

} // namespace schematest
