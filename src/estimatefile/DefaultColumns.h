// The default column layouts of the minute and nomenclature views of an
// estimate, taken from the minute field dictionary.
#pragma once

namespace estimatefile {

// Column definitions 0..95 of `slot` to the dictionary's defaults (user
// columns captioned X01..X60, named fields keeping a non-blank caption), the
// ten kind columns cleared, the minute view in Arial 8 on the button-face colour.
void SetDefaultMinuteColumns(int slot);

// Column definitions 100..195 of `slot` likewise, the nomenclature view in
// Arial 8 on the button-face colour; the kind columns are left alone.
void SetDefaultNomenclatureColumns(int slot);

} // namespace estimatefile
