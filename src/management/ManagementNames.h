// The estimate's own management record published as defined names of workbooks, so that
// formulas can show the client, the quotation number, its title, address, version and
// dates. Each name holds a text constant.
#pragma once

#include <vector>

namespace dao {
class Database;
}
namespace sheet {
class Workbook;
}

namespace management {

// Defines the management names of the estimate's record in every workbook of `books`; a
// name the workbook refuses, or a value holding a double quote, is left as it was.
void WriteManagementDataNames(const std::vector<sheet::Workbook*>& books, const dao::Database& estimate);

} // namespace management
