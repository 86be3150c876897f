// The open estimate as every part of its window sees it.
#pragma once

#include "estimate/bordereau/PricingWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QTreeWidgetItem;

namespace sheet {
class Workbook;
}

namespace startup {
class EstimateWindowBase;
}

namespace estimatewindow {

// The mouse buttons as the window's controls number them in their events.
inline constexpr int LeftMouseButton = 1;
inline constexpr int RightMouseButton = 2;

// The task selected in the tree: its position (-1 when none), key and label.
struct SelectedTaskFacts {
    int position = -1;
    QString key;
    QString label;
};

// The estimate's database and recordsets, the workspace of its transactions
// and undo journal, its options, its three workbooks and the flags the window's
// parts share (-1/0 in files; bool here). The frame owns the session and
// hands it to each part; a part reaches the rest of the window only through
// the session or an interface, never through the frame's members.
struct EstimateSession : tasks::TaskRecordsets {
    EstimateSession();
    ~EstimateSession();
    EstimateSession(const EstimateSession&) = delete;
    EstimateSession& operator=(const EstimateSession&) = delete;

    // The window's slot, view letter and the registry's fields of the window.
    startup::EstimateWindowBase* Window = nullptr;
    // 0 the task sheet and the bordereau, 1 the environment, 2 the minute.
    std::array<std::unique_ptr<sheet::Workbook>, 3> Workbooks;

    dao::Workspace MyWorkspace;
    bool Quitting = false;
    bool RunningRecall = false;
    bool NeedToSave = false;
    bool NeedANomRefresh = true;
    bool NeedAStatisticRefresh = true;
    bool MustRefreshOnceMoreNoms = true;
    bool RecordEnvironSheet = false;
    bool UnloadIsOver = false;
    bool AddAMessageToSave = false;
    bool AvoidSavingRequest = false;
    QDateTime LastSaveTime;
    bool AlreadyCollapsed = false;
    bool KeepAbnormalTillReindex = false;
    // Opened on the working copy an interrupted run left: its records are newer than its stored sheets.
    bool WorkingCopyTakenUp = false;
    bool HasBeenCalcSinceLastLoad = false;
    bool CalcReallyEverything = false;
    bool SetRowManual = false;
    bool EstimateLoaded = false;
    bool NouvelleTache = false;
    bool NouvelleSousTache = false;
    bool NoReadInformation = false;
    bool FlagNoReadInfo = false;
    bool PastingTasks = false;
    bool OpeningTask = false;
    bool TreeSyncRunning = false;
    bool TreeRepositionRunning = false;
    bool FromTreeDisplayMinute = false;
    bool TaskSheetHasMarks = false; // the task sheet carries highlighter marks
    qint16 CurrentFillColorIndex = 0;
    qint16 CurrentTextColorIndex = 0;
    QString TaskCurrentlyOpen;
    QString TheNomTreeSelector;
    QString SharedREQFile; // the request file read or written last
    QString ColorNoms;     // colour mark of the nomenclature view, kept by that view

    // The estimate's options (loaded by LoadEstimateOptions, written by the save).
    estimatefile::EstimateOptions Options;
    // The estimate's files: the user's, the working copy and those named after
    // them; made by the open, replaced by a Save As.
    estimatefile::EstimateFiles Files;
    qint32 MaxiTotalLine = 0;
    // The task tree's model, the open minute's sheet state, the price chain's
    // and the environment's state: the estimate's models every part reads.
    tasks::TaskTree Tree;
    minute::MinuteSheetState Minute;
    bordereau::PricingState PriceState;
    environment::EnvironmentState Environment;
    // The keys and edits under way on the three sheets.
    struct KeyState {
        bool MinuteKeyBusy = false;   // a minute-sheet key-down is at work: later keys are dropped
        bool EditStartedByF2 = false; // the edit starts from the cell's content
        bool EstimateKeyDown = false; // from key-down to key-up on the estimate sheet
        bool WheelBusy = false;       // a wheel turn is being handled
        int EstimateShiftAnchorRow = 0;
        int EstimateShiftAnchorCol = 0;
        int MouseDownHeaderRow = 0; // anchor of a minute line selection (0: none)
        int LastMinuteSelRow = 0;   // first row and column of the minute's previous selection
        int LastMinuteSelCol = 0;
        QString MouseDownHeaderKey;
        bool MinuteVerticalMove = false;
        bool EditStartedByDoubleClick = false; // a list column then opens its picker list
        bool OpeningPickerList = false;
        // The estimate-sheet edit begun by start-edit: at this row and column.
        bool EditInProgress = false;
        int EditStartRow = 0;
        int EditStartColumn = 0;
        // A selection change of the estimate sheet waits for the key-up or mouse-up.
        bool SelectionChangePending = false;
    } Keys;

    // --- what several parts read and write of the sheets, their controls and timers
    // Indexes of F1Book1: the estimate, environment and minute sheets.
    enum SheetIndex : int { EstimateSheetIndex = 0, EnvironSheetIndex = 1, MinuteSheetIndex = 2 };
    // The minute tool-state timer: armed after the minute's cursor moves, one tick in view M sets the line's tools.
    QTimer Timer1;
    // Armed for 200 ms by a typed group level, it redraws the group brackets; a view switch stops it.
    QTimer TimerGroupStructure;
    bool SelChangeLocker = false; // long operations move the environment sheet's selection without its handling
    // The mouse switched the environment sheet's protection off over a drawn object; the next
    // selection change switches it on again.
    bool EnvironSelectionToRestore = false;
    int LastEnvironSheetShown = -1; // the environment sheet whose tools were set last; -1: the next selection sets them
    bool EnvironUpdateRunning = false;   // a price-mode change runs
    bool GlobalVarsWereAssigned = false; // the bordereau's global values are current
    QComboBox* combo1_ = nullptr; // Combo1: the labour page's time units and currencies, the master currency
    std::function<void()> firstTaskRowWritten_; // the row writer's call when it writes the first task row
    bool SaveAsNewVersion = false; // Save As proposes a name for a new version (an estimate turned into a statement)
    // Current task as last seen on the sheets.
    int CurrentTaskSheetRow = 0;
    int CurrentBordereauRow = 0;
    int CurrentTaskPosition = 0;
    QString LastReadTaskKey;
    bool RowFormatsReset = false; // a too-long row format was reset by the rebuild: offer a save
    bool reindexRunning_ = false; // the records, the tree and the workbook are being rebuilt
    QLabel* mText2_ = nullptr;    // the note box
    struct FormatToolsState {
        bool EnvironmentBeingBuilt = false; // the environment workbook is being filled: view E's tools stay
        bool SheetHadFocusLast = false;     // the estimate sheet, not the tree, had the focus last
        bool EnvironFocusedOnce = false;    // the environment sheet has had the focus in this window
    } FormatTools;
    int LastSpecialColumn = 0;    // the special column chosen last, 0 when none
    // The fonts and alignments of the bordereau's simple-task, sub-total and
    // grand-total rows, read from its sample cells with the tree widths.
    sheetcommands::LevelStyles LevelStyles;
    std::vector<QTreeWidgetItem*> items_; // tree items by position
    QTimer TimerLink;             // draws the link marks of a task 500 ms after the selection reached it
    int LinkedTaskRow = 0;        // the task-sheet row of the task whose link marks TimerLink draws
    double CurrentLinkNumber = 0; // the link number of that task
    bool imageInNoms_ = false;    // the view column set holds the nomenclature columns
    nomview::ViewState Nomenclature; // the nomenclature view in sheet 2

    // The key of the task of the active row: on the task sheet in view A, else of the
    // bordereau's task row at or above the active row; empty when none.
    QString SheetTaskKey() const;
};

// What the task sheet's and the bordereau's row writer takes of the estimate's options.
bordereau::RowWriterSettings RowWriterSettingsOf(const EstimateSession& session);

} // namespace estimatewindow
