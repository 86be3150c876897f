// The criteria of the bill-of-quantities anomaly search, kept while the program runs.
#pragma once

#include <QtGlobal>

namespace bordereau {

inline constexpr qint16 BordereauAnomalySearchFlagsAtStart = 91;

struct AnomalySearchSettings {
    // Bits 1 to 128: the checks ticked in the check dialog, read by the anomaly
    // search; set again by the main window's load.
    qint16 BordereauAnomalySearchFlags = BordereauAnomalySearchFlagsAtStart;
};

// The one instance.
AnomalySearchSettings& AnomalySearch();

} // namespace bordereau
