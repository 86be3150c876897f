/*
 * Copies the open estimate's options, session fields and minute sheet state into one value for the
 * tool tables, and writes the nomenclature settings back to the session. Reading and writing both
 * go through the shared session, so a setting stored here shows up in the next ToolState call. The
 * sheet lock test reads the lock string kept by the window and also normalises it in place.
 */
#include "estimatewindow/ToolStatePart.h"

#include "estimate/minute/MinuteUserColumns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

namespace {

constexpr int EnvironLockLength = 67;

} // namespace

toolbars::EstimateToolState ToolStatePart::ToolState() const
{
    const estimatefile::EstimateOptions& options = session_.Options;
    const minute::MinuteSheetState& minuteState = session_.Minute;
    toolbars::EstimateToolState state;
    state.ThisEstimateIsASituation = options.ThisEstimateIsASituation;
    state.DoNotRecordToManagement = options.DoNotRecordToManagement;
    state.EnvirWord = options.EnvirWord;
    state.FourthEnvirWord = options.FourthEnvirWord;
    state.PVMode = options.PVMode;
    state.CoeffsAreAutoSet = options.CoeffsAreAutoSet;
    state.ModeChangeIsLocked = options.ModeChangeIsLocked;
    state.SetRowManual = session_.SetRowManual;
    state.ShowMinGrid = options.ShowMinGrid;
    state.TheRowsAreShownGrouped = options.TheRowsAreShownGrouped;
    state.StringDiscountContext = options.StringDiscountContext;
    state.ContextDate = options.ContextDate;
    state.Minute.HideNonQtyRows = minuteState.HideNonQtyRows;
    state.Minute.FreezedCol = minuteState.FreezedCol;
    state.Minute.DisplayFullBord = minuteState.DisplayFullBord;
    state.Minute.ThereAreRowInColsShown = minuteState.Map.ThereAreRowInColsShown;
    state.Minute.SurlinedPVLines = options.SurlinedPVLines;
    // Without a shown column for the group caption the field is negative and the state keeps its
    // default; a negative column from the map is raised to 0.
    if (const int field = minute::ShownUserColumnField(session_.Window->QuotationID, minute::GroupLevelCaption);
        field >= 0)
        state.Minute.SHAREDColGroupStructure = qint16(std::max(0, minuteState.Map.GetTheColFromField(field)));
    // Filled by position, so the order here must follow the members of the target struct.
    // ColorNoms comes from the session itself, not from its options.
    state.Nomenclature = {options.TheKeyOne,         options.TheKeyTwo,  options.NomTakeEnvirIntoAccount,
                          options.DisplayWhatInNoms, options.NomRowMode, options.NomGroupTheRows,
                          session_.ColorNoms,        options.NomShowGrid};
    return state;
}

bool ToolStatePart::IsThatSheetLocked()
{
    QString& lock = session_.Window->SharedLockEnvironString;
    // Pads or cuts the window's own string to 67 characters, even when the answer is then false;
    // this keeps the index below within range.
    lock = lock.leftJustified(EnvironLockLength, QLatin1Char(' '), true);
    const sheet::SheetView* environ = session_.Window->F1Book1(1);
    if (!session_.Options.EnvironIsLocked || !environ)
        return false;
    const int sheet = environ->workbook().currentSheet();
    // Sheets count from 1 and characters from 0: with "  X" stored, sheet 3 reads position 2 and
    // is locked, while sheet 4 meets a padding space and is not. Sheet 68 has no mark.
    return sheet >= 1 && sheet <= EnvironLockLength && lock.at(sheet - 1) != QLatin1Char(' ');
}

void ToolStatePart::SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings)
{
    estimatefile::EstimateOptions& options = session_.Options;
    options.TheKeyOne = settings.TheKeyOne;
    options.TheKeyTwo = settings.TheKeyTwo;
    options.NomTakeEnvirIntoAccount = settings.NomTakeEnvirIntoAccount;
    options.DisplayWhatInNoms = settings.DisplayWhatInNoms;
    options.NomRowMode = settings.NomRowMode;
    options.NomGroupTheRows = settings.NomGroupTheRows;
    session_.ColorNoms = settings.ColorNoms;
    options.NomShowGrid = settings.NomShowGrid;
}

} // namespace estimatewindow
