// The estimate options of another estimate copied into an estimate window's
// options, kind by kind, with the rules of the parameters loader: a key the
// source lacks leaves the target's value, unless the kind first sets a start
// value. The target file gets them at its next save.
#pragma once

#include <QString>

namespace estimatefile {
class OptionValues;
struct EstimateOptions;
} // namespace estimatefile

namespace sheet {
class Workbook;
}

namespace options {

// Numeric stage. The rounding kinds return true when a change needs the
// sheets laid out again.
void LoadOptionWords(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
void LoadManagementOptions(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
bool LoadPriceRounding(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
bool LoadQuantityRounding(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
void LoadDiscountContextDate(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
void LoadDefaultKinds(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
void LoadCurrencyWords(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
void LoadVatRate(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o);
// Line spacing, tree, level fonts of `slot`, colours (into the palette of
// `bordereau`), bottom lines, page breaks, task-sheet widths and row-level fonts.
bool LoadPresentationOptions(const estimatefile::OptionValues& v, estimatefile::EstimateOptions& o, int slot,
                             sheet::Workbook& bordereau);

// Text stage.
void LoadDiscountContextText(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o);
void LoadManagementTexts(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o);
void LoadBaseCurrency(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o);
// Labels of new tasks, level font names of `slot`, the VAT and euro rows, row-level font names.
void LoadPresentationTexts(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o, int slot);
// Frozen areas, column locks, database language and scenarios; the active
// scenario is emptied.
void LoadOptionTexts(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o);
// The 100 estimate variables of `slot`.
void LoadEstimateVariables(const estimatefile::OptionValues& t, int slot);
void LoadDatabaseName(const estimatefile::OptionValues& t, estimatefile::EstimateOptions& o);

// What every load ends with, whatever was ticked: the nomenclature's
// environment switch and display choice, and the minute rounding, checked.
void SettleLoadedOptions(estimatefile::EstimateOptions& o);

} // namespace options
