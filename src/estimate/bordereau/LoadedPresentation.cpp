/*
 * Copies the heading cells, column shapes, grid state and, on request, page set-up of one
 * workbook's bordereau sheet into another's.
 */
#include "estimate/bordereau/LoadedPresentation.h"

#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"

namespace bordereau {

namespace {

constexpr int LoadedBordereauSheet = 2;
constexpr int LoadedFirstPresentationCol = 16; // P
constexpr int LoadedLastPresentationCol = 26;  // Z
constexpr int LoadedGridCol = 23;              // W
constexpr int LoadedShapedCols = 9;

} // namespace

void LoadBordereauPresentation(const sheet::Workbook& source, sheet::Workbook& target, bool pageSetup)
{
    const sheet::Sheet& from = source.sheet(LoadedBordereauSheet);
    sheet::Sheet& to = target.sheet(LoadedBordereauSheet);
    // Protection is lifted for the writes and put back as it was, so an unprotected sheet stays
    // unprotected.
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    const sheet::Range heading{1, LoadedFirstPresentationCol, 2, LoadedLastPresentationCol};
    sheet::PasteRange(to, sheet::CopyRange(from, heading), 1, LoadedFirstPresentationCol);
    for (int col = 1; col <= LoadedShapedCols; ++col) {
        to.setColWidth(col, col, from.colWidthSetting(col));
        to.setColHidden(col, col, from.colHidden(col));
    }
    // Reads W1 from the target, which works only after the paste above: W1 lies within P1:Z2 and
    // by now holds the source's value.
    to.setShowGrid(to.number(1, LoadedGridCol) != 0);
    if (pageSetup)
        to.pageSetup() = from.pageSetup();
    to.setProtected(wasProtected);
}

} // namespace bordereau
