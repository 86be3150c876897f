// Running compiled requests: over the minute lines of an estimate (every task
// whose key begins with a prefix, in screen order) or over the records of an
// article base. Values reach the database as bound parameters; field names
// come only from the field table. The caller holds the transaction: a stop
// or a failure is rolled back whole.
#pragma once

#include "requests/RequestLanguage.h"

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace requests {

inline constexpr int MaxCountedStatements = 21;

struct RunCounters {
    std::array<qint64, MaxCountedStatements> applied{}; // records each statement was applied to
    qint64 processed = 0;
    bool protectedLinesLeft = false; // a line was left unchanged by its flags
    bool stopped = false;
};

// What the run tells its window and asks of it.
struct RunCallbacks {
    std::function<void(const QString& taskKey)> enteringTask; // estimate only
    std::function<void(const RunCounters&)> progressed;       // every 15 records
    std::function<bool()> stopRequested;                      // polled between tasks or records
};

// A minute line as it was before a run wrote it: its row id and the written fields' former values.
struct LineBefore {
    qint64 rowId = 0;
    QStringList columns;
    QVariantList values;
};
// The lines a run wrote, in the order written.
using LinesBefore = std::vector<LineBefore>;

// Writes back the lines as they were, the last written first.
void RestoreLines(const dao::Database& estimate, const LinesBefore& lines);

// What a matching minute line does in extraction: it is handed the line's
// values (by field index) and may rewrite its DatabaseSource.
using LineSink = std::function<void(const std::vector<QVariant>& values, QString& databaseSource)>;

// One record's values by field index: conditions, the statements in order,
// the result fitted to each target.
class RequestRunner {
public:
    RequestRunner(const std::vector<RequestField>& fields, const ParsedRequest& request, RequestKind kind);

    bool groupChangeIsLocked = false; // estimate: lines flagged V, U or W at position 4 stay as they are
    bool currencyIsText = false;      // article bases: Currencies holds a currency code

    // The minute lines of every task of `estimate` whose key begins with
    // `taskPrefix` (empty: every task), task by task in screen order;
    // `linesBefore` (when given) receives each written line as it was.
    RunCounters RunOnEstimate(const dao::Database& estimate, const QString& taskPrefix, const RunCallbacks& callbacks,
                              const LineSink& extraction = {}, LinesBefore* linesBefore = nullptr);
    // Every record of the base's Articles table; `userName` signs the changed records.
    RunCounters RunOnArticles(const dao::Database& base, const QString& userName, const RunCallbacks& callbacks);

    // For one record (values by field index, Null as an invalid QVariant):
    // whether statement `n`'s conditions hold, and what its assignment writes.
    bool Matches(std::size_t n, const std::vector<QVariant>& values) const
    {
        return Matches(request_.statements[n], values);
    }
    QVariant Result(std::size_t n, const std::vector<QVariant>& values) const
    {
        return Result(request_.statements[n], values);
    }

private:
    bool Matches(const RequestStatement& statement, const std::vector<QVariant>& values) const;
    QVariant Result(const RequestStatement& statement, const std::vector<QVariant>& values) const;
    bool ConditionHolds(const Condition& condition, const std::vector<QVariant>& values) const;
    QVariant OperandValue(const Operand& operand, const std::vector<QVariant>& values) const;
    QVariant Fitted(const RequestField& target, const QVariant& result) const;
    struct LineOutcome {
        bool cleared = false; // the clearing verb emptied the line
    };
    // Applies the statements to one minute line, or hands it to the extraction.
    LineOutcome ApplyToLine(std::vector<QVariant>& values, const QString& flags, RunCounters& counters,
                            const LineSink& extraction) const;
    void ClearLine(std::vector<QVariant>& values) const;
    int FieldIndex(const QString& column) const;
    // The fields the statements read or write (every field with `all`), by index.
    std::vector<int> UsedFields(bool all) const;
    // The fields the statements assign (every field with `all`), by index.
    std::vector<int> WrittenFields(bool all) const;
    bool ClearsLines() const;
    void Changes(const std::vector<int>& written, const std::vector<QVariant>& before,
                 const std::vector<QVariant>& values, QStringList& columns, QVariantList& newValues) const;

    const std::vector<RequestField>& fields_;
    ParsedRequest request_;
    RequestKind kind_;
};

} // namespace requests
