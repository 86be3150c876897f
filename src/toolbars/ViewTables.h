// The view tables: the fixed tool lists of each view and the settings that
// follow the estimate's state.
#pragma once

#include "toolbars/EstimateToolState.h"

#include <QChar>
#include <QtGlobal>

#include <span>

namespace toolbars {

// Applied in this order; a tool stands in one list at most.
struct ToolLists {
    const char* shownEnabled = nullptr;
    const char* shownDisabled = nullptr;
    const char* shown = nullptr;
    const char* hiddenDisabled = nullptr;
    const char* hiddenEnabled = nullptr;
    const char* hidden = nullptr;
    const char* enabled = nullptr;
    const char* disabled = nullptr;
};

// What the conditions of the tables test, read once per refresh.
struct ToolContext {
    EstimateToolState estimate;
    bool readOnly = false;               // MyFileIsReadOnly
    bool manualManagementRecord = false; // IsAutoRecordToManagement and record mode 0
    bool ownWebSite = false;             // Server1Address is a host of the program's own site
    bool mainSheetGrid = false;          // F1Book1(0) shows its grid lines
    bool mainSheetFrozen = false;        // F1Book1(0) has frozen rows or columns
    int environSheet = 0;                // current sheet of F1Book1(1), from 1; 0 when none
};

// How a flag of the row's tools follows its condition.
enum class Follow : quint8 {
    Untouched,
    IfTrue,  // set when the condition holds, else cleared
    IfFalse, // cleared when the condition holds, else set
    Set,     // set whatever the condition
    Cleared,
    // Visible flag only: as IfTrue / IfFalse, but a tool the user hid (TagVariant 1) is not shown.
    IfTrueUnlessUserHid,
    IfFalseUnlessUserHid,
};

struct ConditionalRow {
    const char* tools; // IDs separated by blanks
    bool (*condition)(const ToolContext&);
    Follow visible = Follow::Untouched;
    Follow enabled = Follow::Untouched;
    Follow pressed = Follow::Untouched; // down when set
    int captionWhenTrue = 0;            // text set on the tool object alone when the condition holds
};

// A view's table: its lists, then its conditional rows, in this order, and
// the image of IconList the estimate window shows in the view (none in view X).
struct ViewTable {
    ToolLists lists;
    std::span<const ConditionalRow> rows;
    const char* windowIcon = nullptr;
};

// Sheets 1, 2 and 20 to 37 of the environment workbook, whose protection
// tool follows the sheet lock.
bool IsProtectableEnvironSheet(int sheet);

// The table of view X, A, T, B, M, N or E; nullptr for any other letter.
const ViewTable* ViewTableOf(QChar letter);

} // namespace toolbars
