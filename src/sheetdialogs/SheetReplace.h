// The find-and-replace dialog of a sheet.
#pragma once

#include <optional>

class QWidget;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

// Replaces a text in every cell of `sheet`: the number of cells changed, or nothing when the
// user gave up.
std::optional<int> AskAndReplace(sheet::Sheet& sheet, QWidget* owner);

} // namespace sheetcommands
