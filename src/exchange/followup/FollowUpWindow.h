// What the work follow-up export needs of its estimate window.
#pragma once

#include <QString>

namespace estimatefile {
struct EstimateOptions;
}
namespace reports {
class ReportWindow;
}
namespace sheetcommands {
struct LevelStyle;
}

namespace followup {

class FollowUpWindow {
public:
    virtual ~FollowUpWindow() = default;
    // The printing side of the window: its base, estimate workbook, price check and the
    // selling prices redistributed over the minutes.
    virtual reports::ReportWindow& FollowUpPrinting() = 0;
    virtual const estimatefile::EstimateOptions& FollowUpOptions() const = 0;
    // The bordereau's sub-total row style as the window last read it.
    virtual const sheetcommands::LevelStyle& SubTotalStyle() const = 0;
    // True when one of the minute's selling-price fields is shown past the sheet's first
    // three columns.
    virtual bool SellingPriceFieldsShown() const = 0;
    // The estimate workbook without its empty bottom rows and right columns.
    virtual void TrimEstimateWorkbook() = 0;
    // ConfigTimer, routed to the follow-up export: stopped; armed after `interval` ms (0: its
    // own interval).
    virtual void StopFollowUpTimer() = 0;
    virtual void ArmFollowUpTimer(int interval) = 0;
    // The main window and this one to the front.
    virtual void GiveFocusToOtherWindow() = 0;
};

} // namespace followup
