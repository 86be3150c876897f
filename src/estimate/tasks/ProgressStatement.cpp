/*
 * Turns an estimate into a progress statement and back by moving figures between the quantity
 * field and the progress columns of its minute lines. TransformTracking makes the checks, asks the
 * questions and saves under a new file name; only then does ConvertStatementLines move the values,
 * drop empty lines if asked, and set the formula of the Quantity column.
 * CarryValuesIntoNewStatement is a separate entry that copies values without clearing the
 * quantity. Columns are found by caption, and a negative field number means that the column is not
 * shown.
 */
#include "estimate/tasks/ProgressStatement.h"

#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/tasks/TaskStructure.h"
#include "platform/ui/Ui.h"
#include "startup/ColumnDefinition.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <array>

namespace tasks {

using startup::Text;

namespace {

const QString StatementBreak = QStringLiteral("\r\n");
constexpr int LastStatementLine = 9999;
// Serves as index both in MinuteFieldDictionary and in the column definitions of a view, so the
// two must agree on this position.
constexpr int QuantityFieldSlot = 4;
constexpr int QuantityCaptionText = 5546;
constexpr int SumQuantityCaptionText = 8284;

// The shown progress columns of the estimate, by role (-1: none).
struct StatementColumns {
    int contracted = -1; // the first 7461 column: the value moves
    int firstTerm = -1;
    int percentage = -1;
    int secondTerm = -1;
    std::array<int, 3> others{-1, -1, -1};
    int sellingPrice = -1;
    int supplyCost = -1;
    int labourCost = -1;
};

StatementColumns FindStatementColumns(int slot)
{
    // All columns but the contracted one are looked up with this extra flag, so the two kinds of
    // lookup may differ when a caption is shown twice.
    const auto last = [slot](int caption) { return minute::ShownUserColumnField(slot, caption, true); };
    StatementColumns c;
    c.contracted = minute::ShownUserColumnField(slot, ContractedQuantityCaption);
    c.firstTerm = last(FirstTermCaption);
    c.percentage = last(PercentageCaption);
    c.secondTerm = last(SecondTermCaption);
    c.others = {last(OtherProgressCaption1), last(OtherProgressCaption2), last(OtherProgressCaption3)};
    c.sellingPrice = last(UnitSellingPriceCaption);
    c.supplyCost = last(UnitSupplyCostCaption);
    c.labourCost = last(UnitLabourCostCaption);
    return c;
}

QString StatementFieldName(int slot)
{
    // `slot` must be 0 or more: a negative one would turn into a huge index. Callers test it
    // first, or go through SetStatementField.
    return startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
}

void SetStatementField(dao::Recordset& line, int slot, const QVariant& value)
{
    // A column that is not shown is passed over, which lets callers hand in every role without
    // testing it.
    if (slot >= 0)
        line(StatementFieldName(slot)).setValue(value);
}

void ShowMissingContractedColumn()
{
    QString text = Text(7464) + QLatin1Char(' ') + Text(ContractedQuantityCaption) +
                   QStringLiteral(" dans le devis !") + StatementBreak + StatementBreak + Text(7963) + StatementBreak +
                   StatementBreak + Text(8047);
    for (int caption : {FirstTermCaption, OtherProgressCaption1, OtherProgressCaption2, OtherProgressCaption3,
                        UnitSellingPriceCaption, UnitSupplyCostCaption, UnitLabourCostCaption})
        text += StatementBreak + QString(10, QLatin1Char(' ')) + Text(caption);
    ui::MsgBox(text, ui::vbExclamation, QString());
}

// True when a costed line of a task has no forced unit selling price.
bool CostedLineWithoutSellingPrice(const dao::Database& db)
{
    dao::Recordset lines = db.OpenRecordset(
        QStringLiteral(
            "SELECT TaskIndex, LineNumber, TotalCost, FreeDouble2 FROM Minute ORDER BY TaskIndex, LineNumber"),
        {}, dao::dbOpenSnapshot);
    // The scan relies on the sort by TaskIndex: it ends at the first key starting with GL or ZZ,
    // and nothing sorted after that key is looked at.
    for (; !lines.EOF_(); lines.MoveNext()) {
        const QString key = lines(0).Value().toString();
        if (key.startsWith(QLatin1String("ZZ")) || key.startsWith(QLatin1String("GL")))
            break;
        const QVariant cost = lines(2).Value();
        const QVariant forced = lines(3).Value();
        // A line of cost 120 whose FreeDouble2 is null or 0 answers true at once. Lines numbered 0
        // or less and lines without cost do not count.
        if (lines(1).Value().toInt() > 0 && !cost.isNull() && cost.toDouble() != 0 &&
            (forced.isNull() || forced.toDouble() == 0))
            return true;
    }
    return false;
}

bool ConfirmStatementConversion(bool toWorkTrack)
{
    const QString text =
        toWorkTrack ? Text(7466) + QLatin1Char(' ') + Text(ContractedQuantityCaption)
                    : Text(7475) + QLatin1Char(' ') + Text(ContractedQuantityCaption) + QLatin1Char(' ') + Text(7476);
    // The second button is the default, so Enter answers No, and any answer but Yes refuses the
    // conversion.
    return ui::MsgBox(text + QStringLiteral("\r\r") + QStringLiteral("Confirmez vous ?"),
                      ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(7465)) == ui::vbYes;
}

// The statement's minute lines 1 to 9999, to be edited.
dao::Recordset StatementLines(ProgressStatementWindow& window)
{
    // The lines are chosen by number alone, whatever their TaskIndex.
    return window.StatementDatabase().OpenRecordset(
        QStringLiteral("SELECT * FROM Minute WHERE LineNumber >= 1 AND LineNumber <= ?"), {LastStatementLine},
        dao::dbOpenDynaset);
}

// The unit selling price, supply cost and labour cost of the line `lines` stands on, each
// only for a column shown (field 0 or more) in `columns`.
std::array<double, 3> UnitValues(ProgressStatementWindow& window, const dao::Recordset& lines,
                                 const std::array<int, 3>& columns)
{
    static constexpr std::array<const char*, 3> names{"SellingPrice", "MaterialCost", "WorkforceCost"};
    // The values follow the order of `names`, so `columns` must be given as selling price, supply
    // cost, labour cost. A column not shown leaves 0 here, and SetStatementField later skips that
    // same column.
    std::array<double, 3> values{};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (columns[i] >= 0)
            values[i] = window.StatementUnitValue(lines, QLatin1String(names[i]));
    return values;
}

// Step 13: the quantities and unit values moved between the line and its progress columns.
void MoveStatementValues(ProgressStatementWindow& window, const StatementColumns& c, bool toWorkTrack)
{
    dao::Recordset lines = StatementLines(window);
    const QString quantity = StatementFieldName(QuantityFieldSlot);
    const std::array<int, 3> units{c.sellingPrice, c.supplyCost, c.labourCost};
    for (; !lines.EOF_(); lines.MoveNext()) {
        // Read before the line is edited, while it still has its quantity. The way back needs no
        // unit values, since it only clears their columns.
        const std::array<double, 3> values = toWorkTrack ? UnitValues(window, lines, units) : std::array<double, 3>{};
        lines.Edit();
        if (toWorkTrack) {
            for (std::size_t i = 0; i < units.size(); ++i)
                SetStatementField(lines, units[i], values[i]);
            // The copy must come before the quantity is cleared, or the figure is lost. A quantity
            // of 12 becomes 0 with 12 in the contracted column; the way back restores 12 and
            // clears the column.
            SetStatementField(lines, c.contracted, lines(quantity).Value());
            lines(quantity).setValue(0);
        } else {
            // The field name is taken directly, so the contracted column must exist;
            // TransformTracking has checked this before any conversion.
            lines(quantity).setValue(lines(StatementFieldName(c.contracted)).Value());
            SetStatementField(lines, c.contracted, 0);
            for (const int unit : units)
                SetStatementField(lines, unit, 0);
        }
        // The second term is not in this list. SetStatementQuantityFormula clears it when it
        // serves in the formula, and on the way back.
        for (int slot : {c.firstTerm, c.percentage, c.others[0], c.others[1], c.others[2]})
            SetStatementField(lines, slot, 0);
        lines.Update();
    }
}

// Step 14.3: every task without sub-tasks keeps a line 1.
void GiveLeafTasksALineOne(ProgressStatementWindow& window, const dao::Database& db)
{
    // The removal of empty lines can leave a task with no line at all. Keys that are not 16
    // characters long are passed over.
    for (const QString& key : window.LeafTaskKeys()) {
        if (key.size() != 16)
            continue;
        // Each task is guarded separately, so an error on one does not keep the next from getting
        // its line.
        dao::ErrorNumberOf([&] {
            dao::Recordset found =
                db.OpenRecordset(QStringLiteral("SELECT 1 FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"), {key},
                                 dao::dbOpenSnapshot);
            if (found.EOF_())
                db.Execute(EmptyMinuteLineInsert(), {key, 1, QString()});
        });
        QCoreApplication::processEvents();
    }
}

// Step 19: the Quantity column's formula made of the progress columns, or taken away.
void SetStatementQuantityFormula(ProgressStatementWindow& window, const StatementColumns& c, bool toWorkTrack)
{
    const int slot = window.StatementSlot();
    auto& view = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    // The columns are looked up again here, with other flags than in FindStatementColumns for the
    // contracted, percentage and second-term columns, so these fields can differ from those in
    // `c`.
    const int contracted = minute::ShownUserColumnField(slot, ContractedQuantityCaption, true);
    const int firstTerm = minute::ShownUserColumnField(slot, FirstTermCaption, true);
    const int percentage = minute::ShownUserColumnField(slot, PercentageCaption);
    // A percentage column takes precedence: the second term is looked for only without one, and
    // only when a first term is shown to add it to.
    const int secondTerm =
        percentage < 0 && firstTerm >= 0 ? minute::ShownUserColumnField(slot, SecondTermCaption) : -1;
    // Without a contracted column, or without either kind of term, nothing is changed and nothing
    // is saved.
    if (contracted < 0 || (percentage < 0 && secondTerm < 0))
        return;
    const auto letters = [&](int field) {
        // The column number is the position plus 3: a field at position 5 is column 8.
        return startup::ColumnNumberToLetters(view[std::size_t(field)].PositionOfField + 3);
    };
    const dao::Database db = window.StatementDatabase();
    startup::ColumnDefinition& quantity = view[QuantityFieldSlot];
    if (toWorkTrack) {
        const int term = percentage >= 0 ? percentage : secondTerm;
        if (percentage >= 0) {
            // Every reference is to row 2. With columns K and L the formula reads K2*L2/100, so
            // 200 contracted at 25 percent gives 50.
            quantity.ColumnFormula =
                letters(contracted) + QStringLiteral("2*") + letters(percentage) + QStringLiteral("2/100");
        } else {
            // The sum form reads like M2+N2: 30 and 20 give 50. Since the quantity is now a sum,
            // its caption changes too, and the second term starts from 0 in all lines.
            quantity.ColumnFormula = letters(firstTerm) + QStringLiteral("2+") + letters(secondTerm) + QLatin1Char('2');
            quantity.ShownFieldName = Text(SumQuantityCaptionText);
            db.Execute(QStringLiteral("UPDATE Minute SET [%1] = 0").arg(StatementFieldName(secondTerm)));
        }
        // This number is the position plus 2, one less than the number used for the column's
        // letters.
        window.SetStatementQuantityColumn(qint16(view[std::size_t(term)].PositionOfField + 2));
    } else {
        // The way back undoes formula, caption and column setting together. The fields cleared
        // next come from `c`, the columns found before the conversion.
        quantity.ColumnFormula.clear();
        quantity.ShownFieldName = Text(QuantityCaptionText);
        window.SetStatementQuantityColumn(0);
        for (int field : {c.percentage, c.secondTerm})
            if (field >= 0)
                db.Execute(QStringLiteral("UPDATE Minute SET [%1] = 0").arg(StatementFieldName(field)));
    }
    window.StatementNeedsSave() = true;
    window.SaveStatement();
}

// Steps 11 to 22, once the statement has its new file.
void ConvertStatementLines(ProgressStatementWindow& window, bool toWorkTrack, bool removeEmptyLines)
{
    // The windows stay disabled until the last line, because the steps between work on lines that
    // are only partly converted, and GiveLeafTasksALineOne lets events run.
    startup::EnableEstimateWindows(false);
    const ui::BusyCursor busy;
    dao::Recordset& table = window.StatementMinuteTable();
    QByteArray position;
    // The place is kept if there is one. Both this and its return further down are guarded, so an
    // empty table, or a bookmarked line deleted meanwhile, does not stop the conversion.
    dao::ErrorNumberOf([&] {
        position = table.Bookmark();
        table.MoveFirst();
    });
    const StatementColumns columns = FindStatementColumns(window.StatementSlot());
    const dao::Database db = window.StatementDatabase();
    bool removed = false;
    {
        // The moved values and the removed lines belong together, so they share one transaction.
        minute::Transaction transaction(window.StatementWorkspace());
        MoveStatementValues(window, columns, toWorkTrack);
        // Must follow the move: the test reads the contracted column, which has only just received
        // the quantities. Run earlier, it would judge lines by the column's old content.
        if (removeEmptyLines)
            removed = RemoveLinesWithoutContractedQuantity(db, table, columns.contracted, window.KeepsHatMinuteLines());
        transaction.Commit();
    }
    if (toWorkTrack)
        window.FreezeStatementAreas();
    window.StatementIsSituation() = toWorkTrack;
    if (removed)
        GiveLeafTasksALineOne(window, db);
    window.StatementNeedsSave() = true;
    // Lowers the mark that TransformTracking raised before saving under the new name, so the save
    // that follows stores it lowered.
    window.StatementOutOfManagement() = false;
    window.SaveStatement();
    dao::ErrorNumberOf([&] { table.setBookmark(position); });
    if (removed)
        window.MarkAllTasksForRecalc();
    window.ReloadEstimateVariables();
    startup::SetGlobalPVIsWrong(true);
    if (window.StatementView() != QLatin1String("A"))
        window.ShowStatementView(QStringLiteral("B"));
    // Follows the reload so that the formula goes into the column definitions as they stand
    // afterwards. The tasks are then marked again, because the formula changes how quantities are
    // obtained.
    SetStatementQuantityFormula(window, columns, toWorkTrack);
    window.MarkAllTasksForRecalc();
    startup::SetGlobalPVIsWrong(true);
    startup::EnableEstimateWindows(true);
}

} // namespace

bool RemoveLinesWithoutContractedQuantity(const dao::Database& db, dao::Recordset& table, int contractedField,
                                          bool keepHatMinute)
{
    const QString contracted = StatementFieldName(contractedField);
    bool marked = false;
    int count = 0;
    // TotalTime serves as scratch space for the marker or the new line number, and its own content
    // is lost even when no line is removed. The caller has all tasks marked for recalculation
    // afterwards. The walk needs `table` to give the lines of a task together and in rising order.
    for (table.MoveFirst(); !table.EOF_(); table.MoveNext()) {
        const QString key = table(u"TaskIndex").Value().toString();
        if (key == minute::CopyBufferKey)
            continue;
        const int line = table(u"LineNumber").Value().toInt();
        if (line == 0 || line == 1)
            count = 0;
        if (line < 1 || line > LastStatementLine)
            continue;
        const QVariant base = table(contracted).Value();
        // The hat minute's lines stay where they are kept, numbered like the others.
        const bool empty = (base.isNull() || base.toDouble() == 0) && !(keepHatMinute && key == minute::HatMinuteKey);
        table.Edit();
        table(u"TotalTime").setValue(empty ? LineToDeleteMarker : double(++count));
        table.Update();
        marked = marked || empty;
    }
    // With no line to remove, the line numbers stay as they were.
    if (!marked)
        return false;
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TotalTime = ?"), {LineToDeleteMarker});
    // New numbers are first written as negatives, so that no line takes a number another line of
    // its task still holds; the next statement turns the sign. The copy buffer is left out because
    // the walk gave it no number.
    db.Execute(QStringLiteral("UPDATE Minute SET LineNumber = -CAST(TotalTime AS INTEGER) WHERE LineNumber >= 1 AND "
                              "LineNumber <= ? AND TaskIndex <> ?"),
               {LastStatementLine, minute::CopyBufferKey});
    db.Execute(QStringLiteral("UPDATE Minute SET LineNumber = -LineNumber WHERE LineNumber < 0"));
    return true;
}

void TransformTracking(ProgressStatementWindow& window, bool toWorkTrack)
{
    const QString view = window.StatementView();
    // Done before anything else, so that the checks and the conversion read the lines after this
    // call.
    if (view == QLatin1String("M") || view == QLatin1String("N"))
        window.CommitStatementMinute();
    const auto giveUp = [&] { window.GiveStatementFocus(); };
    if (window.TasksCarryLinks()) {
        ui::MsgBox(Text(8048), ui::vbExclamation, Text(8049));
        giveUp();
        return;
    }
    const int slot = window.StatementSlot();
    if (minute::ShownUserColumnField(slot, ContractedQuantityCaption) < 0) {
        ShowMissingContractedColumn();
        return;
    }
    // The question appears only when such a line exists, and any answer but Yes gives up.
    if (CostedLineWithoutSellingPrice(window.StatementDatabase()) &&
        ui::MsgBox(Text(8003) + StatementBreak + StatementBreak + Text(8004) + StatementBreak + StatementBreak +
                       Text(1712),
                   ui::vbYesNo | ui::vbQuestion, Text(8005)) != ui::vbYes) {
        giveUp();
        return;
    }
    // Has to stand before the conversion block, which raises this same flag itself.
    if (window.StatementNeedsSave()) {
        ui::MsgBox(Text(toWorkTrack ? 7479 : 7480), ui::vbExclamation);
        giveUp();
        return;
    }
    if (ConfirmStatementConversion(toWorkTrack)) {
        bool removeEmptyLines = false;
        if (toWorkTrack) {
            // Yes keeps the lines without a contracted quantity, No has them removed, and Cancel
            // leaves before anything has been changed.
            const int keep = ui::MsgBox(Text(7477), ui::vbYesNoCancel | ui::vbQuestion, Text(7465));
            if (keep == ui::vbCancel) {
                giveUp();
                return;
            }
            removeEmptyLines = keep == ui::vbNo;
        }
        window.StatementNeedsSave() = true;
        window.StatementOutOfManagement() = true;
        window.SaveStatement();

        startup::Globals& g = startup::G();
        // The name is kept, trimmed and in capitals, to tell afterwards whether the save really
        // went to another file.
        const QString before = startup::GetEstimateFileName(slot).trimmed().toUpper();
        // The text reaches the save through this global, which is therefore cleared right after
        // the call.
        g.DialogParam7 = QStringLiteral("/\\") + Text(toWorkTrack ? 7481 : 7482);
        startup::EnableEstimateWindows(false);
        if (view == QLatin1String("E"))
            window.LeaveStatementEnvironment();
        // StatementIsSituation still gives the state before the conversion, since
        // ConvertStatementLines changes it later.
        window.SaveStatementAs(!window.StatementIsSituation());
        g.DialogParam7.clear();
        // An unchanged name means no new file was made, so the conversion is dropped. The mark
        // raised above was saved with the estimate; it is lowered here and the estimate flagged
        // for saving again. The windows are enabled here because ConvertStatementLines, which
        // otherwise does so, is not reached.
        if (startup::GetEstimateFileName(slot).trimmed().toUpper() == before) {
            window.StatementNeedsSave() = true;
            window.StatementOutOfManagement() = false;
            startup::EnableEstimateWindows(true);
            giveUp();
            return;
        }
        ConvertStatementLines(window, toWorkTrack, removeEmptyLines);
    }
    // Reached after a conversion and also when the confirmation was refused.
    window.RefreshStatementTools();
    window.GiveStatementFocus();
}

bool CarryValuesIntoNewStatement(ProgressStatementWindow& window)
{
    const StatementColumns c = FindStatementColumns(window.StatementSlot());
    // Without a first-term column there is nowhere to carry the quantity, and no line is touched.
    if (c.firstTerm < 0)
        return false;
    dao::Recordset lines = StatementLines(window);
    const QString quantity = StatementFieldName(QuantityFieldSlot);
    for (; !lines.EOF_(); lines.MoveNext()) {
        const std::array<double, 3> values = UnitValues(window, lines, c.others);
        lines.Edit();
        // The quantity is copied and stays in its field, unlike in MoveStatementValues: a line of
        // 8 units at a selling price of 15 keeps its 8, gets 8 as first term and 15 in the first
        // of the other columns.
        SetStatementField(lines, c.firstTerm, lines(quantity).Value());
        for (std::size_t i = 0; i < values.size(); ++i)
            SetStatementField(lines, c.others[i], values[i]);
        lines.Update();
    }
    lines.Close();
    // The estimate is only flagged here; saving is left to the caller.
    window.StatementNeedsSave() = true;
    return true;
}

} // namespace tasks
