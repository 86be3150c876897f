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
    // Ends the line being typed in the minute; false when it cannot be recorded (the user
    // was told).
    virtual bool SetTheMinuteRecordset(bool moveDown) = 0;
};

// The nomenclature view.
class MacroNomenclature {
public:
    virtual ~MacroNomenclature() = default;
    // Rebuilds the nomenclature from every minute with the window's settings.
    virtual void RefreshTheNoms() = 0;
};

// The estimate's prices.
class MacroRecalculation {
public:
    virtual ~MacroRecalculation() = default;
    // The global recalculation of the estimate's prices.
    virtual void CalculGlobal() = 0;
};

// The layout of the window's workbooks.
class MacroSheets {
public:
    virtual ~MacroSheets() = default;
    // Deletes the empty rows and columns after the used ones on every sheet of workbook
    // `book` (1: the environment), the workbook's view hidden meanwhile.
    virtual void RemoveBottomLinesRightCols(int book) = 0;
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

} // namespace excel
