// The pointers the sheets of the estimate window show as the mouse moves over them.
#include "estimatewindow/MousePart.h"

#include "estimate/bordereau/Columns.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowSlots.h"

#include <QLabel>

namespace estimatewindow {

using namespace detail;

namespace {

// Both bounds are inclusive, so sheet 2 or sheet 20 falls through to the ordinary pointer choice.
constexpr int FirstProtectedEnvironSheet = 3; // the environment's sheets 3 to 19 keep their protection
constexpr int LastProtectedEnvironSheet = 19;

} // namespace

// Runs on each mouse move over a sheet and takes the first case that applies: environment sheet,
// minute sheet, active highlighter, then the estimate sheets.
void MousePart::F1Book1_MouseMove(int index, int x, int y)
{
    if (session_.mText2_ && session_.mText2_->isVisible())
        session_.mText2_->hide();
    sheet::SheetView* view = View(index);
    if (!view)
        return;
    const startup::SheetCursorIcons& icons = startup::MainCursorIcons();
    if (index == EstimateSession::EnvironSheetIndex) {
        // With nothing selected, protection is lifted and the flag raised; no pointer is chosen on
        // that move.
        if (view->Selection().isEmpty()) {
            view->setEnableProtection(false);
            session_.EnvironSelectionToRestore = true;
            return;
        }
        const int shown = view->workbook().currentSheet();
        if (shown >= FirstProtectedEnvironSheet && shown <= LastProtectedEnvironSheet) {
            // Acts only when protection was off, so further moves over a protected sheet do not
            // set the icon again.
            if (!view->EnableProtection()) {
                view->setEnableProtection(true);
                view->setMouseIcon(icons.defaulticon);
                view->setMousePointer(sheet::SheetView::CustomPointer);
            }
            return;
        }
        startup::SetSheetMouseCursor(*view, x, y, true, true, false, icons, true);
        return;
    }
    if (index == EstimateSession::MinuteSheetIndex) {
        startup::SetSheetMouseCursor(*view, x, y, false, true, false, icons, false);
        return;
    }
    // While a highlighter is active the pointer stays as it is.
    if (startup::G().HighlighterActive > 0)
        return;
    startup::EstimateWindowBase& window = *session_.Window;
    const bool bordereau = view->workbook().currentSheet() == EstimateBordereauSheet;
    // During linking the pointer is not chosen here, but the drag check below still runs.
    if (!window.CurrentlyLinking) {
        if (bordereau)
            startup::SetSheetMouseCursor(*view, x, y, session_.SetRowManual, true, false, icons, true);
        else
            startup::SetSheetMouseCursor(*view, x, y, false, false, true, icons, false);
    }
    namespace cols = bordereau::columns;
    // A unit/total drag that leaves the two price cells shows the normal picture (the custom pointer stays).
    const int col = view->Col();
    if (!window.MovingFromTotal || (col != cols::ColE && col != cols::ColF))
        return;
    int left = 0, top = 0, width = 0, height = 0;
    // The rectangle spans columns E and F of the active row in twips, so x and y are compared in
    // that unit.
    view->RangeToTwips(view->Row(), cols::ColE, view->Row(), cols::ColF, left, top, width, height);
    // The last two tests also count a point beyond the view's own width as outside, even where the
    // cells reach further.
    if (x < left || x > left + width || y < top || y > top + height || x < 0 || x > view->Width())
        view->setMouseIcon(icons.defaulticon);
}

} // namespace estimatewindow
