// The estimate window's side of the transposition of its lowest tasks into
// groups of minute lines: the task rows it reads and the rebuild after it.
#include "estimatewindow/PricingPart.h"

#include "estimatewindow/WindowFrame.h"

#include "estimatefile/EstimateSave.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/WindowSlots.h"

#include <QScopedValueRollback>

namespace estimatewindow {

// Apart from the other files of the folder, which share one unity build.
namespace transposedrows {

// The estimate sheet: a task on row position + 3; its item number, label, unit,
// quantity, unit selling price and key in these columns.
enum TransposedTaskColumn {
    TransposedFirstRow = 3,
    TransposedItemColumn = 1,
    TransposedLabelColumn = 2,
    TransposedUnitColumn = 3,
    TransposedQuantityColumn = 4,
    TransposedPriceColumn = 8,
    TransposedKeyColumn = 10
};

QString CleanCell(const sheet::Sheet& sheet, int row, int col)
{
    return startup::RemoveCarriageReturns(sheet.text(row, col).trimmed());
}

} // namespace transposedrows

std::vector<minute::TransposedTaskRow> PricingPart::FixTaskRows()
{
    using namespace transposedrows;
    std::vector<minute::TransposedTaskRow> rows;
    const sheet::Sheet& sheet = window_.EstimateBook().sheet(1);
    for (int row = TransposedFirstRow; row <= sheet.rowCount(); ++row) {
        const QString key = sheet.text(row, TransposedKeyColumn).trimmed();
        if (key.size() != minute::TaskKeyLength)
            continue;
        rows.push_back({key, CleanCell(sheet, row, TransposedItemColumn), CleanCell(sheet, row, TransposedLabelColumn),
                        CleanCell(sheet, row, TransposedUnitColumn), sheet.number(row, TransposedQuantityColumn),
                        sheet.number(row, TransposedPriceColumn)});
    }
    return rows;
}

void PricingPart::FixRebuildAfterTransposition()
{
    session_.Window->SetNeedToSave();
    // The minutes are not recalculated by the rebuild; the user's choice stays as it was.
    const QScopedValueRollback<bool> noAutoMinutes(session_.Options.DoNotCalcAutoMinutes, true);
    // Every key rebuilt from the tree, sibling numbers without gaps, as the repair does.
    session_.Window->Find<estimatefile::EstimateRepair>()->ReindexAfterRepair();
    detail::Quietly([&] { Tree().ResetTreePosition(-1, 0); });
}

} // namespace estimatewindow
