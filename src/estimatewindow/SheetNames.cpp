// Find, Go To and the defined names of the estimate workbook, in the task and bordereau views.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "sheetdialogs/FindDlg.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"

namespace estimatewindow {

using detail::Quietly;

// After the dialog the task of the cell reached is selected in the tree, then the tools follow the cell.
void SheetLayoutPart::FindMnu_Click()
{
    startup::G().DialogParam8.clear();
    sheetcommands::FindDlg dialog(*views_[0], true, session_.RunningRecall, frame_);
    database::RunModal(dialog);
    session_.RunningRecall = true;
    Quietly([&] {
        session_.Window->FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
        session_.Window->Find<TaskTreeService>()->ResetTreePosition(0, 0);
    });
    session_.RunningRecall = false;
    Quietly([&] { session_.Window->FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection(); });
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::GotoMnu_Click()
{
    sheetcommands::GotoCell dialog(EstimateBook().current(), frame_);
    database::RunModal(dialog);
}

void SheetLayoutPart::NameMnu_Click()
{
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    views_[0]->setEnableProtection(false);
    sheetcommands::DefineName dialog(EstimateBook().current(), frame_);
    database::RunModal(dialog);
    views_[0]->setEnableProtection(true);
}

} // namespace estimatewindow
