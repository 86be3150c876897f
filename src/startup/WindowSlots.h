// The numbered slots of the open estimate, article-database and group-database
// windows. An estimate's slot number is the key of every per-estimate array;
// the active estimate is the slot CurrentQuotationID. Every array of one
// registry always has the same bounds 0..last; slot 0 is never removed.
#pragma once

#include "startup/ColumnDefinition.h"
#include "startup/FixedText.h"
#include "startup/WindowParts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QLabel;

namespace sheet {
class SheetView;
}

namespace startup {

// What InsertANewChart draws.
enum SheetObjectParm : qint16 { InsertChartParm = 0, InsertCheckBoxParm = 1, InsertListBoxParm = 2 };
// The item of the environment's Tools menu that EMnuToolsItem_Click carries out.
enum EnvironToolsItem : qint16 { EnvironToolsVariablesItem = 5 };

// Commands of the main window that an estimate window carries out; a window
// offers those it has built, and the tools of the others stay disabled.
enum class WindowCommand {
    Options,            // OptionMenu
    ToolsMenu,          // MnuToolsItem_Click
    RecordToManagement, // MenuRecordToManagement
    DevelopBranches,    // MnuEditItemDevelop_Click
    Reindex,            // MnuDataItem_Click(20)
    MinuteView,         // MenuStrip("M")
    NomenclatureView,   // MenuStrip("N")
    EnvironmentView,    // MenuStrip("E")
    TaskStructure,      // NewTask, NewUnderTask, kill, cut, copy, paste and Renumerote
    Calculate,          // MnuCalcItem_Click(3): the prices of the task tree
    Recalculate,        // MnuCalcItem_Click(4, 5): the cost-price and global recalculations
    MinuteUndo,         // RollBackTheTrans
    MinutePresentation, // ShowMinutePresentationDialog: the column definer of views M and N
    MinuteGroupLevel,   // ChangeMinuteGroupLevel
    MinuteCarryOver,    // MMnuCalcItem_Click(13)
    MinuteStatistics,   // StatMeUp in views A and B, MMnuCalcItem_Click(9) in M
    ShowAllMinutes,     // MmnuScreenItem_Click(11)
    Save,               // the save of the view: MnuFileItem_Click(4) in views A, T and B, the minute's in M
    SaveAs,             // MnuFileItem_Click(5) in views A and B, the minute's in M
    MinuteEdit,         // MMnuEditItem_Click
    MinutePrint,        // MMnuFileItem_Click(8)
    PriceEntry,         // ModeSelected(0..5): unit/total entry, forced values and option of a task
    KillOptions,        // MnuEditItemKillOptions_Click: every option a normal task again
    ForcedPrices,       // MnuSubEditItem_Click and FreezePrices: forced values of the whole estimate
    EstimateVariables,  // ShowEstimateVariablesDialog
    EnvironImportCSV,   // ImportCSVIntoEnviron
    EnvironClear,       // EDeleteMnu_Click, ClearAllData in view E
    EnvironLoad,        // LoadEnvironFromEstimate
    FontFormat,         // TheToolFormat outside the minute, MinuteSetFont in it
    Alignment,          // ToolAlign
    GridLines,          // SheetShowGridLines in views A and B, MinShowGridLines in M
    BordereauCoeffs,    // Command2_Click: the bordereau coefficients dialog
    FreezeCoeffs,       // FreezeCalculatedCoefficients in view E
    EnvironEdit,        // the environment's Excel import, names and cell binding, in view E
    SheetClipboard,     // cut, copy and paste in views A (no cut), B, M, E and N (no cut)
    EnvironStructure,   // the environment's insert and delete cells, in view E on a sheet not locked
    CellClear,          // Delete: the task sheet's in A, DeleteMnu_Click in B, the minute's in M, EDeleteMnu_Click in E
    BordereauStructure, // InsertMnu_Click and KillMnu_Click in B; the environment's insert and delete cells in E
    BordereauLines,     // InsertMnu_Click and KillMnu_Click in B; the minute's insert and delete lines in M
    EnvironFormat,      // the environment's format dialogs, in view E
    CellFormat,         // the format dialogs of the bordereau (view B) and of the environment (E)
    ColumnWidths,       // ColumnWidth in views A and B, EColumnWidth in E
    SheetGoTo,          // GotoMnu_Click in view B, EGotoMnu_Click in E
    SheetDefineName,    // NameMnu_Click in views A and B, ENameMnu_Click in E
    SheetFind,          // find: FindMnu_Click in views A and B, the minutes in M, the environment in E
    WriteVariable,      // a cell bound to an estimate variable: WriteVariableInEnv in E, WriteVariableInBordereau in B
    Bookmarks,          // AddBookmark and RemoveZeBookmark, in view M
    LoadParameters,     // MMnuVentilItem_Click(8) in M, MnuVentilItem_Click(8) in A, B and E
    PriceUpdate,        // MnuDataItem_Click(1, 101): the prices from the article bases, in views A, B and E
    HatMinute,          // OpenHat, in views A, B, E and M
    TaskLinks,          // LinkThisTask, RemoveLink, RemoveAllLinks, DisplayLinks and CreateAutoLinks, in views A and B
    TransferToMinutes,  // TransferBord2Detail, in views A and B
    Simulations,        // ShowSimulationsDialog, in view A
    Sharing,            // ShowSharingDialog, in view A
    ProgressStatements, // TransformTracking and the Save As of the next statement, in views A, B, M, N and E
    ProgressPercentage, // SetProgressPercentage, in views A, B and M
    BordereauClear,     // ClearAllData in view B: the user's data of the bill of quantities
    ReachParent,        // ReachParent, in views A, B and M
    FixForcedPrices,    // FixForcedPricesInMinutes, in every view of an estimate
    NumberFormat,       // ToolFormatCell: the number-format buttons, in every view
    RowHeights,         // RowHeight, AutoRowSettings and SetInterligne, in view B
    FrozenPanes,        // FreesPanesToggle, in views B and M
    FrozenAreas,        // ShowFreezeArea: the areas frozen at the next progress statement
    LevelFonts,         // SetTheFontsMenu: the fonts and alignments of the bordereau's row levels
    DepthStyles,        // ShowDepthStyles: the styles dialog of the task depths, in view B
    SpecialFormulas,    // InsertSpecialFormulas: the roll-up formulas of a special column, in view B
    SpecialColumns,     // AssignSpecCols, InsertSpecialCols and InsertSpecialColumn, in view B
    ManagementWindow,   // MnuToolsItem_Click(1): the quotation management window
    ManagementDeclaration, // MnuToolsItem_Click(2): the withdrawal of the management declaration
};

// The merge columns of the bordereau, filled by the merge of shared copies.
enum class MergeColumn { Date, FileName };

// DialogParam14 while the Save As of an estimate window makes the next progress statement.
inline const QString NextStatementRequest = QStringLiteral("TRACKTOTRACK");

// What the registry reads and writes on an estimate window; the estimate
// window derives from it beside QWidget.
class EstimateWindowBase {
public:
    virtual ~EstimateWindowBase() = default;

    // The part of this window that answers `Interface`: the one the window
    // filed in Parts, else the window itself when it answers it (a test's
    // stand-in does), else null.
    template <class Interface> Interface* Find()
    {
        if (auto* part = Parts.Find<Interface>())
            return part;
        return dynamic_cast<Interface*>(this);
    }
    // As Find, else an answer whose defaults do nothing.
    template <class Interface> Interface& FindOrDefault()
    {
        if (auto* part = Find<Interface>())
            return *part;
        static Interface none;
        return none;
    }
    WindowParts Parts;

    qint16 QuotationID = -1;      // the window's slot
    QString TheGlobalSharingUSER; // upper-case user between "{" and "}" of the file name
    bool MovingFromTotal = false; // a unit/total drag on the estimate sheet is under way

    // Read and set by the version check of the estimate file before it opens.
    bool MyFileIsReadOnly = false;    // the estimate is opened read-only
    bool ErrorWhileLoadingIt = false; // the file carries the damage mark
    QString ErrorMyTimeDev;           // the dated name its backup file was renamed to

    // View letter (A T B M N E H), empty until the window has chosen its view.
    QString TheWhereAmIString;
    // View locks: "X" at characters 52..56 locks the views T, B, M, N, E.
    QString SharedLockEnvironString;
    bool GlobalPVIsWrong = false;
    bool RedispatchPV = false;
    bool NeedEnvirRefresh = false;
    bool CannotCallRGenWithoutChecking = false;
    qint16 GestionEnvirWord = 0; // 1 own management settings, 2 management used, 4 recorded on save
    QString TheEstimateManageDatabase;
    qint16 ManagementRecordMode = 0;

    // The window's controls: the task tree and the workbooks (0 tasks and
    // bordereau, 1 environment, 2 minute); nullptr where the window has none.
    virtual QWidget* Catalog() const { return nullptr; }
    virtual sheet::SheetView* F1Book1(int /*index*/) const { return nullptr; }
    // Focus to the control of the current view; to the environment workbook.
    virtual void GiveFocusTOActiveControl() {}
    virtual void EGiveFocusToGrid() {}
    bool NoResize = false;         // resize handlers skip their work
    bool CurrentlyLinking = false; // the user is choosing the target of a task link
    qint32 LastLinkValue = 0;

    // The cover panel shown during window switches; nullptr where none.
    virtual QWidget* SSPanel5() const { return nullptr; }
    // Lays out tree, sheets, panels and splitters for the current view.
    virtual void Form_Resize() {}
    // The window becomes the active estimate window; it stops being it.
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    // Switches to view "A", "B", "M", "T", "N", "E" (or "H").
    virtual void MenuStrip(const QString& /*letter*/) {}
    // The Delete key pressed on the sheet of the view (the task sheet in view A, the minute in view M).
    virtual void PressDeleteKey() {}
    // Options dialog on the page of DialogValue10, then redraws the window.
    virtual void OptionMenu() {}
    // Tools menu: 1 quotation management, 2 remove the management declaration,
    // 3 contract bordereau dialog, 4 build a contract database.
    virtual void MnuToolsItem_Click(qint16& /*index*/) {}
    virtual void MenuRecordToManagement() {}
    // Marks the estimate as modified.
    virtual void SetNeedToSave() {}
    // File commands: 3 closes the estimate with its save question (the slot
    // stays in use when the user cancels), 4 saves, 5 saves under another name.
    virtual void MnuFileItem_Click(qint16& /*index*/) {}
    // True when the window carries out `command`.
    virtual bool Offers(WindowCommand /*command*/) const { return false; }
    // The language of the article descriptions the estimate takes (empty: the
    // bases' own descriptions).
    virtual QString DatabaseLanguage() const { return {}; }
};

// Shows `caption` on the window's cover panel SSPanel5 while it lives, then
// the panel's former caption again, letting events run after each change; an
// empty caption changes nothing.
class CoverPanelCaption {
public:
    CoverPanelCaption(EstimateWindowBase& window, const QString& caption);
    ~CoverPanelCaption();
    CoverPanelCaption(const CoverPanelCaption&) = delete;
    CoverPanelCaption& operator=(const CoverPanelCaption&) = delete;

private:
    bool shown_;
    QLabel* panel_;
    QString kept_;
};

constexpr int EstimateVariableCount = 100;
constexpr int KindCount = 100; // supply kinds, labour kinds, currencies and hourly rates: 0..99
constexpr int LevelCount = 8;
constexpr int KindColumnCount = 10;

// An estimate slot as an index of the per-estimate arrays.
constexpr std::size_t SlotIndex(int slot)
{
    return std::size_t(slot);
}

// The estimate registry: the windows, their in-use flags and the per-estimate
// arrays, all indexed by the estimate slot. Only the registry resizes them.
struct EstimateSlotArrays {
    std::vector<QPointer<QWidget>> EstimateWindows;
    std::vector<bool> EstimateSlotInUse;

    std::vector<QString> EstimateFileNames;         // the working estimate database
    std::vector<QString> EstimateOriginalFileNames; // the file the user opened, when working on a copy
    std::vector<bool> EstimateIsZipped;
    std::vector<std::array<QString, EstimateVariableCount>> EstimateVariableNames;
    std::vector<std::array<QString, EstimateVariableCount>> EstimateVariableValues;
    std::vector<std::array<QString, LevelCount>> LevelFontNames;
    std::vector<std::array<qint16, LevelCount>> LevelFontSizes;
    std::vector<std::array<qint16, LevelCount>> LevelFontStyles;
    std::vector<std::array<double, KindCount>> SupplyKindCoeffs;
    std::vector<std::array<double, KindCount>> TimeKindCoeffs;
    std::vector<std::array<double, KindCount>> CurrencyRates;
    std::vector<std::array<FixedText<3>, KindCount>> CurrencyCodes;
    std::vector<std::array<QString, KindCount>> SupplyKindNames;
    std::vector<std::array<double, KindCount>> HoursRateBaseValues;
    std::vector<std::array<double, KindCount>> HoursRateUnitsPerHour;
    std::vector<std::array<double, KindCount>> HoursRateValues;
    std::vector<std::array<qint16, KindCount>> HoursRateCurrencies;
    std::vector<std::array<QString, KindCount>> HoursRateNames;
    std::vector<std::array<QString, KindCount>> HoursRateUnitNames;
    std::vector<std::array<double, MinuteFieldCount>> MinuteLineNumbers; // the current minute line
    std::vector<std::array<QString, MinuteFieldCount>> MinuteLineTexts;
    std::vector<FixedText<18>> MinuteTaskKeysQuoted;
    std::vector<FixedText<16>> MinuteTaskKeys;
    std::vector<FixedText<16>> SelectedTaskKeys;
    std::vector<FixedText<16>> OpenTaskKeys;
    std::vector<quint32> ViewExtendedColors;
    std::vector<quint32> MinuteExtendedColors;
    std::vector<quint32> NomenclatureExtendedColors;
    std::vector<QString> ViewFontNames;
    std::vector<QString> MinuteFontNames;
    std::vector<QString> NomenclatureFontNames;
    std::vector<qint16> ViewFontSizes;
    std::vector<qint16> MinuteFontSizes;
    std::vector<qint16> NomenclatureFontSizes;
    std::vector<std::array<ColumnDefinition, MinuteFieldCount>> ViewColumnDefs;
    std::vector<std::array<ColumnDefinition, ColumnDefinitionCount>> ColumnDefs;
    // [slot][row][kind column]: row 0 kind code, row 1 location, row 2 unused.
    std::vector<std::array<std::array<qint16, KindColumnCount>, 3>> KindColumnSettings;
    // [slot][sub-column][kind column]
    std::vector<std::array<std::array<quint32, KindColumnCount>, 4>> KindColumnColors;
    std::vector<std::array<std::array<qint16, KindColumnCount>, 4>> KindColumnWidths;
    std::vector<std::array<std::array<QString, KindColumnCount>, 4>> KindColumnFormats;

    EstimateSlotArrays() { resize(1); }

    // Calls f on every array of the registry.
    template <typename F> void forEachArray(F&& f)
    {
        each(f, EstimateWindows, EstimateSlotInUse, EstimateFileNames, EstimateOriginalFileNames, EstimateIsZipped,
             EstimateVariableNames, EstimateVariableValues, LevelFontNames, LevelFontSizes, LevelFontStyles,
             SupplyKindCoeffs, TimeKindCoeffs, CurrencyRates, CurrencyCodes, SupplyKindNames, HoursRateBaseValues,
             HoursRateUnitsPerHour, HoursRateValues, HoursRateCurrencies, HoursRateNames, HoursRateUnitNames,
             MinuteLineNumbers, MinuteLineTexts, MinuteTaskKeysQuoted, MinuteTaskKeys, SelectedTaskKeys, OpenTaskKeys,
             ViewExtendedColors, MinuteExtendedColors, NomenclatureExtendedColors, ViewFontNames, MinuteFontNames,
             NomenclatureFontNames, ViewFontSizes, MinuteFontSizes, NomenclatureFontSizes, ViewColumnDefs, ColumnDefs,
             KindColumnSettings, KindColumnColors, KindColumnWidths, KindColumnFormats);
    }

    // Number of dimensioned slots (last + 1).
    int slotCount() const { return int(EstimateSlotInUse.size()); }
    // Grows or shrinks every array to `count` slots; new entries are empty,
    // 0, False, blank-filled keys and no window.
    void resize(int count)
    {
        forEachArray([count](auto& array) { array.resize(std::size_t(count)); });
    }

private:
    template <typename F, typename... Arrays> static void each(F& f, Arrays&... arrays) { (f(arrays), ...); }
};

// Every registry back to one free slot 0 (the main window's load).
void DimensionWindowSlots();

// The first free estimate slot, else a new one at the end (every per-estimate
// array grows by one). The slot is not marked in use: the opener does that.
int AllocateEstimateSlot();

// Gives an estimate slot back: unloads its window, clears its flag, file names
// and zip flag and EstimateBeingOpened, shrinks the arrays by one when it was
// the last slot (above 0), and makes the highest slot still in use current;
// when the window stood in an MDI area, that slot's window becomes its active one.
// Throws std::out_of_range for a slot that is not dimensioned.
void ReleaseEstimateSlot(int slot);

// The first free article (group) window slot, else a new one; marked in use.
int AllocateArticleListSlot();
int AllocateGroupListSlot();

// Frees an article (group) window slot; called by the window's own unload.
// A failure shows the error box of text 3445 (3446) once; every step is tried.
void ReleaseArticleListSlot(int slot);
void ReleaseGroupListSlot(int slot);

// True when no estimate slot other than `slot` is in use.
bool IsOnlyOpenEstimate(int slot);

// The file of a slot to compare and to open again: the file the user opened
// when the estimate is worked on as a copy, else the working file; real path,
// case kept; empty for a free slot. Asked for the current slot, it also
// refreshes the current window's TheGlobalSharingUSER from that name.
QString GetEstimateFileName(int slot);

// The user named between "{" and a "}" at least two places after it, trimmed
// and upper case; empty otherwise.
QString SharingUserFromFileName(const QString& fileName);

} // namespace startup
