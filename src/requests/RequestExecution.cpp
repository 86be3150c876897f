/*
 * Applies the statements of a compiled request to records held in memory as a vector of values by
 * field index. For each record the needed columns are read, a statement's conditions are tested,
 * and its fitted result goes back into the same vector, so later statements see earlier results.
 * The vector is then compared with a copy of the former values. Differences are queued in
 * PendingWrites and written once the reader is closed, per task on an estimate and per page on an
 * article base. A stop can therefore leave earlier tasks or pages written, which is why the
 * caller's transaction matters.
 */
#include "requests/RequestExecution.h"

#include "startup/LanguageTable.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace requests {

using startup::Text;

namespace {

constexpr int ProgressEvery = 15;
constexpr int ArticlesPerPage = 10000; // records read before their changes are written
constexpr double Huge = 9999999999999.0;
constexpr double HugeNegative = -999999999999.0;
constexpr double LastDay = 55153; // 31 December 2050

// How a written value is fitted to its field: a range for numbers, a length for texts.
struct FieldFit {
    const char* column;
    double low;
    double high;
    // Above 0, the result is cut to this many characters and the range is ignored; 0 selects the
    // range.
    int length;
    // Rounds to the nearest whole number, after the range has been applied.
    bool integer;
};

// Searched by column name in Fitted(); a column without a row here is written as computed.
// PriceOff 120 becomes 99.99, CoeffOnTime 0 becomes 0.1 and LocalDouble 2.5 becomes 3.
constexpr FieldFit MinuteFits[] = {
    {"Description", 0, 0, 250, false},
    {"Unit", 0, 0, 10, false},
    {"Quantity", HugeNegative, Huge, 0, false},
    {"TotalSupply", HugeNegative, Huge, 0, false},
    {"TotalTime", HugeNegative, Huge, 0, false},
    {"TotalAmountForTime", HugeNegative, Huge, 0, false},
    {"TotalCost", HugeNegative, Huge, 0, false},
    {"PricePerUnit", 0, Huge, 0, false},
    {"TimePerUnit", 0, Huge, 0, false},
    {"LocalDouble", 0, 99, 0, true},
    {"SupplyKind", 0, 99, 0, true},
    {"TimeKind", 0, 99, 0, true},
    {"PriceOff", 0, 99.99, 0, false},
    {"CoeffOnPrice", 0.1, 5, 0, false},
    {"CoeffOnTime", 0.1, 5, 0, false},
    {"Supplier", 0, 0, 20, false},
    {"Familly", 0, 0, 20, false},
    {"UserDefinedField", 0, 0, 20, false},
    {"Reference", 0, 0, 50, false},
    {"ArticleDate", 0, LastDay, 0, false},
    {"AlterDate", 0, LastDay, 0, false},
    {"DatabaseSource", 0, 0, 40, false},
    {"FreeDouble2", -1, Huge, 0, false},
};

constexpr FieldFit ArticleFits[] = {
    {"Description", 0, 0, 250, false},
    {"Reference", 0, 0, 50, false},
    {"Familly", 0, 0, 20, false},
    {"UserDefinedField", 0, 0, 20, false},
    {"Supplier", 0, 0, 20, false},
    {"Unit", 0, 0, 10, false},
    {"Currencies", 0, 99, 0, true},
    {"SupplyKind", 0, 99, 0, true},
    {"KindOfWork", 0, 99, 0, true},
    {"WorkTime", HugeNegative, Huge, 0, false},
    {"HardPrice", HugeNegative, Huge, 0, false},
    {"PriceOff", 0, 99.99, 0, false},
    {"BaseDate", 0, LastDay, 0, false},
    {"AlterDate", 0, LastDay, 0, false},
    {"SellingPriceForced", -1, Huge, 0, false},
};

// Minute fields the clearing verb empties, sets to 1 and to 0.
const char* const ClearedTexts[] = {"Description", "Unit", "TimeUnit", "Supplier", "Reference", "Familly",
                                    "UserDefinedField", "DatabaseSource"};
const char* const ClearedToOne[] = {"CoeffOnPrice", "CoeffOnTime"};
// A column listed here may be unknown to the field table; RunOnEstimate() then adds it to the
// write itself.
const char* const ClearedToZero[] = {"Quantity", "PricePerUnit", "LocalDouble", "SupplyKind", "PriceOff",
                                     "TotalSupply", "TimePerUnit", "TimeKind", "TotalTime", "TotalAmountForTime",
                                     "TotalCost", "ArticleDate", "AlterDate", "KSPForSupply", "KSPForTime",
                                     "LineSellingPrice", "FreeDouble1", "FreeDouble2"};
// The targets a line flagged V or Y at position 9 keeps.
const char* const FlagProtectedPrices[] = {"PricePerUnit", "PriceOff", "TimePerUnit"};

// Every kind but Text is compared and computed as a double, dates included.
bool IsNumeric(FieldKind kind)
{
    return kind != FieldKind::Text;
}

double NumberOf(const QVariant& value)
{
    // Dates turn into serial day numbers, so they can be compared and computed like other numbers.
    // Text that is not a number gives 0.
    if (value.metaType().id() == QMetaType::QDateTime)
        return dao::DateToSerial(value.toDateTime());
    return value.toDouble();
}

// The value a Null field reads as; an invalid QVariant when it has none.
QVariant EmptyValue(const RequestField& field, RequestKind kind)
{
    if (field.userColumn >= 0 || field.column == QLatin1String("FreeDouble2") ||
        field.column == QLatin1String("SellingPriceForced"))
        return {};
    if (field.kind == FieldKind::Text)
        return kind != RequestKind::ArticleBases && field.column == QLatin1String("TimeUnit") ? Text(3079) : QString();
    // A Null coefficient reads as 1, so multiplying by it leaves the other factor unchanged.
    if (field.column == QLatin1String("CoeffOnPrice") || field.column == QLatin1String("CoeffOnTime"))
        return 1.0;
    return 0.0;
}

// `text` equals `upper` once in upper case; plain ASCII is compared without a copy.
bool SameInUpperCase(const QString& text, const QString& upper)
{
    // Upper case can change the length ("ß" becomes "SS"), so unequal sizes do not yet prove a
    // difference.
    if (text.size() != upper.size())
        return text.toUpper() == upper;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Subtracting 32 is right for ASCII letters only, so any other character sends the whole
        // text through toUpper().
        if (c >= 0x80)
            return text.toUpper() == upper;
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != upper.at(i).unicode())
            return false;
    }
    return true;
}

// The text of `value`: the one it holds without a copy, else its conversion kept in `converted`.
const QString& TextOf(const QVariant& value, QString& converted)
{
    // The returned reference points into `value` or `converted`, so both must outlive its use.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    converted = value.toString();
    return converted;
}

QString Upper(const QVariant& value)
{
    return value.toString().toUpper();
}

// The columns a query reads: the fields of `used` (Null for a field the table lacks).
QString SelectList(const std::vector<RequestField>& fields, const std::vector<int>& used, const QStringList& present)
{
    QStringList columns;
    for (const int i : used) {
        const QString& column = fields[std::size_t(i)].column;
        // A missing column still takes its place in the list, since callers match result columns
        // to `used` by position.
        columns << (present.contains(column, Qt::CaseInsensitive) ? column : QStringLiteral("NULL AS ") + column);
    }
    return columns.join(QStringLiteral(", "));
}

QStringList ColumnsOf(const dao::Database& db, const QString& table)
{
    QStringList names;
    const dao::FieldCollection columns = db.TableDefs()[table].Fields();
    for (int i = 0; i < columns.Count(); ++i)
        names << columns[i].Name();
    return names;
}

// "UPDATE table SET column = ?, ..." for `columns`.
QString Assignment(const QString& table, const QStringList& columns)
{
    // The placeholders follow the order of `columns`. Callers append the row id condition, so the
    // row id is bound last.
    QStringList sets;
    for (const QString& column : columns)
        sets << column + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
}

// The fields `columns` of one record by its row id.
QVariantList ReadRecord(const dao::Database& db, const QString& table, qint64 rowId, const QStringList& columns)
{
    dao::Recordset record =
        db.OpenRecordset(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                             table + QStringLiteral(" WHERE rowid = ?"),
                         {rowId}, dao::dbOpenSnapshot);
    // The values come back in the order of `columns`, the pairing that PendingWrites::Update()
    // expects.
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values << record(i).Value();
    record.Close();
    return values;
}

// Writes kept while a forward-only read is open (a write would make it copy
// every record still ahead), made in order once it is closed.
class PendingWrites {
public:
    // `columns` must not be empty, because Flush() takes an empty list for a deletion.
    void Update(qint64 rowId, QStringList columns, QVariantList values)
    {
        writes_.push_back({rowId, std::move(columns), std::move(values)});
    }
    void Delete(qint64 rowId) { writes_.push_back({rowId, {}, {}}); }
    void Flush(const dao::Database& db, const QString& table)
    {
        // Statements are prepared when first needed and then reused. The update is prepared again
        // just when the column list differs from that of the previous update: lists A, A, B, A
        // cost three preparations.
        std::optional<dao::Statement> deletion;
        QStringList lastColumns;
        dao::Statement update;
        for (Write& write : writes_) {
            if (write.columns.isEmpty()) {
                if (!deletion)
                    deletion = db.Prepare(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"));
                deletion->Execute({write.rowId});
                continue;
            }
            if (write.columns != lastColumns) {
                lastColumns = write.columns;
                update = db.Prepare(Assignment(table, lastColumns) + QStringLiteral(" WHERE rowid = ?"));
            }
            // The row id fills the last placeholder, the one in the WHERE clause.
            write.values << write.rowId;
            update.Execute(write.values);
        }
        writes_.clear();
    }

private:
    struct Write {
        qint64 rowId;
        QStringList columns; // none: the record is deleted
        QVariantList values;
    };
    std::vector<Write> writes_;
};

std::vector<int> IndexesOf(const std::vector<bool>& flags)
{
    // The indexes come out ascending, which fixes the order in which columns are selected and
    // later unpacked.
    std::vector<int> indexes;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            indexes.push_back(int(i));
    return indexes;
}

// The values of `fields` in `values`, in that order.
void Keep(const std::vector<int>& fields, const std::vector<QVariant>& values, std::vector<QVariant>& kept)
{
    kept.resize(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k)
        kept[k] = values[std::size_t(fields[k])];
}

void Report(const RunCallbacks& callbacks, const RunCounters& counters)
{
    // After the first record, then every ProgressEvery: the window shows where it is and takes a click on Stop.
    if (counters.processed % ProgressEvery == 1 && callbacks.progressed)
        callbacks.progressed(counters);
}

bool StopAsked(const RunCallbacks& callbacks)
{
    // Without a callback the run is never stopped.
    return callbacks.stopRequested && callbacks.stopRequested();
}

} // namespace

// `fields` is held by reference and must outlive the runner. The request is copied, so the
// upper-casing below leaves the caller's request as it was. Each condition's field must be a valid
// index into `fields`.
RequestRunner::RequestRunner(const std::vector<RequestField>& fields, const ParsedRequest& request, RequestKind kind)
    : fields_(fields), request_(request), kind_(kind)
{
    // Texts compare in upper case on both sides: the request's side once for all.
    for (RequestStatement& statement : request_.statements)
        for (Condition& condition : statement.conditions)
            if (fields_[std::size_t(condition.field)].kind == FieldKind::Text)
                condition.value = condition.value.toString().toUpper();
}

bool RequestRunner::ConditionHolds(const Condition& condition, const std::vector<QVariant>& values) const
{
    const RequestField& field = fields_[std::size_t(condition.field)];
    const QVariant& stored = values[std::size_t(condition.field)];
    const bool empty = !stored.isValid() || stored.isNull();
    // A named local lets `value` refer either to it or to `stored` without copying the stored
    // value.
    const QVariant emptyValue = empty ? EmptyValue(field, kind_) : QVariant();
    const QVariant& value = empty ? emptyValue : stored;
    if (!value.isValid())
        return false;
    const bool numeric = IsNumeric(field.kind);
    switch (condition.comparison) {
    case Equal:
    case Different: {
        QString text;
        QString wanted;
        const bool same = numeric ? NumberOf(value) == condition.value.toDouble()
                                  : SameInUpperCase(TextOf(value, text), TextOf(condition.value, wanted));
        return same == (condition.comparison == Equal);
    }
    // Greater and Less compare as numbers whatever the field's kind; text that cannot be read as a
    // number counts as 0.
    case Greater: return NumberOf(value) > condition.value.toDouble();
    case Less: return NumberOf(value) < condition.value.toDouble();
    case Contains: return Upper(value).contains(condition.value.toString());
    case BeginsWith: {
        // The padding lets a wanted text with trailing blanks match a shorter value: for "AB " and
        // the value "ab", the first three characters of the padded text are "AB ". An empty wanted
        // text matches every value.
        const QString wanted = condition.value.toString();
        return (Upper(value) + QString(100, QLatin1Char(' '))).left(wanted.size()) == wanted;
    }
    case EndsWith: {
        // Here the blanks go in front, so " AB" also matches when the whole value is "ab".
        const QString wanted = condition.value.toString();
        return (QString(100, QLatin1Char(' ')) + Upper(value)).right(wanted.size()) == wanted;
    }
    }
    return false;
}

bool RequestRunner::Matches(const RequestStatement& statement, const std::vector<QVariant>& values) const
{
    // "and" binds before "or": the statement holds when one run of conditions
    // joined by "and" holds.
    bool any = false;
    // Starting at true makes a statement without conditions match every record. For "false and
    // true or true", `any` is still false at the "or", `run` restarts at true, and the last
    // condition makes the result true.
    bool run = true;
    for (const Condition& condition : statement.conditions) {
        if (condition.orBefore) {
            any = any || run;
            run = true;
        }
        run = run && ConditionHolds(condition, values);
    }
    return any || run;
}

QVariant RequestRunner::OperandValue(const Operand& operand, const std::vector<QVariant>& values) const
{
    // A negative field index marks a constant operand.
    if (operand.field < 0)
        return operand.constant;
    const RequestField& field = fields_[std::size_t(operand.field)];
    QVariant value = values[std::size_t(operand.field)];
    if (!value.isValid() || value.isNull())
        value = EmptyValue(field, kind_);
    if (!value.isValid())
        return 0.0;
    return IsNumeric(field.kind) ? QVariant(NumberOf(value)) : QVariant(value.toString());
}

QVariant RequestRunner::Result(const RequestStatement& statement, const std::vector<QVariant>& values) const
{
    const RequestField& target = fields_[std::size_t(statement.target)];
    const QVariant first = OperandValue(statement.source, values);
    QVariant result = first;
    if (statement.arithmetic != NoArithmetic) {
        const QVariant second = OperandValue(statement.second, values);
        // The target's kind decides, not the operands'. A text target joins both operands with a
        // blank whatever the operator, so "12" and "kg" give "12 kg".
        if (IsNumeric(target.kind)) {
            const double a = first.toDouble(), b = second.toDouble();
            switch (statement.arithmetic) {
            case Add: result = a + b; break;
            case Subtract: result = a - b; break;
            case Multiply: result = a * b; break;
            // Dividing by zero gives 0 instead of an infinite value, which the later clamp would
            // turn into the upper limit.
            case Divide: result = b == 0 ? 0.0 : a / b; break;
            case NoArithmetic: break;
            }
        } else {
            result = first.toString() + QLatin1Char(' ') + second.toString();
        }
    }
    return Fitted(target, result);
}

QVariant RequestRunner::Fitted(const RequestField& target, const QVariant& result) const
{
    // This must come before the table lookup: the Currencies row there is numeric and would turn a
    // code into 0. With this branch "eur" becomes "EUR".
    if (kind_ == RequestKind::ArticleBases && currencyIsText && target.column == QLatin1String("Currencies"))
        return result.toString().left(3).toUpper();
    // User columns bypass the tables: a list box value is kept within 0 to 499, another value
    // within the general limits.
    if (target.userColumn >= 0)
        return std::clamp(result.toDouble(), target.listBox ? 0.0 : HugeNegative, target.listBox ? 499.0 : Huge);
    const bool onBase = kind_ == RequestKind::ArticleBases;
    const auto* begin = onBase ? std::begin(ArticleFits) : std::begin(MinuteFits);
    const auto* end = onBase ? std::end(ArticleFits) : std::end(MinuteFits);
    const auto* fit = std::find_if(begin, end, [&](const FieldFit& f) { return target.column == QLatin1String(f.column); });
    if (fit == end)
        return result;
    if (fit->length > 0)
        return result.toString().left(fit->length);
    // Clamping comes before rounding, so a whole number field stays within its limits: for 0 to
    // 99, 99.7 is clamped to 99, while 2.5 is rounded to 3.
    const double value = std::clamp(result.toDouble(), fit->low, fit->high);
    return fit->integer ? QVariant(qint64(std::llround(value))) : QVariant(value);
}

void RequestRunner::ClearLine(std::vector<QVariant>& values) const
{
    // Columns unknown to the field table are passed over without an error.
    const auto set = [&](const char* column, const QVariant& value) {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].column == QLatin1String(column))
                values[i] = value;
    };
    for (const char* column : ClearedTexts)
        set(column, QString());
    for (const char* column : ClearedToOne)
        set(column, 1.0);
    for (const char* column : ClearedToZero)
        set(column, 0.0);
}

RequestRunner::LineOutcome RequestRunner::ApplyToLine(std::vector<QVariant>& values, const QString& flags,
                                                      RunCounters& counters, const LineSink& extraction) const
{
    // Positions 4 and 9 of the flags are indexes 3 and 8. A text too short to reach them reads as
    // blank, which means no protection.
    const QChar lock = flags.size() > 3 ? flags.at(3) : QLatin1Char(' ');
    const QChar prices = flags.size() > 8 ? flags.at(8) : QLatin1Char(' ');
    // T and S lock the line in every run, while V, U and W do so just when groupChangeIsLocked is
    // set.
    const bool lineLocked = lock == QLatin1Char('T') || lock == QLatin1Char('S') ||
                            (groupChangeIsLocked && QStringLiteral("VUW").contains(lock));
    LineOutcome outcome;
    for (std::size_t n = 0; n < request_.statements.size(); ++n) {
        const RequestStatement& statement = request_.statements[n];
        // Conditions are tested before the lock, so protectedLinesLeft is set only if a statement
        // matched a locked line, not merely because the run met one.
        if (!Matches(statement, values))
            continue;
        if (lineLocked) {
            counters.protectedLinesLeft = true;
            continue;
        }
        // A protected price is passed over silently: the statement is not counted and
        // protectedLinesLeft stays as it was. Other targets on the same line are still assigned.
        if (statement.target >= 0 && (prices == QLatin1Char('V') || prices == QLatin1Char('Y')) &&
            std::any_of(std::begin(FlagProtectedPrices), std::end(FlagProtectedPrices), [&](const char* column) {
                return fields_[std::size_t(statement.target)].column == QLatin1String(column);
            }))
            continue;
        if (statement.clears) {
            ClearLine(values);
            outcome.cleared = true;
        } else if (statement.target >= 0) {
            // Stored at once, so the next statements work with the new value: once Quantity has
            // become 5, a later condition Quantity > 4 holds.
            values[std::size_t(statement.target)] = Result(statement, values);
        } else if (extraction) {
            // The field table must contain DatabaseSource when an extraction is given. The sink
            // edits a copy, which is stored only if its text differs, so a Null left empty is not
            // replaced by an empty text and then written.
            QVariant& source = values[std::size_t(FieldIndex(QStringLiteral("DatabaseSource")))];
            QString text = source.toString();
            extraction(values, text);
            if (text != source.toString())
                source = text;
        }
        // Statements beyond the counter array's 21 places are applied all the same, just not
        // counted.
        if (n < std::size_t(MaxCountedStatements))
            ++counters.applied[n];
    }
    return outcome;
}

std::vector<int> RequestRunner::UsedFields(bool all) const
{
    std::vector<bool> used(fields_.size(), all);
    for (const RequestStatement& statement : request_.statements) {
        for (const Condition& condition : statement.conditions)
            used[std::size_t(condition.field)] = true;
        // The target is read even if no condition or operand uses it, because Changes() needs its
        // former value.
        for (const int field : {statement.target, statement.source.field, statement.second.field})
            if (field >= 0)
                used[std::size_t(field)] = true;
    }
    return IndexesOf(used);
}

std::vector<int> RequestRunner::WrittenFields(bool all) const
{
    // With the same `all`, each index found here is also in UsedFields(), so the former values
    // being compared do come from the record.
    std::vector<bool> written(fields_.size(), all);
    for (const RequestStatement& statement : request_.statements)
        if (statement.target >= 0)
            written[std::size_t(statement.target)] = true;
    return IndexesOf(written);
}

bool RequestRunner::ClearsLines() const
{
    return std::any_of(request_.statements.begin(), request_.statements.end(),
                       [](const RequestStatement& statement) { return statement.clears; });
}

int RequestRunner::FieldIndex(const QString& column) const
{
    // The name must match exactly, including case; -1 means that no field has this column.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].column == column)
            return int(i);
    return -1;
}

// The fields of `written` whose values differ from `before` (read in the same
// order), and their new values.
void RequestRunner::Changes(const std::vector<int>& written, const std::vector<QVariant>& before,
                            const std::vector<QVariant>& values, QStringList& columns, QVariantList& newValues) const
{
    for (std::size_t k = 0; k < written.size(); ++k) {
        const QVariant& value = values[std::size_t(written[k])];
        // Null before and after is no change, whereas a value taking the place of a Null is one.
        if (!value.isValid() && !before[k].isValid())
            continue;
        if (value != before[k]) {
            columns << fields_[std::size_t(written[k])].column;
            newValues << value;
        }
    }
}

void RestoreLines(const dao::Database& estimate, const LinesBefore& lines)
{
    // Going backwards matters when a line occurs more than once, as the run appends to the list it
    // is given. If a value went from 1 to 2 to 3, the list holds 1 then 2; restoring 2 and then 1
    // ends at 1.
    PendingWrites writes;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        writes.Update(line->rowId, line->columns, line->values);
    writes.Flush(estimate, QStringLiteral("Minute"));
}

RunCounters RequestRunner::RunOnEstimate(const dao::Database& estimate, const QString& taskPrefix,
                                         const RunCallbacks& callbacks, const LineSink& extraction,
                                         LinesBefore* linesBefore)
{
    RunCounters counters;
    QStringList present;
    // Every field is taken as present in Minute, so SelectList() puts no NULL in place of a column
    // here.
    for (const RequestField& field : fields_)
        present << field.column;
    // The clearing verb empties fields the request does not name: every field is read and compared.
    const bool everyField = extraction || ClearsLines();
    const std::vector<int> used = UsedFields(everyField);
    const std::vector<int> writable = WrittenFields(everyField);
    // The row id and FreeField come first, hence the offset of 2 when the fields are unpacked.
    // FreeField supplies the flags text for ApplyToLine().
    const QString select = QStringLiteral("SELECT rowid, FreeField, ") + SelectList(fields_, used, present) +
                           QStringLiteral(" FROM Minute WHERE TaskIndex = ? AND LineNumber >= 1 ORDER BY LineNumber");
    dao::Recordset tasks = estimate.OpenRecordset(
        QStringLiteral("SELECT WPRIndex FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex"), {}, dao::dbOpenSnapshot);
    // The keys are gathered and the recordset closed before the loop, which updates the same
    // WordProc table.
    QStringList keys;
    for (; !tasks.EOF_(); tasks.MoveNext())
        keys << tasks(0).Value().toString();
    tasks.Close();
    // Reused for all lines. Any field a statement can alter is among `used`, so the next read
    // overwrites what the previous line left.
    std::vector<QVariant> values(fields_.size());
    std::vector<QVariant> before;
    PendingWrites writes;
    for (const QString& key : keys) {
        if (!key.startsWith(taskPrefix))
            continue;
        // A task is marked as soon as it is entered, whether or not one of its lines will change.
        // An extraction marks none.
        if (!extraction)
            estimate.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1 WHERE WPRIndex = ?"), {key});
        if (callbacks.enteringTask)
            callbacks.enteringTask(key);
        // The first matching key that begins with FF ends the run: that task has been marked and
        // announced, but neither its lines nor later tasks are read.
        if (key.startsWith(QLatin1String("FF")))
            break;
        dao::RowReader lines = estimate.ReadRows(select, {key});
        while (lines.Next()) {
            const qint64 rowId = lines.Integer(0);
            for (std::size_t k = 0; k < used.size(); ++k)
                values[std::size_t(used[k])] = lines.Value(int(k) + 2);
            Keep(writable, values, before);
            const LineOutcome outcome = ApplyToLine(values, lines.Value(1).toString(), counters, extraction);
            QStringList changed;
            QVariantList written;
            Changes(writable, before, values, changed, written);
            // Changes() sees only columns of the field table. The remaining ones of ClearedToZero
            // are added here by name, without comparing, so that clearing resets them as well and
            // `linesBefore` records them.
            if (outcome.cleared) {
                for (const char* column : ClearedToZero) {
                    if (!changed.contains(QLatin1String(column)) && FieldIndex(QLatin1String(column)) < 0) {
                        changed << QString::fromLatin1(column);
                        written << 0.0;
                    }
                }
            }
            if (!changed.isEmpty()) {
                // The updates are still queued, so this read finds the former values. It has to
                // come before Update(), which moves `changed` away.
                if (linesBefore)
                    linesBefore->push_back(
                        {rowId, changed, ReadRecord(estimate, QStringLiteral("Minute"), rowId, changed)});
                writes.Update(rowId, std::move(changed), std::move(written));
            }
            // Counts each line read, including unchanged and locked ones.
            ++counters.processed;
            Report(callbacks, counters);
        }
        // Releases the reader before the task's queued updates are made.
        lines = {};
        writes.Flush(estimate, QStringLiteral("Minute"));
        // Asked once per task, after its writes, so a task is never left half done.
        if (StopAsked(callbacks)) {
            counters.stopped = true;
            break;
        }
    }
    return counters;
}

RunCounters RequestRunner::RunOnArticles(const dao::Database& base, const QString& userName,
                                         const RunCallbacks& callbacks)
{
    RunCounters counters;
    // The base's actual columns decide two things: absent fields are read as Null, and changed
    // records are signed only where LastUserInformation exists.
    const QStringList present = ColumnsOf(base, QStringLiteral("Articles"));
    const bool signs = present.contains(QStringLiteral("LastUserInformation"), Qt::CaseInsensitive);
    const std::vector<int> used = UsedFields(false);
    const std::vector<int> writable = WrittenFields(false);
    // Continuing after the last row id, rather than by a count of rows, keeps the next page right
    // when records of earlier pages have been deleted.
    const QString select = QStringLiteral("SELECT rowid, ") + SelectList(fields_, used, present) +
                           QStringLiteral(" FROM Articles WHERE rowid > ? ORDER BY rowid LIMIT ") +
                           QString::number(ArticlesPerPage);
    std::vector<QVariant> values(fields_.size());
    std::vector<QVariant> before;
    PendingWrites writes;
    // Starting from the lowest value lets negative row ids be read too.
    qint64 lastRowId = std::numeric_limits<qint64>::min();
    // A full page means more may follow, a shorter one is the last. 25000 records take pages of
    // 10000, 10000 and 5000; 20000 records take two full pages and an empty third. The starting
    // value of `inPage` merely lets the loop begin.
    for (qint64 inPage = ArticlesPerPage; inPage == ArticlesPerPage && !counters.stopped;) {
        dao::RowReader records = base.ReadRows(select, {lastRowId});
        for (inPage = 0; records.Next();) {
            ++inPage;
            lastRowId = records.Integer(0);
            for (std::size_t k = 0; k < used.size(); ++k)
                values[std::size_t(used[k])] = records.Value(int(k) + 1);
            // The values as read are kept at the first assignment: most records take none.
            bool assigned = false;
            bool deleted = false;
            // A matching deletion ends the work on the record: assignments made before it are not
            // written, though they stay counted.
            for (std::size_t n = 0; n < request_.statements.size() && !deleted; ++n) {
                const RequestStatement& statement = request_.statements[n];
                if (!Matches(statement, values))
                    continue;
                if (n < std::size_t(MaxCountedStatements))
                    ++counters.applied[n];
                if (statement.clears) {
                    deleted = true;
                } else {
                    if (!assigned)
                        Keep(writable, values, before);
                    assigned = true;
                    // On an article base a statement either deletes or assigns, so its target must
                    // be a valid field index here.
                    values[std::size_t(statement.target)] = Result(statement, values);
                }
            }
            if (deleted) {
                writes.Delete(lastRowId);
            } else if (assigned) {
                QStringList changed;
                QVariantList written;
                Changes(writable, before, values, changed, written);
                // An assignment that yields the value already stored writes nothing and leaves the
                // signature alone. The name is appended to both lists to keep columns and values
                // paired.
                if (!changed.isEmpty() && signs) {
                    changed << QStringLiteral("LastUserInformation");
                    written << userName;
                }
                if (!changed.isEmpty())
                    writes.Update(lastRowId, std::move(changed), std::move(written));
            }
            ++counters.processed;
            Report(callbacks, counters);
            // Asked after every record, not once per task as on an estimate. The current page's
            // queued writes are then dropped, while earlier pages have already been written.
            if (StopAsked(callbacks)) {
                counters.stopped = true;
                break;
            }
        }
        records = {};
        if (!counters.stopped)
            writes.Flush(base, QStringLiteral("Articles"));
    }
    return counters;
}

} // namespace requests
