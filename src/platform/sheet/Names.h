// Defined names of a workbook: workbook-wide or limited to one sheet.
#pragma once

#include "platform/sheet/Formula.h"

#include <QString>

#include <memory>

namespace sheet {

class Sheet;

struct DefinedName {
    QString name;          // as defined
    Sheet* scope = nullptr; // nullptr: the whole workbook
    QString definition;    // formula text without "=", e.g. "Sheet1!$A$1:$B$4"
    std::shared_ptr<const CompiledFormula> code; // nullptr when the definition does not compile
};

// Whether `name` can be a defined name: starts with a letter (accented ones too), "_"
// or "\", then letters, digits, "_", "." or "\"; not a cell reference; not TRUE or FALSE.
bool IsValidName(const QString& name);

} // namespace sheet
