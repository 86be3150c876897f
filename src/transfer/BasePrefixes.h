// The base-prefix table: a minute line's text may begin with a three-character
// prefix naming the article or group base it is looked up in.
#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace transfer {

// One row: the prefix and its base as "NN - FILE.TRB"; a dated base carries
// the stamp " [0101]" (any date) before ".TRB".
struct BasePrefixRow {
    QString prefix;
    QString base;
};

// The table: one row per prefix and one empty row after them.
using BasePrefixRows = std::vector<BasePrefixRow>;

// Rebuilds G().BasePrefixTable from DatePrefix.ini of the user settings folder
// (lines whose first three characters are not blank; kinds 2 and 3 stand for
// the newest dated copy), else from the supplier codes of the discount base
// of directory 9. An unreadable DatePrefix.ini is set aside as
// OLD-<seconds>DatePrefix.ini, said, and the table left empty.
void LoadBasePrefixes();

// The table has at least one prefix, or DatePrefix.ini is there (an empty file
// still lets the look-up run).
bool BasePrefixesDefined();
// The row of `prefix`; null when the table has none.
const BasePrefixRow* FindBasePrefix(const QString& prefix);

// The base-prefix dialog, then the table loaded again and the focus given back
// to the active estimate.
void ShowBasePrefixesDialog(QWidget* owner);
// No prefix defined: asks whether to define them and, on Yes, opens the dialog.
void AskForBasePrefixes(QWidget* owner);

} // namespace transfer
