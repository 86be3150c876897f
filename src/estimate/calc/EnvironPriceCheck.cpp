/*
 * Compares the estimate's totals with the environment workbook's two prices, then with the cost on
 * the task sheet, and marks the global selling price wrong on a difference. The workbook has to be
 * loaded and its prices read into the window's flags before they are compared. Only the task sheet
 * comparison shows a message.
 */
#include "estimate/calc/EnvironPriceCheck.h"

#include "estimate/calc/CalcWindow.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QCoreApplication>

#include <cmath>

namespace calc {

namespace {

constexpr double kNoPriceGap = 100000;

// Compares `main` with `shown`; on a difference above `tolerance` sets the gap.
bool PricesDiffer(double main, double shown, double tolerance, double& gap)
{
    const double difference = std::fabs(main - shown);
    if (difference <= tolerance)
        return false;
    // Main 2000 against 1990 with tolerance 2 gives a gap of 0.5 percent; the fixed value avoids
    // dividing by zero.
    gap = main == 0 ? kNoPriceGap : difference / std::fabs(main) * 100;
    return true;
}

} // namespace

bool CheckEnvironPrices(CalcWindow& window, double& gap)
{
    gap = 0;
    // Held by reference, so the prices read further down are seen through it.
    RecalcFlags& flags = window.Flags();
    if (flags.PVMode == 2 && !flags.CoeffsAreAutoSet)
        return false;
    window.LoadEnvironmentWhenNeeded();
    QCoreApplication::processEvents();
    window.ReadEnvironmentPrices();
    // The tolerance is 1 percent with price groups and 0.1 percent otherwise: 20 or 2 on a price
    // of 2000.
    const double share = (flags.EnvirWord & kEnvirPriceGroups) ? 0.01 : 0.001;
    bool found = false;
    auto compare = [&](double main, double shown) {
        if (PricesDiffer(main, shown, std::fabs(main) * share, gap)) {
            startup::SetGlobalPVIsWrong(window.Base(), true);
            found = true;
        }
    };
    // A workbook price of 0 is not compared, here or for the cost below.
    if (flags.PVMode != 2 && !flags.SharedFlagForcedMinute && flags.ImageOfEnvirCell != 0)
        compare(flags.MainUnforcedSellingDevisPrice, flags.ImageOfEnvirCell);
    if (flags.ImageOfEnvirPR != 0)
        compare(flags.MainPRDevisPrice, flags.ImageOfEnvirPR);

    const double mainCost = flags.MainUnforcedPRDevisPrice;
    // A separate gap keeps the workbook's result intact until the task sheet is found to differ,
    // and then replaces it.
    double sheetGap = 0;
    if (!PricesDiffer(mainCost, window.TaskSheetCost(), std::fabs(mainCost) * 0.001, sheetGap))
        return found;
    ui::MsgBox(startup::Text(1111) + QStringLiteral("\r\r") + startup::Text(2559), ui::vbCritical);
    startup::G().DialogValue6 = 0;
    startup::SetGlobalPVIsWrong(window.Base(), true);
    gap = sheetGap;
    return true;
}

} // namespace calc
