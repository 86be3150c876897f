// Minute lines between an estimate and the buffer database: a task's minute
// copied into the buffer under its buffer key, a buffered minute brought into
// an estimate under a task key, and a task's minute deleted. Every write goes
// through a WriteSteps, so that a test can make the database fail at any step.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace minute {

// The writes of the structure commands (SQL with bound parameters); a test
// double throws dao::Error at a chosen step.
class WriteSteps {
public:
    virtual ~WriteSteps() = default;
    virtual qint64 Run(const dao::Database& database, const QString& sql, const QVariantList& parameters = {});
};

// The writes going straight to the database.
WriteSteps& DirectWrites();

// Begins a transaction on a workspace and rolls it back when it goes out of
// scope uncommitted, so that a failure between two steps changes nothing.
class Transaction {
public:
    explicit Transaction(dao::Workspace workspace);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    dao::Workspace workspace_;
    bool open_ = false;
};

// The hat minute's key (sixteen "Z"): never a task, never copied to the buffer.
inline const QString HatMinuteKey = QStringLiteral("ZZZZZZZZZZZZZZZZ");

// The buffer key of a task key: "FF" in place of its first pair.
QString BufferKeyOf(const QString& taskKey);

// Whether `key` is the key of a tree task: 16 characters, neither a buffer
// copy ("FF") nor a pseudo key ("ZZ" such as the hat, glossary keys).
bool IsTreeTaskKey(const QString& key);

// The names of the fields of `table` in `database`, in their order.
QStringList TableFieldNames(const dao::Database& database, const QString& table);

// A value of a copied row as it is written: (field name, value read) -> value written.
using RowValueRewrite = std::function<QVariant(const QString& field, const QVariant& value)>;

// Copies the rows of `table` in `from` selected by `where` (bound with
// `parameters`) into the same table of `to`, the fields named in `replaced`
// taking the values given there, those in `skipped` their defaults and the
// others passing through `rewrite` when given; only the fields both tables
// have are copied. Returns the rows copied.
qint64 CopyRows(const dao::Database& from, const dao::Database& to, const QString& table, const QString& where,
                const QVariantList& parameters, const QVariantMap& replaced, WriteSteps& writes,
                const QStringList& skipped = {}, const RowValueRewrite& rewrite = {});

// Copies the minute of the estimate task `sourceIndex` into `buffer` under its
// buffer key, replacing the buffer's lines of that key. The estimate's lines
// are only read. Returns false, doing nothing, for a key that is not a tree
// task's (text 6212 is the caller's). The caller holds the transaction.
bool CopyFullMinuteToBuffer(const dao::Database& estimate, const dao::Database& buffer, const QString& sourceIndex,
                            WriteSteps& writes = DirectWrites());

// Brings the buffer's lines of `bufferIndex` into the estimate under
// `targetIndex` (the estimate's stale lines of the buffer key go first).
// Returns false, doing nothing, when a key is not 16 characters long (text 6211).
bool MoveBufferToFullMinute(const dao::Database& buffer, const dao::Database& estimate, const QString& bufferIndex,
                            const QString& targetIndex, WriteSteps& writes = DirectWrites());

// Deletes every minute line of `taskIndex`.
void DeleteMinuteRecords(const dao::Database& estimate, const QString& taskIndex, WriteSteps& writes = DirectWrites());

} // namespace minute
