/*
 * Moves minute lines between two databases by generic row copying. CopyRows reads the selected
 * rows from one database, swaps or rewrites chosen field values and inserts them into the same
 * table of the other; the full-minute functions clear old lines first and then call it with a new
 * TaskIndex. Inserts and deletes pass through the WriteSteps argument, while Transaction lets a
 * caller group them so that they stand or fall together.
 */
#include "estimate/minute/MinuteBuffer.h"

namespace minute {

qint64 WriteSteps::Run(const dao::Database& database, const QString& sql, const QVariantList& parameters)
{
    return database.Execute(sql, parameters);
}

WriteSteps& DirectWrites()
{
    // One shared object for the whole program, so the reference used as a default argument stays
    // valid.
    static WriteSteps direct;
    return direct;
}

Transaction::Transaction(dao::Workspace workspace) : workspace_(std::move(workspace))
{
    workspace_.BeginTrans();
    open_ = true;
}

Transaction::~Transaction()
{
    // A destructor may run while another error is unwinding the stack, so a failing rollback must
    // not throw out of it.
    if (open_)
        dao::ErrorNumberOf([&] { workspace_.Rollback(); });
}

void Transaction::Commit()
{
    // The flag is cleared after CommitTrans returns: a commit that throws still leads to the
    // rollback in the destructor.
    workspace_.CommitTrans();
    open_ = false;
}

QString BufferKeyOf(const QString& taskKey)
{
    // "0102030405060708" gives "FF02030405060708"; keys that differ in their first pair alone
    // therefore share one buffer key.
    return QStringLiteral("FF") + taskKey.mid(2);
}

bool IsTreeTaskKey(const QString& key)
{
    return key.size() == 16 && !key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) &&
           !key.startsWith(QLatin1String("ZZ"), Qt::CaseInsensitive);
}

QStringList TableFieldNames(const dao::Database& database, const QString& table)
{
    QStringList names;
    const dao::FieldCollection fields = database.TableDefs()[table].Fields();
    for (int i = 0; i < fields.Count(); ++i)
        names << fields[i].Name();
    return names;
}

qint64 CopyRows(const dao::Database& from, const dao::Database& to, const QString& table, const QString& where,
                const QVariantList& parameters, const QVariantMap& replaced, WriteSteps& writes,
                const QStringList& skipped, const RowValueRewrite& rewrite)
{
    const QStringList targetFields = TableFieldNames(to, table);
    QStringList fields;
    // Names are compared without case and keep the source table's order, so the two tables may
    // differ in columns.
    for (const QString& name : TableFieldNames(from, table))
        if (targetFields.contains(name, Qt::CaseInsensitive) && !skipped.contains(name, Qt::CaseInsensitive))
            fields << name;
    const QString columns = QLatin1Char('[') + fields.join(QStringLiteral("], [")) + QLatin1Char(']');
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(table, columns, marks.join(u','));
    // The condition goes into the SQL as text, so it may end with an ORDER BY; its values are
    // bound.
    dao::Recordset rows = from.OpenRecordset(QStringLiteral("SELECT %1 FROM [%2] WHERE %3").arg(columns, table, where),
                                             parameters, dao::dbOpenSnapshot);
    qint64 copied = 0;
    for (; !rows.EOF_(); rows.MoveNext()) {
        QVariantList values;
        // A replaced value wins over the rewrite. This lookup is case-sensitive, so names in
        // `replaced` must be spelled as in the source table.
        for (const QString& name : fields)
            values << (replaced.contains(name) ? replaced.value(name)
                       : rewrite               ? rewrite(name, rows(name).Value())
                                               : rows(name).Value());
        writes.Run(to, insert, values);
        ++copied;
    }
    rows.Close();
    return copied;
}

bool CopyFullMinuteToBuffer(const dao::Database& estimate, const dao::Database& buffer, const QString& sourceIndex,
                            WriteSteps& writes)
{
    if (!IsTreeTaskKey(sourceIndex))
        return false;
    const QString bufferKey = BufferKeyOf(sourceIndex);
    DeleteMinuteRecords(buffer, bufferKey, writes);
    CopyRows(estimate, buffer, QStringLiteral("Minute"), QStringLiteral("TaskIndex = ?"), {sourceIndex},
             {{QStringLiteral("TaskIndex"), bufferKey}}, writes);
    return true;
}

bool MoveBufferToFullMinute(const dao::Database& buffer, const dao::Database& estimate, const QString& bufferIndex,
                            const QString& targetIndex, WriteSteps& writes)
{
    // Length alone is checked here, because a buffer key starts with "FF" and would fail
    // IsTreeTaskKey.
    if (bufferIndex.size() != 16 || targetIndex.size() != 16)
        return false;
    DeleteMinuteRecords(estimate, bufferIndex, writes);
    CopyRows(buffer, estimate, QStringLiteral("Minute"), QStringLiteral("TaskIndex = ?"), {bufferIndex},
             {{QStringLiteral("TaskIndex"), targetIndex}}, writes);
    return true;
}

void DeleteMinuteRecords(const dao::Database& estimate, const QString& taskIndex, WriteSteps& writes)
{
    writes.Run(estimate, QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {taskIndex});
}

} // namespace minute
