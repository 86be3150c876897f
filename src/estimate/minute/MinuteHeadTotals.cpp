/*
 * Rebuilds the totals on a group's head row from the stored lines instead of the sheet, so running
 * it again does not add folded figures twice. It follows the status letters that the grouped
 * display leaves on the rows, looks up the line behind each row and writes the sums back to the
 * columns shown.
 */
#include "estimate/minute/MinuteHeadTotals.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"

#include <array>
#include <optional>

namespace minute {

namespace {

const QString HeadTotalsHeadStatus = QStringLiteral("C");
const QString HeadTotalsCompanionStatus = QStringLiteral("H");
constexpr std::array<int, 5> HeadTotalSlots{SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost,
                                            SlotLineSellingPrice};

// The five totals of line (key, line); nothing when the line is missing.
std::optional<std::array<double, 5>> HeadTotalsOfLine(dao::Recordset& table, const QString& key, int line)
{
    // Seek moves the table's current record, which is why the caller keeps a bookmark.
    table.Seek(u"=", {key, line});
    if (table.NoMatch())
        return std::nullopt;
    std::array<double, 5> totals{};
    for (std::size_t i = 0; i < HeadTotalSlots.size(); ++i)
        totals[i] = table(HeadTotalSlots[i]).Value().toDouble(); // a Null selling price counts 0
    return totals;
}

} // namespace

// Returns the number of rows handled, head included, or 0 when headRow is not a group head. Row
// headRow + n is matched with line headLine + n, so both must run in step.
int ShowGroupHeadTotals(sheet::Sheet& sheet, const ColumnMap& map, dao::Recordset& table, const QString& key,
                        int headLine, int headRow, bool debugMode)
{
    const int status = map.TheIndexForGroupedStatus;
    if (status <= 0 || sheet.text(headRow, status) != HeadTotalsHeadStatus)
        return 0;
    // At either end of the table there is no current record to return to.
    const QByteArray kept = table.EOF_() || table.BOF() ? QByteArray() : table.Bookmark();
    const auto write = [&](int row, const std::array<double, 5>& values) {
        for (std::size_t i = 0; i < HeadTotalSlots.size(); ++i)
            if (const int column = map.GetTheColFromField(HeadTotalSlots[i]); column > 0)
                sheet.setNumber(row, column, values[i]);
    };
    // A missing line counts as five zeros, here and for the companions.
    std::array<double, 5> head = HeadTotalsOfLine(table, key, headLine).value_or(std::array<double, 5>{});
    int n = 1;
    for (; headRow + n <= sheet.lastRow() && sheet.text(headRow + n, status) == HeadTotalsCompanionStatus; ++n) {
        const std::array<double, 5> line = HeadTotalsOfLine(table, key, headLine + n).value_or(std::array<double, 5>{});
        // In debug mode the companions show their own totals and the head keeps only its own;
        // otherwise totals of 100, 40 and 10 become 150, 0 and 0.
        if (debugMode) {
            write(headRow + n, line);
            continue;
        }
        for (std::size_t i = 0; i < head.size(); ++i)
            head[i] += line[i];
        write(headRow + n, {});
    }
    write(headRow, head);
    if (!kept.isEmpty())
        table.setBookmark(kept);
    return n;
}

} // namespace minute
