// A minute line's calculation workbook shown in the composition in place of
// its group's own.
#include "groups/GroupComposition.h"
#include "groups/GroupWorkbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QTimer>

namespace groups {

bool GroupComposition::ShowRetrievedWorkbook(const QString& path, QString& error)
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    // The earlier setting is kept and put back on both outcomes, so a caller that has already
    // stopped repainting is not overruled.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    F1BookGROUP1->abandonEdit();
    // A column format still waiting on the timer was meant for the sheet shown so far.
    Timer6->stop();
    const bool read = ReadRetrievedGroupCalc(path, book, error);
    if (read) {
        // The kind of group and the layout are set before Rows() is asked for, since they decide
        // which sheet and which columns are laid out.
        IntelliGroup = true;
        layout_ = {priceBook_, true};
        EnsureTwoSheetsInGroupCalc(book);
        sheet::Sheet& rows = Rows();
        LayOutComposition(rows, layout_);
        FinishLayout(LastCompositionRow(rows, layout_));
        book.setShowTabs(true);
        book.setCurrentSheet(CalcSheet);
        book.sheet(CalcSheet).setTopLeft(1, 1);
        // The empty text drops the undo step, which belonged to the workbook just replaced.
        CommitAndBeginSheetTrans(QString());
        BooklWasChanged = false;
    }
    book.setRepaint(repaint);
    return read;
}

} // namespace groups
