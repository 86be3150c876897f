// Closing an estimate: the save question, the release of the user's file, the
// working copy kept in the cache under a dated name, the slot given back.
#pragma once

namespace estimatefile {

class EstimateFileWindow;

// The first half of the close: asks whether to save, saves, closes the
// window's database and releases the user's file. `cancelled` is true when
// the estimate stays open.
void AskSaveBeforeClose(EstimateFileWindow& window, bool& cancelled);

// Closes the estimate of `window` (the active one) with its save question and
// gives its slot back. `cancelled` is true when the estimate stays open.
void CloseEstimate(EstimateFileWindow& window, bool& cancelled);

} // namespace estimatefile
