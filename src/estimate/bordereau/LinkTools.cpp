#include "estimate/bordereau/LinkTools.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/TypedPrices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"

namespace bordereau {

void SetLinkTools(toolbar::ToolBarModel& tools, qint16 envirWord)
{
    const bool linksRefused = (envirWord & 0x800) != 0;
    const auto enable = [&](const char* id, bool on) {
        if (toolbar::Tool* tool = tools.tool(QString::fromLatin1(id)))
            tool->setEnabled(on);
    };
    if (linksRefused)
        enable("ID_CreateAutoLinks", false);
    enable("ID_RemoveAllLinks", !linksRefused);
    for (const char* id : {"ID_LinkThisTask", "ID_RemoveLink", "ID_DisplayLinks"})
        enable(id, false);
}

void CopyUnitPriceToLinkedRows(startup::EstimateWindowBase& window, double price)
{
    using namespace columns;
    PricingWindow& w = PricingOf(window);
    if (BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord))
        return;
    sheet::Workbook& book = w.PricingBook();
    const int taskRow = ActiveTaskRow(book);
    if (taskRow < FirstTaskSheetRow ||
        (book.currentSheet() == BordereauSheetNumber && w.HasSubTasks(taskRow - FirstTaskSheetRow)))
        return;
    sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    const double link = tasks.number(taskRow, ColAU);
    if (link <= 0)
        return;
    for (int row = FirstTaskSheetRow; row <= tasks.lastRow() && !tasks.text(row, ColJ).isEmpty(); ++row)
        if (row != taskRow && tasks.number(row, ColAU) == link)
            tasks.setNumber(row, ColE, price);
}

} // namespace bordereau
