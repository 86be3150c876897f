// Go To and the defined names of the estimate workbook, in the task and bordereau views.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"
#include "estimatewindow/EstimateSession.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

void SheetLayoutPart::GotoMnu_Click()
{
    sheetcommands::GotoCell dialog(host_.EstimateBook().current(), frame_);
    database::RunModal(dialog);
}

void SheetLayoutPart::NameMnu_Click()
{
    Window().SetNeedToSave();
    host_.NeedAnEnvironRefresh(true);
    views_[0]->setEnableProtection(false);
    sheetcommands::DefineName dialog(host_.EstimateBook().current(), frame_);
    database::RunModal(dialog);
    views_[0]->setEnableProtection(true);
}

} // namespace estimatewindow
