// The schema of a database file as the engine sees it: tables, their fields in
// creation order with their types and properties, and their indexes.
//
// The SQLite schema is the reference: a field's declared type keeps the
// engine's type name and size ("Text(16)", "Memo Text", "\"Yes/No\""...), its
// default is the column's DEFAULT, Required is NOT NULL, and the rules of the
// type are CHECK constraints named "<error number>|<field>" so that SQL that
// writes the tables directly cannot store a value of another type either.
// What SQLite cannot tell is kept in tables of the layer inside the file:
//   _dao_info(Key, Value)                       Version, Locale
//   _dao_fields(TableName, FieldName, Attributes, AllowZeroLength)
//   _dao_indexes(TableName, IndexName, SqlName, IsPrimary)
// (an index of the engine is named per table; its SQLite name is unique in the
// file).
#pragma once

#include "platform/dao/Types.h"
#include "platform/dao/Values.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace dao::detail {

class Connection;

// The file's application id: "ZDAO".
inline constexpr int kApplicationId = 0x5A44414F;

// Names looked up case-blind without building a string: an open-addressing
// table of positions, filled from a list of names. A short ASCII name is
// lower-cased into a buffer and compared as bytes; other names are compared
// as Qt compares them case-blind (some characters fold to ASCII letters).
class NameTable {
public:
    template <class NameAt> void build(int count, NameAt nameAt)
    {
        entries_.clear();
        entries_.reserve(count);
        for (int i = 0; i < count; ++i)
            entries_.push_back(Entry::of(nameAt(i)));
        size_t size = 8;
        while (size < size_t(count) * 2)
            size *= 2;
        buckets_.assign(size, -1);
        for (int i = 0; i < count; ++i) {
            size_t slot = entries_[i].hash & (size - 1);
            while (buckets_[slot] >= 0)
                slot = (slot + 1) & (size - 1);
            buckets_[slot] = i;
        }
    }

    // The position of `name`, -1 when absent.
    template <class NameAt> int find(QAnyStringView name, NameAt nameAt) const
    {
        if (buckets_.empty())
            return -1;
        const Folded folded(name);
        const size_t mask = buckets_.size() - 1;
        for (size_t slot = folded.hash & mask;; slot = (slot + 1) & mask) {
            const int candidate = buckets_[slot];
            if (candidate < 0)
                return -1;
            const Entry& entry = entries_[candidate];
            if (entry.hash != folded.hash)
                continue;
            if (folded.ascii() && entry.ascii) {
                if (entry.folded == folded.bytes())
                    return candidate;
            } else if (QAnyStringView::compare(name, nameAt(candidate), Qt::CaseInsensitive) == 0) {
                return candidate;
            }
        }
    }

private:
    // A name's hash and, when it is short and ASCII, its lower-cased bytes.
    struct Folded {
        explicit Folded(QAnyStringView name);
        bool ascii() const { return length >= 0; }
        QByteArrayView bytes() const { return QByteArrayView(buffer, length); }

        static constexpr int kLongest = 64;
        char buffer[kLongest + 8]; // room for the zeros after the last word
        qsizetype length = -1;
        size_t hash = 0;
    };
    struct Entry {
        static Entry of(const QString& name);
        size_t hash = 0;
        bool ascii = false;
        QByteArray folded;
    };

    std::vector<Entry> entries_;
    std::vector<int> buckets_;
};

struct FieldSchema {
    QString name;
    DataType type = dbText;
    int size = 255;
    int attributes = 0;
    bool allowZeroLength = false;
    bool required = false;
    Stored defaultValue; // stored form, null when none
};

struct IndexSchema {
    QString name;
    QString sqlName;
    bool primary = false;
    bool unique = false;
    std::vector<int> fields; // positions in the table
};

class TableSchema {
public:
    QString name;
    std::vector<FieldSchema> fields;
    std::vector<IndexSchema> indexes;

    // Builds the name lookups and the SQL texts below; call after filling.
    void finish();
    // Case-blind lookups, -1 when absent.
    int findField(QAnyStringView name) const;
    int findIndex(QStringView name) const;

    QByteArray quotedName;
    std::vector<QByteArray> quotedFields; // each field's name as SQL quotes it
    QByteArray columnList;                // "f1","f2",... in field order
    // Set when the table's schema changed after this was loaded.
    mutable bool stale = false;

private:
    NameTable names_;
};

bool IsValidName(const QString& name);
// Same fields (names, types, sizes, rules) and indexes.
bool SameShape(const TableSchema& a, const TableSchema& b);

// The user tables of the file, in creation order.
QStringList TableNames(Connection& connection);
// The schema of a table, or nullptr when the file has none of that name.
std::shared_ptr<TableSchema> LoadTable(Connection& connection, const QString& name);

// CREATE TABLE for `table` under `sqlName` (its own name unless rebuilding).
QByteArray CreateTableSql(const TableSchema& table, const QString& sqlName);
QByteArray FieldSql(const FieldSchema& field);
// The rules a field's values keep (CHECK constraints of its column), in the
// order the engine checks them, each with the error of a value breaking it.
struct FieldRule {
    int error;
    QByteArray check;
};
std::vector<FieldRule> FieldRules(const FieldSchema& field);
// The constraint of `rule` on the column `column` (quoted) as FieldSql declares it.
QByteArray RuleConstraint(const FieldRule& rule, const QByteArray& column);
QByteArray CreateIndexSql(const TableSchema& table, const IndexSchema& index);

void CreateMetadataTables(Connection& connection, const QString& version, const QString& locale);
bool HasMetadataTables(Connection& connection);
// Rewrites the layer's rows for `table` (fields and indexes).
void WriteTableMetadata(Connection& connection, const TableSchema& table);
void DeleteTableMetadata(Connection& connection, const QString& table);
QString ReadInfo(Connection& connection, const QString& key);
void WriteInfo(Connection& connection, const QString& key, const QString& value);
// A SQLite name for a new index of `table`, unused in the file.
QString NewIndexSqlName(Connection& connection, const QString& table, const QString& index);

// True when SQLite takes `a` and `b` for the same name: blind to the case of ASCII letters only.
bool SameSqlName(const QString& a, const QString& b);

// The names of the file's tables and indexes as SQLite tells them apart, read
// once; names made since are added.
class SchemaNames {
public:
    explicit SchemaNames(Connection& connection);
    bool contains(const QString& name) const;
    void insert(const QString& name);
    // As NewIndexSqlName gives it, and added.
    QString newIndexName(const QString& table, const QString& index);

private:
    QSet<QString> folded_;
};

} // namespace dao::detail
