// Go To and the defined names of the estimate workbook, in the task and bordereau views.
#include "estimatewindow/Poste.h"

#include "database/DirectoryFiles.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow {

void Poste::GotoMnu_Click()
{
    sheetcommands::GotoCell dialog(EstimateBook().current(), this);
    database::RunModal(dialog);
}

void Poste::NameMnu_Click()
{
    SetNeedToSave();
    NeedAnEnvironRefresh(true);
    views_[0]->setEnableProtection(false);
    sheetcommands::DefineName dialog(EstimateBook().current(), this);
    database::RunModal(dialog);
    views_[0]->setEnableProtection(true);
}

} // namespace estimatewindow
