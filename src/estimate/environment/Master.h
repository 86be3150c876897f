// The master environment workbook, built by code and installed beside the
// program as MasterFileName: the 37 sheets with their names, labels, totals,
// the price-mode formulas of mode 0 and the layout of the generated pages.
#pragma once

namespace sheet {
class Workbook;
}

namespace environment {

void BuildMasterWorkbook(sheet::Workbook& book);

} // namespace environment
