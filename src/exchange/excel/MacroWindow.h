// What the macro runs and the sheet export to a workbook need of the estimate window
// beyond its base (views, workbooks, focus) and its nomenclature settings, each
// answered by the part of the window that owns it.
#pragma once

namespace sheet {
class Workbook;
}

namespace excel {

// The minute sheet.
class MacroMinute {
public:
    virtual ~MacroMinute() = default;
    // The minute sheet's column that shows minute field `slot`; -1 when none does.
    virtual int GetTheColFromField(int slot) const = 0;
};

// The estimate's prices.
class MacroRecalculation {
public:
    virtual ~MacroRecalculation() = default;
    // The global recalculation of the estimate's prices.
    virtual void CalculGlobal() = 0;
};

// The environment view.
class MacroEnvironment {
public:
    virtual ~MacroEnvironment() = default;
    // The estimate's variables, file name, folder and situation flag as defined names of `book`.
    virtual void PublishVariablesInto(sheet::Workbook& book) = 0;
    // The environment workbook written as a workbook file and opened in the office program.
    virtual void XportToExcel() = 0;
};

// The estimate window's workbooks trimmed before they are written out.
class WorkbookTrimming {
public:
    virtual ~WorkbookTrimming() = default;
    // Deletes the empty rows and columns after the used ones on every sheet of workbook
    // `book` (0: the estimate workbook, 1: the environment), the workbook's view hidden meanwhile.
    virtual void RemoveBottomLinesRightCols(int book) = 0;
};

} // namespace excel
