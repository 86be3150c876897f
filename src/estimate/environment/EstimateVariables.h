// The estimate variables: up to 100 named constants of an estimate, published
// as defined names of its workbooks, fed back from cells through "WRITE_"
// names, and edited in the estimate variables dialog.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QDialog;

namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;

// The four-character prefix every variable name begins with (text 2425).
QString VariablePrefix();

// What LoadENVVar publishes besides the table.
struct VariableSources {
    QString EstimatePath;         // the estimate's full path: its file name and folder
    bool IsSituation = false;     // ThisEstimateIsASituation
    bool WithDirectories = false; // the database directories' names (environment workbook first in `books`)
};

// LoadENVVar: the prefixed names of `books` are replaced by the variables of
// `slot` and the fixed names; a variable taken out of the table disappears.
void PublishEstimateVariables(const std::vector<sheet::Workbook*>& books, std::size_t slot,
                              const VariableSources& sources);

// AssignGlobalVariablesFromEnvir: each "WRITE_" name of `environ`, then of
// `estimate`, gives its cell's value to its variable of `slot`; a changed
// variable is defined again in every workbook of `all`. True when the table changed.
bool AssignVariablesFromCells(sheet::Workbook& environ, sheet::Workbook& estimate,
                              const std::vector<sheet::Workbook*>& all, std::size_t slot);

// The "WRITE_" names of `book` give their cells' values to the variables of
// `slot`; a changed variable is defined again in every workbook of `all`.
// True when the table changed.
bool AssignVariablesFromBook(sheet::Workbook& book, const std::vector<sheet::Workbook*>& all, std::size_t slot);

// A row of the estimate variables dialog.
struct VariableRow {
    QString name;
    QString value;
};

// The check of the dialog's rows on a copy: names prefixed and joined by "_",
// empty values "0", numbers written with the user's separator. `failedRow` is
// -1 when every row passes, else the first refused row (0-based) with its message.
struct VariableCheck {
    std::vector<VariableRow> rows;
    int failedRow = -1;
    QString message;
};
VariableCheck CheckVariableRows(std::vector<VariableRow> rows);

// Stores checked rows into the table of `slot`; true when a name or value changed.
bool StoreVariableRows(const std::vector<VariableRow>& rows, std::size_t slot);

// WriteVariableInEnv: the single active cell of sheet 1, 2 or 20 to 37 bound to
// a variable chosen in the PasteName dialog (shown through `runModal`), as a
// "WRITE_" name of the estimate and environment workbooks.
void WriteVariableInEnv(EnvironmentWindow& window, sheet::Workbook& estimate,
                        const std::function<void(QDialog&)>& runModal);

// SetNamesFromBordereau: the totals of row 3 of the estimate sheet (columns 9,
// 6 and 27) defined as the names of texts 1273, 1272 and 1693 of `environ`,
// "#N/A" for a zero or unreadable total; both workbooks recalculated.
void SetNamesFromBordereau(sheet::Workbook& estimate, sheet::Workbook& environ);

// EpasteNameMnu_Click: "=" + a defined name chosen in the PasteName dialog
// written into the active cell of sheet 1, 2 or 20 to 37, unless it is locked.
void EpasteNameMnu_Click(EnvironmentWindow& window, sheet::Workbook& estimate,
                         const std::function<void(QDialog&)>& runModal);

} // namespace environment
