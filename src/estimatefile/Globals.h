// Program-wide values of the estimate files.
#pragma once

#include <QString>

namespace estimatefile {

struct Globals {
    // Print area of the bordereau of the estimate loaded last ("Print_Area_In_Bordereau").
    QString BordereauPrintArea;
    // Language the estimate loaded last was saved in ("Last_Language_Used").
    QString EstimateLanguage;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

} // namespace estimatefile
