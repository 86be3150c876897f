// The two-letter codes of the labour and supply kinds in the breakdown settings files, their
// lists and the recap's shares, fixed whatever the language.
#pragma once

#include <QString>

namespace reports {

inline const QString LabourKindCode = QStringLiteral("MO");
inline const QString SupplyKindCode = QStringLiteral("FO");

} // namespace reports
