/*
 * Handles tasks that share a link number in column AU of the task sheet: it sets the toolbar
 * tools, spreads a unit price over the group and draws lines between its members. The searches run
 * down the task sheet from its first task row to the first row with an empty column J. Marks go on
 * the sheet being shown, so task rows are first turned into rows of that sheet. DrawLinkMarks
 * clears earlier marks through DeleteLinkedLines, which knows them by their object name.
 */
#include "estimate/bordereau/LinkTools.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/TypedPrices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"

#include <vector>

namespace bordereau {

namespace {

// The name tells these marks from other lines on the sheet; marks drawn under another name would
// no longer be found for deletion.
const QString LinkMarkName = QStringLiteral("LinkMark");
constexpr qint32 LinksRefusedBit = 0x800;
constexpr sheet::Color LinkMarkColour = 0x0000FF; // red
constexpr double LinkMarkColumn = 0.5;            // in the middle of column A

// The row of the sheet shown that holds the task of task-sheet row `taskRow`.
int ShownRowOfTask(const sheet::Workbook& book, int taskRow)
{
    // For the bordereau the row comes from column M of the task row; DrawLinkMarks skips results
    // below 1.
    return book.currentSheet() == TaskSheetNumber ? taskRow
                                                  : int(book.sheet(TaskSheetNumber).number(taskRow, columns::ColM));
}

} // namespace

void SetLinkTools(toolbar::ToolBarModel& tools, qint16 envirWord)
{
    const bool linksRefused = (envirWord & 0x800) != 0;
    const auto enable = [&](const char* id, bool on) {
        // A toolbar without this tool gives null, and the tool is then passed over.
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
    // On the bordereau a task with subtasks is left out; HasSubTasks takes a position counted from
    // 0, hence the subtraction.
    if (taskRow < FirstTaskSheetRow ||
        (book.currentSheet() == BordereauSheetNumber && w.HasSubTasks(taskRow - FirstTaskSheetRow)))
        return;
    sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    const double link = tasks.number(taskRow, ColAU);
    // Zero means unlinked. Without this exit every other task with 0 would match and receive the
    // price.
    if (link <= 0)
        return;
    for (int row = FirstTaskSheetRow; row <= tasks.lastRow() && !tasks.text(row, columns::ColJ).isEmpty(); ++row)
        if (row != taskRow && tasks.number(row, ColAU) == link)
            tasks.setNumber(row, ColE, price);
}

void DrawLinkMarks(sheet::Workbook& book, int linkedTaskRow, double linkNumber, qint32 envirWord)
{
    if ((envirWord & LinksRefusedBit) || linkedTaskRow < FirstTaskSheetRow || linkNumber <= 0 ||
        (book.currentSheet() != TaskSheetNumber && book.currentSheet() != BordereauSheetNumber))
        return;
    // Clears both sheets first, so repeated calls do not pile up lines. No force is needed, as the
    // option bit was tested above.
    DeleteLinkedLines(book, envirWord, false);
    const sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    sheet::Sheet& shown = book.current();
    const int from = ShownRowOfTask(book, linkedTaskRow);
    for (int row = FirstTaskSheetRow; row <= tasks.lastRow() && !tasks.text(row, columns::ColJ).isEmpty(); ++row) {
        const int to = ShownRowOfTask(book, row);
        if (row == linkedTaskRow || tasks.number(row, columns::ColAU) != linkNumber || from < 1 || to < 1)
            continue;
        sheet::DrawingObject mark;
        mark.kind = sheet::DrawingObject::Kind::Line;
        mark.name = LinkMarkName;
        mark.x1 = mark.x2 = LinkMarkColumn;
        // Half a row back is the middle of the row: a line from row 5 to row 9 runs from 4.5 to
        // 8.5.
        mark.y1 = from - 0.5;
        mark.y2 = to - 0.5;
        mark.lineColor = LinkMarkColour;
        shown.addObject(mark);
    }
}

void DeleteLinkedLines(sheet::Workbook& book, qint32 envirWord, bool force)
{
    if ((envirWord & LinksRefusedBit) && !force)
        return;
    for (int number : {TaskSheetNumber, BordereauSheetNumber}) {
        // The workbook may have no bordereau sheet yet.
        if (number > book.sheetCount())
            continue;
        sheet::Sheet& page = book.sheet(number);
        // The ids are gathered first, because deleting inside the loop would change the list being
        // walked.
        std::vector<int> marks;
        for (const sheet::DrawingObject& object : page.objects())
            if (object.kind == sheet::DrawingObject::Kind::Line && object.name == LinkMarkName)
                marks.push_back(object.id);
        for (int id : marks)
            page.deleteObject(id);
    }
}

} // namespace bordereau
