/*
 * Copies whole rows of an import sheet into the minutes of an estimate, with the labels in row 1
 * deciding which column fills which field. The selection text is parsed into row ranges, the
 * columns are mapped, and the rows are then gathered in memory and written block by block. Without
 * a task column the rows form one block in the open minute; with one, a change of label closes the
 * block and opens another in the task of that label. DialogParam14 carries the stop request from
 * the panel. Stopping keeps the rows already done, while a failure asks the minute to take
 * everything back.
 */
#include "transfer/ExcelRowsImport.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowSlots.h"
#include "transfer/CancelProcess.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace transfer {

using startup::Text;

namespace excelrows {

constexpr int TaskLabelText = 8172;
constexpr int UserColumnText = 7308;
constexpr int MinuteLineLimit = 9999;
constexpr int LockedEntry = 2;
constexpr int MappingRow = 1;
constexpr int RowsBetweenEvents = 64;
const QString NoTaskYet = QStringLiteral("~~~~~~");

enum class ValueKind { Text, Number, Coefficient, KindCode, FreeNumber, UserNumber };

// One field a mapping-row label fills.
struct FieldRule {
    int text; // the label's entry
    int slot; // the minute field
    ValueKind kind;
    int length = 0; // texts: at most so many characters
    double low = 0; // numbers: the range kept
    double high = 0;
    int substitute = -1; // index in RowsSubstitutionSlots
    bool styled = false; // the source cell's font marks the line
};

// In the order the fields are written.
const std::vector<FieldRule>& FieldRules()
{
    // The order decides more than the writing: when a substitution leads two rules to one field,
    // the rule further down gives the value, wherever its column lies in the sheet.
    static const std::vector<FieldRule> rules{
        {654, 2, ValueKind::Text, 250, 0, 0, -1, true},
        {716, 3, ValueKind::Text, 10},
        {700, 4, ValueKind::Number, 0, -999999999, 999999999, 0},
        {647, 5, ValueKind::Number, 0, 0, 9999999999, 1},
        {708, 8, ValueKind::Number, 0, 0, 99.99},
        {665, 9, ValueKind::Coefficient, 0, 0.1, 5},
        {664, 14, ValueKind::Coefficient, 0, 0.1, 5},
        {709, 11, ValueKind::Number, 0, 0, 9999999999, 2},
        {698, 31, ValueKind::FreeNumber, 0, 0, 9999999999, 3},
        {684, 6, ValueKind::KindCode, 0, 0, 99},
        {713, 7, ValueKind::KindCode, 0, 0, 99},
        {714, 13, ValueKind::KindCode, 0, 0, 99},
        {657, 18, ValueKind::Text, 20, 0, 0, -1, true},
        {705, 19, ValueKind::Text, 50, 0, 0, -1, true},
        {659, 20, ValueKind::Text, 20, 0, 0, -1, true},
        {641, 21, ValueKind::Text, 20, 0, 0, -1, true},
        {7307, 34, ValueKind::Text, 250, 0, 0, -1, true},
    };
    return rules;
}

// The label entries of the field list, in its order.
constexpr int FieldListTexts[] = {654, 716, 700, 647, 684, 713, 708,  665, 709,
                                  714, 664, 705, 659, 657, 641, 8172, 698, 7307};
// The field list without the task label (8172) and without 7307. A sheet mapped this way has no
// task column, so its rows go into the open minute.
constexpr int DefaultMappingTexts[] = {654, 716, 700, 647, 684, 713, 708, 665, 709, 714, 664, 705, 659, 657, 641, 698};

// Used both to offer the labels and to recognise them in row 1, so the two stay in step; a caption
// "Zone" begins the label with "[Zone] - ".
QString UserColumnLabel(const QString& caption)
{
    return QLatin1Char('[') + caption + QStringLiteral("] - ") + Text(UserColumnText);
}

// The user columns shown without formula: slot and label.
std::vector<std::pair<int, QString>> ShownUserColumns(int windowSlot)
{
    std::vector<std::pair<int, QString>> columns;
    const auto& defs = startup::G().Estimates.ViewColumnDefs;
    // A window slot outside the definitions gives no user columns instead of reading past the
    // table.
    if (windowSlot < 0 || std::size_t(windowSlot) >= defs.size())
        return columns;
    for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
        const startup::ColumnDefinition& def = defs[std::size_t(windowSlot)][std::size_t(slot)];
        if (def.PositionOfField > 0 && def.ColumnFormula.isEmpty())
            columns.emplace_back(slot, UserColumnLabel(def.ShownFieldName));
    }
    return columns;
}

// With a window slot outside the definitions no field counts as locked.
bool IsLockedField(int windowSlot, int slot)
{
    const auto& defs = startup::G().Estimates.ViewColumnDefs;
    return windowSlot >= 0 && std::size_t(windowSlot) < defs.size() &&
           defs[std::size_t(windowSlot)][std::size_t(slot)].AllowEntry == LockedEntry;
}

// A number of a cell: its value, or its text read with "." or "," alike.
double CellNumber(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::Value value = sheet.value(row, col);
    if (!value.isText())
        return value.asNumber();
    // "1,5" reads as 1.5. A text with both separators, such as "1.234,5", becomes "1.234.5", which
    // is no number and gives 0, as does a word.
    QString text = value.asText().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : 0;
}

// A cell's text as the sheet shows it; a text cell as it stands.
QString CellText(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::Value value = sheet.value(row, col);
    return value.isText() ? value.asText() : sheet.text(row, col);
}

// A column of the sheet, the field its label names and where the field's value goes.
struct MappedColumn {
    int col = 0;
    FieldRule rule;
    QString caption;
    int target = -1; // index among the fields written; -1: the field is locked
};

class RowsRun {
public:
    RowsRun(sheet::Sheet& sheet, ExcelRowsMinute& minute)
        : sheet_(sheet), minute_(minute), slot_(minute.RowsWindowSlot())
    {
        // Mapped on construction, so that HasTaskColumn can be asked before the run starts.
        MapColumns();
    }

    bool HasTaskColumn() const { return taskColumn_ > 0; }
    // False when the run failed: what it wrote must be taken back.
    bool Run(const std::vector<RowRange>& ranges, int rowCount);

private:
    // Going also covers a row the user chose to skip. Stopped ends the loop but keeps the lines;
    // Failed makes Run return false without writing the pending block.
    enum class Outcome { Going, Stopped, Failed };

    void MapColumns();
    Outcome RowOfTask(const std::vector<RowRange>& ranges, std::size_t range, int row);
    Outcome EnterTask(const QString& label, const RowRange& range, int row);
    // Lines `count` from `line` of the minute of `key` opened for the rows that follow.
    void StartBlock(const QString& key, int line, int count);
    // The block's lines written: the rows kept for it, empty lines for the others.
    void FlushBlock();
    void WriteRow(int row);
    QVariant FieldValue(const MappedColumn& column, int row, QString& freeField);
    void NoticeLockedFields();
    QString CellLabel(int row) const;
    bool AskSkip(int text, const QString& title) const;
    bool FindTaskByLabel(const QString& label, QString& key);

    sheet::Sheet& sheet_;
    ExcelRowsMinute& minute_;
    int slot_;
    int taskColumn_ = 0;
    std::vector<MappedColumn> columns_;
    QStringList fields_; // the fields written, FreeField last
    QString taskLabel_ = NoTaskYet;
    // The minute line for the row at hand; it moves on for skipped rows too.
    int line_ = 0;
    int rowsSinceEvents_ = 0;
    bool outOfRange_ = false;
    bool lockNoticed_ = false;
    QString blockTask_;
    int blockFirst_ = 0;
    // Zero means that no block is open, and FlushBlock then does nothing.
    int blockCount_ = 0;
    std::vector<QVariantList> blockRows_;
    // Filled by the first look-up and kept for the run; the estimate's tasks are walked through
    // once.
    std::optional<QHash<QString, QString>> tasksByLabel_;
};

void RowsRun::MapColumns()
{
    const int lastCol = std::max(1, sheet_.lastCol());
    QHash<QString, int> columnOf;
    // From right to left, so that the leftmost of several columns with the same label is inserted
    // last and wins: with one label in columns 3 and 7, column 3 is used.
    for (int col = lastCol; col >= 1; --col)
        columnOf.insert(sheet_.text(MappingRow, col).trimmed().toUpper(), col);
    // Sheet columns count from 1, so the 0 given for a missing label means no task column.
    taskColumn_ = columnOf.value(Text(TaskLabelText).trimmed().toUpper());
    for (const FieldRule& rule : FieldRules()) {
        const QString caption = Text(rule.text);
        if (const int col = columnOf.value(caption.trimmed().toUpper()); col > 0)
            columns_.push_back({col, rule, caption});
    }
    for (const auto& [slot, label] : ShownUserColumns(slot_)) {
        if (const int col = columnOf.value(label.trimmed().toUpper()); col > 0)
            columns_.push_back({col, {0, slot, ValueKind::UserNumber, 0, -9999999999, 99999999999}, label});
    }
    const std::vector<int> substitutes = minute_.RowsSubstitutionSlots();
    for (MappedColumn& column : columns_) {
        // The lock is looked up for the label's own field, before any substitution. The column
        // stays in the list with target -1, so that NoticeLockedFields can name it.
        if (IsLockedField(slot_, column.rule.slot))
            continue;
        int slot = column.rule.slot;
        const auto substitute = std::size_t(column.rule.substitute);
        // A rule without substitution holds -1 and is ruled out before the converted index is
        // used; an entry below 1 leaves the field as it is.
        if (column.rule.substitute >= 0 && substitute < substitutes.size() && substitutes[substitute] >= 1)
            slot = substitutes[substitute];
        // Two columns of one field: the later one's value stays, as it is written last.
        const QString field = startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
        column.target = int(fields_.indexOf(field));
        if (column.target < 0) {
            column.target = int(fields_.size());
            fields_ << field;
        }
    }
    // Must stay last: WriteRow puts the font marks into the last value of the row.
    fields_ << QStringLiteral("FreeField");
}

QString RowsRun::CellLabel(int row) const
{
    // Brought to the form of the keys in tasksByLabel_, trimmed and in upper case, so letter case
    // does not separate tasks.
    return startup::ReplaceQuotesWithApostrophes(CellText(sheet_, row, taskColumn_)).trimmed().toUpper();
}

bool RowsRun::AskSkip(int text, const QString& title) const
{
    // No is the default button, so a hasty Enter stops the run instead of skipping the row.
    const int style = ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2;
    return ui::MsgBox(Text(text) + QStringLiteral("\n\n") + Text(7728), style, title) == ui::vbYes;
}

bool RowsRun::FindTaskByLabel(const QString& label, QString& key)
{
    const dao::Database estimate = minute_.RowsEstimate();
    if (!tasksByLabel_) {
        // The first task of that label in screen order; linked tasks receive nothing.
        tasksByLabel_.emplace();
        dao::Recordset tasks = estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        for (; !tasks.EOF_(); tasks.MoveNext()) {
            const QString taskLabel = tasks("WPRLabel").Value().toString().trimmed().toUpper();
            if (tasksByLabel_->contains(taskLabel))
                continue;
            const QString index = tasks("WPRIndex").Value().toString();
            // A task is linked when it is marked so and names a task other than itself. It is
            // stored with an empty key, which makes the look-up fail and still keeps a later task
            // of the same label from taking its place.
            const bool linked = tasks("WPRBordText02").Value().toString() == QLatin1String("LINKED") &&
                                tasks("WPRBordText01").Value().toString() != index;
            tasksByLabel_->insert(taskLabel, linked ? QString() : index);
        }
        tasks.Close();
    }
    key = tasksByLabel_->value(label);
    if (key.isEmpty())
        return false;
    dao::Recordset first =
        estimate.OpenRecordset(QStringLiteral("SELECT LineNumber FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"),
                               {key}, dao::dbOpenSnapshot);
    return !first.EOF_();
}

void RowsRun::StartBlock(const QString& key, int line, int count)
{
    // The former block must be written before its task, first line and count are replaced.
    FlushBlock();
    minute_.RowsOpenLines(key, line, count);
    blockTask_ = key;
    blockFirst_ = line;
    blockCount_ = count;
}

void RowsRun::FlushBlock()
{
    if (blockCount_ == 0)
        return;
    const int written = int(blockRows_.size());
    blockRows_.resize(std::size_t(blockCount_));
    minute_.RowsWriteLines(blockTask_, blockFirst_, fields_, blockRows_);
    blockRows_.clear();
    blockCount_ = 0;
    if (written > 0) {
        QCoreApplication::processEvents();
        minute_.RowsLookUpLines(blockTask_, blockFirst_, blockFirst_ + written - 1);
        QCoreApplication::processEvents();
    }
}

RowsRun::Outcome RowsRun::EnterTask(const QString& label, const RowRange& range, int row)
{
    QString key;
    // On a skip taskLabel_ is left alone; RowOfTask tells from this that no task was entered.
    if (!FindTaskByLabel(label, key))
        return AskSkip(8173, label + QLatin1Char(' ') + Text(7193)) ? Outcome::Going : Outcome::Stopped;
    // The task's block: its rows and the unlabelled rows among them.
    int count = 0;
    // Counts up to the next different label or the end of this range: A, blank, A, B gives 3. A
    // task that goes on in the next range keeps its label there and does not come back here.
    for (int r = row; r <= range.last; ++r, ++count) {
        const QString other = CellLabel(r);
        if (!other.isEmpty() && other != label)
            break;
    }
    // Written before the last line is asked for, which matters when the same task comes back: its
    // earlier rows are then already in place.
    FlushBlock();
    const int last = std::max(1, minute_.RowsLastLine(key));
    // With the last line at 9990, 8 rows make 9999 and are accepted; 9 make 10000 and fail the
    // run.
    if (count + last + 1 > MinuteLineLimit) {
        ui::MsgBox(Text(6851), ui::vbCritical);
        return Outcome::Failed;
    }
    if (key != minute_.RowsOpenTask())
        minute_.RowsOpenTaskMinute(key);
    StartBlock(key, last, count);
    taskLabel_ = label;
    line_ = last;
    return Outcome::Going;
}

RowsRun::Outcome RowsRun::RowOfTask(const std::vector<RowRange>& ranges, std::size_t range, int row)
{
    const QString label = CellLabel(row);
    if (label.isEmpty()) {
        if (!AskSkip(8174, Text(3231)))
            return Outcome::Stopped;
        // Cleared, so the next labelled row enters its task anew and gets a block of its own, even
        // when it is the task just left.
        taskLabel_.clear();
        return Outcome::Going;
    }
    if (label != taskLabel_) {
        if (const Outcome entered = EnterTask(label, ranges[range], row); entered != Outcome::Going)
            return entered;
        if (taskLabel_ != label) { // the row was skipped
            taskLabel_.clear();
            return Outcome::Going;
        }
    }
    WriteRow(row);
    return Outcome::Going;
}

QVariant RowsRun::FieldValue(const MappedColumn& column, int row, QString& freeField)
{
    const FieldRule& rule = column.rule;
    if (rule.kind == ValueKind::Text) {
        if (rule.styled) {
            // Marks are only set, not cleared, so one bold cell among the styled columns is enough
            // to mark the whole line. Positions count from 0.
            const sheet::Font& font = sheet_.format(row, column.col).font;
            const auto mark = [&](int position, bool on) {
                if (on)
                    freeField[position] = QLatin1Char('X');
            };
            mark(4, font.italic);
            mark(5, font.bold);
            mark(6, font.underline);
        }
        // Cut first and trimmed after, so leading blanks use up part of the length.
        return startup::ReplaceQuotesWithApostrophes(CellText(sheet_, row, column.col)).left(rule.length).trimmed();
    }
    double number = CellNumber(sheet_, row, column.col);
    // -1 lies below the range of a FreeNumber but is let through unchanged and without the notice.
    const bool minusOneKept = rule.kind == ValueKind::FreeNumber && number == -1;
    // A coefficient of 0, which an unreadable text also gives, becomes 1 quietly. One outside 0.1
    // to 5, such as 7, also becomes 1 but raises the notice at the end of the run; other numbers
    // out of range become 0.
    if (rule.kind == ValueKind::Coefficient && number == 0) {
        number = 1;
    } else if (!minusOneKept && (number < rule.low || number > rule.high)) {
        number = rule.kind == ValueKind::Coefficient ? 1 : 0;
        outOfRange_ = true;
    } else if (rule.kind == ValueKind::KindCode) {
        // The range is checked before rounding: 2.6 gives 3, but 99.4 exceeds 99 and has already
        // become 0.
        number = std::round(number);
    }
    return number;
}

void RowsRun::NoticeLockedFields()
{
    // Called for each row written but shown at the first alone; a run that writes no row says
    // nothing of locked fields.
    if (lockNoticed_)
        return;
    lockNoticed_ = true;
    for (const MappedColumn& column : columns_) {
        if (column.target >= 0)
            continue;
        const bool userColumn = column.rule.kind == ValueKind::UserNumber;
        const QString caption = userColumn ? QLatin1Char(' ') + column.caption : column.caption;
        ui::MsgBox(Text(7309) + QLatin1Char(' ') + caption + QLatin1Char(' ') + Text(7310), ui::vbInformation);
    }
}

void RowsRun::WriteRow(int row)
{
    NoticeLockedFields();
    QVariantList values(fields_.size());
    QString freeField(10, QLatin1Char(' '));
    for (const MappedColumn& column : columns_) {
        if (column.target >= 0)
            values[column.target] = FieldValue(column, row, freeField);
    }
    // Either empty or all ten characters, blanks included, since the position of a mark carries
    // its meaning.
    values.back() = freeField.trimmed().isEmpty() ? QString() : freeField;
    const auto position = std::size_t(line_ - blockFirst_);
    blockRows_.resize(std::max(blockRows_.size(), position));
    blockRows_.push_back(std::move(values));
}

bool RowsRun::Run(const std::vector<RowRange>& ranges, int rowCount)
{
    if (!HasTaskColumn()) {
        // One block takes the whole selection from the current line, so all its lines are opened
        // before the first row is read.
        line_ = minute_.RowsCurrentLine();
        StartBlock(minute_.RowsOpenTask(), line_, rowCount);
        taskLabel_.clear();
    }
    Outcome outcome = Outcome::Going;
    for (std::size_t r = 0; r < ranges.size() && outcome == Outcome::Going; ++r) {
        for (int row = ranges[r].first; row <= ranges[r].last && outcome == Outcome::Going; ++row) {
            if (HasTaskColumn()) {
                outcome = RowOfTask(ranges, r, row);
            } else {
                WriteRow(row);
            }
            ++line_;
            // The stop button is looked at every few rows: the row at hand is always finished.
            if (++rowsSinceEvents_ % RowsBetweenEvents == 0)
                QCoreApplication::processEvents();
            // Checked after each row, though a click can arrive only while events are handled. A
            // Failed outcome is not overwritten by a stop.
            if (outcome == Outcome::Going && startup::G().DialogParam14 == QLatin1String("CANCEL"))
                outcome = Outcome::Stopped;
        }
    }
    if (outcome == Outcome::Failed)
        return false;
    // Also reached after a stop: the rows gathered so far are written, and the lines opened for
    // the rest stay empty.
    FlushBlock();
    if (outOfRange_)
        ui::MsgBox(Text(1383), ui::vbInformation, Text(3232));
    return true;
}

} // namespace excelrows

QStringList RowsImportLabels(int windowSlot)
{
    QStringList labels;
    for (const int text : excelrows::FieldListTexts)
        labels << Text(text);
    for (const auto& [slot, label] : excelrows::ShownUserColumns(windowSlot))
        labels << label;
    return labels;
}

QStringList DefaultRowsMapping()
{
    QStringList labels;
    for (const int text : excelrows::DefaultMappingTexts)
        labels << Text(text);
    return labels;
}

std::vector<RowRange> ParseRowRanges(const QString& selection)
{
    // Accepts whole rows from A to IV only. Reading ends at the first part that does not fit:
    // "$A$2:$IV$5,$B$7:$C$9,$A$10:$IV$12" gives rows 2 to 5 alone.
    static const QRegularExpression part(QStringLiteral("^\\$A\\$(\\d+):\\$IV\\$(\\d+)$"));
    std::vector<RowRange> ranges;
    for (const QString& text : selection.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = part.match(text.trimmed());
        if (!match.hasMatch())
            break;
        const RowRange range{match.captured(1).toInt(), match.captured(2).toInt()};
        // Also refuses a row number too large for an int, which toInt turns into 0.
        if (range.first < 1 || range.last < range.first)
            break;
        ranges.push_back(range);
    }
    return ranges;
}

QString WholeRowsSelectionText(const sheet::Selection& selection)
{
    QStringList parts;
    // The columns of an area are dropped: B3:C4 becomes "$A$3:$IV$4", the form ParseRowRanges
    // reads.
    for (const sheet::Range& area : selection.areas)
        parts << QStringLiteral("$A$%1:$IV$%2").arg(area.row1).arg(area.row2);
    return parts.join(QLatin1Char(','));
}

// Returns true when nothing was started (no selection, no usable range, too many rows) and false
// once a run took place, even a failed one.
bool InsertExcelRowsIntoMinute(const QString& selection, sheet::Sheet& importSheet, ExcelRowsMinute& minute)
{
    if (selection.isEmpty())
        return true;
    const std::vector<RowRange> ranges = ParseRowRanges(selection);
    if (ranges.empty()) {
        ui::MsgBox(Text(5271), ui::vbExclamation);
        return true;
    }
    int rowCount = 0;
    // Overlapping ranges count their shared rows each time, just as Run writes them.
    for (const RowRange& range : ranges)
        rowCount += range.last - range.first + 1;
    excelrows::RowsRun run(importSheet, minute);
    // Without a task column the whole selection goes into the open minute: checked before any line.
    if (!run.HasTaskColumn() &&
        rowCount + minute.RowsLastLine(minute.RowsOpenTask()) + 1 > excelrows::MinuteLineLimit) {
        ui::MsgBox(Text(6851), ui::vbCritical);
        return true;
    }
    bool written = false;
    {
        ui::BusyCursor busy;
        // Cleared before the panel appears, or a "CANCEL" left from an earlier run would stop this
        // one after its first row.
        startup::G().DialogParam14.clear();
        CancelProcess panel;
        panel.show();
        try {
            // An exception leaves `written` false, so it ends like a failed run, with the lines
            // taken back.
            written = run.Run(ranges, rowCount);
        } catch (const std::exception& error) {
            // The engine's own wording stays out of the message: its number only.
            const auto* dbError = dynamic_cast<const dao::Error*>(&error);
            // An exception that does not come from the database shows the number 0.
            ui::MsgBox(Text(2535) + QLatin1Char(' ') + QString::number(dbError ? dbError->Number() : 0) +
                           QStringLiteral("\n\n") + Text(3501),
                       ui::vbCritical);
        }
    }
    const sheet::Range first = sheet::Range::cell(ranges.front().first, 1);
    importSheet.setSelection(first);
    startup::G().DialogParam14.clear();
    // Called after the inner block, when the panel and the busy cursor are gone; true tells the
    // minute that the run failed.
    minute.RowsImportEnded(!written);
    return false;
}

} // namespace transfer
