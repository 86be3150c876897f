#pragma once

namespace estimatefile {

// Settings an estimate keeps in its OptionsTable and OptionsTextTable, as the estimate window holds them.
struct EstimateOptions;

} // namespace estimatefile
