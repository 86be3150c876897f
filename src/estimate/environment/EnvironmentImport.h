// Delimited text imported into a block of the environment workbook.
#pragma once

#include <functional>

class QDialog;

namespace environment {

class EnvironmentWindow;

// The current selection of sheet 1, 2 or 20 to 37, of more than one cell and
// without locked cells on a sparse grid of about eleven rows by eleven
// columns, is filled by the ImportCSV dialog shown through `runModal`.
void ImportCSVIntoEnviron(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal);

} // namespace environment
