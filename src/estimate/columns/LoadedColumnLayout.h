// The minute and nomenclature column layout of another estimate copied into
// the arrays of an open estimate's slot: the 196 column definitions, the ten
// kind columns and the view options that go with them. The target file gets
// them at its next save.
#pragma once

namespace dao {
class Database;
}

namespace estimatefile {
class OptionValues;
struct EstimateOptions;
} // namespace estimatefile

namespace columns {

// Copies from the open estimate `source` (its numeric options `numbers`) into
// `slot` and `options`. A source without MinColsAttribs changes no column but
// still gives its "Surlined_PV_Lines"; a set of the source that shows no
// column leaves the slot's own set.
void LoadColumnLayout(const dao::Database& source, const estimatefile::OptionValues& numbers,
                      estimatefile::EstimateOptions& options, int slot);

// The font names of the minute and nomenclature views, from the source's text options.
void LoadColumnFontNames(const estimatefile::OptionValues& texts, int slot);

} // namespace columns
