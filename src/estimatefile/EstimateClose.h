// Closing an estimate: the save question, the release of the user's file, the
// working copy kept in the cache under a dated name, the slot given back.
#pragma once

#include <QDateTime>
#include <QString>

namespace estimatefile {

class EstimateFileWindow;

// The name a closed estimate's working copy is kept under: beside it, the
// user's file name, text 486 (`refused`: 487, changes not saved), the date
// and the time.
QString DatedCopyPath(const QString& working, const QString& userFile, bool refused, const QDateTime& when);

// The first half of the close: asks whether to save, saves, closes the
// window's database and releases the user's file. `cancelled` is true when
// the estimate stays open.
void AskSaveBeforeClose(EstimateFileWindow& window, bool& cancelled);

// Closes the estimate of `window` (the active one) with its save question and
// gives its slot back. `cancelled` is true when the estimate stays open.
void CloseEstimate(EstimateFileWindow& window, bool& cancelled);

} // namespace estimatefile
