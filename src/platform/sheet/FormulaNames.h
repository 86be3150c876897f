// Renaming the defined names a formula text uses.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace sheet {

class Workbook;

// The formula text with each defined name renamed by `rename` (an empty answer keeps it):
// whole names only; texts, references and functions stay as written. Throws Error(ErrBadFormula).
QString RenameFormulaNames(const QString& text, Workbook& workbook, const std::function<QString(QStringView)>& rename);

} // namespace sheet
