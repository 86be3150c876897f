// The schema a database file should have, written out table by table, and the
// comparison of a file with it: tables in order; fields in order with type,
// size, default, zero-length rule and required flag; indexes with their key
// fields in order and their flags.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace schematest {

struct ExpectedField {
    QString name;
    dao::DataType type;
    int size;              // characters for text; the engine's fixed size otherwise (0 for memo and long binary)
    QVariant defaultValue; // invalid: none
    bool allowZeroLength;  // false for every type but text and memo
};

struct ExpectedIndex {
    ExpectedIndex(QString name, QStringList fields, bool primary = false, bool unique = false)
        : name(std::move(name)), fields(std::move(fields)), primary(primary), unique(unique)
    {
    }

    QString name;
    QStringList fields;
    bool primary;
    bool unique;
};

struct ExpectedTable {
    QString name;
    std::vector<ExpectedField> fields;
    std::vector<ExpectedIndex> indexes;
};

// Field makers: text and memo accept the empty text unless told otherwise.
ExpectedField Text(const QString& name, int size, const QVariant& defaultValue = QVariant(),
                   bool allowZeroLength = true);
ExpectedField Memo(const QString& name, const QVariant& defaultValue = QVariant(), bool allowZeroLength = true);
ExpectedField LongBinary(const QString& name);
ExpectedField YesNo(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Byte(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Integer(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Long(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Single(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Double(const QString& name, const QVariant& defaultValue = QVariant());
ExpectedField Date(const QString& name, const QVariant& defaultValue = QVariant());

// `make(name)` for the names prefix + first..last written with `digits` digits.
template <class Make>
void AppendNumbered(std::vector<ExpectedField>& fields, const QString& prefix, int first, int last, int digits,
                    Make make)
{
    for (int number = first; number <= last; ++number)
        fields.push_back(make(prefix + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'))));
}

// Expects one table of the database to be as written, field by field.
void ExpectTable(const dao::Database& database, const ExpectedTable& expected);

// Expects the file's tables to be exactly `tables`, in this order, each as written.
void ExpectSchema(const dao::Database& database, const std::vector<ExpectedTable>& tables);

// The number of records of a table.
qint64 RecordCount(const dao::Database& database, const QString& table);
void ExpectSchema(const QString& path, const std::vector<ExpectedTable>& tables);

} // namespace schematest
