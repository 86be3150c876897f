// The bordereau's special columns: summary columns set up through their dialog, merge
// columns, and the column picked by a right click on the headings.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/sheet/ScriptInHeader.h"
#include "estimate/sheet/SpecialColumns.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCursor>

namespace estimatewindow {

using namespace detail;
using startup::G;
using startup::Text;

namespace {

constexpr int SpecialHeadingsDepth = 660; // twips below the top of the sheet
const QString SpecialColumnsPopUp = QStringLiteral("ID_PopUpSpecial");

bool IsSpecialColumn(int col)
{
    return col >= sheetcommands::FirstSpecialColumn && col <= sheetcommands::LastSpecialColumn;
}

} // namespace

void SheetLayoutPart::PickSpecialColumn(int button, int y, int col)
{
    // Other clicks leave the earlier pick as it is. There is no upper limit on the column here:
    // the commands that use the pick check it with IsSpecialColumn.
    if (button != RightMouseButton || y >= SpecialHeadingsDepth || col < sheetcommands::FirstSpecialColumn ||
        Window().TheWhereAmIString != QLatin1String("B"))
        return;
    // The pick is stored before the menu opens, because InsertSpecialCols and InsertSpecialColumn
    // read the column from this field and not from the menu.
    PickedSpecialColumn = col;
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
        bar->popUpMenu(SpecialColumnsPopUp, QCursor::pos());
}

// The dialog and this method exchange values through the globals: the header texts of rows 1 and 2
// go in as DialogParam1 and DialogParam2, and a non-empty DialogReply means confirmed. An empty
// reply returns false before the column is written or the estimate marked for saving.
bool SheetLayoutPart::AskSummaryColumn(int col)
{
    const std::size_t slot = std::size_t(Window().QuotationID);
    const auto& estimates = G().Estimates;
    // The lists are those of the window's own estimate, picked by its QuotationID; the currency
    // codes are filled in kind by kind below.
    sheetcommands::KindNameLists names{estimates.SupplyKindNames[slot], estimates.HoursRateNames[slot], {}};
    for (int kind = 0; kind < startup::KindCount; ++kind)
        names.currencies[std::size_t(kind)] = estimates.CurrencyCodes[slot][std::size_t(kind)].text();
    startup::Globals& g = G();
    const sheet::Sheet& bordereau = EstimateBook().sheet(EstimateBordereauSheet);
    g.DialogParam1 = bordereau.text(1, col);
    g.DialogParam2 = bordereau.text(2, col);
    // A reply left by an earlier dialog would otherwise be taken for a confirmation of this one.
    g.DialogReply.clear();
    sheetcommands::ScriptInHeader dialog(names, frame_);
    database::RunModal(dialog);
    if (g.DialogReply.isEmpty())
        return false;
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    sheetcommands::WriteSummaryColumn(EstimateBook().sheet(EstimateBordereauSheet), col, g.DialogParam1,
                                      g.DialogParam2);
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    session_.RunningRecall = recall;
    Window().SetNeedToSave();
    return true;
}

// Works on the column of the active cell and leaves PickedSpecialColumn alone, unlike the two
// insert commands.
void SheetLayoutPart::AssignSpecCols()
{
    const int col = EstimateBook().sheet(EstimateBordereauSheet).activeCell().col;
    if (!IsSpecialColumn(col)) {
        ui::MsgBox(Text(sheetcommands::SpecialColumnRefusedText), ui::vbInformation);
        return;
    }
    AskSummaryColumn(col);
}

void SheetLayoutPart::InsertSpecialCols()
{
    // An unsuitable pick is dropped here without a message, whereas InsertSpecialColumn tells the
    // user.
    if (!IsSpecialColumn(PickedSpecialColumn)) {
        PickedSpecialColumn = 0;
        return;
    }
    // The column is written inside AskSummaryColumn, so the protection is off for the whole dialog
    // and comes back on whether it was confirmed or cancelled.
    views_[0]->setEnableProtection(false);
    AskSummaryColumn(PickedSpecialColumn);
    views_[0]->setEnableProtection(true);
    startup::Globals& g = G();
    // After a cancel the two parameters still hold the header texts, so they are emptied here for
    // both outcomes.
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::InsertSpecialColumn(startup::MergeColumn kind, bool fromMainMenu)
{
    // A call from the main menu has no right click before it, so the active cell's column replaces
    // the pick; otherwise the column kept by PickSpecialColumn is used.
    if (fromMainMenu)
        PickedSpecialColumn = EstimateBook().sheet(EstimateBordereauSheet).activeCell().col;
    if (!IsSpecialColumn(PickedSpecialColumn)) {
        ui::MsgBox(Text(sheetcommands::SpecialColumnRefusedText), ui::vbInformation);
        PickedSpecialColumn = 0;
        Window().GiveFocusTOActiveControl();
        return;
    }
    views_[0]->setEnableProtection(false);
    // RunningRecall is set while the sheet is written and then returned to its former value, as in
    // AskSummaryColumn.
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    sheetcommands::WriteMergeColumn(EstimateBook().sheet(EstimateBordereauSheet), PickedSpecialColumn, kind);
    session_.RunningRecall = recall;
    views_[0]->setEnableProtection(true);
    Window().SetNeedToSave();
    Window().GiveFocusTOActiveControl();
}

} // namespace estimatewindow
