/*
 * Repairs the keys and screen positions of the WordProc table, then makes sure a task stands
 * beside the root. CheckTaskTable drives it: ReadTableFacts walks the table once, and KeyPass runs
 * only when that walk cannot rule out key faults, repeated while it returns true. Rows to drop are
 * marked in WPRPRDataFromMinute and deleted by one statement before RenumberPositions uses the
 * same column for its counter, so that order must hold. One RepairQuestions object serves the
 * whole call, and a refusal leaves it by exception.
 */
#include "estimate/tasks/TaskTable.h"

#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "platform/dao/Collation.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <algorithm>
#include <vector>

namespace tasks {

using startup::Text;

namespace {

const QString CR = QStringLiteral("\r");

// One object lives for one CheckTaskTable call, so the user answers at most one question in it.
// Callers ask before they write, so a refusal leaves the record in question untouched.
class RepairQuestions {
public:
    // Asks before the first repair of the call; later repairs go on silently.
    void ask(int question, const QVariant& label, const QVariant& thirdLines, bool duplicate)
    {
        if (accepted_)
            return;
        const QString tail = Text(5622) + CR + Text(7023) + CR + CR + Text(5450);
        const QString task = label.toString() + QStringLiteral("  ") + thirdLines.toString();
        int answer;
        // A duplicate is named in the message body, the other cases in the title. In both boxes
        // Cancel, the second button, is the default, so Enter alone refuses the repair.
        if (duplicate)
            answer = ui::MsgBox(Text(5353) + QLatin1Char(' ') + task + CR + CR + Text(question) + CR + CR + tail,
                                ui::vbOKCancel | ui::vbCritical | ui::vbDefaultButton2, Text(2440));
        else
            answer = ui::MsgBox(Text(question) + CR + CR + tail, ui::vbOKCancel | ui::vbCritical | ui::vbDefaultButton2,
                                Text(5353) + QLatin1Char(' ') + task);
        if (answer != ui::vbOK)
            throw RepairRefused();
        accepted_ = true;
    }

private:
    bool accepted_ = false;
};

// Marks the row but keeps it, so a walk can go on from the same record; CheckTaskTable deletes the
// marked rows after the last pass. The former content of WPRPRDataFromMinute is lost.
void MarkForDeletion(dao::Recordset& tasks)
{
    tasks.Edit();
    tasks("WPRPRDataFromMinute").setValue(DeletionMark);
    tasks.Update();
}

// The key with every pair after a "00" pair set to "00"; empty when nothing changes.
QString WithoutGaps(const QString& key)
{
    // Short keys are filled up with zeros, longer ones cut to eight pairs. "01020003" becomes
    // "0102000300000000"; its third pair is "00", so the fourth is reset and the result is
    // "0102000000000000".
    QString padded = (key + QString(16, QLatin1Char('0'))).left(16);
    bool zeroSeen = false;
    bool changed = false;
    for (int pair = 0; pair < 8; ++pair) {
        const QString digits = padded.mid(2 * pair, 2);
        if (digits == QLatin1String("00")) {
            zeroSeen = true;
        } else if (zeroSeen) {
            padded.replace(2 * pair, 2, QStringLiteral("00"));
            changed = true;
        }
    }
    // "0102" has no gap and gives an empty string, so a key is not rewritten merely for being
    // short.
    return changed ? padded : QString();
}

void SizeCheck(const dao::Recordset& tasks, qint64 fileKb)
{
    // The limit grows with the table: 100 records allow 30000 + 200 * 100 = 50000 KB. The warning
    // only informs, and the check goes on after it.
    if (fileKb > 30000 + 200 * tasks.RecordCount())
        ui::MsgBox(Text(3961) + CR + Text(5307) + CR + CR + Text(2797), ui::vbExclamation);
}

// One pass in key order; true when it repaired a key (a new pass is due).
bool KeyPass(dao::Recordset& tasks, RepairQuestions& questions, bool& marked)
{
    // The last non-empty key seen. Equal keys are neighbours in MasterIndex order, so this finds
    // duplicates: of three alike the first stays and the other two are marked.
    QString previous;
    if (tasks.RecordCount() == 0)
        return false;
    for (tasks.MoveFirst(); !tasks.EOF_(); tasks.MoveNext()) {
        const QString key = tasks("WPRIndex").Value().toString();
        if (key.isEmpty())
            continue;
        // For a wrong prefix or a duplicate, a row marked by an earlier pass is not written again,
        // but it still sets `marked`, which the caller clears before each pass.
        const bool alreadyMarked = tasks("WPRPRDataFromMinute").Value().toDouble() == DeletionMark;
        if (!(key + QStringLiteral("  ")).startsWith(QLatin1String("01"))) {
            if (!alreadyMarked) {
                questions.ask(6556, tasks("WPRLabel").Value(), tasks("WPRThirdLines").Value(), false);
                MarkForDeletion(tasks);
            }
            marked = true;
        } else if (const QString repaired = WithoutGaps(key); !repaired.isEmpty()) {
            questions.ask(6553, tasks("WPRLabel").Value(), tasks("WPRThirdLines").Value(), false);
            tasks.Edit();
            // A new key can move the record within the index being walked, so the pass ends after
            // it and the next one starts from the first record.
            tasks("WPRIndex").setValue(repaired);
            try {
                tasks.Update();
            } catch (const dao::Error& error) {
                if (error.Number() != 3022)
                    throw;
                // The repaired key is taken at this position: the record goes.
                tasks.CancelUpdate();
                MarkForDeletion(tasks);
                marked = true;
            }
            return true;
        } else if (key.compare(previous, Qt::CaseInsensitive) == 0) {
            if (!alreadyMarked) {
                questions.ask(6554, tasks("WPRLabel").Value(), tasks("WPRThirdLines").Value(), true);
                MarkForDeletion(tasks);
            }
            marked = true;
        }
        previous = key;
    }
    return false;
}

// True when a pair of `key` (pairs of code points) after a "00" pair holds a
// code point other than '0'.
template <typename CodePoints> bool HasGap(const CodePoints& key)
{
    // The pair at 14 is the last of a 16-character key and has nothing behind it, so the search
    // stops before it.
    for (qsizetype at = 0; at + 2 <= key.size() && at < 14; at += 2)
        if (key[at] == u'0' && key[at + 1] == u'0' &&
            std::any_of(key.begin() + at + 2, key.end(), [](auto c) { return c != u'0'; }))
            return true;
    return false;
}

// A key the key pass would repair or delete: it does not begin "01", or it has
// a pair in use after a "00" pair.
bool FaultyKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    if (!key.startsWith(u"01"))
        return true;
    const bool surrogates = std::any_of(key.begin(), key.end(), [](QChar c) { return c.isSurrogate(); });
    return surrogates ? HasGap(key.toUcs4()) : HasGap(key);
}

// What one walk of the keys in index order proves about the table.
struct TableFacts {
    // False proves that the key pass would find nothing: no faulty key, no two
    // keys alike (compared case- and accent-blind, more blindly than the pass does).
    bool keysMayNeedRepair = false;
    // False proves that the positions are 0, 1, 2 ... in screen order.
    bool positionsMayHaveGaps = false;
};

// Reads a snapshot through its own recordset, so the cursor of the task recordset stays put.
// Either answer may be true without need, which costs one more walk; false lets CheckTaskTable
// skip that walk.
TableFacts ReadTableFacts(const dao::Database& database)
{
    TableFacts facts;
    dao::Recordset rows = database.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc ORDER BY WPRIndex"), {}, dao::dbOpenSnapshot);
    const dao::Field keyField = rows(0);
    const dao::Field positionField = rows(1);
    std::vector<qint64> positions; // -1 for none
    QString previous;
    bool previousIsKey = false;
    for (; !rows.EOF_(); rows.MoveNext()) {
        const QVariant key = keyField.Value();
        const QVariant position = positionField.Value();
        positions.push_back(position.isNull() ? -1 : position.toLongLong());
        // Once a key fault is known the keys need no more tests, but the positions of the
        // remaining rows must still be collected.
        if (key.isNull() || facts.keysMayNeedRepair)
            continue;
        QString text = key.toString();
        // Keys alike sort next to each other.
        facts.keysMayNeedRepair = FaultyKey(text) || (previousIsKey && dao::CompareText(previous, text) == 0);
        previous = std::move(text);
        previousIsKey = true;
    }
    // The positions are 0 .. n - 1 when each is a distinct number below n.
    std::vector<bool> seen(positions.size(), false);
    facts.positionsMayHaveGaps = positions.empty();
    for (const qint64 position : positions) {
        // With three rows, 0, 2, 1 passes; 0, 1, 3 fails because 3 is not below 3, and 0, 1, 1
        // fails on the second 1. A null position arrives as -1 and fails too.
        if (position < 0 || position >= qint64(seen.size()) || seen[size_t(position)]) {
            facts.positionsMayHaveGaps = true;
            break;
        }
        seen[size_t(position)] = true;
    }
    return facts;
}

// Expects ScreenIndex to be current. On true the cursor stays on the first record whose position
// is off, and CheckTaskTable names that record in its question: for 0, 1, 3 it is the third.
bool PositionsHaveGaps(dao::Recordset& tasks)
{
    int counter = 0;
    for (tasks.MoveFirst(); !tasks.EOF_(); tasks.MoveNext(), ++counter)
        if (tasks("WPRPosOnScreen").Value().toInt() != counter)
            return true;
    return false;
}

// Positions written straight into WPRPosOnScreen could shift records under a walk that follows
// ScreenIndex. The counter therefore goes to WPRPRDataFromMinute first, and the final statement
// copies it over and resets that column. Positions 0, 1, 3, 4 become 0, 1, 2, 3.
void RenumberPositions(TaskRecordsets& records)
{
    dao::Recordset& tasks = records.TaskRecordset;
    int counter = 0;
    for (tasks.MoveFirst(); !tasks.EOF_(); tasks.MoveNext(), ++counter) {
        tasks.Edit();
        tasks("WPRPRDataFromMinute").setValue(counter);
        tasks("WPRDataIsWrong").setValue(-1);
        tasks.Update();
    }
    // One statement: the positions change without moving any cursor.
    records.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = CAST(WPRPRDataFromMinute AS "
                                             "INTEGER), WPRPRDataFromMinute = 0"));
}

// A lone root: the first task takes the root's values, the root is emptied.
QString CreateFirstTask(dao::Recordset& tasks)
{
    tasks.MoveFirst();
    const QString rootKey = tasks("WPRIndex").Value().toString().leftJustified(16, QLatin1Char(' '), true);
    const QString formatString = ReadRowFormatString(tasks);
    const dao::FieldCollection fields = tasks.Fields();
    // The root's values are read before AddNew, because from then on the same fields stand for the
    // new record.
    std::vector<std::pair<int, QVariant>> values;
    // The copy starts at field 2 and is written after the new key and position, so WPRIndex and
    // WPRPosOnScreen must be fields 0 and 1; otherwise the root's values would overwrite them.
    for (int i = 2; i < fields.Count(); ++i) {
        const QString name = fields[i].Name();
        if (name.compare(QLatin1String("WPRDataMemo"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("WPRFullPath"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("TheTaskOwner"), Qt::CaseInsensitive) == 0)
            continue;
        values.emplace_back(i, fields[i].Value());
    }
    tasks.AddNew();
    tasks("WPRIndex").setValue(FirstTaskKey);
    tasks("WPRPosOnScreen").setValue(1);
    for (const auto& [field, value] : values)
        tasks(field).setValue(value);
    StoreRowFormatString(tasks, formatString);
    tasks.Update();

    tasks.MoveFirst();
    tasks.Edit();
    tasks("WPRIndex").setValue(RootKey);
    tasks("WPRPosOnScreen").setValue(0);
    tasks("WPRLabel").setValue(QString());
    tasks("WPRUnit").setValue(QString());
    tasks("WPRQuantity").setValue(1);
    for (const char* zero : {"WPRPricePerUnit", "WPRTotalPrice", "WPRCoeff"})
        tasks(QLatin1String(zero)).setValue(0);
    for (const char* no : {"WPRIsAMinute", "WPRByTotal", "WPRForcedMode"})
        tasks(QLatin1String(no)).setValue(0);
    // An empty QVariant stores null here, whereas AddDefaultRootRecord writes 0 to these three
    // fields.
    for (const char* null : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
        tasks(QLatin1String(null)).setValue(QVariant());
    tasks("WPRThirdLines").setValue(QString());
    StoreRowFormatString(tasks, QString());
    tasks.Update();
    return rootKey;
}

} // namespace

// Appends through a recordset of its own and does not look for an existing root, so the caller
// must know that there is none.
void AddDefaultRootRecord(const dao::Database& database)
{
    dao::Recordset tasks = database.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.AddNew();
    tasks("WPRIndex").setValue(RootKey);
    tasks("WPRPosOnScreen").setValue(0);
    tasks("WPRLabel").setValue(QString());
    tasks("WPRUnit").setValue(QString());
    tasks("WPRQuantity").setValue(1);
    tasks("WPRCoeff").setValue(1);
    tasks("WPRInternalQuantity").setValue(1);
    for (const char* zero : {"WPRPricePerUnit", "WPRTotalPrice", "WPRByTotal", "WPRForcedMode", "WPRForcedPricePerUnit",
                             "WPRForcedTotalPrice", "WPRForcedCoeff", "WPRDataIsWrong", "WPRPRDataFromMinute",
                             "WPRIsAMinute", "WPRSellingPricePerUnit", "WPRSellingTotalPrice",
                             "WPRForcedSellingPricePerUnit", "WPRForcedSellingTotalPrice"})
        tasks(QLatin1String(zero)).setValue(0);
    tasks.Update();
    tasks.Close();
}

TaskTableCheck CheckTaskTable(TaskRecordsets& records, qint64 fileKb)
{
    TaskTableCheck result;
    dao::Recordset& tasks = records.TaskRecordset;
    RepairQuestions questions;

    tasks.setIndex(QStringLiteral("MasterIndex"));
    bool marked = false;
    const TableFacts facts = ReadTableFacts(records.WPRObject);
    bool changed = false;
    for (;;) {
        marked = false;
        // The facts are read once, before any repair. If they rule out key faults, no pass runs,
        // `marked` stays false and the loop ends after one size check.
        const bool repaired = facts.keysMayNeedRepair && KeyPass(tasks, questions, marked);
        changed = changed || repaired || marked;
        SizeCheck(tasks, fileKb);
        if (!repaired)
            break;
    }
    // Runs after the last pass, so no row vanishes under the walk, and before the position check,
    // which then closes the holes the deleted rows leave.
    if (marked)
        records.WPRObject.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRPRDataFromMinute = ?"), {DeletionMark});

    if (tasks.RecordCount() == 0) {
        AddDefaultRootRecord(records.WPRObject);
        changed = true;
    }

    // After a repair only the walk can tell.
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    if ((changed || facts.positionsMayHaveGaps) && PositionsHaveGaps(tasks)) {
        questions.ask(6555, tasks("WPRLabel").Value(), tasks("WPRThirdLines").Value(), false);
        RenumberPositions(records);
        result.positionsRenumbered = true;
    }

    records.assign();
    // Fewer than two records means a root without a task, also when the root was added a few steps
    // earlier.
    if (tasks.RecordCount() < 2) {
        result.rootKey = CreateFirstTask(tasks);
        result.firstTaskCreated = true;
    }
    tasks.MoveFirst();
    return result;
}

} // namespace tasks
