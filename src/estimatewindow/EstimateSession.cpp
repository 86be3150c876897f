/*
 * Finds the key of the task the user stands on by reading the estimate workbook, and gathers from
 * the session what the row writer needs. Both only read the session; the task lookup needs Window
 * and the first workbook to be in place.
 */
#include "estimatewindow/EstimateSession.h"

#include "platform/sheet/Workbook.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

// Constructor and destructor are defined here, where Workbook is a complete type: the header only
// declares it, and the unique_ptr members need the full type to delete it.
EstimateSession::EstimateSession() = default;
EstimateSession::~EstimateSession() = default;

QString EstimateSession::SheetTaskKey() const
{
    constexpr int KeyColumn = 10;
    constexpr int TaskRowColumn = 12;
    constexpr int FirstBordereauRow = 3;
    const sheet::Workbook& book = *Workbooks[0];
    const sheet::Sheet& tasks = book.sheet(1);
    if (Window->TheWhereAmIString == QLatin1String("A"))
        return tasks.text(tasks.activeCell().row, KeyColumn);
    const sheet::Sheet& bordereau = book.sheet(2);
    // Climbs from the active row to the nearest one with a key, whose column 12 gives the
    // task-sheet row to read. With rows 7 and 8 blank and 5 in column 12 of row 6, row 8 yields
    // the key in task row 5. Rows 1 and 2 never enter the loop.
    for (int row = bordereau.activeCell().row; row >= FirstBordereauRow; --row)
        if (!bordereau.text(row, KeyColumn).trimmed().isEmpty())
            return tasks.text(int(bordereau.number(row, TaskRowColumn)), KeyColumn);
    return {};
}

// Takes the options as they stand at the call, so settings obtained earlier should be fetched
// again after an option changes.
bordereau::RowWriterSettings RowWriterSettingsOf(const EstimateSession& session)
{
    bordereau::RowWriterSettings row;
    row.EnvirWord = session.Options.EnvirWord;
    row.EHPrintWord = session.Options.EHPrintWord;
    row.SharedBordereauCoeff = session.Options.SharedBordereauCoeff;
    row.ForcedCellsColor = session.Options.ForcedCellsColor;
    row.UnForcedCellsColor = session.Options.UnForcedCellsColor;
    row.RoundedQtyInBordereau = session.Options.RoundedQtyInBordereau;
    row.FirstTaskRowWritten = session.firstTaskRowWritten_;
    return row;
}

} // namespace estimatewindow
