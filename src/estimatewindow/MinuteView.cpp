// The estimate window's minute view: its set-up, the build of the minute sheet
// and the positioning on minute lines. The procedures live in estimate/minute
// and estimate/calc; this file connects them to the window.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/RecalculateTasks.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteCarryOver.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteCompanionLines.h"
#include "estimate/minute/MinuteFixedColumns.h"
#include "estimate/minute/MinuteForcedPrices.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteGroupLevels.h"
#include "estimate/minute/MinuteGroupQuantities.h"
#include "estimate/minute/MinuteHeadTotals.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinuteKindLists.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteRecalcInputs.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteToolServices.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "estimate/nomenclature/NomenclatureEditing.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/ToolOperations.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>

#include <algorithm>
#include <initializer_list>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// In milliseconds, for the single-shot mTimer2_: a further mouse press starts the wait again, so
// the open task follows the selection half a second after the last press.
constexpr int MinuteTimerInterval = 500;
constexpr int MinuteSheetIndex = 2; // of F1Book1
// OpenQuotation refuses a key of another length, OpenMinuteInSheet then opens no minute, and
// StoreTypedMinuteValue drops the typed value.
constexpr int TaskKeyLength = 16;
constexpr int MinuteHeadingSize = 750; // twips: two-line column headings
// In characters: RestoreCurrentLineValues cuts a formula to this length before it goes back into
// its cell.
constexpr int MostFormulaLength = 255;
constexpr int GroupStructureDelay = 200;   // ms before a typed group level redraws the brackets
constexpr qint16 HideTaskOwnerBit = 0x800; // of EnvirWord: the task owner label stays hidden
// Text colours, beside the sheet's own, that a nomenclature cell may be typed over in.
constexpr sheet::Color NomTypedRed = 255;
constexpr sheet::Color NomTypedBrown = 12463;
// The columns whose codes tell whether kinds are shown in columns.
constexpr int RowsInColsLastFieldColumn = 95;
// The last column a nomenclature key's values may stand in.
constexpr int NomLastKeyColumn = 255;

// A row of the minute sheet that stands for a minute line: its task key and line number.
bool IsPositionableLine(const sheet::Sheet& sheet, int row)
{
    if (sheet.text(row, minute::TaskKeyColumn).trimmed().isEmpty())
        return false;
    const double line = sheet.number(row, minute::LineNumberSheetColumn);
    return line >= 0 && line < minute::LineNumberBound;
}

// Runs `work` in one transaction of `workspace`, committed as it ends, a
// failure too: its many writes reach the file together instead of one commit
// each, and stand as they would have one by one.
template <class Work> void WrittenTogether(dao::Workspace& workspace, Work&& work)
{
    // When BeginTrans fails, the work still runs, but without a transaction of its own, and the
    // guard then leaves the commit out.
    const bool begun = dao::ErrorNumberOf([&] { workspace.BeginTrans(); }) == 0;
    const auto commit = qScopeGuard([&] {
        if (begun)
            dao::ErrorNumberOf([&] { workspace.CommitTrans(); });
    });
    work();
}

} // namespace

// The view is fetched from session.Window here, so the window and its F1Book1 views have to exist
// before this part. Being a QObject child of the frame, the part is destroyed with it at the
// latest.
MinuteViewPart::MinuteViewPart(EstimateSession& session, options::OptionsWindow& options,
                               calc::CalcWindow& calc, QWidget* frame, QWidget* panel, QLabel* cover)
    : QObject(frame), session_(session), options_(options), calc_(calc), frame_(frame), panel_(panel),
      cover_(cover), view_(session.Window->F1Book1(MinuteSheetIndex))
{
}

MinuteViewPart::~MinuteViewPart() = default;

int MinuteViewPart::MinuteSlot() const
{
    return session_.Window->QuotationID;
}

// Index 2 here matches MinuteSheetIndex: the handlers connected to view_ read their cells from
// this workbook, so the two indexes have to stay the same.
sheet::Workbook& MinuteViewPart::MinuteBook()
{
    return *session_.Workbooks[2];
}

sheet::Workbook& MinuteViewPart::TaskBook()
{
    return *session_.Workbooks[0];
}

sheet::Workbook& MinuteViewPart::EnvironWorkbook()
{
    return Frame().EnvironWorkbook();
}

dao::Database MinuteViewPart::MinuteDatabase()
{
    return session_.WPRObject;
}

minute::MinuteSheetState& MinuteViewPart::MinuteState()
{
    return session_.Minute;
}

bool MinuteViewPart::TaskNodeExists(int position) const
{
    return session_.Tree.indexOf(position) >= 0;
}

bool MinuteViewPart::TaskNodeHasChildren(int position) const
{
    return session_.Tree.hasChildren(position);
}

minute::MinuteToolCommands& MinuteViewPart::Tools() const
{
    return *session_.Window->Find<minute::MinuteToolCommands>();
}

bool MinuteViewPart::SwitchingViews() const
{
    return Frame().SwitchingViews();
}

WindowFrame& MinuteViewPart::Frame() const
{
    return *session_.Window->Find<WindowFrame>();
}

void MinuteViewPart::WriteRecalcInAllWPRRecords()
{
    session_.Window->FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
}

void MinuteViewPart::AskEnvironmentRefresh()
{
    session_.Window->NeedEnvirRefresh = true;
}

void MinuteViewPart::RunModal(QDialog& dialog)
{
    calc_.RunModal(dialog);
}

void MinuteViewPart::GiveFocusTOActiveControl()
{
    session_.Window->GiveFocusTOActiveControl();
}

bool& MinuteViewPart::ImageInNoms()
{
    return session_.imageInNoms_;
}

bool MinuteViewPart::InNomenclatureView() const
{
    return session_.Window->TheWhereAmIString == QLatin1String("N");
}

bool MinuteViewPart::IsSituation() const
{
    return session_.Options.ThisEstimateIsASituation;
}

bool MinuteViewPart::FormulasBeforeExtended() const
{
    return session_.Minute.Map.ThereAreFormulasBeforeExtended;
}

// Sets the minute's quantity column alone; the nomenclature keeps its own in TheGlbSubColumnNOM,
// written by SetStoredSubstitutionColumns.
void MinuteViewPart::SetStoredQuantityColumn(qint16 column)
{
    session_.Options.TheGlbSubColumn = column;
}

void MinuteViewPart::CopyColumnDefinitions(const QString& mode)
{
    calc_.CopyColumnDefinitions(mode);
}

void MinuteViewPart::SetNeedToSave()
{
    session_.Window->SetNeedToSave();
}

QString MinuteViewPart::EnvironLockString() const
{
    return session_.Options.SharedLockEnvironString;
}

// Has to run once, before anything that shows totals, a task or a caption: those methods use
// minuteInfo_ without testing it. A second call would make another panel and connect the handlers
// twice, so an edit would be stored twice.
void MinuteViewPart::ConnectMinuteSheet()
{
    minuteInfo_ = new minute::MinuteInfoPanel(panel_);
    ConnectMinuteViewControls();
    mTimer2_.setSingleShot(true);
    mTimer2_.setInterval(MinuteTimerInterval);
    connect(&mTimer2_, &QTimer::timeout, this, [this] { FollowMinuteSelection(); });
    connect(view_, &sheet::SheetView::MouseDown, this, [this] { mTimer2_.start(); });
    connect(view_, &sheet::SheetView::StartEdit, this,
            [this](QString& text, int& cancel) { F1Book2_StartEdit(text, cancel); });
    connect(view_, &sheet::SheetView::EndEdit, this,
            [this](QString& text, int& cancel) { F1Book2_EndEdit(text, cancel); });
    connect(view_, &sheet::SheetView::SelChange, this, [this] { F1Book2_SelChange(); });
}

// The selection is put right before anything reads it, by ShapeMinuteSelection in the minute or
// FollowNomenclatureSelection in the nomenclature. The text entry, the open task, the totals and
// the scroll range then all refer to the corrected cell.
void MinuteViewPart::F1Book2_SelChange()
{
    if (session_.Window->TheWhereAmIString != QLatin1String("N"))
        Quietly([&] { ShapeMinuteSelection(); });
    else
        FollowNomenclatureSelection();
    Frame().SetTextEntryForSelection(MinuteSheetIndex);
    // The keys' own moves open the task once, after the last key.
    if (!session_.RunningRecall && !Frame().SwitchingViews() && !session_.Keys.MinuteVerticalMove &&
        !session_.Keys.MinuteKeyBusy)
        FollowMinuteSelection();
    if (session_.Minute.Map.ThereAreRowInColsShown)
        GiveFocusTOActiveControl();
    ShowMinuteTotals();
    // A move along the same row leaves the scroll range as it is; it is set again when the active
    // row differs from the one it was last set for.
    if (session_.Workbooks[2]->sheet(1).activeCell().row != minuteScroll_.RangeRow)
        SetMinuteScrollRange();
    session_.Timer1.start();
}

void MinuteViewPart::FollowNomenclatureSelection()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range area = sheet.selection().areas.front();
    // A selection that lies wholly left of the fields goes to the first field column of the active
    // row. One that starts there but reaches into the fields is left alone.
    if (area.col1 < nomview::FirstFieldColumn && area.col2 < nomview::FirstFieldColumn)
        Quietly([&] { sheet.setActiveCell(sheet.activeCell().row, nomview::FirstFieldColumn); });
    // A build keeps its tools locked until its end, which sets this one.
    if (session_.Nomenclature.TheNomInPaging)
        return;
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
        toolbars::EnableTool(*bar, QStringLiteral("ID_Reporterlesvaleurs"),
                             nomview::CarriesBack(sheet, sheet.activeCell().row, session_.Options.NomRowMode));
}

// Works in stages, reading the selection again between them: first the columns left of the fields
// and heading clicks, then the remembered cell, then the widening to whole lines, and last the
// removal of the sheet's final row. A later stage relies on what the earlier ones left selected.
void MinuteViewPart::ShapeMinuteSelection()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    KeepFirstSelectedRange(sheet);
    const sheet::CellRef active = sheet.activeCell();
    sheet::Range area = sheet.selection().areas.front();
    if (area.col2 < minute::FirstFieldColumn) {
        // The line's index, key and number columns are never selected.
        sheet.setSelection(sheet::Range::cell(active.row, minute::FirstFieldColumn));
    } else if (area.row1 == 1 && area.row2 == sheet::MaxRows) {
        // A column heading clicked: the previous cell again.
        const int row = session_.Keys.LastMinuteSelRow > 0 && session_.Keys.LastMinuteSelRow < sheet.rowCount()
                            ? session_.Keys.LastMinuteSelRow
                            : 1;
        // A remembered column outside 1 to MaxCols - 1 falls back to column 1, as the row above
        // falls back to row 1, so a first heading click with nothing remembered still gives a
        // valid cell.
        const int col = session_.Keys.LastMinuteSelCol > 0 && session_.Keys.LastMinuteSelCol < sheet::MaxCols
                            ? session_.Keys.LastMinuteSelCol
                            : 1;
        sheet.setSelection(sheet::Range::cell(row, col));
    }
    area = sheet.selection().areas.front();
    // Remembered before the widening to whole lines below; afterwards col1 would be 1 for any
    // block of cells, and a later heading click would lose the column it should return to.
    session_.Keys.LastMinuteSelRow = area.row1;
    session_.Keys.LastMinuteSelCol = area.col1;
    const bool singleCell = area.row1 == area.row2 && area.col1 == area.col2;
    // A block over rows 4 to 6 and columns 5 to 7 becomes rows 4 to 6 over the full width. A
    // single cell stays a cell, and a selection already as wide as the sheet needs no widening.
    if (!singleCell && (area.col1 != 1 || area.col2 != sheet::MaxCols)) {
        // Several cells are whole lines, from the anchor of a Shift selection when there is one.
        const sheet::CellRef kept = sheet.activeCell();
        // With an anchor, the active row decides the other end, whichever way the selection runs:
        // anchor 8 and active row 3 give rows 3 to 8. Without one, the rows of the area are taken.
        // The active cell is set again afterwards because the selection has been replaced.
        const int first =
            session_.Keys.MouseDownHeaderRow > 0 ? std::min(session_.Keys.MouseDownHeaderRow, kept.row) : area.row1;
        const int last =
            session_.Keys.MouseDownHeaderRow > 0 ? std::max(session_.Keys.MouseDownHeaderRow, kept.row) : area.row2;
        sheet.setSelection(sheet::Range{first, 1, last, sheet::MaxCols});
        sheet.setActiveCell(kept.row, kept.col);
    }
    // The sheet's last row is never part of a selection.
    area = sheet.selection().areas.front();
    const int lastRow = sheet.rowCount();
    // With 20 rows, a selection of 18 to 20 becomes 18 to 19, and row 20 alone becomes row 19. The
    // test on lastRow keeps a sheet of one row from getting a selection on row 0.
    if (lastRow > 1 && (area.row1 == lastRow || area.row2 == lastRow)) {
        const int first = std::min(area.row1, lastRow - 1);
        const sheet::CellRef kept = sheet.activeCell();
        sheet.setSelection(sheet::Range{first, area.col1, lastRow - 1, area.col2});
        sheet.setActiveCell(std::min(kept.row, lastRow - 1), kept.col);
    }
}

// The kind lists and rates are loaded before the recordsets are opened, inside one try: a failure
// in the first step leaves the second undone and is shown to the user instead of reaching the
// caller.
void MinuteViewPart::MinuteEmulateFormLoading()
{
    if (session_.Quitting)
        return;
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    // The full caption goes into the shared definitions, where ShowNomenclatureRowTotals looks
    // fields up by it; the panel gets its first 10 characters, trimmed.
    defs[startup::UserFieldSlot].ShownFieldName = startup::UserFieldCaption(defs[startup::UserFieldSlot]);
    minuteInfo_->setUserFieldCaption(defs[startup::UserFieldSlot].ShownFieldName.left(10).trimmed());
    try {
        minute::LoadKindsCurrenciesAndRates(
            session_.WPRObject, session_.Window->QuotationID, session_.Options.MasterMoney,
            minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown),
            minute::ReadEstimateLanguage(session_.WPRObject), session_.Minute);
        minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
}

void MinuteViewPart::ResetAfterModeChange()
{
    ResetMinuteSelection();
    session_.Window->Form_Resize();
    Quietly([&] {
        minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute);
        if (!session_.Minute.TaskCurrentlyOpen.isEmpty())
            session_.Minute.MinuteRecordset.Seek(">=", {session_.Minute.TaskCurrentlyOpen, 0});
    });
}

// Takes the names against which RebuildAfterKindChange later looks for a renaming, so it has to be
// called before they are edited. One array serves both lists: the value of hours must suit the
// call that follows, false for CheckForBindCols and true for CheckForBindColsInHours.
void MinuteViewPart::RememberKindDescriptions(bool hours)
{
    const auto& e = G().Estimates;
    const auto s = std::size_t(session_.Window->QuotationID);
    previousKindNames_ = hours ? e.HoursRateNames[s] : e.SupplyKindNames[s];
}

void MinuteViewPart::CheckForBindCols()
{
    RebuildAfterKindChange(G().Estimates.SupplyKindNames[std::size_t(session_.Window->QuotationID)], false);
}

void MinuteViewPart::CheckForBindColsInHours()
{
    session_.Timer1.start();
    RebuildAfterKindChange(G().Estimates.HoursRateNames[std::size_t(session_.Window->QuotationID)], true);
}

// Refills the kind lists without rebuilding the sheet. Their order depends on whether kinds are
// shown in columns, which is why BindToODBC calls this when that state changes.
void MinuteViewPart::CheckForBindColsInCur()
{
    minute::FillKindLists(
        session_.Window->QuotationID,
        minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown),
        session_.Minute);
}

// Marks the minute as out of date first, which is what leads to the recalculation further down
// when the minute view is shown. The kind lists are refilled before a rebuild of the sheet, and
// the line's task is opened once the sheet has its final rows.
void MinuteViewPart::RebuildAfterKindChange(const std::array<QString, startup::KindCount>& names, bool hours)
{
    session_.Window->NeedEnvirRefresh = true;
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    session_.Minute.MinuteInErrorCalc = true;
    minute::FillKindLists(
        session_.Window->QuotationID,
        minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown),
        session_.Minute);
    bool renamed = false;
    // Entry 0 is not compared, and case is ignored: \"Wood\" changed to \"WOOD\" is no renaming.
    // The columns are rebuilt for a renaming only when kinds are shown in columns, as their names
    // matter there.
    for (std::size_t k = 1; k < names.size() && !renamed; ++k)
        renamed = names[k].compare(previousKindNames_[k], Qt::CaseInsensitive) != 0;
    if (session_.Minute.Map.ThereAreRowInColsShown && renamed)
        FullyRebindTheODBC();
    if (hours)
        Quietly(
            [&] { minute::AssignDefinedNamesInTheBookMinutes(*session_.Workbooks[2], session_.Window->QuotationID); });
    if (session_.Window->TheWhereAmIString == QLatin1String("M") && session_.Minute.MinuteInErrorCalc)
        MinuteRecalcTask();
    OpenTaskOfCurrentLine();
    session_.Workbooks[2]->setRepaint(true);
}

// The values are gathered at the moment of the call; a build that is given them does not see
// options changed afterwards, so a new call is needed after a change.
minute::MinuteDisplaySettings MinuteViewPart::MinuteSettings() const
{
    minute::MinuteDisplaySettings s;
    s.ViewLetter = session_.Window->TheWhereAmIString;
    s.SharedRoundedMinute = session_.Options.SharedRoundedMinute;
    s.EnvirWord = session_.Options.EnvirWord;
    s.SecondEnvirWord = session_.Options.SecondEnvirWord;
    s.ThirdEnvirWord = session_.Options.ThirdEnvirWord;
    s.GlobalInterligne = session_.Options.GlobalInterligne;
    s.RoundedQtyInMinute = session_.Options.RoundedQtyInMinute;
    s.ThisEstimateIsASituation = session_.Options.ThisEstimateIsASituation;
    s.MinuteEnterMovesDown = session_.Options.MinuteEnterMovesDown;
    s.TheRowsAreShownGrouped = session_.Options.TheRowsAreShownGrouped;
    s.NomRowMode = session_.Options.NomRowMode;
    s.SurlinedPVLines = session_.Options.SurlinedPVLines;
    s.MasterMoney = session_.Options.MasterMoney;
    s.SharingUser = session_.Window->TheGlobalSharingUSER;
    minute::RowProtectionSettings& p = s.Protection;
    p.GroupChangeIsLocked = session_.Options.GroupChangeIsLocked;
    p.ShowMinGrid = session_.Options.ShowMinGrid;
    p.ShowDoubleBorders = session_.Options.ShowDoubleBorders;
    // Entry 0 holds the minute's substitutes and entry 1 the nomenclature's, as ShownSubstitutes
    // chooses them. The minute's are taken here whichever view is shown.
    p.Substitutes = FoundSubstitutes[0];
    // The mask is stored in three pieces that are joined in column order. It stays empty when
    // group changes are not locked.
    if (p.GroupChangeIsLocked)
        p.LockMask = session_.Options.ColLockOneToForty + session_.Options.ColLockFortyOneToEighty +
                     session_.Options.ColLockEightyOneToEnd;
    return s;
}

minute::SubstitutionFields MinuteViewPart::ShownSubstitutes() const
{
    return FoundSubstitutes[session_.Window->TheWhereAmIString == QLatin1String("N") ? 1 : 0];
}

// The values are placed by position: quantity, price per unit, time per unit, FreeDouble2, the
// same order as in SetStoredSubstitutionColumns. Members of calc::SubstitutionColumns put in
// another order would silently exchange columns here.
calc::SubstitutionColumns MinuteViewPart::StoredSubstitutionColumns(bool nomenclature) const
{
    if (nomenclature)
        return {session_.Options.TheGlbSubColumnNOM, session_.Options.TheGlbSubColumnNOMMT,
                session_.Options.TheGlbSubColumnNOMWF, session_.Options.TheGlbSubColumnNOMFP};
    return {session_.Options.TheGlbSubColumn, session_.Options.TheGlbSubColumnMT, session_.Options.TheGlbSubColumnWF,
            session_.Options.TheGlbSubColumnFP};
}

void MinuteViewPart::SetStoredSubstitutionColumns(bool nomenclature, const calc::SubstitutionColumns& columns)
{
    auto& o = session_.Options;
    if (nomenclature) {
        o.TheGlbSubColumnNOM = columns.Quantity;
        o.TheGlbSubColumnNOMMT = columns.PricePerUnit;
        o.TheGlbSubColumnNOMWF = columns.TimePerUnit;
        o.TheGlbSubColumnNOMFP = columns.FreeDouble2;
    } else {
        o.TheGlbSubColumn = columns.Quantity;
        o.TheGlbSubColumnMT = columns.PricePerUnit;
        o.TheGlbSubColumnWF = columns.TimePerUnit;
        o.TheGlbSubColumnFP = columns.FreeDouble2;
    }
}

QWidget* MinuteViewPart::DialogParent()
{
    return G().MainWindow;
}

void MinuteViewPart::ShowMinutePresentationDialog()
{
    columns::ShowMinutePresentationDialog(*this);
    GiveFocusTOActiveControl();
}

// The new definitions are copied to their view's set before the rebuild, and the test for shown
// rows runs before it too, since the sheet is laid out from them. The closing flag asks for one
// more refresh of the nomenclature.
void MinuteViewPart::LayOutAfterPresentation(bool nomenclature)
{
    cover_->setText(Text(1013));
    cover_->show();
    cover_->raise();
    // Paints at once: the rebuild that follows does not return to the event loop, so a cover that
    // was merely shown might not appear before the work is over.
    cover_->repaint();
    calc_.CopyColumnDefinitions(nomenclature ? calc::CurrentToNom : calc::CurrentToMinute);
    DefineIfRowsShouldBeShown(false);
    FullyRebindTheODBC();
    toolbars::UpdateMenusForCurrentView(0);
    cover_->hide();
    session_.MustRefreshOnceMoreNoms = true;
}

int MinuteViewPart::MinuteWindowHeight() const
{
    return ui::PixelsToTwipsY(frame_->height());
}

void MinuteViewPart::EnableMinuteTaskTools(bool enabled)
{
    // Enabling is left to the view's tool states, which know whether the commands are built.
    if (enabled)
        return;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        for (const char* id : {"ID_Total_Unite", "ID_Premierelignedubordereau"})
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setEnabled(false);
}

void MinuteViewPart::BindToODBC(bool mapOnly)
{
    calc::SetSituationSubTotalFormula(*this);
    if (session_.Options.GroupChangeIsLocked)
        minute::BuildLockMask(session_.Options.ColLockOneToForty, session_.Options.ColLockFortyOneToEighty,
                              session_.Options.ColLockEightyOneToEnd);
    // Kept before the build, which may change the flag. The comparison afterwards comes before the
    // test on built, so the kind lists follow the new state even when no sheet was built.
    const bool kindColumns = session_.Minute.Map.ThereAreRowInColsShown;
    const bool built = minute::BuildMinuteSheet(*this, mapOnly);
    // Kind columns shown or gone: the kind lists change their order with the code texts.
    if (session_.Minute.Map.ThereAreRowInColsShown != kindColumns)
        CheckForBindColsInCur();
    if (!built)
        return;
    // Reached when a sheet was built: heading sizes and substitute fields are set for the layout
    // it has just received.
    view_->setHdrHeight(MinuteHeadingSize);
    view_->setHdrWidth(MinuteHeadingSize);
    calc::SetSubColumnFields(*this);
}

int MinuteViewPart::GetTheColFromField(int slot) const
{
    return session_.Minute.Map.GetTheColFromField(slot);
}

// Places MinuteRecordset on the line of the active row and makes its task the open one. True is
// the caller's leave to go on; in the nomenclature it comes without any seek. On failure the user
// is told, except while the views are being switched, and the open task stays what it was.
bool MinuteViewPart::SetTheMinuteRecordset(bool moveDown)
{
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return true;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    int row = sheet.activeCell().row;
    // Looks from the active row downwards, that row included: with the cursor on a heading in row
    // 5 and the next line in row 7, the cursor goes to row 7 in the same column. When nothing is
    // found, the row stays and the seek below fails.
    if (moveDown)
        for (int r = row; r <= sheet.lastRow(); ++r)
            if (IsPositionableLine(sheet, r)) {
                sheet.setActiveCell(r, sheet.activeCell().col);
                row = r;
                break;
            }
    if (SeekMinuteLineOfRow(row)) {
        const QString key = sheet.text(row, minute::TaskKeyColumn);
        // The open task is held in two places, the minute's state and the session, and both have
        // to change together, here as in OpenQuotation, CloseTheTask and OpenMinuteInSheet.
        session_.Minute.TaskCurrentlyOpen = key;
        session_.TaskCurrentlyOpen = key;
        return true;
    }
    if (!Frame().SwitchingViews())
        ui::MsgBox(Text(1424) + QStringLiteral("\r\r") + Text(5317), ui::vbInformation);
    GiveFocusTOActiveControl();
    return false;
}

// Seeks the exact pair of task key and line number. After true, MinuteRecordset stands on that
// line; a row that stands for no line returns false without moving the recordset.
bool MinuteViewPart::SeekMinuteLineOfRow(int row)
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!IsPositionableLine(sheet, row))
        return false;
    bool found = false;
    Quietly([&] {
        session_.Minute.MinuteRecordset.Seek(
            "=", {sheet.text(row, minute::TaskKeyColumn), int(sheet.number(row, minute::LineNumberSheetColumn))});
        found = !session_.Minute.MinuteRecordset.NoMatch();
    });
    return found;
}

void MinuteViewPart::OpenTaskOfCurrentLine()
{
    // The task is being opened now, so a follow still waiting from a mouse press is dropped
    // instead of doing the same again.
    mTimer2_.stop();
    if (session_.Window->TheWhereAmIString != QLatin1String("M"))
        return;
    OpenTaskOfLineRow(session_.Workbooks[2]->sheet(1).activeCell().row);
}

void MinuteViewPart::OpenTaskOfLineRow(int row)
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!IsPositionableLine(sheet, row))
        return;
    SwitchOpenTaskTo(sheet.text(row, minute::TaskKeyColumn));
}

// Forgets the selected lines even when the task stays the same. Otherwise the former task is
// closed and the new one opened beneath an unchanged sheet, which spares the rebuild that
// SwitchMinuteTo makes.
void MinuteViewPart::SwitchOpenTaskTo(const QString& key)
{
    session_.Minute.FirstSelLine = session_.Minute.LastSelLine = 0;
    if (key == G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text())
        return;
    // The task's lines are in the sheet already: the open task moves, the sheet and its selection stay.
    const sheet::Selection kept = session_.Workbooks[2]->sheet(1).selection();
    // CloseTheTask finds the task to close through MinuteTaskKeys, which OpenQuotation overwrites.
    // In the other order the former task would keep the \"-\" in its header line and be
    // recalculated at its next opening as one left open.
    CloseTheTask(true);
    OpenQuotation(key, TaskDataIsWrong(key));
    Quietly([&] { session_.Workbooks[2]->sheet(1).setSelection(kept); });
    EmulateMinuteForm_Activate();
    session_.Timer1.start();
}

// Brings the panel, the tree and the task facts in line with the open task. Nothing is done
// without an estimate file, and while quitting the estimate windows are disabled instead.
void MinuteViewPart::EmulateMinuteForm_Activate()
{
    if (G().Estimates.EstimateFileNames[std::size_t(session_.Window->QuotationID)].trimmed().isEmpty())
        return;
    if (session_.Quitting) {
        startup::EnableEstimateWindows(false);
        return;
    }
    Quietly([&] {
        dao::Recordset tasks = session_.WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("MasterIndex"));
        tasks.Seek(">=", {session_.Minute.TaskCurrentlyOpen});
        // As the \">=\" seek may stop on a later task, the key is compared before anything is read
        // from the record.
        if (tasks.NoMatch() || tasks("WPRIndex").Value().toString() != session_.Minute.TaskCurrentlyOpen)
            return;
        minute::OpenTaskFacts& facts = session_.Minute.OpenTask;
        facts.SharedRelativeBoxPosition = tasks("WPRPosOnScreen").Value().toInt();
        minuteInfo_->showTask(tasks("WPRQuantity").Value(), tasks("WPRInternalQuantity").Value(),
                              tasks("WPRByTotal").Value().toBool());
        minuteInfo_->showOwner(
            minute::TaskOwnerLabelOf(tasks("TheTaskOwner").Value(), session_.Window->TheGlobalSharingUSER));
        facts.ForcedMode = tasks("WPRForcedMode").Value().toBool();
        const int index = session_.Tree.indexOf(facts.SharedRelativeBoxPosition);
        // The position may have no node in the tree, or a node without an item; the tree's current
        // item then stays where it is.
        if (index >= 0 && session_.items_[std::size_t(index)]) {
            Frame().Catalog()->setCurrentItem(session_.items_[std::size_t(index)]);
            Frame().Catalog()->scrollToItem(session_.items_[std::size_t(index)]);
        }
        session_.Window->Find<TaskTreeService>()->ReadInformation(0);
        facts.PROldAmountOfMinute = tasks("WPRPRDataFromMinute").Value().toDouble();
        facts.PROldWPRWrongData = tasks("WPRDataIsWrong").Value().toBool();
    });
    // While the estimate is still loading, the panel has been filled, but the windows are not
    // enabled and the focus is not moved.
    if (!session_.EstimateLoaded)
        return;
    startup::EnableEstimateWindows(true);
    QCoreApplication::processEvents();
    GiveFocusTOActiveControl();
}

void MinuteViewPart::QuicklyRebindTheODBC()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Taken before the rebuild, which replaces the rows that the position refers to.
    calc::MinutePosition position = KeptMinutePosition();
    QString task = session_.Minute.TaskCurrentlyOpen;
    // The sheet is rebuilt from the task of its first row that has a key, which may differ from
    // the open task when several tasks are shown. The open task serves when no row has a key.
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (const QString key = sheet.text(row, minute::TaskKeyColumn); !key.isEmpty()) {
            task = key;
            break;
        }
    calc::RebindMinuteRestoringPosition(*this, position, task);
}

void MinuteViewPart::RebindMinuteKeepingPosition()
{
    if (session_.Window->TheWhereAmIString != QLatin1String("M"))
        return;
    QuicklyRebindTheODBC();
    OpenTaskOfCurrentLine();
}

void MinuteViewPart::FullyRebindTheODBC()
{
    // Clearing the flag is the whole difference from QuicklyRebindTheODBC, so it has to come
    // first. EnterMinuteView clears it for the same reason before its build.
    session_.Minute.ODBCIsBinded = false;
    QuicklyRebindTheODBC();
}

// Makes key the open task, sees to its header and first line, and marks the header as open. The
// sheet itself is left alone, unless a minute found left open is recalculated while the sheet is
// bound. itsWrong hands in the error state of the task record.
void MinuteViewPart::OpenQuotation(const QString& key, bool itsWrong, bool openTheHat)
{
    // OpeningMinute keeps a nested call from starting a second opening halfway through the first.
    // A key of the wrong length is refused before the flag is raised, so that exit has nothing to
    // lower.
    if (session_.Minute.OpeningMinute)
        return;
    if (key.size() != TaskKeyLength) {
        ui::MsgBox(QStringLiteral("We said 16 bytes length indexes !!!!!"));
        return;
    }
    session_.Minute.OpeningMinute = true;
    if (!openTheHat)
        Quietly([&] {
            const dao::Recordset last = session_.WPRObject.OpenRecordset(
                QStringLiteral("SELECT MAX(WPRPosOnScreen) FROM WordProc"), {}, dao::dbOpenSnapshot);
            session_.Minute.MasterLastTask = last(0).Value().toInt();
        });
    auto& e = G().Estimates;
    // Set before the recalculation or the totals at the end, as both find their task through
    // MinuteTaskKeys and not through the parameter.
    e.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)] = key;
    e.MinuteTaskKeysQuoted[std::size_t(session_.Window->QuotationID)] = QLatin1Char('"') + key + QLatin1Char('"');
    session_.Minute.TaskCurrentlyOpen = key;
    session_.TaskCurrentlyOpen = key;
    lineRecalcDepth_ = 0;
    session_.Minute.FirstSelLine = session_.Minute.LastSelLine = 0;
    ResetMinuteSelection();
    session_.Minute.MinuteInErrorCalc = false;
    bool leftOpen = false;
    Quietly([&] {
        // The recordsets of the estimate serve every opening; a save or an undo may have closed them.
        if (!minute::IsOpen(session_.Minute.MinuteRecordset) || !minute::IsOpen(session_.Minute.MCloneRecordset) ||
            !minute::IsOpen(session_.Minute.TableRecordset))
            minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute);
        // A minute always has its header line 0 and a first line to type into.
        for (int line : {0, 1})
            if (session_.Minute.TableRecordset.Seek("=", {key, line}); session_.Minute.TableRecordset.NoMatch())
                minute::AddEmptyMinuteLine(session_.WPRObject, key, line);
        dao::Recordset& header = session_.Minute.TableRecordset;
        header.Seek("=", {key, 0});
        if (header.NoMatch())
            return;
        // A minute is out of date when its task record says so or its header line carries
        // \"RECALC!\", which CloseTheTask and PutLineBackForRecalculation write there.
        session_.Minute.MinuteInErrorCalc =
            itsWrong || header("Unit").Value().toString().compare(QLatin1String("RECALC!"), Qt::CaseInsensitive) == 0;
        // "-": the minute was left open by a run that ended without closing it.
        // The hat minute is recalculated once its sheet is built.
        leftOpen = !openTheHat && !session_.Minute.MinuteInErrorCalc &&
                   header("Familly").Value().toString() == QLatin1String("-");
        session_.Minute.MinuteInErrorCalc = session_.Minute.MinuteInErrorCalc || leftOpen;
        // The \"-\" is written after leftOpen has been read; the other way round, each opening
        // would look like a minute left open. CloseTheTask replaces it with \"+\".
        header.Edit();
        header("Familly").setValue(QStringLiteral("-"));
        header.Update();
        session_.Minute.MinuteRecordset.Seek("=", {key, 0});
    });
    // Of the minutes out of date, one that was left open is recalculated straight away. One
    // already known as wrong gets its totals shown with the error mark and waits.
    if (leftOpen)
        MinuteRecalcTask();
    else
        ShowMinuteTotals();
    session_.Minute.OpeningMinute = false;
}

// Parameters and results pass through the shared dialog globals: key and mode go in, the totals
// come back in DialogValue2 to DialogValue5, and DialogValue6 tells success. The values are zeroed
// first so that nothing from an earlier dialog is taken for a result.
void MinuteViewPart::MinuteRecalcTask()
{
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return;
    startup::Globals& g = G();
    const auto s = std::size_t(session_.Window->QuotationID);
    g.DialogParam7 = g.Estimates.MinuteTaskKeys[s].text();
    g.DialogParam5.clear();
    g.DialogParam4 = calc::kModeRecalc;
    g.DialogValue2 = g.DialogValue3 = g.DialogValue4 = g.DialogValue5 = g.DialogValue6 = 0;
    calc::CalcContext context = session_.Window->Find<calc::CalcRuns>()->EstimateRunContext();
    Frame().SetWindowBusy(true);
    // Settles how rows are shown before the run starts, while the window is already marked busy.
    DefineIfRowsShouldBeShown(true);
    try {
        calc::RecalculateTasks(context, true);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    Frame().SetWindowBusy(false);
    // Success is -1. After an exception the value may still be the 0 set above, which counts as a
    // failure: the former totals then stay and the minute is marked out of date.
    if (g.DialogValue6 != -1) {
        session_.Minute.MinuteInErrorCalc = true;
    } else {
        session_.Minute.PxTotalFo = g.DialogValue2;
        session_.Minute.NbHrsTotal = g.DialogValue3;
        session_.Minute.PxTotalMo = g.DialogValue4;
        session_.Minute.PRtotal = g.DialogValue5;
        session_.Minute.MinuteInErrorCalc = false;
    }
    g.DialogParam4.clear();
    // A bound sheet is rebuilt to show the new figures. When a minute is entered the flag is still
    // false, and the rebuild is left to the BindToODBC that follows the opening.
    if (session_.Minute.ODBCIsBinded)
        QuicklyRebindTheODBC();
    ShowMinuteTotals();
}

// Writes the open task's totals and state back and marks its header line as closed.
// giveBackControl also clears the open task; a caller that passes false keeps it. With no task
// open, the text box is still hidden and the column remembered.
void MinuteViewPart::CloseTheTask(bool giveBackControl, bool fromSaving)
{
    Frame().MText2()->clear();
    Frame().MText2()->hide();
    session_.Minute.ColumnAtClose = session_.Workbooks[2]->sheet(1).activeCell().col;
    // A copy of the key, which stays usable after the open task has been cleared below.
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    if (session_.Minute.TaskCurrentlyOpen.isEmpty() || key.trimmed().isEmpty())
        return;
    if (giveBackControl) {
        session_.Minute.TaskCurrentlyOpen.clear();
        session_.TaskCurrentlyOpen.clear();
    }
    // The task's totals and its header line, written together.
    WrittenTogether(session_.MyWorkspace, [&] {
        // A linked task takes its master's total and error flag, which the header line then shows.
        double total = session_.Minute.PxTotalFo + session_.Minute.PxTotalMo;
        // Comes before the header is edited, because the error flag tested there has to be the one
        // this call leaves behind.
        session_.Window->Find<TaskTreeService>()->WriteValidDataInWPR(key, total, session_.Minute.MinuteInErrorCalc);
        if (view_->isEditing())
            view_->abandonEdit();
        Quietly([&] {
            dao::Recordset& header = session_.Minute.TableRecordset;
            header.Seek("=", {key, 0});
            if (header.NoMatch())
                return;
            header.Edit();
            if (session_.Minute.MinuteInErrorCalc) {
                header("Unit").setValue(QStringLiteral("RECALC!"));
                // Closing as part of a save marks the task's header line but leaves the flag on
                // the whole estimate's selling price as it is.
                if (!fromSaving)
                    startup::SetGlobalPVIsWrong(*session_.Window, true);
            }
            header("Familly").setValue(QStringLiteral("+"));
            // The hours are stored beside the amounts but take no part in the cost: supplies of
            // 120 and labour of 80 over 4 hours give a TotalCost of 200.
            header("TotalSupply").setValue(session_.Minute.PxTotalFo);
            header("TotalTime").setValue(session_.Minute.NbHrsTotal);
            header("TotalAmountForTime").setValue(session_.Minute.PxTotalMo);
            header("TotalCost").setValue(session_.Minute.PxTotalFo + session_.Minute.PxTotalMo);
            header.Update();
        });
    });
}

// Marks the state in memory; the header line gets its \"RECALC!\" when CloseTheTask writes it.
void MinuteViewPart::SetMinuteWrong()
{
    session_.Minute.MinuteInErrorCalc = true;
    session_.Timer1.start();
    ShowMinuteTotals();
}

// Adds the totals up again from the stored lines, not from the cells, so a change has to be
// written before this is called. The sums replace the session's totals, which CloseTheTask later
// stores. In the nomenclature view the row's own figures are shown instead.
void MinuteViewPart::ShowMinuteTotals()
{
    if (InNomenclatureView()) {
        ShowNomenclatureRowTotals();
        return;
    }
    minuteInfo_->setNomenclatureShown(false);
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    Quietly([&] {
        const minute::MinuteTotalsOfTask totals = minute::SumMinuteLines(session_.WPRObject, key);
        session_.Minute.PxTotalFo = totals.PxTotalFo;
        session_.Minute.NbHrsTotal = totals.NbHrsTotal;
        session_.Minute.PxTotalMo = totals.PxTotalMo;
        session_.Minute.PRtotal = totals.PRtotal();
    });
    minuteInfo_->showTotals({session_.Minute.PxTotalFo, session_.Minute.NbHrsTotal, session_.Minute.PxTotalMo},
                            session_.Minute.MinuteInErrorCalc, session_.Options.MasterMoney);
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (session_.Minute.MinuteInErrorCalc)
        minute::MarkTotalsRowOutOfDate(sheet, session_.Minute.Map, sheet.activeCell().row,
                                       session_.Window->QuotationID);
    minuteInfo_->showLine(minute::ReadMinuteLineInfo(sheet, sheet.activeCell().row, session_.Minute.Map),
                          session_.Minute.KindColumnDebugMode);
    // The bit hides the label when it is set, hence the negation.
    minuteInfo_->setOwnerShown(!(session_.Options.EnvirWord & HideTaskOwnerBit));
}

void MinuteViewPart::ShowNomenclatureRowTotals()
{
    const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    // The column of the field whose caption the key's box shows.
    const auto keyColumn = [&](const char* id) {
        const toolbar::Tool* tool = bar ? bar->tool(QLatin1String(id)) : nullptr;
        if (!tool || tool->text().isEmpty())
            return 0;
        // The first definition with the tool's caption decides. Its column is the position plus 3:
        // position 5 gives column 8, while position 0 and anything past 252 give 0, which stands
        // for no column, as does a tool without a caption.
        for (const startup::ColumnDefinition& d : defs)
            if (d.ShownFieldName == tool->text())
                return d.PositionOfField + 3 > 3 && d.PositionOfField + 3 <= NomLastKeyColumn ? d.PositionOfField + 3
                                                                                              : 0;
        return 0;
    };
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    minuteInfo_->setNomenclatureShown(true);
    minuteInfo_->showNomenclatureRow(minute::ReadMinuteLineInfo(sheet, row, session_.Minute.Map),
                                     minute::ReadNomenclatureRowInfo(sheet, row, session_.Minute.Map,
                                                                     keyColumn("ID_KeyOne"), keyColumn("ID_KeyTwo")),
                                     session_.Options.MasterMoney);
    session_.Timer1.start();
}

// The owner of the task is checked before the column, so another user's task is closed whatever
// the cell. With kinds shown in columns the column test is left out, and CheckEditWithRowsInCols
// judges the cell afterwards.
bool MinuteViewPart::MinuteCellClosedToEntry()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    // A shared estimate: a task owned by another user is not typed into.
    if (TaskOfAnotherSharingUser(sheet.text(at.row, minute::TaskKeyColumn)))
        return true;
    if (session_.Minute.Map.ThereAreRowInColsShown || at.col >= minute::MapColumnCount)
        return false;
    const int field = session_.Minute.Map.ColumnContentCodes[std::size_t(at.col)];
    // The range test goes first because the field indexes the definitions. Codes outside it, such
    // as those of kind columns, are not refused here.
    if (field < 0 || field >= startup::MinuteFieldCount ||
        !startup::IsTypingRefused(
            field, G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)][std::size_t(field)]))
        return false;
    ui::MsgBox(Text(7250), ui::vbExclamation, QString());
    return true;
}

// Three tests in turn: the row has to stand for a line, the cell must not be marked as closed by
// its lock, fill or text colour, and a quantity may be typed only in row mode.
bool MinuteViewPart::NomenclatureCellClosedToEntry()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    if (!IsPositionableLine(sheet, at.row)) {
        ui::Beep();
        return true;
    }
    const sheet::CellFormat& format = sheet.format(at.row, at.col);
    const sheet::Color colour = format.font.color;
    // A solid pattern with both colours at 0. All three are compared, so a cell that has colours
    // of 0 but no solid pattern does not count as black.
    const bool blackFill = format.fill.pattern == 1 && format.fill.foreground == 0 && format.fill.background == 0;
    // The colours of the lock letters mark what the line's state keeps.
    const bool openColour = colour == sheet::AutoColor || colour == 0 || colour == minute::G().MinuteDefaultTextColor ||
                            colour == NomTypedRed || colour == NomTypedBrown;
    // The text colour works as a lock of its own: a cell in any colour outside the five listed is
    // refused even when its format is not locked.
    if (blackFill || format.locked || !openColour) {
        ui::MsgBox(Text(2304), ui::vbExclamation);
        return true;
    }
    const int field =
        at.col < minute::MapColumnCount ? session_.Minute.Map.ColumnContentCodes[std::size_t(at.col)] : -1;
    const qint16 substitute = ShownSubstitutes().Quantity;
    // The column that substitutes for the quantity is treated like the quantity. The test for 1 or
    // more keeps a substitute of 0, which stands for none, from matching field 0.
    if (!session_.Options.NomRowMode && (field == minute::SlotQuantity || (substitute >= 1 && field == substitute))) {
        ui::MsgBox(Text(3933) + QStringLiteral("\r\r") + Text(2368), ui::vbInformation, Text(3464));
        return true;
    }
    return false;
}

// Concerns the minute with kinds shown in columns. A line with status H takes no entry, one with
// status C takes none in the fields that its kind columns supply, and a kind column takes none
// while the line holds amounts under a kind that has no column.
void MinuteViewPart::CheckEditWithRowsInCols(int& cancel)
{
    const minute::ColumnMap& map = session_.Minute.Map;
    if (InNomenclatureView() || !map.ThereAreRowInColsShown)
        return;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    const auto codeOf = [&map](int col) {
        return col >= 1 && col < minute::MapColumnCount ? int(map.ColumnContentCodes[std::size_t(col)]) : -1;
    };
    const auto refuse = [&](const QString& message) {
        ui::MsgBox(message, ui::vbExclamation);
        cancel = 1;
    };
    const QString status = sheet.text(at.row, map.TheIndexForGroupedStatus);
    const int code = codeOf(at.col);
    if (status == QLatin1String("H"))
        return refuse(Text(1431));
    if (status == QLatin1String("C")) {
        // The comparison is strict, so callers pass one less than the first code they accept:
        // KindContentBase - 1 lets KindContentBase itself count.
        const auto anyKindColumnFrom = [&](int bound) {
            for (int col = 1; col <= RowsInColsLastFieldColumn; ++col)
                if (codeOf(col) > bound)
                    return true;
            return false;
        };
        const bool supplyField = code >= minute::SlotPricePerUnit && code <= minute::SlotCoeffOnPrice;
        const bool timeField =
            code == minute::SlotTimePerUnit || code == minute::SlotTimeKind || code == minute::SlotCoeffOnTime;
        if ((supplyField && anyKindColumnFrom(minute::KindContentBase - 1)) ||
            (timeField && anyKindColumnFrom(minute::KindContentBase + minute::HourKindCodeBase - 1)))
            return refuse(Text(4347));
    }
    const auto heading = sheet.rowInfos().find(at.row);
    // What follows is about entries in kind columns. Other fields are let through here, and so are
    // rows that carry heading text.
    if (code <= minute::KindContentBase || code >= minute::KindContentBase + 2 * minute::HourKindCodeBase ||
        (heading != sheet.rowInfos().end() && !heading->second.heading.isEmpty()))
        return;
    const auto cell = [&](int field) {
        const int col = map.GetTheColFromField(field);
        return col >= 1 ? sheet.text(at.row, col) : QString();
    };
    // A field without a column in the sheet counts as zero, because its value cannot be read from
    // the row.
    const auto zero = [&](std::initializer_list<int> fields) {
        return std::all_of(fields.begin(), fields.end(), [&](int field) {
            const int col = map.GetTheColFromField(field);
            return col < 1 || sheet.number(at.row, col) == 0;
        });
    };
    const auto shown = [&](int group, const QString& kindText) {
        // The kind is the number in the first two characters: \"07 Wood\" gives 7. A text that
        // does not start with a number gives 0, which counts as not shown.
        const int kind = kindText.left(2).toInt();
        const auto& kinds = map.KindsShownInColumns[std::size_t(group)];
        return kind != 0 && std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    const QString supplyKind = cell(minute::SlotSupplyKind);
    const QString timeKind = cell(minute::SlotTimeKind);
    // Example: a line of kind 7 with a price of 12, while columns exist for kinds 1 and 2. The
    // price stands in no visible kind column, so an entry beside it is refused until price, local
    // amount, discount and coefficient are all zero.
    if (!shown(0, supplyKind) &&
        !zero({minute::SlotPricePerUnit, minute::SlotLocalDouble, minute::SlotPriceOff, minute::SlotCoeffOnPrice}))
        return refuse(Text(6548) + QLatin1Char(' ') + supplyKind + Text(532));
    if (!shown(1, timeKind) && !zero({minute::SlotTimePerUnit, minute::SlotCoeffOnTime}))
        refuse(Text(6549) + QLatin1Char(' ') + timeKind + Text(532));
}

// Passes the edit through its checks in turn, and the first refusal sets cancel and ends it.
// BeginMinuteCellEdit has to stay last: it gives up the previous undo and starts a new one, which
// a refused edit must not do.
void MinuteViewPart::F1Book2_StartEdit(QString& editString, int& cancel)
{
    // The nomenclature is asked first, and when it reports the edit as handled, its own setting of
    // cancel stands.
    if (auto* nomenclature = session_.Window->Find<nomview::NomenclatureEditing>();
        nomenclature && nomenclature->NomenclatureStartEdit(cancel))
        return;
    if (MinuteCellClosedToEntry() || (InNomenclatureView() && NomenclatureCellClosedToEntry())) {
        cancel = 1;
        GiveFocusTOActiveControl();
        return;
    }
    CheckEditWithRowsInCols(cancel);
    if (cancel != 0) {
        GiveFocusTOActiveControl();
        return;
    }
    // When a list takes the place of typing, the cell edit is cancelled, though the entry itself
    // goes on through the list.
    if (session_.Window->Find<minute::MinuteToolServices>()->PickerListInsteadOfEdit(editString)) {
        cancel = 1;
        return;
    }
    const int col = session_.Workbooks[2]->sheet(1).activeCell().col;
    const int field = col < minute::MapColumnCount ? session_.Minute.Map.ColumnContentCodes[std::size_t(col)] : -1;
    // A column computed by a formula takes no typed value.
    if (field >= 0 && field < startup::MinuteFieldCount &&
        !G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)][std::size_t(field)]
             .ColumnFormula.isEmpty()) {
        ui::MsgBox(Text(1411), ui::vbExclamation, Text(2945));
        cancel = 1;
        return;
    }
    if (!BeginMinuteCellEdit())
        cancel = 1;
}

// Remembers which line and cell are edited, for the storing, the recalculation and a possible
// restore; these go by minuteEdit_ and not by the active cell, which may have moved by then. The
// stored line has to exist before the undo is opened.
bool MinuteViewPart::BeginMinuteCellEdit()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    // A new edit starts with no restore pending from an earlier one.
    minuteEdit_ = {sheet.text(at.row, minute::TaskKeyColumn),
                   int(sheet.number(at.row, minute::LineNumberSheetColumn)),
                   at.row,
                   at.col,
                   sheet.hasFormula(at.row, at.col) ? QLatin1Char('=') + sheet.formula(at.row, at.col)
                                                    : sheet.text(at.row, at.col),
                   false};
    bool found = false;
    Quietly([&] {
        session_.Minute.TableRecordset.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber});
        found = !session_.Minute.TableRecordset.NoMatch();
    });
    if (!found) {
        ui::MsgBox(Text(2550), ui::vbCritical);
        return false;
    }
    // The undo starts ahead of any write of this edit, so the whole change can be taken back in
    // one step.
    CommitAndBeginTrans(0, Text(3948));
    RememberCurrentLineValues();
    return true;
}

void MinuteViewPart::RememberCurrentLineValues()
{
    // Cleared first: when the line is not found, no snapshot of an earlier line is left to be
    // restored over this one.
    lineSnapshot_.Taken = false;
    Quietly([&] {
        dao::Recordset& table = session_.Minute.TableRecordset;
        if (table.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber}); table.NoMatch())
            return;
        minute::RememberCurrentLineValues(table, session_.Minute, lineSnapshot_);
    });
}

// Writes the snapshot back to the stored line and shows it again. Without a snapshot nothing
// happens. After a successful recalculation the snapshot is renewed, so a restore goes back to the
// last good state and not to the first.
void MinuteViewPart::RestoreCurrentLineValues()
{
    if (!lineSnapshot_.Taken)
        return;
    bool restored = false;
    Quietly([&] {
        restored = minute::RestoreCurrentLineValues(session_.Minute.TableRecordset, session_.Minute, lineSnapshot_);
    });
    if (restored) {
        Quietly([&] { minute::ShowMinuteLine(*this, minuteEdit_.Row, session_.Minute.TableRecordset); });
        session_.Timer1.start();
        return;
    }
    // The line is gone: only the edited cell gets its former content back.
    ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const QString& previous = minuteEdit_.PreviousText;
    // BeginMinuteCellEdit puts \"=\" before a formula, which tells it from plain text here:
    // \"=B2*C2\" goes back as the formula B2*C2.
    if (previous.startsWith(QLatin1Char('=')))
        Quietly([&] {
            sheet.setFormula(minuteEdit_.Row, minuteEdit_.Column, previous.mid(1).trimmed().left(MostFormulaLength));
        });
    else
        sheet.setText(minuteEdit_.Row, minuteEdit_.Column, previous);
}

void MinuteViewPart::F1Book2_EndEdit(QString& editString, int& cancel)
{
    // The value and what it changes (the line's costs, the task's totals) written together.
    WrittenTogether(session_.MyWorkspace, [&] {
        // The nomenclature may store the value itself, which ends the matter. Otherwise the common
        // path stores it, and the edited line is shown again afterwards in the nomenclature view.
        auto* nomenclature = session_.Window->Find<nomview::NomenclatureEditing>();
        if (nomenclature && nomenclature->NomenclatureEndEdit(editString, cancel))
            return;
        StoreTypedMinuteValue(editString);
        if (nomenclature && InNomenclatureView())
            nomenclature->ShowEditedLine();
    });
}

void MinuteViewPart::StoreTypedMinuteValue(QString& text)
{
    // Stops a redraw of the brackets still waiting from an earlier group level, so that it does
    // not run into this edit.
    session_.TimerGroupStructure.stop();
    const minute::MinuteCellEdit& edit = minuteEdit_;
    if (edit.TaskKey.size() != TaskKeyLength || edit.LineNumber < 1 || edit.LineNumber >= minute::LineNumberBound)
        return;
    session_.Window->SetNeedToSave();
    // The clamp keeps the index inside the map whatever column was remembered.
    const int field =
        session_.Minute.Map.ColumnContentCodes[std::size_t(std::clamp(edit.Column, 0, minute::MapColumnCount - 1))];
    const minute::SubstitutionFields substitutes = ShownSubstitutes();
    // The order of the cases matters: a substitute may itself be a user column, and it has to be
    // stored as the quantity, price or time it stands for before the range of user columns is
    // tested. The tests for field > 0 keep a field of 0 from matching a substitute left at 0.
    if (field > 0 && field == session_.Minute.Map.SHAREDFieldGroupStructure) {
        minute::StoreTypedGroupLevel(*this, field, text);
    } else if (field == minute::SlotQuantity || (field > 0 && field == substitutes.Quantity)) {
        minute::StoreTypedQuantity(*this, field, text);
    } else if (field > 0 && field == substitutes.PricePerUnit) {
        minute::StoreTypedFixedValue(*this, field, minute::SlotPricePerUnit, text);
    } else if (field > 0 && field == substitutes.TimePerUnit) {
        minute::StoreTypedFixedValue(*this, field, minute::SlotTimePerUnit, text);
    } else if (field == minute::SlotFreeDouble2 || (field > 0 && field == substitutes.FreeDouble2)) {
        minute::StoreTypedForcedPrice(*this, field, text);
    } else if (field >= startup::FirstUserColumnSlot && field < startup::MinuteFieldCount) {
        minute::StoreTypedUserValue(*this, field, text);
    } else if (field > minute::KindContentBase) {
        minute::StoreTypedKindValue(*this, field, text);
    } else if (!minute::StoreTypedFixedValue(*this, field, field, text)) {
        ShowMinuteTotals();
        return;
    }
    ShowMinuteTotals();
}

void MinuteViewPart::StartGroupStructureTimer()
{
    session_.TimerGroupStructure.start(GroupStructureDelay);
}

void MinuteViewPart::RecalculateCurrentMinuteLine()
{
    RecalculateMinuteLineOnce(false);
}

// Recalculates the line of minuteEdit_ from its stored values and shows the result.
// lineRecalcDepth_ is 1 in a first attempt; a failure there leads to a second attempt through
// LineRecalculationFailed, and a failure at a higher depth gives up. rerun marks that second
// attempt.
void MinuteViewPart::RecalculateMinuteLineOnce(bool rerun)
{
    minuteEdit_.EditWasCancelled = false;
    minute::CostingOptions options;
    options.PrecisionAsDisplayed = session_.Options.PrecisionAsDisplayed;
    options.PriceGroups = session_.Options.EnvirWord & 0x2000;
    options.ThereAreRowInColsShown = session_.Minute.Map.ThereAreRowInColsShown;
    options.PriceDigits = minute::GetNbDecRoundedPriceInMinutes(session_.Options.SharedRoundedMinute);
    options.QuantityDigits = minute::GetNbDecRoundedQtyInMinutes(session_.Options.RoundedQtyInMinute);
    options.TheDefaultCurrency = session_.Options.TheDefaultCurrency;
    options.TheDefaultMaterialKind = session_.Options.TheDefaultMaterialKind;
    options.TheDefaultWorkForceKind = session_.Options.TheDefaultWorkForceKind;
    ++lineRecalcDepth_;
    auto result = minute::LineRecalcResult::LineMissing;
    try {
        dao::Recordset& table = session_.Minute.TableRecordset;
        const minute::ColumnMap& map = session_.Minute.Map;
        // A column that is not in the sheet gives field 0 and cannot index outside the map.
        const auto fieldOf = [&map](int column) {
            return column > 0 && column < minute::MapColumnCount ? int(map.ColumnContentCodes[std::size_t(column)]) : 0;
        };
        const minute::UnitCostFields units{fieldOf(map.SHAREDColCostFOUnitaire), fieldOf(map.SHAREDColCostMOUnitaire),
                                           fieldOf(map.SHAREDColTimeUnitaire)};
        if (table.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber}); !table.NoMatch())
            minute::TakeFormulaInputs(*session_.Workbooks[2], minuteEdit_.Row, table, map,
                                      session_.Window->QuotationID);
        // Runs after TakeFormulaInputs, so that what the row's formulas supply is in the record
        // before the costs are worked out from it.
        result = minute::RecalculateMinuteLine(table, minuteEdit_.TaskKey, minuteEdit_.LineNumber,
                                               minute::CostingTablesOf(session_.Window->QuotationID), options, units);
        if (result == minute::LineRecalcResult::Recalculated) {
            // DateRecalculatedLine is given the snapshot from before this recalculation, so it has
            // to run before RememberCurrentLineValues replaces that snapshot with the new values.
            minute::DateRecalculatedLine(table, lineSnapshot_, map);
            minute::ShowMinuteLine(*this, minuteEdit_.Row, table);
            minute::RememberCurrentLineValues(table, session_.Minute, lineSnapshot_);
            if (map.ThereAreRowInColsShown && session_.Window->TheWhereAmIString != QLatin1String("N"))
                minute::ShowGroupHeadTotals(session_.Workbooks[2]->sheet(1), map, table, minuteEdit_.TaskKey,
                                            minuteEdit_.LineNumber, minuteEdit_.Row,
                                            session_.Minute.KindColumnDebugMode);
        }
    } catch (const std::exception& error) {
        LineRecalculationFailed(error);
        return;
    }
    switch (result) {
    case minute::LineRecalcResult::DiscountOutOfRange:
        // A silent rerun ends on a discount without a word.
        if (rerun)
            return;
        ui::MsgBox(Text(3963), ui::vbExclamation, Text(1093));
        break;
    case minute::LineRecalcResult::CoefficientOutOfRange: ui::MsgBox(Text(4342), ui::vbExclamation, Text(1093)); break;
    case minute::LineRecalcResult::Recalculated:
        lineRecalcDepth_ = 0;
        // Formula results are checked after the line has been shown, as they come from the sheet's
        // row and depend on the values just placed there.
        minute::CheckFormulaResults(*session_.Workbooks[2], minuteEdit_.Row, session_.Minute.TableRecordset,
                                    session_.Minute.Map, session_.Window->QuotationID, options.QuantityDigits,
                                    options.PriceDigits);
        return;
    default: lineRecalcDepth_ = 0; return;
    }
    lineRecalcDepth_ = 0;
    // Reached after a discount or a coefficient out of range: the other results have returned
    // above. The typed value is refused and the former line comes back.
    PutLineBackForRecalculation();
}

void MinuteViewPart::LineRecalculationFailed(const std::exception& error)
{
    const auto* failure = dynamic_cast<const dao::Error*>(&error);
    // A database error gives its number, padded to six digits: 3021 becomes 003021. Any other
    // exception gives 000000 with its description.
    const QString reason = Text(2537) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(failure ? failure->Number() : 0, 6, 10, QLatin1Char('0')) +
                           QLatin1Char('\n') + detail::DescribeFailure(error);
    if (lineRecalcDepth_ <= 1) {
        // Once: the line is put back and recalculated again as it stood; the
        // typed value stays refused even when that rerun goes through.
        ui::MsgBox(Text(2039) + QLatin1Char('\n') + Text(4226) + QStringLiteral("\n\n") + reason, ui::vbExclamation);
        RestoreCurrentLineValues();
        RecalculateMinuteLineOnce(true);
        // Set after the rerun, because RecalculateMinuteLineOnce clears the flag as its first
        // step; set before, the refusal would be lost.
        minuteEdit_.EditWasCancelled = true;
        GiveFocusTOActiveControl();
        return;
    }
    lineRecalcDepth_ = 0;
    ui::MsgBox(Text(3721) + QStringLiteral("\n\n") + reason, ui::vbExclamation);
    PutLineBackForRecalculation();
}

// The line as it stood before the edit; the minute waits for a recalculation.
void MinuteViewPart::PutLineBackForRecalculation()
{
    RestoreCurrentLineValues();
    minuteEdit_.EditWasCancelled = true;
    // The mark is kept in memory for this session and in the header line for later ones, where
    // OpenQuotation finds it. If the header line is absent, the mark in memory remains.
    session_.Minute.MinuteInErrorCalc = true;
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text();
    Quietly([&] {
        dao::Recordset& header = session_.Minute.TableRecordset;
        if (header.Seek("=", {key, 0}); header.NoMatch())
            return;
        header.Edit();
        header("Unit").setValue(QStringLiteral("RECALC!"));
        header.Update();
    });
    session_.Timer1.start();
    GiveFocusTOActiveControl();
}

void MinuteViewPart::ChangeMinuteGroupLevel(bool increment)
{
    minute::ChangeMinuteGroupLevel(*this, increment);
    GiveFocusTOActiveControl();
}

// Passes the stored total of the header line on together with the error mark, so that the task
// keeps the amount it last showed. The total is 0 when the header cannot be read.
void MinuteViewPart::MarkTaskForRecalculation(const QString& key)
{
    double total = 0;
    Quietly([&] {
        total = minute::ReadMinuteLineField(session_.Minute.TableRecordset, key, 0, minute::SlotTotalCost).toDouble();
    });
    bool wrong = true;
    session_.Window->Find<TaskTreeService>()->WriteValidDataInWPR(key, total, wrong);
}

// Whether undo is offered comes from UndoOffered and not from the text, so undo_ has to be brought
// up to date before this call. When nothing is offered, the text is ignored and the plain caption
// returns.
void MinuteViewPart::SetUndoTool(const QString& text)
{
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        if (toolbar::Tool* tool = tools->tool(QStringLiteral("ID_Annuler"))) {
            const bool offered = UndoOffered();
            tool->setEnabled(offered);
            const QString caption = offered ? (Text(143) + QLatin1Char(' ') + text).trimmed() : Text(143);
            tool->setCaption(caption);
            tool->setToolTip(offered ? caption : Text(988));
        }
}

// Ends the current undo, whose changes then stand, and with mode 0 in the minute view opens a
// journal for the next change. Another mode, such as the -1 used when changing or leaving a
// minute, leaves nothing to undo.
void MinuteViewPart::CommitAndBeginTrans(qint16 mode, const QString& text)
{
    undo_.RunLines.clear();
    if (undo_.Pending) {
        Quietly([&] { session_.MyWorkspace.EndUndoJournal(); });
        undo_.Pending = false;
    }
    if (mode == 0 && session_.Window->TheWhereAmIString == QLatin1String("M")) {
        const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
        // Kept for RollBackTheTrans, which rebuilds the sheet and returns to this cell and scroll
        // position.
        undo_.Position = {sheet.activeCell().row, sheet.activeCell().col, sheet.topRow(), sheet.leftCol()};
        undo_.TaskKey = session_.Minute.TaskCurrentlyOpen;
        Quietly([&] {
            session_.MyWorkspace.BeginUndoJournal();
            // Set after BeginUndoJournal has returned, so a journal that failed to open is not
            // offered for undo.
            undo_.Pending = true;
        });
    }
    SetUndoTool(text);
}

void MinuteViewPart::KeepRunLinesForUndo(requests::LinesBefore lines)
{
    // Lines are added to those already kept, so several runs are undone together.
    // CommitAndBeginTrans empties the list when the next edit begins.
    undo_.RunLines.insert(undo_.RunLines.end(), std::make_move_iterator(lines.begin()),
                          std::make_move_iterator(lines.end()));
    SetUndoTool(Text(4737));
}

// Holds two kinds of undo. Lines kept from a run are written back first and end the call, without
// touching the journal; with no such lines, a pending journal is rolled back.
void MinuteViewPart::RollBackTheTrans()
{
    if (!undo_.RunLines.empty()) {
        // The run's lines written back whole or not at all; a failure keeps the undo offered.
        dao::Error failure(0, QString());
        const int number = dao::ErrorNumberOf(
            [&] {
                session_.MyWorkspace.BeginTrans();
                try {
                    requests::RestoreLines(session_.WPRObject, undo_.RunLines);
                } catch (const dao::Error&) {
                    // Rolls back and passes the error on, so that ErrorNumberOf reports it and the
                    // kept lines stay for another attempt.
                    session_.MyWorkspace.Rollback();
                    throw;
                }
                session_.MyWorkspace.CommitTrans();
            },
            &failure);
        if (number != 0) {
            ui::MsgBox(Text(9913) + QStringLiteral("\n\n") + failure.Description(), ui::vbCritical);
            return;
        }
        undo_.RunLines.clear();
        SetUndoTool(QString());
        AfterRequestChanges();
        return;
    }
    if (!undo_.Pending)
        return;
    if (view_->isEditing())
        view_->abandonEdit();
    // An edit still in progress is abandoned before this, as it refers to a line the rollback may
    // change. The recordsets are then opened again, and the sheet is rebuilt from them last.
    Quietly([&] { session_.MyWorkspace.RollBackUndoJournal(); });
    undo_.Pending = false;
    SetUndoTool(QString());
    // The recordsets may stand on rows the rollback took away.
    Quietly([&] { minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute); });
    calc::RebindMinuteRestoringPosition(*this, undo_.Position, undo_.TaskKey);
    ShowMinuteTotals();
}

// Empty when nothing is selected or the item has no node in the tree. Callers recognise this by
// the length of the key and open no minute for it.
QString MinuteViewPart::MinuteKeyOfSelectedTask()
{
    const QTreeWidgetItem* item = Frame().Catalog()->currentItem();
    if (!item)
        return {};
    const int position = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    const tasks::TaskNode* node = session_.Tree.node(position);
    if (!node)
        return {};
    // A chapter's minute is that of its first task without sub-tasks.
    return session_.Tree.hasChildren(position) ? session_.Window->Find<TaskTreeService>()->GetNextLeafTaskKey(node->key)
                                               : node->key;
}

void MinuteViewPart::FollowTreeInMinute()
{
    if (session_.Window->TheWhereAmIString == QLatin1String("N")) {
        GiveFocusTOActiveControl();
        return;
    }
    if (session_.FlagNoReadInfo)
        return;
    // A key equal to the open task is left alone, so selecting the same task again does not close
    // it, drop its undo and rebuild the sheet.
    if (const QString key = MinuteKeyOfSelectedTask();
        key.size() == TaskKeyLength && key != session_.Minute.TaskCurrentlyOpen)
        SwitchMinuteTo(key, false);
    GiveFocusTOActiveControl();
}

// The minute's column definitions become the current ones before the sheet is built from them;
// LeaveMinuteView copies them back. The sheet counts as unbound, so a recalculation during the
// opening does not rebuild it too early.
void MinuteViewPart::EnterMinuteView(bool openTheHat)
{
    const QString key = openTheHat ? minute::OwnMinuteKey : MinuteKeyOfSelectedTask();
    calc::CopyColumnDefinitions(*this, calc::MinuteToCurrent);
    session_.Minute.ODBCIsBinded = false;
    OpenMinuteInSheet(key, openTheHat);
}

// The minute is opened before the sheet is built, so that a new task's header and first line
// already exist. With a key of the wrong length the sheet is still built and shown, but no minute
// is opened and the panel is not filled.
void MinuteViewPart::OpenMinuteInSheet(const QString& key, bool openTheHat)
{
    session_.Minute.TaskCurrentlyOpen = key;
    session_.TaskCurrentlyOpen = key;
    const bool opened = key.size() == TaskKeyLength;
    if (opened)
        OpenQuotation(key, !openTheHat && TaskDataIsWrong(key), openTheHat);
    BindToODBC(false);
    view_->show();
    PlaceMinuteCursorAtOpen();
    // The hat minute is recalculated here, after its sheet exists, whereas OpenQuotation leaves it
    // out of its own check for minutes left open.
    if (opened && openTheHat) {
        minuteInfo_->clearTask();
        calc_.MinuteRecalcTask(true, true);
    }
    if (opened) {
        EmulateMinuteForm_Activate();
        // The panel describes the line the cursor was placed on, in the sheet just laid out.
        ShowMinuteTotals();
    }
    SetMinuteScrollRange();
    SetUndoTool(QString());
}

// Closes the former task before the new key replaces it, and gives up its undo, since an undo
// journal belongs to the minute it was begun in.
void MinuteViewPart::SwitchMinuteTo(const QString& key, bool openTheHat)
{
    if (!session_.Minute.TaskCurrentlyOpen.trimmed().isEmpty())
        CloseTheTask(!openTheHat);
    CommitAndBeginTrans(-1, QString());
    OpenMinuteInSheet(key, openTheHat);
}

void MinuteViewPart::OpenHat()
{
    // The length is tested because contains is also true for an empty string and for \"AB\". From
    // views A, B and E the hat opens through the menu, from the minute by changing the task; other
    // views do nothing.
    if (session_.Window->TheWhereAmIString.size() == 1 &&
        QStringLiteral("ABE").contains(session_.Window->TheWhereAmIString))
        session_.Window->MenuStrip(QStringLiteral("H"));
    else if (session_.Window->TheWhereAmIString == QLatin1String("M"))
        SwitchMinuteTo(minute::OwnMinuteKey, true);
}

// The timer is stopped first, so that a waiting follow does not open a task again after the close.
// The column definitions are copied back last, and not while images are shown in the nomenclature.
void MinuteViewPart::LeaveMinuteView()
{
    mTimer2_.stop();
    CloseTheTask(true);
    CommitAndBeginTrans(-1, QString());
    if (!session_.imageInNoms_)
        calc::CopyColumnDefinitions(*this, calc::CurrentToMinute);
}

void MinuteViewPart::LayOutMinutePanel(int left, int width, int height)
{
    Frame().Place(panel_, left, 0, width, height);
    panel_->show();
    ReEvaluateMinuteSize();
}

} // namespace estimatewindow
