/*
 * Fills one column of the bordereau with formulas that add up each parent's direct sub-tasks.
 * WriteSpecialFormulas goes down the sheet and, from each parent row, searches upwards for the
 * sub-tasks, which lie above it. SpecialSumFormula then turns the rows found into the formula
 * text.
 */
#include "estimate/bordereau/SpecialFormulas.h"

#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"

#include <QStringList>

namespace bordereau {

namespace {

constexpr int SpecialFirstRow = 3;
constexpr int SpecialKeyColumn = 10;      // J
constexpr int SpecialPositionColumn = 11; // K: the task's screen position
constexpr int SpecialKeyLength = 16;
constexpr std::size_t SpecialMaxSubTasks = 257;

bool SpecialIsTaskRow(const sheet::Sheet& bill, int row)
{
    return bill.text(row, SpecialKeyColumn).size() == SpecialKeyLength;
}

} // namespace

// Rows 9 and 5 of column 27 give SUM(AA9:AA5), or AA9+AA5 with `anyBetween`; quantity row 12 makes
// the latter (AA9+AA5)*D12. `subRows` must not be empty, since its front and back are read.
QString SpecialSumFormula(int column, const std::vector<int>& subRows, bool anyBetween, int quantityRow)
{
    const QString letters = startup::ColumnNumberToLetters(column);
    QString sum;
    if (anyBetween) {
        QStringList cells;
        for (int row : subRows)
            cells << letters + QString::number(row);
        sum = cells.join(QLatin1Char('+'));
    } else {
        sum = QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(subRows.front()).arg(subRows.back());
    }
    return quantityRow > 0 ? QStringLiteral("(%1)*D%2").arg(sum).arg(quantityRow) : sum;
}

void WriteSpecialFormulas(sheet::Workbook& book, int column, bool multiply, const std::function<bool(int)>& isParent)
{
    sheet::Sheet& bill = book.sheet(2);
    const int last = bill.lastRow();
    for (int row = SpecialFirstRow; row <= last; ++row) {
        if (!SpecialIsTaskRow(bill, row) || !isParent(int(bill.number(row, SpecialPositionColumn))))
            continue;
        const int depth = startup::GetTaskIndexDepth(bill.text(row, SpecialKeyColumn));
        std::vector<int> subRows;
        for (int up = row - 1; up >= SpecialFirstRow && subRows.size() < SpecialMaxSubTasks; --up) {
            if (!SpecialIsTaskRow(bill, up))
                continue;
            const int upDepth = startup::GetTaskIndexDepth(bill.text(up, SpecialKeyColumn));
            // A row of the same or a higher level ends the branch. Deeper rows are passed over, as
            // they belong to the sum of their own parent.
            if (upDepth <= depth)
                break;
            if (upDepth == depth + 1)
                subRows.push_back(up);
        }
        if (subRows.empty())
            continue;
        // A range would also add deeper tasks lying between two sub-tasks, counting them twice. A
        // middle sub-task sets this too, so three sub-tasks always give a cell list.
        bool anyBetween = false;
        for (int r = subRows.back() + 1; r < subRows.front() && !anyBetween; ++r)
            anyBetween = SpecialIsTaskRow(bill, r);
        try {
            bill.setFormula(row, column,
                            SpecialSumFormula(column, subRows, anyBetween, multiply && depth > 1 ? row : 0));
        } catch (const sheet::Error&) {
            // A row that takes no formula is passed over.
        }
    }
}

} // namespace bordereau
