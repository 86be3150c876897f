/*
 * Replaces the formulas of up to three areas named in the options by their current values, in the
 * environment workbook or in the bill of quantities of the task workbook. Each area is selected,
 * recalculated, pasted onto itself as values and protected again. This moves the current sheet and
 * the selection, so the places of both workbooks are noted first and put back at the end. An area
 * that fails shows a message and the next one follows.
 */
#include "estimate/environment/EnvironmentFreeze.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <array>

namespace environment {

namespace {

using startup::Text;

constexpr int TaskBordereauSheet = 2;

// Where a workbook was: its current sheet and that sheet's selection.
struct FreezePlace {
    int sheet = 1;
    sheet::Selection selection;
};

FreezePlace PlaceOf(sheet::Workbook& book)
{
    return {book.currentSheet(), book.current().selection()};
}

// The sheet comes first, because the selection is set on whichever sheet is current.
void SetPlace(sheet::Workbook& book, const FreezePlace& place)
{
    book.setCurrentSheet(place.sheet);
    book.current().setSelection(place.selection);
}

// The area's formulas become their values; locked on request. The protection is on afterwards.
void FreezeArea(sheet::Workbook& book, int sheetNumber, const QString& area, bool lock)
{
    book.setCurrentSheet(sheetNumber);
    sheet::Sheet& s = book.current();
    // The sheet itself turns the area's text into a selection, which is read back as an ordered
    // range.
    s.setSelectionText(area);
    const sheet::Range range = s.selection().areas.front().normalized();
    s.setProtected(false);
    // Recalculated just before the copy, since a value that is out of date would be kept for good
    // once its formula is gone.
    book.recalc();
    sheet::PasteRange(s, sheet::CopyRange(s, range), range.row1, range.col1, sheet::PasteKind::Values);
    // Without the request the cells keep the lock they had; nothing is unlocked here.
    if (lock)
        s.modifyFormat(range, [](sheet::CellFormat& f) { f.locked = true; });
    s.setProtected(true);
}

} // namespace

void FreezeSharedAreas(EnvironmentWindow& window, sheet::Workbook& tasks)
{
    const estimatefile::EstimateOptions& o = window.EnvironOptions();
    sheet::Workbook& environ = window.EnvironWorkbook();
    const FreezePlace environPlace = PlaceOf(environ);
    const FreezePlace taskPlace = PlaceOf(tasks);
    const int frozenRows = tasks.sheet(TaskBordereauSheet).frozenRows();
    const int frozenCols = tasks.sheet(TaskBordereauSheet).frozenCols();
    // The frozen panes are taken off during the work and restored from the two saved counts before
    // the selection is put back.
    tasks.sheet(TaskBordereauSheet).setFrozen(0, 0);
    const std::array<std::tuple<QString, int, bool>, 3> settings{
        std::tuple{o.SharedArea1ToFreeze.trimmed(), int(o.SharedSheet1ToFreeze), o.SharedLockArea1},
        std::tuple{o.SharedArea2ToFreeze.trimmed(), int(o.SharedSheet2ToFreeze), o.SharedLockArea2},
        std::tuple{o.SharedArea3ToFreeze.trimmed(), int(o.SharedSheet3ToFreeze), o.SharedLockArea3}};
    for (const auto& [area, sheetNumber, lock] : settings) {
        if (area.isEmpty())
            continue;
        // The setting's number picks the workbook: a free sheet is taken from the environment,
        // BordereauFreezeSheet stands for sheet 2 of the task workbook, and other numbers are
        // passed over.
        const bool onEnviron = sheetNumber == FreeSheet || (sheetNumber >= FirstFreeSheet && sheetNumber <= SheetCount);
        if (!onEnviron && sheetNumber != BordereauFreezeSheet)
            continue;
        try {
            if (onEnviron)
                FreezeArea(environ, sheetNumber, area, lock);
            else
                FreezeArea(tasks, TaskBordereauSheet, area, lock);
        } catch (const std::exception& error) {
            const QString where = onEnviron ? environ.sheet(sheetNumber).name() + QLatin1Char('!') + area : area;
            ui::MsgBox(Text(onEnviron ? 7500 : 7793) + QLatin1Char(' ') + where + QStringLiteral("\r\r") +
                           QString::fromUtf8(error.what()),
                       ui::vbCritical);
        }
        // Also reached after an error, as FreezeArea may have changed the sheet before it threw.
        window.Base().SetNeedToSave();
        if (onEnviron) {
            window.UnloadIsOverFlag() = false;
            window.RecordEnvironSheetFlag() = true;
        }
    }
    tasks.sheet(TaskBordereauSheet).setFrozen(frozenRows, frozenCols);
    SetPlace(tasks, taskPlace);
    SetPlace(environ, environPlace);
}

} // namespace environment
