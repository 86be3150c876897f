// What the tool tables of the main window read of the estimate window.
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteUserColumns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

namespace estimatewindow {

namespace {

// The lock string has one character for each environment sheet number, so this length is also the
// highest sheet number that can read as locked.
constexpr int EnvironLockLength = 67;

} // namespace

// Copies the current values into a fresh structure, so the result is a picture of this moment and
// has to be asked for again after an option changes.
toolbars::EstimateToolState Poste::ToolState() const
{
    toolbars::EstimateToolState state;
    state.ThisEstimateIsASituation = Options.ThisEstimateIsASituation;
    state.DoNotRecordToManagement = Options.DoNotRecordToManagement;
    state.EnvirWord = Options.EnvirWord;
    state.FourthEnvirWord = Options.FourthEnvirWord;
    state.PVMode = Options.PVMode;
    state.CoeffsAreAutoSet = Options.CoeffsAreAutoSet;
    state.ModeChangeIsLocked = Options.ModeChangeIsLocked;
    state.SetRowManual = SetRowManual;
    state.ShowMinGrid = Options.ShowMinGrid;
    state.TheRowsAreShownGrouped = Options.TheRowsAreShownGrouped;
    state.StringDiscountContext = Options.StringDiscountContext;
    state.ContextDate = Options.ContextDate;
    state.Minute.HideNonQtyRows = Minute.HideNonQtyRows;
    state.Minute.FreezedCol = Minute.FreezedCol;
    state.Minute.DisplayFullBord = Minute.DisplayFullBord;
    state.Minute.ThereAreRowInColsShown = Minute.Map.ThereAreRowInColsShown;
    state.Minute.SurlinedPVLines = Options.SurlinedPVLines;
    // A negative field means that no column is shown for the group level caption, and the
    // structure's default then stays. Once a field is found, a negative sheet column is stored as
    // 0.
    if (const int field = minute::ShownUserColumnField(QuotationID, minute::GroupLevelCaption); field >= 0)
        state.Minute.SHAREDColGroupStructure = qint16(std::max(0, Minute.Map.GetTheColFromField(field)));
    // The eight values are matched by position, so their order must follow the member order of the
    // settings structure. SetNomenclatureSettings stores the same eight by name; a new setting has
    // to be added in both.
    state.Nomenclature = {Options.TheKeyOne,
                          Options.TheKeyTwo,
                          Options.NomTakeEnvirIntoAccount,
                          Options.DisplayWhatInNoms,
                          Options.NomRowMode,
                          Options.NomGroupTheRows,
                          ColorNoms,
                          Options.NomShowGrid};
    return state;
}

bool Poste::IsThatSheetLocked()
{
    // Pads a short string with blanks and cuts a long one, so that the index read below always
    // exists. This comes before the early return, so the member is brought to full length even
    // when nothing is locked.
    SharedLockEnvironString = SharedLockEnvironString.leftJustified(EnvironLockLength, QLatin1Char(' '), true);
    const sheet::SheetView* environ = F1Book1(1);
    if (!Options.EnvironIsLocked || !environ)
        return false;
    const int sheet = environ->workbook().currentSheet();
    // Sheets count from 1 and characters from 0: sheet 3 is locked when the character at index 2
    // is not a blank. A sheet number outside 1 to 67 counts as unlocked.
    return sheet >= 1 && sheet <= EnvironLockLength && SharedLockEnvironString.at(sheet - 1) != QLatin1Char(' ');
}

// Only stores the values and redraws nothing. ColorNoms belongs to the window itself, the other
// settings to Options.
void Poste::SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings)
{
    Options.TheKeyOne = settings.TheKeyOne;
    Options.TheKeyTwo = settings.TheKeyTwo;
    Options.NomTakeEnvirIntoAccount = settings.NomTakeEnvirIntoAccount;
    Options.DisplayWhatInNoms = settings.DisplayWhatInNoms;
    Options.NomRowMode = settings.NomRowMode;
    Options.NomGroupTheRows = settings.NomGroupTheRows;
    ColorNoms = settings.ColorNoms;
    Options.NomShowGrid = settings.NomShowGrid;
}

void Poste::EnvironSheetChanged()
{
    if (Options.EnvironIsLocked && TheWhereAmIString == QLatin1String("E") &&
        QuotationID == startup::G().CurrentQuotationID)
        toolbars::UpdateFormatToolsForSheetLock(true);
}

} // namespace estimatewindow
