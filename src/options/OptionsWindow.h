// What the options dialog needs of the estimate window it edits.
#pragma once

#include "estimatefile/EstimateOptions.h"

class QTreeWidget;

namespace sheet {
class Workbook;
}

namespace tasks {
struct TaskRecordsets;
}

namespace startup {
class EstimateWindowBase;
}

namespace environment {
struct EnvironmentState;
}

namespace options {

class OptionsWindow {
public:
    virtual ~OptionsWindow() = default;

    virtual startup::EstimateWindowBase& Base() = 0;
    // The estimate's options with the window values they hold brought up to date.
    virtual estimatefile::EstimateOptions& WindowOptions() = 0;
    // Takes the window values back from the options after the dialog wrote them.
    virtual void TakeWindowValuesFromOptions() = 0;
    virtual void SetNeedToSave() = 0;
    // The task and bordereau workbook.
    virtual sheet::Workbook& EstimateBook() const = 0;
    virtual environment::EnvironmentState& EnvironState() = 0;
    virtual tasks::TaskRecordsets& TaskRecordsOfWindow() = 0;
    virtual QTreeWidget* Catalog() const = 0;
    // True while the minute sheet shows kind columns.
    virtual bool MinuteShowsKindColumns() const = 0;
    // Redraws the workbooks after a palette change.
    virtual void RepaintSheets() = 0;
    // What the option load needs of the window (the discount context check).
    virtual estimatefile::EstimateWindowLink OptionsLink() = 0;
};

// The bordereau's row-level styles, which a load of parameters changes.
class LevelStylesWindow {
public:
    virtual ~LevelStylesWindow() = default;
    // The row-level styles taken from the bordereau's samples as they now stand and given to
    // its rows (after the samples were loaded from another estimate).
    virtual void X_GetAndAssignFontsAndAlignement() = 0;
};

// What the options dialog asks of the window's task records, answered by the part that
// keeps them; a window without them does nothing.
class OptionsTaskRecords {
public:
    virtual ~OptionsTaskRecords() = default;
    virtual void ReindexCurrentFile(int /*fromOrder*/, int /*keepHidden*/, int /*doNotRenumer*/) {}
    // Reads the selected task's record into the estimate sheet row.
    virtual void ReadInformation(int /*mode*/) {}
    virtual void WriteRecalcInAllWPRRecords() {}
};

} // namespace options
