#include "estimate/environment/EnvironmentClipboard.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <algorithm>
#include <vector>

namespace environment {

namespace {

using startup::Text;

struct CoefficientColumns {
    int factor = 0;
    int coefficient = 0;
};

// The factor and coefficient columns of a price-mode page, none elsewhere.
CoefficientColumns CoefficientColumnsOf(int sheetNumber)
{
    if (sheetNumber == LabourSheet)
        return {9, 10};
    if (sheetNumber == SupplySheet)
        return {7, 8};
    return {};
}

QString RowText(const char* pattern, int row, const QString& summary)
{
    return QString::fromLatin1(pattern)
        .replace(QLatin1String("#"), QString::number(row))
        .replace(QLatin1String("S!"), summary);
}

// The automatic coefficient of a kind row in price mode 1, back after a Delete.
void RestoreAutomaticCoefficient(sheet::Workbook& book, int sheetNumber, int row)
{
    sheet::Sheet& s = book.sheet(sheetNumber);
    const CoefficientColumns cols = CoefficientColumnsOf(sheetNumber);
    const bool labour = sheetNumber == LabourSheet;
    const QString summary = SheetReference(GetEnvironSheet2Name(book));
    s.setProtected(true);
    s.setNumber(row, cols.factor, 100);
    FillRange(s, sheet::Range::cell(row, cols.factor), NoFillColour);
    FillRange(s, sheet::Range::cell(row, cols.coefficient), LightGreen);
    s.modifyFormat(sheet::Range::cell(row, cols.coefficient), [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 200;
        f.font.bold = f.font.italic = false;
        f.font.color = 0;
    });
    s.setFormula(row, cols.coefficient,
                 RowText(labour ? "IF(C#<>0,K#/C#,S!C10)" : "IF(C#<>0,I#/C#,S!C10)", row, summary));
    if (labour) {
        s.setNumber(row, 15, 0);
        s.setFormula(row, 11, RowText("(L#*$L$111)+C#", row, summary));
        s.setFormula(row, 12, RowText("I#*C#*(S!$C$10-1.0000001)", row, summary));
    } else {
        s.setNumber(row, 13, 0);
        s.setFormula(row, 9, RowText("(J#*$J$111)+C#", row, summary));
        s.setFormula(row, 10, RowText("G#*C#*(S!$C$10-1.0000001)", row, summary));
    }
    RewriteEnvironRowFormulas(book, Dispatch, labour, row);
}

// Cells written by an edit command are left unlocked.
void UnlockedAfter(sheet::Sheet& s, const sheet::Range& range)
{
    LockRange(s, range, false);
}

// ClearAllData in view E; throws what the workbook refuses.
void ClearAllUnderProtection(EnvironmentWindow& window)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    sheet::Sheet& s = book.current();
    s.setProtected(true);
    if (s.selection().areas.empty())
        return;
    const sheet::Range range = s.selection().areas.front().normalized();
    if (range.row1 == 1 && range.col1 == 1 && range.row2 >= sheet::MaxRows && range.col2 >= sheet::MaxCols &&
        book.currentSheet() != SummarySheet) {
        s.setProtected(false);
        s.setFrozen(0, 0);
        s.clear(range, sheet::ClearKind::All);
        UnlockedAfter(s, range);
        s.setProtected(true);
        window.Base().SetNeedToSave();
        return;
    }
    // Under protection: locked cells keep their content.
    for (int r = range.row1; r <= std::min(range.row2, s.lastRow()); ++r)
        for (int c = range.col1; c <= std::min(range.col2, s.lastCol()); ++c)
            if (s.canEdit(r, c))
                s.clear(sheet::Range::cell(r, c), sheet::ClearKind::All);
    UnlockedAfter(s, range);
    window.Base().SetNeedToSave();
}

} // namespace

void EC_Clear(EnvironmentWindow& window)
{
    startup::EstimateWindowBase& base = window.Base();
    base.SetNeedToSave();
    sheet::Workbook& book = window.EnvironWorkbook();
    sheet::Sheet& s = book.current();
    const bool wasProtected = s.isProtected();
    if (s.selection().areas.empty()) {
        s.setProtected(false);
        for (int id : std::vector<int>(s.selectedObjects()))
            s.deleteObject(id);
        s.setProtected(wasProtected);
        return;
    }
    const sheet::Range range = s.selection().areas.front().normalized();
    const CoefficientColumns cols = CoefficientColumnsOf(book.currentSheet());
    if (window.EnvironOptions().PVMode == Dispatch && cols.coefficient != 0 && range.row1 == range.row2 &&
        range.col1 == range.col2 && range.col1 == cols.coefficient && range.row1 >= FirstKindRow &&
        range.row1 <= LastKindRow) {
        RestoreAutomaticCoefficient(book, book.currentSheet(), range.row1);
        base.GiveFocusTOActiveControl();
        return;
    }
    // Under protection a locked cell keeps its content: the clear is refused as a whole.
    for (int r = range.row1; r <= std::min(range.row2, s.lastRow()); ++r)
        for (int c = range.col1; c <= std::min(range.col2, s.lastCol()); ++c)
            if (!s.canEdit(r, c)) {
                ui::MsgBox(Text(3129), ui::vbExclamation);
                base.EGiveFocusToGrid();
                return;
            }
    s.clear(range, sheet::ClearKind::Contents);
    UnlockedAfter(s, range);
    base.EGiveFocusToGrid();
}

void ClearAllEnviron(EnvironmentWindow& window)
{
    try {
        ClearAllUnderProtection(window);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3128), ui::vbExclamation);
    }
}

} // namespace environment
