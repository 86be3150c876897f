// The bordereau's insert and delete of whole rows and of whole columns past Z.
#include "estimatewindow/SheetLayoutPart.h"

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/sheet/BordereauRows.h"
#include "estimatewindow/EstimateSession.h"
#include "startup/WindowServices.h"

namespace estimatewindow {

// The command itself is the only difference from KillMnu_Click; the context, the save mark and the
// focus come from RunBordereauRowsCommand.
void SheetLayoutPart::InsertMnu_Click()
{
    RunBordereauRowsCommand(&sheetcommands::C_Insert);
}

void SheetLayoutPart::KillMnu_Click()
{
    RunBordereauRowsCommand(&sheetcommands::C_Kill);
}

void SheetLayoutPart::RunBordereauRowsCommand(void (*command)(sheet::Workbook&, sheetcommands::BordereauRowsContext&))
{
    // The earlier value is put back at the end rather than false, so a caller already running with
    // RunningRecall set keeps it set.
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    sheetcommands::BordereauRowsContext context{
        {session_.MaxiTotalLine, session_.Options.FreeBottomLines}, session_.Options.GlobalInterligne, [this](int row) {
            // A fresh string is built for each row, so a change the call makes to it cannot reach
            // the next row.
            QString owner = QStringLiteral("XXXCHECKXXX");
            session_.Window->FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(row, owner);
        }};
    command(EstimateBook(), context);
    // The spacing left in the context by the command becomes the option's new value.
    session_.Options.GlobalInterligne = context.spacing;
    session_.RunningRecall = recall;
    Window().SetNeedToSave();
    Window().GiveFocusTOActiveControl();
}

} // namespace estimatewindow
