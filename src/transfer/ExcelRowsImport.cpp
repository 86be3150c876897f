#include "transfer/ExcelRowsImport.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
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
constexpr int FirstUserSlot = 36;
constexpr int LastUserSlot = 95;
constexpr int LockedEntry = 2;
constexpr int MappingRow = 1;
const QString NoTaskYet = QStringLiteral("~~~~~~");

enum class ValueKind { Text, Number, Coefficient, KindCode, FreeNumber, UserNumber };

// One field a mapping-row label fills.
struct FieldRule {
    int text;          // the label's entry
    int slot;          // the minute field
    ValueKind kind;
    int length = 0;    // texts: at most so many characters
    double low = 0;    // numbers: the range kept
    double high = 0;
    int substitute = -1; // index in RowsSubstitutionSlots
    bool styled = false; // the source cell's font marks the line
};

// In the order the fields are written.
const std::vector<FieldRule>& FieldRules()
{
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
constexpr int FieldListTexts[] = {654, 716, 700, 647, 684, 713, 708, 665, 709,
                                  714, 664, 705, 659, 657, 641, 8172, 698, 7307};
constexpr int DefaultMappingTexts[] = {654, 716, 700, 647, 684, 713, 708, 665,
                                       709, 714, 664, 705, 659, 657, 641, 698};

QString UserColumnLabel(const QString& caption)
{
    return QLatin1Char('[') + caption + QStringLiteral("] - ") + Text(UserColumnText);
}

// The user columns shown without formula: slot and label.
std::vector<std::pair<int, QString>> ShownUserColumns(int windowSlot)
{
    std::vector<std::pair<int, QString>> columns;
    const auto& defs = startup::G().Estimates.ViewColumnDefs;
    if (windowSlot < 0 || std::size_t(windowSlot) >= defs.size())
        return columns;
    for (int slot = FirstUserSlot; slot <= LastUserSlot; ++slot) {
        const startup::ColumnDefinition& def = defs[std::size_t(windowSlot)][std::size_t(slot)];
        if (def.PositionOfField > 0 && def.ColumnFormula.isEmpty())
            columns.emplace_back(slot, UserColumnLabel(def.ShownFieldName));
    }
    return columns;
}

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
    QString text = value.asText().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : 0;
}

// A column of the sheet and the field its label names.
struct MappedColumn {
    int col = 0;
    FieldRule rule;
    QString caption;
};

class RowsRun {
public:
    RowsRun(sheet::Sheet& sheet, ExcelRowsMinute& minute) : sheet_(sheet), minute_(minute), slot_(minute.RowsWindowSlot())
    {
        MapColumns();
    }

    bool HasTaskColumn() const { return taskColumn_ > 0; }
    // False when the run failed: what it wrote must be taken back.
    bool Run(const std::vector<RowRange>& ranges, int rowCount);

private:
    enum class Outcome { Going, Stopped, Failed };

    void MapColumns();
    Outcome RowOfTask(const std::vector<RowRange>& ranges, std::size_t range, int row);
    Outcome EnterTask(const QString& label, const RowRange& range, int row);
    bool WriteRow(int row);
    void WriteField(dao::Recordset& lines, const MappedColumn& column, int row, QString& freeField);
    QString CellLabel(int row) const;
    bool AskSkip(int text, const QString& title) const;
    bool FindTaskByLabel(const QString& label, QString& key);

    sheet::Sheet& sheet_;
    ExcelRowsMinute& minute_;
    int slot_;
    int taskColumn_ = 0;
    std::vector<MappedColumn> columns_;
    std::vector<int> substitutes_;
    dao::Recordset lines_;
    QString task_;
    QString taskLabel_ = NoTaskYet;
    int line_ = 0;
    bool outOfRange_ = false;
    QHash<QString, bool> noticed_;
    std::optional<QHash<QString, QString>> tasksByLabel_;
};

void RowsRun::MapColumns()
{
    const int lastCol = std::max(1, sheet_.lastCol());
    QHash<QString, int> columnOf;
    for (int col = lastCol; col >= 1; --col)
        columnOf.insert(sheet_.text(MappingRow, col).trimmed().toUpper(), col);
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
    substitutes_ = minute_.RowsSubstitutionSlots();
}

QString RowsRun::CellLabel(int row) const
{
    return startup::ReplaceQuotesWithApostrophes(sheet_.text(row, taskColumn_)).trimmed().toUpper();
}

bool RowsRun::AskSkip(int text, const QString& title) const
{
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
            const bool linked = tasks("WPRBordText02").Value().toString() == QLatin1String("LINKED") &&
                                tasks("WPRBordText01").Value().toString() != index;
            tasksByLabel_->insert(taskLabel, linked ? QString() : index);
        }
        tasks.Close();
    }
    key = tasksByLabel_->value(label);
    if (key.isEmpty())
        return false;
    lines_.Seek("=", {key, 1});
    return !lines_.NoMatch();
}

RowsRun::Outcome RowsRun::EnterTask(const QString& label, const RowRange& range, int row)
{
    QString key;
    if (!FindTaskByLabel(label, key))
        return AskSkip(8173, label + QLatin1Char(' ') + Text(7193)) ? Outcome::Going : Outcome::Stopped;
    // The task's block: its rows and the unlabelled rows among them.
    int count = 0;
    for (int r = row; r <= range.last; ++r, ++count) {
        const QString other = CellLabel(r);
        if (!other.isEmpty() && other != label)
            break;
    }
    const int last = std::max(1, minute_.RowsLastLine(key));
    if (count + last + 1 > MinuteLineLimit) {
        ui::MsgBox(Text(6851), ui::vbCritical);
        return Outcome::Failed;
    }
    if (key != minute_.RowsOpenTask())
        minute_.RowsOpenTaskMinute(key);
    minute_.RowsInsertLines(key, last, count);
    task_ = key;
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
    return WriteRow(row) ? Outcome::Going : Outcome::Failed;
}

void RowsRun::WriteField(dao::Recordset& lines, const MappedColumn& column, int row, QString& freeField)
{
    const FieldRule& rule = column.rule;
    const bool userColumn = rule.kind == ValueKind::UserNumber;
    if (IsLockedField(slot_, rule.slot)) {
        if (!noticed_.contains(column.caption)) {
            noticed_.insert(column.caption, true);
            const QString caption = userColumn ? QLatin1Char(' ') + column.caption : column.caption;
            ui::MsgBox(Text(7309) + QLatin1Char(' ') + caption + QLatin1Char(' ') + Text(7310), ui::vbInformation);
        }
        return;
    }
    int slot = rule.slot;
    if (rule.substitute >= 0 && std::size_t(rule.substitute) < substitutes_.size() &&
        substitutes_[std::size_t(rule.substitute)] >= 1)
        slot = substitutes_[std::size_t(rule.substitute)];
    const QString field = startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
    if (rule.kind == ValueKind::Text) {
        const QString text =
            startup::ReplaceQuotesWithApostrophes(sheet_.text(row, column.col)).left(rule.length).trimmed();
        lines(field).setValue(text);
        if (rule.styled) {
            const sheet::Font& font = sheet_.format(row, column.col).font;
            const auto mark = [&](int position, bool on) {
                if (on)
                    freeField[position] = QLatin1Char('X');
            };
            mark(4, font.italic);
            mark(5, font.bold);
            mark(6, font.underline);
        }
        return;
    }
    double number = CellNumber(sheet_, row, column.col);
    const bool minusOneKept = rule.kind == ValueKind::FreeNumber && number == -1;
    if (rule.kind == ValueKind::Coefficient && number == 0) {
        number = 1;
    } else if (!minusOneKept && (number < rule.low || number > rule.high)) {
        number = rule.kind == ValueKind::Coefficient ? 1 : 0;
        outOfRange_ = true;
    } else if (rule.kind == ValueKind::KindCode) {
        number = std::round(number);
    }
    lines(field).setValue(number);
}

bool RowsRun::WriteRow(int row)
{
    lines_.Seek("=", {task_, line_});
    if (lines_.NoMatch()) {
        ui::MsgBox(Text(2467) + QLatin1Char(' ') + QString::number(row) + QStringLiteral("\n\n") + Text(3501),
                   ui::vbExclamation, Text(3231));
        return false;
    }
    lines_.Edit();
    QString freeField = lines_("FreeField").Value().toString().leftJustified(10, QLatin1Char(' '), true);
    const QString before = freeField;
    for (const MappedColumn& column : columns_)
        WriteField(lines_, column, row, freeField);
    if (freeField != before)
        lines_("FreeField").setValue(freeField);
    lines_.Update();
    return true;
}

bool RowsRun::Run(const std::vector<RowRange>& ranges, int rowCount)
{
    const dao::Database estimate = minute_.RowsEstimate();
    lines_ = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines_.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    if (!HasTaskColumn()) {
        task_ = minute_.RowsOpenTask();
        line_ = minute_.RowsCurrentLine();
        minute_.RowsInsertLines(task_, line_, rowCount);
        taskLabel_.clear();
    }
    Outcome outcome = Outcome::Going;
    for (std::size_t r = 0; r < ranges.size() && outcome == Outcome::Going; ++r) {
        for (int row = ranges[r].first; row <= ranges[r].last && outcome == Outcome::Going; ++row) {
            if (HasTaskColumn())
                outcome = RowOfTask(ranges, r, row);
            else
                outcome = WriteRow(row) ? Outcome::Going : Outcome::Failed;
            ++line_;
            QCoreApplication::processEvents();
            if (outcome == Outcome::Going && startup::G().DialogParam14 == QLatin1String("CANCEL"))
                outcome = Outcome::Stopped;
        }
    }
    lines_.Close();
    if (outcome != Outcome::Failed && outOfRange_)
        ui::MsgBox(Text(1383), ui::vbInformation, Text(3232));
    return outcome != Outcome::Failed;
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
    static const QRegularExpression part(QStringLiteral("^\\$A\\$(\\d+):\\$IV\\$(\\d+)$"));
    std::vector<RowRange> ranges;
    for (const QString& text : selection.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = part.match(text.trimmed());
        if (!match.hasMatch())
            break;
        const RowRange range{match.captured(1).toInt(), match.captured(2).toInt()};
        if (range.first < 1 || range.last < range.first)
            break;
        ranges.push_back(range);
    }
    return ranges;
}

QString WholeRowsSelectionText(const sheet::Selection& selection)
{
    QStringList parts;
    for (const sheet::Range& area : selection.areas)
        parts << QStringLiteral("$A$%1:$IV$%2").arg(area.row1).arg(area.row2);
    return parts.join(QLatin1Char(','));
}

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
        startup::G().DialogParam14.clear();
        CancelProcess panel;
        panel.show();
        try {
            written = run.Run(ranges, rowCount);
        } catch (const std::exception& error) {
            // The engine's own wording stays out of the message: its number only.
            const auto* dbError = dynamic_cast<const dao::Error*>(&error);
            ui::MsgBox(Text(2535) + QLatin1Char(' ') + QString::number(dbError ? dbError->Number() : 0) +
                           QStringLiteral("\n\n") + Text(3501),
                       ui::vbCritical);
        }
    }
    const sheet::Range first = sheet::Range::cell(ranges.front().first, 1);
    importSheet.setSelection(first);
    startup::G().DialogParam14.clear();
    minute.RowsImportEnded(!written);
    return false;
}

} // namespace transfer
