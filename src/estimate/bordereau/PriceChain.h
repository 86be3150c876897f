// The selling-price chain of the task tree: every task's price from its
// minute's cost, its coefficients and forced prices, the parent sums, the
// forced-price compensation and rounding, internal quantities and links, the
// bordereau coefficients, and the recalculation commands.
#pragma once

#include "estimate/bordereau/PricingWindow.h"

#include <QString>

#include <functional>

class QDateTime;
class QDialog;

namespace bordereau {

// Prices the whole task tree and rewrites every task row. `MsgErrorDisp` is
// set when the forced-price compensation could not be applied;
// `NoMessageAtAll` suppresses every box (flags and markings are still set).
void CalcAllAndUpdate(startup::EstimateWindowBase& window, bool& MsgErrorDisp, bool NoMessageAtAll);

// Internal quantities (and on request option quantities in WPRBordValue05)
// of every task, option subtrees and link bookkeeping; nothing when they are
// current and no option quantities are asked. `UpdateOptionsQuantities` is
// cleared while the bordereau coefficients are in use.
void RecallInternalQuantities(startup::EstimateWindowBase& window, bool& FromCalcAllAndUpdate,
                              bool& UpdateOptionsQuantities);

// Scales the kind coefficients (and CoeffMajor) so that fixed minute selling
// prices leave the estimate's total at what the coefficients alone give.
void CompensateFixedMinutePrices(startup::EstimateWindowBase& window);

// The environment's coefficients into the kind coefficients, then the
// compensation, the recalculation and the offer to reprice the minutes:
// main-coefficient mode and per-kind modes.
void WriteCoeffInTree(startup::EstimateWindowBase& window);
void WriteMultipleCoeffInTree(startup::EstimateWindowBase& window);

// Run when view E is left: the environment's coefficients into the tasks,
// once only during a global recalculation (FormMDIEnv, AlreadyDoneEnv).
void WriteCoeffsOnLeavingEnviron(startup::EstimateWindowBase& window);
// In price mode 2: whether a kind coefficient is a formula referring to another
// sheet (CoeffsAreAutoSet, set and returned); other modes keep the flag.
bool SetCoeffsAreAutoSet(startup::EstimateWindowBase& window);
// After the save reminder (`saveEstimate` false: failed) and confirmation, the
// kind coefficient formulas of mode 2 become their values; true when
// CoeffsAreAutoSet changed, so that the tools' states need refreshing.
bool FreezeCalculatedCoefficients(startup::EstimateWindowBase& window, const QDateTime& lastSave,
                                  const std::function<bool()>& saveEstimate);

// ID_WriteVar in view B: the single selected cell of the bordereau's free
// area bound to an estimate variable chosen in PasteName (shown through `runModal`).
void WriteVariableInBordereau(startup::EstimateWindowBase& window, const std::function<void(QDialog&)>& runModal);

// Offers to recalculate every minute with its selling prices after the coefficients changed.
void OfferSellingPriceRecalculation(startup::EstimateWindowBase& window);

// The snapshot of the kind coefficients and the environment's main value,
// taken when the environment view is entered; and whether they changed since.
void SetActivatedTimePV(startup::EstimateWindowBase& window);
bool ActivatedCoeffsChanged(startup::EstimateWindowBase& window);

// --- bordereau coefficients of the task on which TaskRecords() stands
constexpr int BordereauCoeffCount = 5;
constexpr int BordereauTextSize = 40;
// The WPRBordText/Value fields hold the five coefficients (EnvirWord bit 0x800),
// else the link data, the internal-quantity copy and the option quantity.
bool BordFieldsHoldCoefficients(qint32 envirWord);
// Coefficient n (1..5): a null text gives "", a null value 1.
void GetCoeffForBordereau(startup::EstimateWindowBase& window, int n, double& value, QString& text);
// Stores coefficient n; refused (false) while the fields hold link data.
bool WriteCoeffForBordereau(startup::EstimateWindowBase& window, int n, double value, const QString& text);
// Coefficient n of a record being edited: the text trimmed and cut to 40 characters.
void SetBordereauCoeff(dao::Recordset& task, int n, double value, const QString& text);
// The price through the five coefficients, rounded after each one to the minute price digits.
double GetValueAfterCoeffs(startup::EstimateWindowBase& window, double price);
// Records the product of the five coefficients into column G (one task, or
// every task with the root's coefficients in whole-estimate mode).
void WriteBordereauResult(startup::EstimateWindowBase& window, double product);

// True when a selling-price column of the minute view is shown.
bool PVColsAreShown(int slot);

} // namespace bordereau
