#include "database/ConversionSteps.h"

#include "database/EstimateDatabase.h"
#include "database/EstimateUpgrade.h"
#include "database/FieldFiles.h"
#include "database/TaskTextConversion.h"
#include "platform/dao/BulkWrites.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace database {

namespace {

using startup::Text;

// Fields of the task table kept by its restructuring: positions 0 to 240.
constexpr int RestructuredTaskFields = 241;
constexpr int TaskLabelWidth = 15;
// The minute fields an older layout has at positions 32 to 41.
constexpr int FirstDroppedMinuteField = 32;
constexpr int LastDroppedMinuteField = 41;
constexpr int ReferencePosition = 19;
constexpr int ReferenceWidth = 50;
constexpr int DescriptionPosition = 2;
constexpr int FamilyPosition = 20;
constexpr int WholeMinuteStep = 10000;
constexpr int LastNumberedLine = 10000;
constexpr int LabelWidth = 49;
// The engine's failure for a field the target table does not have.
constexpr int UnknownFieldError = 3127;

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void LetEventsRun()
{
    QCoreApplication::processEvents();
}

void ShowStatus(const QString& text)
{
    ShowUpgradeStatus(text);
    LetEventsRun();
}

// What every step shares: the safety copy, the status text while it runs, the
// file opened exclusively in a transaction of its own, the error box.
struct StepFrame {
    int statusText;
    int failureText;
    bool marksTextConversion = true;
};

// Runs `body` on the file opened exclusively, in a transaction of a workspace
// of its own; an engine failure is thrown after the rollback.
void InTransaction(const QString& path, const std::function<void(const dao::Database&)>& body)
{
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("EstimateConversion"));
    dao::Database db = workspace.OpenDatabase(path, true);
    try {
        workspace.BeginTrans();
        body(db);
        workspace.CommitTrans();
        db.Close();
    } catch (...) {
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
        dao::ErrorNumberOf([&] { db.Close(); });
        throw;
    }
}

void RunStep(bool& failed, bool& copyMade, const QString& path, const StepFrame& frame,
             const std::function<void()>& body)
{
    failed = true;
    if (frame.marksTextConversion)
        G().TextConversionDone = true;
    if (!EnsureEstimateReplica(path, copyMade))
        return;
    SetUpgradeStatusTimer(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    ShowStatus(Text(frame.statusText));
    dao::Error failure(0, QString());
    failed = dao::ErrorNumberOf(body, &failure) != 0;
    if (failed)
        ShowConversionFailure(frame.failureText, failure);
    ui::SetMousePointer(ui::MousePointer::Default);
    ShowStatus(QStringLiteral(" "));
    SetUpgradeStatusTimer(true);
}

// A step whose work is `body` on the open file.
void RunStepOnFile(const QString& path, bool& failed, bool& copyMade, const StepFrame& frame,
                   const std::function<void(const dao::Database&)>& body)
{
    RunStep(failed, copyMade, path, frame, [&] { InTransaction(path, body); });
}

bool TableExists(const dao::Database& db, const QString& table)
{
    const dao::TableDefCollection tables = db.TableDefs();
    for (int i = 0; i < tables.Count(); ++i) {
        if (tables[i].Name().compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Copies the rows of `from` into `to`, field by field name; a field of `from`
// that `to` does not have fails the copy.
void CopyRowsByName(const dao::Database& db, const QString& from, const QStringList& fromFields, const QString& to)
{
    const QStringList targetFields = FieldNames(db, to);
    QStringList columns;
    for (const QString& name : fromFields) {
        if (!targetFields.contains(name, Qt::CaseInsensitive))
            dao::Fail(UnknownFieldError, {name});
        columns << Quoted(name);
    }
    const QString list = columns.join(QStringLiteral(", "));
    db.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;").arg(Quoted(to), list, Quoted(from)));
}

// Puts `fresh` in the place of `table`, with `indexes`.
void ReplaceTable(const dao::Database& db, const QString& table, const QString& fresh,
                  const std::vector<IndexSpec>& indexes)
{
    db.TableDefs().Delete(table);
    LetEventsRun();
    db.TableDefs()[fresh].setName(table);
    LetEventsRun();
    AppendIndexes(db, table, indexes);
}

bool SameDefinition(const dao::Field& a, const dao::Field& b)
{
    return a.Name() == b.Name() && a.Type() == b.Type() && a.Size() == b.Size() &&
           a.AllowZeroLength() == b.AllowZeroLength() && a.Required() == b.Required() &&
           a.Attributes() == b.Attributes() && a.DefaultValue() == b.DefaultValue();
}

// True when `table` has the fields of `fresh` (an empty table), in order and
// defined alike.
bool SameFields(const dao::Database& db, const QString& table, const QString& fresh)
{
    const dao::FieldCollection fields = db.TableDefs()[table].Fields();
    const dao::FieldCollection wanted = db.TableDefs()[fresh].Fields();
    if (fields.Count() != wanted.Count())
        return false;
    for (int i = 0; i < fields.Count(); ++i) {
        if (!SameDefinition(fields[i], wanted[i]))
            return false;
    }
    return true;
}

bool SameIndex(const dao::Index& index, const IndexSpec& spec)
{
    const dao::FieldCollection fields = index.Fields();
    if (index.Name() != spec.name || index.Primary() != spec.primary || index.Unique() != spec.unique ||
        fields.Count() != spec.fields.size())
        return false;
    for (int i = 0; i < fields.Count(); ++i) {
        if (fields[i].Name() != spec.fields[i])
            return false;
    }
    return true;
}

// What rebuilding `table` in the same layout without the fields `dropped`
// gives, done in place: those fields back to their defaults, the indexes
// made anew.
void ResetFieldsInPlace(const dao::Database& db, const QString& table, const QStringList& dropped,
                        const std::vector<IndexSpec>& indexes)
{
    const dao::FieldCollection fields = db.TableDefs()[table].Fields();
    QStringList settings;
    QStringList differing;
    QVariantList defaults;
    for (const QString& name : dropped) {
        const QVariant value = fields[name].DefaultValue();
        settings << Quoted(name) + QStringLiteral(" = ?");
        differing << Quoted(name) + QStringLiteral(" IS NOT ?");
        defaults << value;
    }
    // Only rows holding something else are written.
    if (!dropped.isEmpty())
        db.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                       .arg(Quoted(table), settings.join(QStringLiteral(", ")), differing.join(QStringLiteral(" OR "))),
                   defaults + defaults);
    // Indexes already as wanted, in the wanted order, are kept rather than built again.
    const dao::IndexCollection existing = db.TableDefs()[table].Indexes();
    std::size_t kept = 0;
    while (kept < indexes.size() && int(kept) < existing.Count() && SameIndex(existing[int(kept)], indexes[kept]))
        ++kept;
    QStringList names;
    for (int i = int(kept); i < existing.Count(); ++i)
        names << existing[i].Name();
    for (const QString& name : names)
        db.TableDefs()[table].Indexes().Delete(name);
    AppendIndexes(db, table, std::vector<IndexSpec>(indexes.begin() + std::ptrdiff_t(kept), indexes.end()));
}

// Rebuilds `table` as `spec` (its fields under the name `fresh` first), copying
// the fields `kept` of its rows by name; the status panel shows `status` meanwhile.
// A table already of that layout is not copied: the fields not kept are reset in place.
void RebuildTable(const dao::Database& db, const QString& table, TableSpec spec, const QStringList& kept,
                  int statusText)
{
    const QString remembered = Text(statusText);
    const std::vector<IndexSpec> indexes = std::move(spec.indexes);
    const QString fresh = spec.name;
    spec.indexes.clear();
    if (TableExists(db, fresh))
        db.TableDefs().Delete(fresh);
    AppendTable(db, spec);
    LetEventsRun();
    if (SameFields(db, table, fresh)) {
        db.TableDefs().Delete(fresh);
        QStringList dropped = FieldNames(db, table);
        dropped.removeIf([&](const QString& name) { return kept.contains(name, Qt::CaseInsensitive); });
        ResetFieldsInPlace(db, table, dropped, indexes);
        ShowStatus(remembered);
        return;
    }
    CopyRowsByName(db, table, kept, fresh);
    ShowStatus(remembered);
    ReplaceTable(db, table, fresh, indexes);
}

// --- RebuildEstimateBase ---------------------------------------------------

struct CopiedTable {
    const char* name;
    int statusText;
};

constexpr CopiedTable kCopiedTables[] = {
    {"WordProc", 1774},   {"Minute", 1766},           {"CurrencyTable", 1767}, {"HoursRates", 1769},
    {"SupplyKind", 1773}, {"OptionsTextTable", 1765}, {"EnvironTable", 1760},  {"OptionsTable", 1764},
};

bool IsCopied(const QString& table)
{
    return std::any_of(std::begin(kCopiedTables), std::end(kCopiedTables),
                       [&](const CopiedTable& copied) { return table == QLatin1String(copied.name); });
}

std::vector<IndexSpec> IndexesOf(const std::vector<TableSpec>& tables, const char* name)
{
    for (const TableSpec& table : tables) {
        if (table.name == QLatin1String(name))
            return table.indexes;
    }
    return {};
}

// Task fields that keep an empty value: the forced prices and coefficient.
bool KeepsNull(const QString& table, int position)
{
    return table == QLatin1String("WordProc") && position >= 10 && position <= 12;
}

// What the minute lines take as they are copied, rather than from the
// numbering after: their whole-minute numbers, and the headings of the
// minutes' header lines; the walk's minutes (MinuteNumbers) held in memory
// by their exact keys meanwhile (exact_minute); the fields whose values
// written in place of the old ones were found to keep their rules before the
// copy.
struct LineCopy {
    bool numbered = false;
    bool headed = false;
    std::shared_ptr<dao::TextKeyedRows> exactMinutes;
    QStringList keepingRules;
};

// A field (Number or Label) of the walk's minute of a copied line of task key
// `key`: held by exact_minute when a key there is `key` byte for byte (the
// cheaper search), else searched in MinuteNumbers as the minute table
// compares keys. Its keys are unique so compared: a key found byte for byte
// is the one found that way.
QString OfLineMinute(const char* field, const QString& key)
{
    const int column = qstrcmp(field, "Number") == 0 ? 1 : 2;
    return QStringLiteral("COALESCE(exact_minute(%2, %3), (SELECT %1 FROM temp.MinuteNumbers WHERE TaskKey = (%2)))")
        .arg(QLatin1String(field), key)
        .arg(column);
}

// " AND " the SQL test that the old value `old` of `field` keeps its rules,
// none when its column's values all do (`keeping`).
QString KeepsRules(const dao::Field& field, const QString& old, const QStringList& keeping)
{
    return keeping.contains(field.Name()) ? QString() : QStringLiteral(" AND NOT ") + dao::BreaksFieldRules(field, old);
}

// The minute lines' whole-minute numbers, written with the copied rows from
// the temporary table of the walk's minutes (MinuteNumbers): lines 0 to
// 10000 of a minute take its number. An old number breaking the rules of the
// field is copied as it is, for the check after the copy to refuse it.
void NumberCopiedLines(const dao::FieldCollection& fields, QStringList& columns, QStringList& values,
                       QVariantList& defaults, const QStringList& keeping)
{
    const auto valueOf = [&](const char* name) { return values.value(fields[QLatin1String(name)].OrdinalPosition()); };
    const QString minuteNumber = OfLineMinute("Number", valueOf("TaskIndex"));
    const QString number = QStringLiteral("IndexForWholeMinute");
    const int position = fields[number].OrdinalPosition();
    const bool copied = position < values.size();
    if (!copied) {
        columns << Quoted(number);
        defaults << fields[number].DefaultValue();
    }
    const QString old = copied ? values[position] : QStringLiteral("?%1").arg(defaults.size());
    const QString kept = copied ? KeepsRules(fields[position], old, keeping) : QString();
    // The minute's number searched once a line.
    const QString numbered = QStringLiteral("COALESCE(CASE WHEN (%1) BETWEEN 0 AND %2%3 THEN %4 END, %5)")
                                 .arg(valueOf("LineNumber"))
                                 .arg(LastNumberedLine)
                                 .arg(kept, minuteNumber, old);
    if (copied)
        values[position] = numbered;
    else
        values << numbered;
}

// The header lines (line 0) of the minutes headed as they are copied: the
// label of their minute as description, the first 20 characters of the old
// description as family. Old values breaking the rules of their fields are
// copied as they are, for the check after the copy to refuse them.
void HeadCopiedLines(const dao::FieldCollection& fields, QStringList& values, const QStringList& keeping)
{
    const QString description = values[DescriptionPosition];
    const QString family = values[FamilyPosition];
    const QString key = values[fields[QStringLiteral("TaskIndex")].OrdinalPosition()];
    // The line number first: most lines are no header line.
    const QString header =
        QStringLiteral("(%1) = 0 AND (%2) IS NOT NULL%3%4")
            .arg(values[fields[QStringLiteral("LineNumber")].OrdinalPosition()], OfLineMinute("Number", key),
                 KeepsRules(fields[DescriptionPosition], description, keeping),
                 KeepsRules(fields[FamilyPosition], family, keeping));
    values[DescriptionPosition] =
        QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(header, OfLineMinute("Label", key), description);
    values[FamilyPosition] = QStringLiteral("CASE WHEN %1 THEN substr(COALESCE(%2, ''), 1, 20) ELSE %3 END")
                                 .arg(header, description, family);
}

// The copy of an old table's rows into the new one by field position: the new
// fields written, their columns, and the values of the rows read from `from`;
// the written fields whose values keep their rules when the plain copy's do
// (the plain copy's values passed on, or others checked before the copy);
// those whose values were all checked before the copy.
struct PositionCopy {
    QStringList rulesAsPlain;
    QStringList checkedBefore;
    QStringList written;
    QStringList columns;
    QStringList values;
    QVariantList defaults;
    QString from;
};

struct TaskNumbering;
void StageNumberedTasks(const dao::Database& target, const dao::FieldCollection& fields,
                        const std::vector<IndexSpec>& indexes, PositionCopy& copy, TaskNumbering& numbering);
void WalkNumberedTasks(const dao::Database& db, const QString& tasks, TaskNumbering& numbering);

// Copies the attached old table into the new one by field position, then
// makes its `indexes`; an empty value takes the new field's default unless it
// must stay empty. When the numbering of the whole minutes is made with the
// copy (`numbering`), the tasks are walked and numbered before they are
// copied, and the minute lines get what `lines` tells.
void CopyTableByPosition(const dao::Database& target, const CopiedTable& copied, const std::vector<IndexSpec>& indexes,
                         TaskNumbering* numbering, const LineCopy& lines)
{
    const QString table = QString::fromLatin1(copied.name);
    const bool tasks = numbering && table == QLatin1String("WordProc");
    const qint64 count = [&] {
        dao::RowReader rows = target.ReadRows(QStringLiteral("SELECT COUNT(*) FROM old.%1").arg(Quoted(table)));
        return rows.Next() ? rows.Value(0).toLongLong() : 0;
    }();
    if (count == 0) {
        AppendIndexes(target, table, indexes);
        if (tasks)
            WalkNumberedTasks(target, table, *numbering);
        return;
    }
    const QString progress = Text(copied.statusText) + QLatin1Char(' ');
    ShowStatus(progress + QStringLiteral("0/") + QString::number(count));

    QStringList oldNames;
    dao::RowReader info = target.ReadRows(QStringLiteral("SELECT name FROM pragma_table_info(?, 'old')"), {table});
    while (info.Next())
        oldNames << info.Value(0).toString();
    const dao::FieldCollection fields = target.TableDefs()[table].Fields();
    const bool environ = table == QLatin1String("EnvironTable");
    PositionCopy copy;
    std::vector<dao::CopiedColumn> asTheyAre;
    for (int j = 0; j < oldNames.size(); ++j) {
        if (j >= fields.Count())
            dao::Fail(UnknownFieldError, {oldNames[j]});
        const dao::Field field = fields[j];
        copy.written << field.Name();
        copy.columns << Quoted(field.Name());
        const QString old = QStringLiteral("o.") + Quoted(oldNames[j]);
        const bool defaulted = !(environ || KeepsNull(table, j) || field.DefaultValue().isNull());
        asTheyAre.push_back({field.Name(), oldNames[j], defaulted});
        if (!defaulted) {
            copy.values << old;
        } else {
            copy.defaults << field.DefaultValue();
            copy.values << QStringLiteral("COALESCE(%1, ?%2)").arg(old).arg(copy.defaults.size());
        }
    }
    copy.from = QStringLiteral("old.%1 AS o").arg(Quoted(table));
    const QStringList plainValues = copy.values;
    // The fields whose old values keep their rules as the plain copy writes them.
    const QStringList keeping = dao::FieldsKeepingRules(target, table, QStringLiteral("old"), table, asTheyAre);
    if (tasks)
        StageNumberedTasks(target, fields, indexes, copy, *numbering);
    if (lines.headed)
        HeadCopiedLines(fields, copy.values, keeping);
    if (lines.numbered)
        NumberCopiedLines(fields, copy.columns, copy.values, copy.defaults, keeping);
    copy.rulesAsPlain << lines.keepingRules;
    // The rules of the fields are checked once the rows are in: only the
    // copied fields row by row, the defaults of the others once.
    dao::SetFieldRulesChecked(target, false);
    target.Execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4;")
                       .arg(Quoted(table), copy.columns.join(QStringLiteral(", ")),
                            copy.values.join(QStringLiteral(", ")), copy.from),
                   copy.defaults);
    dao::SetFieldRulesChecked(target, true);
    // The rows go to the disk while they are checked and indexed.
    dao::StartWritingOut(target);
    if (tasks) {
        target.Execute(QStringLiteral("DROP TABLE temp.CopiedTasks;"));
        target.Execute(QStringLiteral("DROP TABLE IF EXISTS temp.TaskMarks;"));
    }
    // Those the steps above did not rewrite keep their rules unchecked.
    QStringList checked = copy.written;
    for (const QString& kept : keeping) {
        const qsizetype j = copy.written.indexOf(kept);
        if (copy.rulesAsPlain.contains(kept) ||
            (j < plainValues.size() && j < copy.values.size() && copy.values[j] == plainValues[j]))
            checked.removeOne(kept);
    }
    for (const QString& field : copy.checkedBefore)
        checked.removeOne(field);
    dao::CheckFieldRules(target, table, checked);
    ShowStatus(progress + QString::number(count) + QLatin1Char('/') + QString::number(count));
    AppendIndexes(target, table, indexes);
    if (table == QLatin1String("OptionsTable")) {
        dao::ErrorNumberOf([&] {
            target.Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES (?, ?);"),
                           {QStringLiteral("VersionIdentifier"), 420});
        });
    }
}

// --- ConvertMinuteHeaders --------------------------------------------------

// The level of a task key: its pairs before the first "00".
int KeyLevel(const QString& key)
{
    int level = 0;
    while (level < 8 && key.size() >= level * 2 + 2 && QStringView(key).mid(level * 2, 2) != u"00")
        ++level;
    return level;
}

bool IsBufferKey(const QString& key)
{
    return key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) ||
           key.startsWith(QLatin1String("ZZ"), Qt::CaseInsensitive);
}

// The tasks of the table `tasks` that have sub-tasks, found by the walk back
// through the keys in key order from the last key that is no buffer copy.
std::set<QString> ParentTasks(const dao::Database& db, const QString& tasks)
{
    std::vector<QString> keys;
    dao::RowReader rows =
        db.ReadRows(QStringLiteral("SELECT WPRIndex FROM %1 ORDER BY WPRIndex, WPRPosOnScreen").arg(tasks));
    while (rows.Next()) {
        const QString key = rows.Value(0).toString();
        if (!key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) &&
            key.compare(QLatin1String("FF00000000000000"), Qt::CaseInsensitive) <= 0)
            keys.push_back(key);
    }
    std::set<QString> parents;
    for (int level = 8; level >= 2; --level) {
        for (int i = int(keys.size()) - 1; i >= 0; --i) {
            if (KeyLevel(keys[std::size_t(i)]) < level)
                continue;
            int above = i - 1;
            while (above >= 0 && KeyLevel(keys[std::size_t(above)]) >= level)
                --above;
            if (above < 0)
                break;
            parents.insert(keys[std::size_t(above)]);
            i = above;
        }
    }
    return parents;
}

// The label of a task's header line: its label, then as much of its third
// lines as fits in 49 characters (none when they are empty).
QString HeaderLabel(const QVariant& label, const QVariant& thirdLines)
{
    QString text = label.toString().trimmed();
    if (!thirdLines.toString().trimmed().isEmpty()) {
        const int room = LabelWidth - (int(text.size()) + 3);
        text +=
            QStringLiteral(" - ") + (room > 0 ? startup::ShortenTextAtWord(thirdLines.toString(), room) : QString());
    }
    return startup::ReplaceQuotesWithApostrophes(text);
}

// The tasks of the numbering walk as the statements read them, from the
// temporary table WalkTasks writes (their key, whole-minute number, header
// label and minute mark, in the walk's order).
const QString kWalked = QStringLiteral("WITH walked(TaskKey, Number, Label, IsMinute) AS (SELECT TaskKey, "
                                       "Number, Label, IsMinute FROM temp.WalkedTasks) ");

// The whole-minute number of the walk's task at `position`.
double WholeMinuteNumber(qsizetype position)
{
    return double(position + 1) * WholeMinuteStep;
}

// A task's text converted as ConvertTaskTexts converts it, with the task's row and key.
struct TaskText {
    qint64 row;
    QString key;
    QString text;
};

// The texts of the tasks in the order ConvertTaskTexts writes them.
using TaskTexts = std::vector<TaskText>;

// The texts of the table `tasks` converted, when each takes its own record
// without the office program: none when one is a rich text, a key is missing
// or equal to another (ConvertTaskTexts writes them by key) or a record holds a NUL
// or a lone surrogate (left to ConvertTaskTexts).
std::optional<TaskTexts> PlainTaskTexts(const dao::Database& db, const QString& tasks)
{
    dao::RowReader keys = db.ReadRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE WPRIndex IS NULL) "
                                                     "OR EXISTS (SELECT 1 FROM %1 GROUP BY WPRIndex "
                                                     "HAVING COUNT(*) > 1)")
                                          .arg(tasks));
    if (!keys.Next() || keys.Value(0).toBool())
        return std::nullopt;
    TaskTexts texts;
    dao::RowReader rows = db.ReadRows(
        QStringLiteral("SELECT rowid, WPRIndex, WPRDataMemo FROM %1 ORDER BY WPRPosOnScreen, WPRIndex").arg(tasks));
    while (rows.Next()) {
        const std::optional<QString> record = PlainTaskTextRecord(rows.Value(2).toString());
        if (!record || record->contains(QChar(0)) || !record->isValidUtf16())
            return std::nullopt;
        texts.push_back({rows.Value(0).toLongLong(), rows.Value(1).toString(), *record});
    }
    return texts;
}

// The walk that numbers the whole minutes: the tasks with sub-tasks, the
// number of tasks walked (kWalked reads them) and the first of them.
struct TaskWalk {
    std::set<QString> parents;
    int count = 0;
    int minutes = 0;
    QString firstKey;
};

// The walk of the table `tasks`.
TaskWalk WalkTasks(const dao::Database& db, const QString& tasks)
{
    TaskWalk walk;
    walk.parents = ParentTasks(db, tasks);
    db.Execute(QStringLiteral("CREATE TEMP TABLE WalkedTasks (TaskKey, Number, Label, IsMinute);"));
    const dao::Statement walked = db.Prepare(QStringLiteral("INSERT INTO temp.WalkedTasks VALUES (?, ?, ?, ?);"));
    dao::RowReader rows =
        db.ReadRows(QStringLiteral("SELECT WPRIndex, WPRLabel, WPRThirdLines FROM %1 ORDER BY WPRPosOnScreen, WPRIndex")
                        .arg(tasks));
    while (rows.Next()) {
        const QString key = rows.Value(0).toString();
        if (IsBufferKey(key))
            break;
        if (walk.firstKey.isEmpty())
            walk.firstKey = key;
        const bool minute = walk.parents.count(key) == 0;
        walk.minutes += minute ? 1 : 0;
        // The number as an integer: a text field it goes to holds "10000", not "10000.0".
        const qint64 number = qint64(WholeMinuteNumber(walk.count));
        walked.Execute({key, number, HeaderLabel(rows.Value(1), rows.Value(2)), minute ? 1 : 0});
        ++walk.count;
    }
    return walk;
}

// Numbers the tasks of the table `tasks` by the walk: every task marked as a
// minute but those with sub-tasks, the walked ones given their whole-minute
// numbers.
void NumberTasks(const dao::Database& db, const QString& tasks, const TaskWalk& walk)
{
    db.Execute(QStringLiteral("UPDATE %1 SET WPRIsAMinute = -1;").arg(tasks));
    QJsonArray parentKeys;
    for (const QString& key : walk.parents)
        parentKeys.append(key);
    db.Execute(
        QStringLiteral("UPDATE %1 SET WPRIsAMinute = 0 WHERE WPRIndex IN (SELECT value FROM json_each(?));").arg(tasks),
        {QString::fromUtf8(QJsonDocument(parentKeys).toJson(QJsonDocument::Compact))});
    db.Execute(kWalked + QStringLiteral("UPDATE %1 SET WPRWholeMinuteIndex = walked.Number "
                                        "FROM walked WHERE %1.WPRIndex = walked.TaskKey;")
                             .arg(tasks));
}

// What NumberTasks and the conversion of the `texts` (one for every task, in
// the walk's order, their keys all set and distinct) give each task, by its
// row, in temp.TaskMarks: its minute mark, its number when walked (else
// none), its text as ConvertTaskTexts writes it.
void MarkTasks(const dao::Database& db, const TaskWalk& walk, const TaskTexts& texts)
{
    db.Execute(QStringLiteral("CREATE TEMP TABLE TaskMarks (Row INTEGER PRIMARY KEY, Mark, Number, Text);"));
    const dao::Statement marked = db.Prepare(QStringLiteral("INSERT INTO temp.TaskMarks VALUES (?, ?, ?, ?);"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TaskText& task = texts[i];
        const int mark = walk.parents.count(task.key) == 0 ? -1 : 0;
        const QVariant number = i < std::size_t(walk.count) ? QVariant(WholeMinuteNumber(qsizetype(i))) : QVariant();
        marked.Execute({task.row, mark, number, task.text});
    }
}

// Numbers the minute lines by the walk; what the copy of the lines wrote
// (`lines`) is left as it is. The walk's table is dropped after.
void NumberMinuteLines(const dao::Database& db, const TaskWalk& walk, const LineCopy& lines)
{
    ShowStatus(Text(4691) + QLatin1Char(' ') + QString::number(walk.count));
    const QStringList minuteFields = FieldNames(db, QStringLiteral("Minute"));
    const QString description = Quoted(minuteFields.value(DescriptionPosition));
    const QString family = Quoted(minuteFields.value(FamilyPosition));

    db.Execute(kWalked + QStringLiteral("DELETE FROM Minute WHERE TaskIndex IN "
                                        "(SELECT TaskKey FROM walked WHERE NOT IsMinute);"));
    // The missing lines 0 of the minutes, then their missing lines 1; only the
    // minutes lacking one of them (found by one search of their lines 0 to 1)
    // are searched line by line.
    db.Execute(kWalked + QStringLiteral(", lacking AS MATERIALIZED (SELECT TaskKey, Number, Label FROM walked "
                                        "WHERE IsMinute AND NOT COALESCE((SELECT MIN(LineNumber) = 0 AND "
                                        "MAX(LineNumber) = 1 FROM Minute WHERE TaskIndex = TaskKey AND LineNumber "
                                        "BETWEEN 0 AND 1 AND +LineNumber IN (0, 1)), 0)) "
                                        "INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, "
                                        "Supplier, Reference, Familly, UserDefinedField, DatabaseSource, "
                                        "FreeField, IndexForWholeMinute) "
                                        "SELECT TaskKey, l.Line, %1, '', '', '', '', '', '', '', '', Number "
                                        "FROM (SELECT 0 AS Line UNION ALL SELECT 1) AS l CROSS JOIN lacking "
                                        "WHERE NOT EXISTS (SELECT 1 FROM Minute "
                                        "WHERE TaskIndex = TaskKey AND LineNumber = l.Line);")
                             .arg(lines.headed ? QStringLiteral("CASE l.Line WHEN 0 THEN Label ELSE '' END")
                                               : QStringLiteral("''")));
    if (!lines.numbered)
        db.Execute(kWalked + QStringLiteral("UPDATE Minute SET IndexForWholeMinute = walked.Number FROM walked "
                                            "WHERE Minute.TaskIndex = walked.TaskKey AND walked.IsMinute "
                                            "AND Minute.LineNumber BETWEEN 0 AND %1;")
                                 .arg(LastNumberedLine));
    if (!lines.headed)
        db.Execute(kWalked + QStringLiteral("UPDATE Minute SET %1 = substr(COALESCE(Minute.%2, ''), 1, 20), "
                                            "%2 = walked.Label FROM walked WHERE Minute.TaskIndex = walked.TaskKey "
                                            "AND walked.IsMinute AND Minute.LineNumber = 0;")
                                 .arg(family, description));
    if (walk.count >= 2)
        db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?;"), {walk.firstKey});
    db.Execute(QStringLiteral("DROP TABLE temp.WalkedTasks;"));
}

// --- Table layouts -----------------------------------------------------------

TableSpec RestructuredTaskSpec()
{
    TableSpec spec = EstimateTableSpec(QStringLiteral("WordProc"));
    spec.name = QStringLiteral("SecondWordProc");
    spec.fields.erase(spec.fields.begin() + RestructuredTaskFields, spec.fields.end());
    for (FieldSpec& field : spec.fields) {
        if (field.name == QLatin1String("WPRLabel"))
            field.size = TaskLabelWidth;
    }
    return spec;
}

TableSpec CurrentMinuteSpec(bool withWholeMinuteIndex)
{
    TableSpec spec = EstimateTableSpec(QStringLiteral("Minute"));
    spec.name = QStringLiteral("SecondMinute");
    if (withWholeMinuteIndex)
        spec.indexes.push_back({QStringLiteral("WholeMinuteIndex"), {"IndexForWholeMinute", "LineNumber"}});
    return spec;
}

bool HasIndex(const dao::Database& db, const QString& table, const QString& index)
{
    const dao::IndexCollection indexes = db.TableDefs()[table].Indexes();
    for (int i = 0; i < indexes.Count(); ++i) {
        if (indexes[i].Name().compare(index, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Makes the tables of an estimate in `db` without their indexes, which it
// returns (made once the rows are in: cheaper than kept up row by row).
std::vector<TableSpec> AppendTablesWithoutIndexes(const dao::Database& db)
{
    std::vector<TableSpec> tables = EstimateTableSpecs(false);
    for (TableSpec& table : tables) {
        TableSpec bare = table;
        bare.indexes.clear();
        AppendTable(db, bare);
    }
    return tables;
}

// The minute table's ten fields at positions 32 to 41 dropped, the table
// rebuilt with the current layout (with the whole-minute index when asked).
void RestructureMinutes(const dao::Database& db, bool withWholeMinuteIndex)
{
    ShowStatus(Text(2312));
    const QString table = QStringLiteral("Minute");
    QStringList kept = FieldNames(db, table);
    if (kept.size() <= LastDroppedMinuteField)
        dao::Fail(3265, {QString::number(LastDroppedMinuteField)});
    kept.remove(FirstDroppedMinuteField, LastDroppedMinuteField - FirstDroppedMinuteField + 1);
    ShowStatus(Text(930));
    RebuildTable(db, table, CurrentMinuteSpec(withWholeMinuteIndex), kept, 2312);
}

// A minute reference narrower than 50 characters rebuilt; the whole-minute index dropped.
void WidenReference(const dao::Database& db)
{
    const QString table = QStringLiteral("Minute");
    const dao::FieldCollection fields = db.TableDefs()[table].Fields();
    if (fields.Count() > ReferencePosition && fields[ReferencePosition].Size() < ReferenceWidth) {
        if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow())
            window->SetNeedToSave();
        RebuildTable(db, table, CurrentMinuteSpec(false), FieldNames(db, table), 2753);
    }
    ShowStatus(Text(6175));
    if (HasIndex(db, table, QStringLiteral("WholeMinuteIndex")))
        db.TableDefs()[table].Indexes().Delete(QStringLiteral("WholeMinuteIndex"));
}

// SQLite's affinity of a declared column type.
char Affinity(const QString& declared)
{
    const QString type = declared.toUpper();
    const auto has = [&](const char* part) { return type.contains(QLatin1String(part)); };
    if (has("INT"))
        return 'i';
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return 't';
    if (has("BLOB") || type.isEmpty())
        return 'b';
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return 'r';
    return 'n';
}

// The names and declared types of the fields of `table` in the attached `schema`.
std::vector<std::pair<QString, QString>> DeclaredFields(const dao::Database& db, const QString& table,
                                                        const QString& schema)
{
    std::vector<std::pair<QString, QString>> fields;
    dao::RowReader rows =
        db.ReadRows(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, schema});
    while (rows.Next())
        fields.emplace_back(rows.Value(0).toString(), rows.Value(1).toString());
    return fields;
}

// What the old minute lines can take as they are copied (LineCopy), and the
// tables of the walk's minutes the copy then reads. Their numbers, when their
// task, line and number fields hold what the new ones would (same affinity);
// the headings too, when their description and family fields do, no two
// minutes have equal keys and every minute's label fits a description.
LineCopy CopiedLines(const dao::Database& target, const TaskWalk& walk)
{
    const QString table = QStringLiteral("Minute");
    const auto old = DeclaredFields(target, table, QStringLiteral("old"));
    const auto current = DeclaredFields(target, table, QStringLiteral("main"));
    const dao::FieldCollection fields = target.TableDefs()[table].Fields();
    const auto alike = [&](std::size_t position) {
        return position < old.size() && Affinity(old[position].second) == Affinity(current[position].second);
    };
    for (const char* name : {"TaskIndex", "LineNumber", "IndexForWholeMinute"}) {
        const std::size_t position = std::size_t(fields[QLatin1String(name)].OrdinalPosition());
        if (!alike(position) && !(qstrcmp(name, "IndexForWholeMinute") == 0 && position >= old.size()))
            return {};
    }
    // Keys compared as the minute table's task field compares them; the first of equal keys.
    target.Execute(QStringLiteral("CREATE TEMP TABLE MinuteNumbers (TaskKey TEXT PRIMARY KEY COLLATE JETTEXT, "
                                  "Number REAL, Label TEXT) WITHOUT ROWID;"));
    target.Execute(kWalked + QStringLiteral("INSERT OR IGNORE INTO temp.MinuteNumbers SELECT TaskKey, Number, Label "
                                            "FROM walked WHERE IsMinute;"));
    // The same by their exact keys: most lines' keys are found there at less cost.
    const auto exactMinutes =
        std::make_shared<dao::TextKeyedRows>(target, QStringLiteral("exact_minute"),
                                             QStringLiteral("SELECT TaskKey, Number, Label FROM temp.MinuteNumbers"));
    const auto headingsFit = [&] {
        dao::RowReader rows =
            target.ReadRows(QStringLiteral("SELECT COUNT(*) = ? AND NOT EXISTS (SELECT 1 FROM temp.MinuteNumbers "
                                           "WHERE %1) FROM temp.MinuteNumbers")
                                .arg(dao::BreaksFieldRules(fields[DescriptionPosition], QStringLiteral("Label"))),
                            {walk.minutes});
        return rows.Next() && rows.Value(0).toBool();
    };
    const bool headed = alike(DescriptionPosition) && alike(FamilyPosition) && headingsFit();
    // Checked here rather than on each line: the minutes' numbers; with the
    // headings, the families cut to 20 characters from old descriptions that
    // keep their rules (a text field's rules bound its length: texts of 0 to
    // 20 characters keep them when those of 0 and of 20 do).
    const dao::Field number = fields[QStringLiteral("IndexForWholeMinute")];
    const dao::Field family = fields[FamilyPosition];
    dao::RowReader kept = target.ReadRows(
        QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM temp.MinuteNumbers WHERE %1), NOT (%2 OR %3)")
            .arg(dao::BreaksFieldRules(number, QStringLiteral("Number")),
                 dao::BreaksFieldRules(family, QStringLiteral("''")),
                 dao::BreaksFieldRules(family, QStringLiteral("'%1'").arg(QString(20, QLatin1Char('x'))))));
    QStringList keepingRules;
    if (kept.Next() && kept.Value(0).toBool())
        keepingRules << number.Name();
    if (headed && kept.Value(1).toBool())
        keepingRules << fields[DescriptionPosition].Name() << family.Name();
    return {true, headed, exactMinutes, keepingRules};
}

// The numbering of the whole minutes made with the rebuild's copy: the walk
// of the tasks, their texts converted when asked (and they can be), what the
// minute lines take as they are copied.
struct TaskNumbering {
    bool convertTexts = false;
    std::optional<TaskTexts> texts;
    TaskWalk walk;
    LineCopy lines;
};

void WalkNumberedTasks(const dao::Database& db, const QString& tasks, TaskNumbering& numbering)
{
    if (numbering.convertTexts)
        numbering.texts = PlainTaskTexts(db, tasks);
    numbering.walk = WalkTasks(db, tasks);
}

// The column type of the affinity `declared` gives.
QString AffinityType(const QString& declared)
{
    switch (Affinity(declared)) {
    case 'i': return QStringLiteral("INTEGER");
    case 't': return QStringLiteral("TEXT");
    case 'b': return QStringLiteral("BLOB");
    case 'r': return QStringLiteral("REAL");
    default: return QStringLiteral("NUMERIC");
    }
}

// Fields of the tasks the walk reads, and those the numbering writes.
constexpr const char* kWalkedTaskFields[] = {"WPRIndex", "WPRPosOnScreen", "WPRLabel", "WPRThirdLines", "WPRDataMemo"};
constexpr const char* kNumberedTaskFields[] = {"WPRIsAMinute", "WPRWholeMinuteIndex", "WPRDataMemo"};
// Of those, the ones NumberTasks writes (the texts are converted apart).
constexpr std::span<const char* const> kNumberTasksFields = std::span(kNumberedTaskFields).first<2>();

// The tasks of `copy` staged in temp.CopiedTasks (with the fields the
// numbering needs that the old table lacks, at their defaults), its fields of
// the affinities and text order of the new ones, its indexes those of the new
// table (`indexes`): it holds what the new table would, is walked and numbered
// as the new table would be, and `copy` then copies it, numbered. When a
// value the numbering writes breaks the rules of its field, the tasks are
// copied unnumbered: the check after the copy refuses the same values. The
// copied values the numbering leaves pass on as the plain copy gives them.
void StageNumberedTasks(const dao::Database& target, const dao::FieldCollection& fields,
                        const std::vector<IndexSpec>& indexes, PositionCopy& copy, TaskNumbering& numbering)
{
    const QStringList copied = copy.written;
    const auto passOn = [&](std::span<const char* const> numbered) {
        for (const QString& name : copied) {
            if (std::none_of(numbered.begin(), numbered.end(),
                             [&](const char* field) { return name == QLatin1String(field); }))
                copy.rulesAsPlain << name;
        }
    };
    const auto stage = [&](const char* name) {
        const dao::Field field = fields[QLatin1String(name)];
        if (copy.written.contains(field.Name()))
            return;
        copy.written << field.Name();
        copy.columns << Quoted(field.Name());
        copy.defaults << field.DefaultValue();
        copy.values << QStringLiteral("?%1").arg(copy.defaults.size());
    };
    std::for_each(std::begin(kWalkedTaskFields), std::end(kWalkedTaskFields), stage);
    QStringList broken;
    for (const char* name : kNumberedTaskFields) {
        stage(name);
        broken << dao::BreaksFieldRules(fields[QLatin1String(name)], Quoted(QLatin1String(name)));
    }
    const auto declared = DeclaredFields(target, QStringLiteral("WordProc"), QStringLiteral("main"));
    QStringList columns;
    for (const QString& name : copy.written) {
        const dao::Field field = fields[name];
        const bool text = field.Type() == dao::dbText || field.Type() == dao::dbMemo;
        columns << Quoted(name) + QLatin1Char(' ') +
                       AffinityType(declared[std::size_t(field.OrdinalPosition())].second) +
                       (text ? QStringLiteral(" COLLATE JETTEXT") : QString());
    }
    const QString staged = QStringLiteral("temp.CopiedTasks");
    target.Execute(QStringLiteral("CREATE TEMP TABLE CopiedTasks (%1);").arg(columns.join(QStringLiteral(", "))));
    target.Execute(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;")
            .arg(staged, copy.columns.join(QStringLiteral(", ")), copy.values.join(QStringLiteral(", ")), copy.from),
        copy.defaults);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        QStringList keys;
        for (const QString& key : indexes[i].fields)
            keys << Quoted(key);
        target.Execute(
            QStringLiteral("CREATE INDEX temp.CopiedTasks%1 ON CopiedTasks (%2);").arg(i).arg(keys.join(u',')));
    }
    WalkNumberedTasks(target, staged, numbering);
    const bool breaksRules = [&] {
        dao::RowReader rows = target.ReadRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                                  .arg(staged, broken.join(QStringLiteral(" OR "))));
        return rows.Next() && rows.Value(0).toBool();
    }();
    copy.defaults.clear();
    if (breaksRules || !numbering.texts) {
        if (!breaksRules)
            NumberTasks(target, staged, numbering.walk);
        passOn(breaksRules ? std::span<const char* const>() : kNumberTasksFields);
        copy.values = copy.columns;
        copy.from = staged;
        return;
    }
    passOn(kNumberedTaskFields);
    // The marks, numbers and texts taken from temp.TaskMarks as the tasks are copied.
    MarkTasks(target, numbering.walk, *numbering.texts);
    const QString mark = Quoted(QStringLiteral("WPRIsAMinute"));
    const QString number = Quoted(QStringLiteral("WPRWholeMinuteIndex"));
    const QString text = Quoted(QStringLiteral("WPRDataMemo"));
    copy.values.clear();
    for (const QString& column : copy.columns)
        copy.values << (column == mark     ? QStringLiteral("m.Mark")
                        : column == number ? QStringLiteral("COALESCE(m.Number, c.%1)").arg(number)
                        : column == text   ? QStringLiteral("m.Text")
                                           : QStringLiteral("c.") + column);
    copy.from = staged + QStringLiteral(" AS c LEFT JOIN temp.TaskMarks AS m ON m.Row = c.rowid");
    // The marks, numbers and texts checked here, in the narrow rows of
    // TaskMarks, rather than in the wide copied ones (the staged numbers they
    // fall back on were checked above).
    QStringList numbered;
    QStringList breaking;
    const char* const marked[] = {"Mark", "Number", "Text"};
    for (std::size_t i = 0; i < std::size(kNumberedTaskFields); ++i) {
        const dao::Field field = fields[QLatin1String(kNumberedTaskFields[i])];
        numbered << field.Name();
        breaking << dao::BreaksFieldRules(field, QLatin1String(marked[i]));
    }
    dao::RowReader kept = target.ReadRows(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM temp.TaskMarks WHERE %1)")
                                              .arg(breaking.join(QStringLiteral(" OR "))));
    if (kept.Next() && kept.Value(0).toBool())
        copy.checkedBefore << numbered;
}

// True when the task table of `db` holds tasks and has at least the fields
// RestructureTaskTable keeps.
bool TasksCurrent(const dao::Database& db)
{
    dao::RowReader rows = db.ReadRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM WordProc)"));
    return rows.Next() && rows.Value(0).toBool() &&
           DeclaredFields(db, QStringLiteral("WordProc"), QStringLiteral("main")).size() >=
               std::size_t(RestructuredTaskFields);
}

// True when no row of the environment table of `db` stores a workbook.
bool NoEnvironSheet(const dao::Database& db)
{
    dao::RowReader rows =
        db.ReadRows(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM EnvironTable WHERE length(DataString) > 0)"));
    return rows.Next() && rows.Value(0).toBool();
}

// The rebuild of the oldest base: a new base of the current layout, beside
// the file at `path`, receives every table of the old one (`source`, that file
// unless another) by field position and takes its place; one written from
// another file is of the Jet 3.x format. When `numbered`, the numbering of the
// whole minutes is made in the same pass (the minute lines numbered as they
// are copied when they can be), its failure told as the numbering step's,
// with the conversion of the task texts when `convertTexts` and they can be
// (PlainTaskTexts); `outcome` tells what it made of the steps after it.
void RebuildBase(const QString& source, const QString& path, bool& failed, bool& copyMade, bool numbered,
                 bool convertTexts, StepsDoneByRebuild& outcome)
{
    const QString convert = QFileInfo(path).absolutePath() + QStringLiteral("/Convert.TMP");
    outcome = {};
    StepFrame frame{1779, 6582};
    // RunStep reads the failure text once the body has run.
    RunStep(failed, copyMade, path, frame, [&] {
        bool jet3 = true;
        if (source == path) {
            dao::Database old =
                dao::DBEngine::CreateWorkspace(QStringLiteral("EstimateRebuild")).OpenDatabase(path, true);
            jet3 = !old.Version().startsWith(QLatin1Char('2'));
            old.Close();
        }
        if (QFileInfo::exists(convert) && (shell::FileLock::IsLockedByOther(convert) || !QFile::remove(convert))) {
            ui::MsgBox(Text(4121) + QLatin1Char(' ') + convert + QLatin1Char(' ') + Text(4927), ui::vbOKOnly);
            dao::Fail(3050, {convert});
        }
        dao::SetWorkingFile(convert, true);
        try {
            CreateDatabaseFile(convert, jet3).Close();
            dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("EstimateRebuild"));
            dao::Database fresh = workspace.OpenDatabase(convert, true);
            fresh.Execute(QStringLiteral("ATTACH DATABASE ? AS old;"), {source});
            workspace.BeginTrans();
            const std::vector<TableSpec> tables = AppendTablesWithoutIndexes(fresh);
            TaskNumbering numbering;
            numbering.convertTexts = convertTexts;
            for (const CopiedTable& table : kCopiedTables) {
                const bool minute = qstrcmp(table.name, "Minute") == 0;
                if (numbered && minute)
                    numbering.lines = CopiedLines(fresh, numbering.walk);
                CopyTableByPosition(fresh, table, IndexesOf(tables, table.name), numbered ? &numbering : nullptr,
                                    minute ? numbering.lines : LineCopy{});
            }
            if (numbering.lines.numbered) {
                numbering.lines.exactMinutes.reset();
                fresh.Execute(QStringLiteral("DROP TABLE temp.MinuteNumbers;"));
            }
            for (const TableSpec& table : tables) {
                if (!IsCopied(table.name))
                    AppendIndexes(fresh, table.name, table.indexes);
            }
            if (numbered) {
                frame.failureText = 6570;
                ShowStatus(Text(1780));
                ShowStatus(Text(4692) + QLatin1Char(' '));
                NumberMinuteLines(fresh, numbering.walk, numbering.lines);
                frame.failureText = 6582;
            }
            workspace.CommitTrans();
            dao::StartWritingOut(fresh);
            outcome.minutesCurrent = DeclaredFields(fresh, QStringLiteral("Minute"), QStringLiteral("old")).size() <=
                                     FirstDroppedMinuteField;
            outcome.textsConverted = numbering.texts.has_value();
            outcome.tasksCurrent = TasksCurrent(fresh);
            outcome.noEnvironSheet = NoEnvironSheet(fresh);
            fresh.Execute(QStringLiteral("DETACH DATABASE old;"));
            fresh.Close();
            dao::SetWorkingFile(convert, false);
            for (const QString& sidecar : dao::SidecarPaths(path))
                QFile::remove(sidecar);
            if (std::rename(QFile::encodeName(convert).constData(), QFile::encodeName(path).constData()) != 0)
                dao::Fail(3050, {path});
        } catch (...) {
            dao::SetWorkingFile(convert, false);
            QFile::remove(convert);
            throw;
        }
    });
}

} // namespace

void RebuildEstimateBase(const QString& path, bool& failed, bool& copyMade)
{
    StepsDoneByRebuild outcome;
    RebuildBase(path, path, failed, copyMade, false, false, outcome);
}

void RebuildEstimateBaseNumbered(const QString& source, const QString& path, bool convertTexts, bool& failed,
                                 bool& copyMade, StepsDoneByRebuild& outcome)
{
    RebuildBase(source, path, failed, copyMade, true, convertTexts, outcome);
}

void ConvertMinuteHeaders(const QString& path, bool& failed, bool& copyMade)
{
    RunStepOnFile(path, failed, copyMade, {1780, 6570}, [](const dao::Database& db) {
        ShowStatus(Text(4692) + QLatin1Char(' '));
        const QString tasks = QStringLiteral("WordProc");
        const TaskWalk walk = WalkTasks(db, tasks);
        NumberTasks(db, tasks, walk);
        NumberMinuteLines(db, walk, {});
    });
}

void RestoreEnvironSheet(const QString& path, bool& failed, bool& copyMade)
{
    RunStepOnFile(path, failed, copyMade, {1781, 6570}, [](const dao::Database& db) {
        ShowStatus(Text(861) + QLatin1Char(' '));
        if (db.Version().startsWith(QLatin1Char('2')))
            return;
        dao::Recordset environ = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        if (environ.EOF_() || environ(QStringLiteral("DataString")).FieldSize() <= 0)
            return;
        const QString work = startup::G().TempFolder + QStringLiteral("EUROSHEE.TMP");
        const auto report = [](const QString& error) {
            if (!error.isEmpty())
                ui::MsgBox(error, ui::vbOKOnly);
        };
        report(ExtractFieldToFile(environ(QStringLiteral("DataString")), work));
        environ.MoveFirst();
        environ.Edit();
        report(StoreFileInField(environ(QStringLiteral("DataString")), work));
        environ.Update();
        environ.Close();
        QFile::remove(work);
    });
}

void RestructureTaskTable(const QString& path, bool& failed, bool& copyMade)
{
    RunStepOnFile(path, failed, copyMade, {1787, 6569}, [](const dao::Database& db) {
        dao::Recordset tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        if (tasks.EOF_())
            dao::Fail(3021);
        const bool current = tasks.Fields().Count() >= RestructuredTaskFields;
        tasks.Close();
        if (current)
            return;
        ShowStatus(Text(927));
        const QString table = QStringLiteral("WordProc");
        RebuildTable(db, table, RestructuredTaskSpec(), FieldNames(db, table), 1787);
    });
}

void RestructureMinuteTable(const QString& path, bool& failed, bool& copyMade)
{
    RunStepOnFile(path, failed, copyMade, {1787, 6568}, [](const dao::Database& db) { RestructureMinutes(db, true); });
}

void WidenMinuteReference(const QString& path, bool& failed, bool& copyMade)
{
    RunStepOnFile(path, failed, copyMade, {2753, 6578, false}, WidenReference);
}

void RestructureMinuteTableWidened(const QString& path, bool& failed, bool& copyMade)
{
    StepFrame frame{1787, 6568};
    // RunStep reads the failure text once the body has run.
    RunStepOnFile(path, failed, copyMade, frame, [&](const dao::Database& db) {
        RestructureMinutes(db, false);
        frame.failureText = 6578;
        ShowStatus(Text(2753));
        WidenReference(db);
    });
}

void ShowConversionFailure(int leadText, const dao::Error& error)
{
    ui::MsgBox(Text(leadText) + QStringLiteral("\n\n") + Text(2537) + QLatin1Char(' ') +
                   QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + QLatin1Char('\n') +
                   error.Description(),
               ui::vbOKOnly);
}

std::map<ConversionStepId, ConversionStep> DefaultConversionSteps()
{
    return {
        {ConversionStepId::RebuildEstimateBase, RebuildEstimateBase},
        {ConversionStepId::ConvertMinuteHeaders, ConvertMinuteHeaders},
        {ConversionStepId::RestoreEnvironSheet, RestoreEnvironSheet},
        {ConversionStepId::RestructureTaskTable, RestructureTaskTable},
        {ConversionStepId::ConvertTaskTexts, ConvertTaskTexts},
        {ConversionStepId::RestructureMinuteTable, RestructureMinuteTable},
        {ConversionStepId::WidenMinuteReference, WidenMinuteReference},
    };
}

} // namespace database
