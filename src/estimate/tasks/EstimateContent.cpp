/*
 * Copies the tasks and minute lines of one estimate over another's, and compares an estimate's
 * workbook with its task records. The comparison walks the records in screen order beside the rows
 * of both sheets and stops at the first row that disagrees.
 */
#include "estimate/tasks/EstimateContent.h"

#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/sheet/Workbook.h"

namespace tasks {

void ReplaceWholeContent(const TaskStore& estimate, const dao::Database& source, minute::WriteSteps& writes)
{
    minute::Transaction transaction(estimate.workspace);
    for (const char* table : {"WordProc", "Minute"}) {
        writes.Run(estimate.database, QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
        minute::CopyRows(source, estimate.database, QLatin1String(table), QStringLiteral("1 = 1"), {}, {}, writes);
    }
    transaction.Commit();
}

namespace {

QString RowDescription(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, 1) + QStringLiteral(" - ") + sheet.text(row, 2);
}

} // namespace

BordereauCheck CheckBordereauMatchesTree(const sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree)
{
    BordereauCheck check;
    try {
        const sheet::Sheet& tasksSheet = book.sheet(1);
        const sheet::Sheet& bordereau = book.sheet(2);
        const int grandTotalRow = int(bordereau.number(1, 13));
        KeepingPlace(records, [&] {
            records.setIndex(QStringLiteral("ScreenIndex"));
            // Kept across tasks and moved forward only, so the bordereau is read once from top to
            // bottom; a key that stands above the previous one's row counts as missing.
            int searchRow = 3;
            for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
                const int position = records("WPRPosOnScreen").Value().toInt();
                if (position >= BufferPositionOffset)
                    break;
                const QString key = records("WPRIndex").Value().toString();
                const int row = position + 3;
                if (tasksSheet.text(row, 10) != key) {
                    check = {true, RowDescription(tasksSheet, row)};
                    return;
                }
                if (tree.hasChildren(position) || records("WPRIsAnOption").Value().toInt() != 0)
                    continue;
                while (searchRow <= grandTotalRow && bordereau.text(searchRow, 10) != key)
                    ++searchRow;
                if (searchRow > grandTotalRow) {
                    // A failed search ends one row past the grand total, so the row described is
                    // pulled back: with the total on row 20, searchRow is 21 and row 20 is
                    // reported. The floor of 3 keeps clear of the headings.
                    check = {true, RowDescription(bordereau, std::min(searchRow, std::max(grandTotalRow, 3)))};
                    return;
                }
            }
        });
    } catch (const std::exception&) {
        check.mismatch = true;
    }
    return check;
}

} // namespace tasks
