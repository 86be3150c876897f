// Bulk writes into files nobody else sees yet: private working files written
// without a journal, files copied page for page, the rules of the fields
// checked once after a bulk copy instead of row by row, and rows searched in
// memory by a copy.
#pragma once

#include "platform/dao/Dao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace dao {

namespace detail {
class Connection;
}

// Marks the file at `path` (its folder must exist) as a private working file,
// which replaces another only once it is whole, or no longer: while marked,
// writes of connections opened to it go without a journal and without waiting
// for the disk. A failure may then leave the file unusable (a rollback undoes
// nothing): the file is to be thrown away.
void SetWorkingFile(const QString& path, bool working);

// DBEngine::CompactDatabase without compacting: the file copied page for page
// (cheaper), the pages of its journal included.
void CopyDatabase(const QString& source, const QString& destination, QStringView locale = {}, int options = 0);

// Starts putting on the disk what the connection of `db` wrote to its file so
// far (a working file's pages), without waiting: the sync that ends the
// file's writing then has less left to wait for.
void StartWritingOut(const Database& db);

// Leaves the working file of `db` in the journal mode of a file opened for
// use, switched without waiting for the disk (the file is to be synced before
// it replaces another); as it is when it cannot be switched.
void LeaveInUsualJournalMode(const Database& db);

// Whether the rules of the fields are checked on writes through `db` (on
// unless set); for bulk copies checked with CheckFieldRules after.
void SetFieldRulesChecked(const Database& db, bool checked);

// Checks the rules of the fields of `table` on the rows written into it, from
// empty, while they went unchecked: those of the `written` fields on every
// row, the others (their defaults) on the first row. Throws what the write of
// the first row breaking one would have thrown.
void CheckFieldRules(const Database& db, const QString& table, const QStringList& written);

// A field written by a bulk copy with the values of a column of another table, as
// they are; with the field's default in place of empty values when `defaulted`.
struct CopiedColumn {
    QString field;
    QString column;
    bool defaulted = false;
};

// Of the fields of `table` in `copied` (from the table `from` of the attached
// database `schema`): those whose copied values keep the rules of the field
// without a check. That is when the column is declared with the field's type
// and rules, which SQLite checked as its values were written, and a default in
// place of empty values keeps them as `table` stores it or the column holds
// no empty value.
QStringList FieldsKeepingRules(const Database& db, const QString& table, const QString& schema, const QString& from,
                               const std::vector<CopiedColumn>& copied);

// An SQL expression true when the value of `value` (an SQL expression giving it
// as `field` would store it) breaks a rule of `field`: for a bulk copy that
// writes another value in its place when it keeps them.
QString BreaksFieldRules(const Field& field, const QString& value);

// The rows of the SQL query `query` on `db`, held in memory by the text of
// their first column (the first row of each text), for the SQL of `db` while
// the object lives: `name`(key, column) gives the value of that column (from
// 1) of the row whose first column holds the text `key` byte for byte, NULL
// when none does or `key` is no text. A search cheaper than an index's for a
// copy that looks up a key for each row it writes.
class TextKeyedRows {
public:
    TextKeyedRows(const Database& db, const QString& name, const QString& query);
    ~TextKeyedRows();
    TextKeyedRows(const TextKeyedRows&) = delete;
    TextKeyedRows& operator=(const TextKeyedRows&) = delete;

private:
    std::shared_ptr<detail::Connection> connection_;
    QByteArray name_;
};

} // namespace dao
