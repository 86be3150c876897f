/*
 * Brings the minute lines in scope to one progress percentage and sets their quantities to match.
 * SetProgressPercentage finds the user columns, asks the percentage through Progress, builds a
 * query for the scope, has it confirmed, then passes each record found to ApplyProgressToLine. The
 * dialog's answer travels through the globals DialogValue2 and DialogReply, which are reset before
 * the dialog runs. View M works on lines of the open minute and recalculates it at once; the other
 * views work on a task branch or the whole estimate and mark the tasks for a later recalculation.
 */
#include "estimate/minute/ProgressPercentage.h"

#include "database/DirectoryFiles.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/Progress.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <utility>

namespace minute {

using startup::Text;

namespace {

// Upper bound used when no range of lines is chosen; together with the lower bound 1 it leaves out
// lines numbered 0 or above 9999.
constexpr int ProgressLastLine = 9999;
constexpr int ProgressKeyLength = 16;
const QString ProgressRootKey = QStringLiteral("0100000000000000");

QString ProgressField(int slot)
{
    return startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
}

QString PercentText(double percent, bool decimals)
{
    return QString::number(percent, 'f', decimals ? 2 : 0);
}

// Step 5: the question of the scope; true on Yes.
bool ConfirmProgress(double percent, const QString& scope)
{
    // The ends of the scale have their own title and wording without a figure; in between the
    // figure is shown with two decimals, so 37.5 reads 37.50%. The second button is the default,
    // so Enter alone answers No.
    int title = 7931;
    QString text = Text(7930) + QLatin1Char(' ') + PercentText(percent, true) + QStringLiteral("% ");
    if (percent == 100) {
        title = 7490;
        text = Text(7487) + QLatin1Char(' ');
    } else if (percent == 0) {
        title = 7491;
        text = Text(7492) + QLatin1Char(' ');
    }
    return ui::MsgBox(text + scope, ui::vbYesNo | ui::vbDefaultButton2, Text(title)) == ui::vbYes;
}

QString MinuteScopeText(int first, int last)
{
    if (first < 1 || last < 1)
        return Text(7488);
    return Text(7922) + QLatin1Char(' ') + QString::number(first) + QLatin1Char(' ') + Text(7923) + QLatin1Char(' ') +
           QString::number(last) + QLatin1Char(')');
}

// Tells a field without a value from one that holds 0: a base of 0 still counts as a base.
bool IsEmptyValue(const QVariant& value)
{
    return value.isNull();
}

} // namespace

ProgressColumns FindProgressColumns(int slot)
{
    // The values fill ProgressColumns by position, and all four are plain ints, so this order must
    // follow the order of its fields.
    return {ShownUserColumnField(slot, BaseQuantityCaption), ShownUserColumnField(slot, SameQuantityCaption),
            ShownUserColumnField(slot, 7831, true), ShownUserColumnField(slot, PeriodQuantityCaption, true)};
}

// A percentage column takes precedence; the period column is worked out when there is none and
// both previous and period are shown. With base 200, previous 50 and 40 %, the period becomes 200
// * 40 / 100 - 50 = 30 and Quantity 80. At 0 % the period becomes -50, which takes back what was
// counted before, and Quantity 0.
void ApplyProgressToLine(dao::Recordset& line, const ProgressColumns& c, double percent)
{
    const QVariant base = line(ProgressField(c.base)).Value();
    const bool noBase = IsEmptyValue(base);
    const double b = base.toDouble();
    line.Edit();
    if (c.percentage >= 0) {
        if (percent == 0 || noBase)
            line(ProgressField(c.percentage)).setValue(0);
        else if (b > 0)
            line(ProgressField(c.percentage)).setValue(percent);
    } else if (c.previous >= 0 && c.period >= 0) {
        const QVariant previous = line(ProgressField(c.previous)).Value();
        double period = 0;
        if (percent == 0)
            period = noBase || IsEmptyValue(previous) ? 0 : -previous.toDouble();
        else if (!noBase)
            period = b * percent / 100 - (IsEmptyValue(previous) ? 0 : previous.toDouble());
        line(ProgressField(c.period)).setValue(period);
    }
    // Without a base, 0 % still gives a quantity of 0, but any other percentage empties the field
    // because there is nothing to take a share of.
    QVariant quantity = percent == 0 ? QVariant(0.0) : noBase ? QVariant() : QVariant(b * percent / 100);
    line(u"Quantity").setValue(quantity);
    line.Update();
}

void SetProgressPercentage(ProgressPercentageWindow& window)
{
    const int slot = window.ProgressSlot();
    const QString view = window.ProgressView();
    const ProgressColumns columns = FindProgressColumns(slot);
    // The base column is the one the command cannot do without; the others may be missing, and
    // then just Quantity is written.
    if (columns.base < 0) {
        ui::MsgBox(Text(7464) + QLatin1Char(' ') + Text(BaseQuantityCaption) + QStringLiteral(" dans le devis !") +
                       QStringLiteral("\r\n\r\n") + Text(7963),
                   ui::vbExclamation, QString());
        window.GiveProgressFocus();
        return;
    }
    const bool inMinute = view == QLatin1String("M");
    // Must come before SelectedLines is read, so that the question and the query both cover the
    // widened groups.
    if (inMinute)
        window.WidenSelectionToGroups();

    startup::Globals& g = startup::G();
    // Cleared first so that an "OK" left by an earlier dialog is not taken for an answer when this
    // one is cancelled.
    g.DialogValue2 = 0;
    g.DialogReply.clear();
    {
        Progress dialog;
        database::RunModal(dialog);
    }
    if (g.DialogReply != QLatin1String("OK")) {
        window.GiveProgressFocus();
        return;
    }
    const double percent = g.DialogValue2;
    g.DialogReply.clear();

    QString sql = QStringLiteral("SELECT * FROM Minute WHERE LineNumber >= ? AND LineNumber <= ?");
    QVariantList parameters;
    QString scope;
    if (inMinute) {
        auto [first, last] = window.SelectedLines();
        if (first > last)
            std::swap(first, last);
        scope = MinuteScopeText(first, last);
        if (first < 1 || last < 1) {
            first = 1;
            last = ProgressLastLine;
        }
        parameters << first << last << window.OpenProgressTask();
        sql += QStringLiteral(" AND TaskIndex = ?");
    } else {
        parameters << 1 << ProgressLastLine;
        const QString key = window.ProgressTaskKey();
        // A missing key or the root key adds no task condition, so the lines of all tasks are in
        // scope.
        if (key.size() != ProgressKeyLength || key == ProgressRootKey) {
            scope = Text(7489);
        } else {
            scope = Text(7925) + QStringLiteral(" (") + window.ProgressTaskCaption(key) + QLatin1Char(')');
            const QString prefix = startup::TaskBranchPrefix(key);
            // Matching the start of TaskIndex takes in the task and those below it. The parameters
            // are appended in the order of the question marks: line range, prefix length, prefix.
            sql += QStringLiteral(" AND substr(TaskIndex, 1, ?) = ?");
            parameters << prefix.size() << prefix;
        }
    }
    if (!ConfirmProgress(percent, scope)) {
        window.GiveProgressFocus();
        return;
    }

    startup::EnableEstimateWindows(false);
    const ui::BusyCursor busy;
    dao::Recordset& table = window.ProgressMinuteTable();
    QByteArray position;
    // The position is kept so that the window returns to its record afterwards. The error number
    // is ignored, so failing to get a bookmark does not stop the command.
    dao::ErrorNumberOf([&] { position = table.Bookmark(); });
    if (!inMinute) {
        window.MarkAllTasksForRecalc();
        startup::SetGlobalPVIsWrong(true);
    }
    const dao::Database db = window.ProgressDatabase();
    dao::Recordset lines = db.OpenRecordset(sql, parameters, dao::dbOpenDynaset);
    if (inMinute && lines.EOF_())
        ui::Beep();
    for (; !lines.EOF_(); lines.MoveNext())
        ApplyProgressToLine(lines, columns, percent);
    lines.Close();
    if (inMinute)
        window.RecalculateProgressMinute();
    dao::ErrorNumberOf([&] { table.setBookmark(position); });
    startup::EnableEstimateWindows(true);
    window.GiveProgressFocus();
}

} // namespace minute
