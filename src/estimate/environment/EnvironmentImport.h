// Delimited text imported into a block of the environment workbook.
#pragma once

#include <QString>

#include <functional>

class QDialog;

namespace environment {

class EnvironmentWindow;

// The current selection of sheet 1, 2 or 20 to 37, of more than one cell and
// without locked cells on a sparse grid of about eleven rows by eleven
// columns, is filled by the ImportCSV dialog shown through `runModal`.
void ImportCSVIntoEnviron(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal);

// The whole workbook replaced by an Excel workbook chosen by the user
// (`lastFile`: the previous choice, then this one), brought back to the
// environment's layout with the price mode, its formulas and each sheet's
// protection as they were; a workbook that cannot be read leaves the
// environment as it was, read back from its backup TRXPTXL.TMP.
void ImportFromExcel(EnvironmentWindow& window, QString& lastFile);

} // namespace environment
