// The estimate window's minute view: its set-up, the build of the minute sheet
// and the positioning on minute lines. The procedures live in estimate/minute
// and estimate/calc; this file connects them to the window.
#include "estimatewindow/Poste.h"

#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/RecalculateTasks.h"
#include "estimate/minute/MinuteCarryOver.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteCompanionLines.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteFixedColumns.h"
#include "estimate/minute/MinuteForcedPrices.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteGroupLevels.h"
#include "estimate/minute/MinuteGroupQuantities.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinuteKindLists.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteRecalcInputs.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int MinuteTimerInterval = 500;
constexpr int UserDefinedFieldSlot = 21;
// Task keys have exactly this length. OpenQuotation refuses others with a message,
// OpenMinuteInSheet and FollowTreeInMinute test it before opening, and StoreTypedMinuteValue uses
// it to recognise an edit that was really begun.
constexpr int TaskKeyLength = 16;
constexpr int MinuteHeadingSize = 750; // twips: two-line column headings
// Limit on the formula that RestoreCurrentLineValues puts back into a cell; a longer one is cut.
// The leading "=" is removed first and does not count.
constexpr int MostFormulaLength = 255;
constexpr int GroupStructureDelay = 200; // ms before a typed group level redraws the brackets
constexpr qint16 HideTaskOwnerBit = 0x800; // of EnvirWord: the task owner label stays hidden

// A row of the minute sheet that stands for a minute line: its task key and line number.
bool IsPositionableLine(const sheet::Sheet& sheet, int row)
{
    if (sheet.text(row, minute::TaskKeyColumn).trimmed().isEmpty())
        return false;
    const double line = sheet.number(row, minute::LineNumberSheetColumn);
    return line >= 0 && line < minute::LineNumberBound;
}

} // namespace

// To be called once per window, when panel2_ and views_[2] exist: a second call would create
// another info panel and connect each handler twice.
void Poste::ConnectMinuteSheet()
{
    minuteInfo_ = new minute::MinuteInfoPanel(panel2_);
    ConnectMinuteViewControls();
    ConnectBookmarks();
    // Starting a running timer begins its wait again, so a double click leads to a single
    // FollowMinuteSelection, 500 ms after the last press.
    mTimer2_.setSingleShot(true);
    mTimer2_.setInterval(MinuteTimerInterval);
    connect(&mTimer2_, &QTimer::timeout, this, [this] { FollowMinuteSelection(); });
    connect(views_[2], &sheet::SheetView::MouseDown, this, [this] { mTimer2_.start(); });
    // Text and cancel are references: F1Book2_StartEdit refuses an edit by setting cancel to 1
    // before it returns.
    connect(views_[2], &sheet::SheetView::StartEdit, this,
            [this](QString& text, int& cancel) { F1Book2_StartEdit(text, cancel); });
    connect(views_[2], &sheet::SheetView::EndEdit, this,
            [this](QString& text, int& cancel) { F1Book2_EndEdit(text, cancel); });
    connect(views_[2], &sheet::SheetView::SelChange, this, [this] { F1Book2_SelChange(); });
}

void Poste::F1Book2_SelChange()
{
    // The selection is corrected before anything else, because the text entry, the info panel and
    // the scroll range below read the active cell it leaves.
    if (TheWhereAmIString != QLatin1String("N"))
        Quietly([&] { ShapeMinuteSelection(); });
    SetTextEntryForSelection(MinuteSheetIndex);
    // The keys' own moves open the task once, after the last key.
    if (!RunningRecall && !viewSwitchRunning_ && !Keys.MinuteVerticalMove && !Keys.MinuteKeyBusy)
        FollowMinuteSelection();
    if (Minute.Map.ThereAreRowInColsShown)
        GiveFocusTOActiveControl();
    ShowMinuteTotals();
    // Moving along a row keeps the scroll range; it is set again when the active row is no longer
    // the one it was set for.
    if (Workbooks[2]->sheet(1).activeCell().row != minuteScroll_.RangeRow)
        SetMinuteScrollRange();
    Timer1.start();
}

// Corrects the selection in stages: one range, no leading columns, no whole sheet column, whole
// lines when several cells are taken, and not the last row. The area is read again between stages
// because an earlier one may have replaced the selection.
void Poste::ShapeMinuteSelection()
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    KeepFirstSelectedRange(sheet);
    const sheet::CellRef active = sheet.activeCell();
    sheet::Range area = sheet.selection().areas.front();
    if (area.col2 < minute::FirstFieldColumn) {
        // The line's index, key and number columns are never selected.
        sheet.setSelection(sheet::Range::cell(active.row, minute::FirstFieldColumn));
    } else if (area.row1 == 1 && area.row2 == sheet::MaxRows) {
        // A column heading clicked: the previous cell again.
        const int row =
            Keys.LastMinuteSelRow > 0 && Keys.LastMinuteSelRow < sheet.rowCount() ? Keys.LastMinuteSelRow : 1;
        // The remembered cell may no longer fit the sheet, for instance after lines went away, so
        // a row or column out of range falls back to 1. The row test also excludes the last row,
        // in keeping with the rule at the end.
        const int col = Keys.LastMinuteSelCol > 0 && Keys.LastMinuteSelCol < sheet::MaxCols ? Keys.LastMinuteSelCol : 1;
        sheet.setSelection(sheet::Range::cell(row, col));
    }
    area = sheet.selection().areas.front();
    // Remembered after the corrections above but before the widening to whole lines, so that the
    // column kept is that of the cell chosen and not column 1.
    Keys.LastMinuteSelRow = area.row1;
    Keys.LastMinuteSelCol = area.col1;
    const bool singleCell = area.row1 == area.row2 && area.col1 == area.col2;
    if (!singleCell && (area.col1 != 1 || area.col2 != sheet::MaxCols)) {
        // Several cells are whole lines, from the anchor of a Shift selection when there is one.
        const sheet::CellRef kept = sheet.activeCell();
        // With a header row of 9 and the active cell in row 4, rows 4 to 9 are taken, whichever of
        // the two comes first. With no header row, a block over rows 4 to 6 becomes those three
        // whole rows. The active cell is then set again, so that widening does not change where
        // the user stands.
        const int first = Keys.MouseDownHeaderRow > 0 ? std::min(Keys.MouseDownHeaderRow, kept.row) : area.row1;
        const int last = Keys.MouseDownHeaderRow > 0 ? std::max(Keys.MouseDownHeaderRow, kept.row) : area.row2;
        sheet.setSelection(sheet::Range{first, 1, last, sheet::MaxCols});
        sheet.setActiveCell(kept.row, kept.col);
    }
    // The sheet's last row is never part of a selection.
    area = sheet.selection().areas.front();
    const int lastRow = sheet.rowCount();
    // In a sheet of 20 rows, a selection of rows 18 to 20 becomes 18 to 19, and one of row 20
    // alone becomes row 19; the active cell follows. A sheet of one row has no row above to move
    // to and is left as it is.
    if (lastRow > 1 && (area.row1 == lastRow || area.row2 == lastRow)) {
        const int first = std::min(area.row1, lastRow - 1);
        const sheet::CellRef kept = sheet.activeCell();
        sheet.setSelection(sheet::Range{first, area.col1, lastRow - 1, area.col2});
        sheet.setActiveCell(std::min(kept.row, lastRow - 1), kept.col);
    }
}

// Sets up what the minute view needs before a task is opened. A failure is shown and the window
// goes on; OpenQuotation opens the recordsets itself when it finds them closed.
void Poste::MinuteEmulateFormLoading()
{
    if (Quitting)
        return;
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(QuotationID)];
    // The default name is written into the shared definitions of this estimate, not just into the
    // panel, so whatever reads that slot later finds it too.
    if (defs[UserDefinedFieldSlot].ShownFieldName.trimmed().isEmpty())
        defs[UserDefinedFieldSlot].ShownFieldName = Text(1456);
    minuteInfo_->setUserFieldCaption(defs[UserDefinedFieldSlot].ShownFieldName.left(10).trimmed());
    try {
        minute::LoadKindsCurrenciesAndRates(WPRObject, QuotationID, Options.MasterMoney,
                                            Options.ThirdEnvirWord & minute::NameFirstBit,
                                            minute::ReadEstimateLanguage(WPRObject), Minute);
        minute::OpenMinuteRecordsets(WPRObject, Minute);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
}

// Keeps the names as they stand before the user changes them. It has to run before the change, and
// with the same choice of list as the check that follows, since RebuildAfterKindChange compares
// the new names with this copy.
void Poste::RememberKindDescriptions(bool hours)
{
    const auto& e = G().Estimates;
    const auto s = std::size_t(QuotationID);
    previousKindNames_ = hours ? e.HoursRateNames[s] : e.SupplyKindNames[s];
}

void Poste::CheckForBindCols()
{
    RebuildAfterKindChange(G().Estimates.SupplyKindNames[std::size_t(QuotationID)], false);
}

void Poste::CheckForBindColsInHours()
{
    Timer1.start();
    RebuildAfterKindChange(G().Estimates.HoursRateNames[std::size_t(QuotationID)], true);
}

// Refills the lists and nothing more: unlike the two checks above, it compares no names, rebinds
// nothing and does not flag the minute.
void Poste::CheckForBindColsInCur()
{
    minute::FillKindLists(QuotationID, Options.ThirdEnvirWord & minute::NameFirstBit, Minute);
}

// Brings the minute in line with changed kinds. The minute is flagged as wrong even when no name
// differs, and in view "M" it is recalculated if the flag still stands after the rebind. The lists
// are refilled before the sheet is rebuilt, so that it is rebuilt with the new ones.
void Poste::RebuildAfterKindChange(const std::array<QString, startup::KindCount>& names, bool hours)
{
    NeedEnvirRefresh = true;
    NeedAnEnvironRefresh(true);
    Minute.MinuteInErrorCalc = true;
    minute::FillKindLists(QuotationID, Options.ThirdEnvirWord & minute::NameFirstBit, Minute);
    bool renamed = false;
    // Index 0 is left out of the comparison, and the loop ends at the first difference. Case does
    // not count: "Steel" changed to "STEEL" is no renaming and causes no full rebind.
    for (std::size_t k = 1; k < names.size() && !renamed; ++k)
        renamed = names[k].compare(previousKindNames_[k], Qt::CaseInsensitive) != 0;
    if (Minute.Map.ThereAreRowInColsShown && renamed)
        FullyRebindTheODBC();
    if (hours)
        Quietly([&] { minute::AssignDefinedNamesInTheBookMinutes(*Workbooks[2], QuotationID); });
    if (TheWhereAmIString == QLatin1String("M") && Minute.MinuteInErrorCalc)
        MinuteRecalcTask();
    OpenTaskOfCurrentLine();
    Workbooks[2]->setRepaint(true);
}

// Gathers the window's options into a value, so a caller holds a snapshot and has to ask again
// after an option changes. The lock mask is filled in only when GroupChangeIsLocked is set. The
// protection takes the substitutes at index 0 whatever the view, whereas ShownSubstitutes chooses
// by view.
minute::MinuteDisplaySettings Poste::MinuteSettings() const
{
    minute::MinuteDisplaySettings s;
    s.ViewLetter = TheWhereAmIString;
    s.SharedRoundedMinute = Options.SharedRoundedMinute;
    s.EnvirWord = Options.EnvirWord;
    s.SecondEnvirWord = Options.SecondEnvirWord;
    s.ThirdEnvirWord = Options.ThirdEnvirWord;
    s.GlobalInterligne = Options.GlobalInterligne;
    s.RoundedQtyInMinute = Options.RoundedQtyInMinute;
    s.ThisEstimateIsASituation = Options.ThisEstimateIsASituation;
    s.MinuteEnterMovesDown = Options.MinuteEnterMovesDown;
    s.TheRowsAreShownGrouped = Options.TheRowsAreShownGrouped;
    s.SurlinedPVLines = Options.SurlinedPVLines;
    s.MasterMoney = Options.MasterMoney;
    s.SharingUser = TheGlobalSharingUSER;
    minute::RowProtectionSettings& p = s.Protection;
    p.GroupChangeIsLocked = Options.GroupChangeIsLocked;
    p.ShowMinGrid = Options.ShowMinGrid;
    p.ShowDoubleBorders = Options.ShowDoubleBorders;
    p.Substitutes = FoundSubstitutes[0];
    if (p.GroupChangeIsLocked)
        p.LockMask = Options.ColLockOneToForty + Options.ColLockFortyOneToEighty + Options.ColLockEightyOneToEnd;
    return s;
}

minute::SubstitutionFields Poste::ShownSubstitutes() const
{
    return FoundSubstitutes[TheWhereAmIString == QLatin1String("N") ? 1 : 0];
}

// The values are listed in the order of the structure's members: Quantity, PricePerUnit,
// TimePerUnit, FreeDouble2. SetStoredSubstitutionColumns writes the same options back by name, so
// the two have to be changed together.
calc::SubstitutionColumns Poste::StoredSubstitutionColumns(bool nomenclature) const
{
    if (nomenclature)
        return {Options.TheGlbSubColumnNOM, Options.TheGlbSubColumnNOMMT, Options.TheGlbSubColumnNOMWF,
                Options.TheGlbSubColumnNOMFP};
    return {Options.TheGlbSubColumn, Options.TheGlbSubColumnMT, Options.TheGlbSubColumnWF, Options.TheGlbSubColumnFP};
}

void Poste::SetStoredSubstitutionColumns(bool nomenclature, const calc::SubstitutionColumns& columns)
{
    auto& o = Options;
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

QWidget* Poste::DialogParent()
{
    return G().MainWindow;
}

void Poste::ShowMinutePresentationDialog()
{
    columns::ShowMinutePresentationDialog(*this);
    GiveFocusTOActiveControl();
}

// Applies a changed presentation. The current definitions are copied to the stored set of the view
// concerned before the sheet is fully rebound, and the message panel covers the window for as long
// as that takes.
void Poste::LayOutAfterPresentation(bool nomenclature)
{
    panel5_->setText(Text(1013));
    panel5_->show();
    panel5_->raise();
    // repaint() draws at once. An update() would wait for the event loop, and the panel could be
    // hidden again before it had ever appeared.
    panel5_->repaint();
    CopyColumnDefinitions(nomenclature ? calc::CurrentToNom : calc::CurrentToMinute);
    DefineIfRowsShouldBeShown(false);
    FullyRebindTheODBC();
    toolbars::UpdateMenusForCurrentView(0);
    panel5_->hide();
    MustRefreshOnceMoreNoms = true;
}

int Poste::MinuteWindowHeight() const
{
    return ui::PixelsToTwipsY(height());
}

void Poste::EnableMinuteTaskTools(bool enabled)
{
    // Enabling is left to the view's tool states, which know whether the commands are built.
    if (enabled)
        return;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        for (const char* id : {"ID_Total_Unite", "ID_Premierelignedubordereau"})
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setEnabled(false);
}

// Builds the sheet, or with mapOnly passes that wish on to the build. The situation formula is set
// beforehand; the heading sizes and the substitution fields follow only after a successful build,
// so a refused one leaves them as they were.
void Poste::BindToODBC(bool mapOnly)
{
    calc::SetSituationSubTotalFormula(*this);
    if (Options.GroupChangeIsLocked)
        minute::BuildLockMask(Options.ColLockOneToForty, Options.ColLockFortyOneToEighty,
                              Options.ColLockEightyOneToEnd);
    if (!minute::BuildMinuteSheet(*this, mapOnly))
        return;
    views_[2]->setHdrHeight(MinuteHeadingSize);
    views_[2]->setHdrWidth(MinuteHeadingSize);
    calc::SetSubColumnFields(*this);
}

// Positions the minute recordset on the active row's line and makes that line's task the open one.
// It returns false when there is no such line, with a message unless a view switch is running.
// View "N" reports success without seeking.
bool Poste::SetTheMinuteRecordset(bool moveDown)
{
    if (TheWhereAmIString == QLatin1String("N"))
        return true;
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    int row = sheet.activeCell().row;
    // Looks downwards from the active row, that row included. If row 7 has no task key and row 9
    // is the next line, the active cell goes to row 9 in the same column. If nothing is found, the
    // row stays and the seek below fails.
    if (moveDown)
        for (int r = row; r <= sheet.lastRow(); ++r)
            if (IsPositionableLine(sheet, r)) {
                sheet.setActiveCell(r, sheet.activeCell().col);
                row = r;
                break;
            }
    if (SeekMinuteLineOfRow(row)) {
        const QString key = sheet.text(row, minute::TaskKeyColumn);
        Minute.TaskCurrentlyOpen = key;
        TaskCurrentlyOpen = key;
        return true;
    }
    if (!viewSwitchRunning_)
        ui::MsgBox(Text(1424) + QStringLiteral("\r\r") + Text(5317), ui::vbInformation);
    GiveFocusTOActiveControl();
    return false;
}

// Leaves MinuteRecordset standing on the line when it returns true, which is what
// SetTheMinuteRecordset relies on. The result stays false if the work stops before NoMatch is
// read.
bool Poste::SeekMinuteLineOfRow(int row)
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (!IsPositionableLine(sheet, row))
        return false;
    bool found = false;
    Quietly([&] {
        Minute.MinuteRecordset.Seek(
            "=", {sheet.text(row, minute::TaskKeyColumn), int(sheet.number(row, minute::LineNumberSheetColumn))});
        found = !Minute.MinuteRecordset.NoMatch();
    });
    return found;
}

void Poste::OpenTaskOfCurrentLine()
{
    // The task is opened now, so a tick still pending from a mouse press has nothing left to do.
    mTimer2_.stop();
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    OpenTaskOfLineRow(Workbooks[2]->sheet(1).activeCell().row);
}

void Poste::OpenTaskOfLineRow(int row)
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (!IsPositionableLine(sheet, row))
        return;
    SwitchOpenTaskTo(sheet.text(row, minute::TaskKeyColumn));
}

// Moves the open task without rebuilding the sheet. The key is compared with the one in the shared
// estimate data; moving within the same task just clears the selected line range.
void Poste::SwitchOpenTaskTo(const QString& key)
{
    Minute.FirstSelLine = Minute.LastSelLine = 0;
    if (key == G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text())
        return;
    // The task's lines are in the sheet already: the open task moves, the sheet and its selection stay.
    const sheet::Selection kept = Workbooks[2]->sheet(1).selection();
    // Closing comes first because CloseTheTask takes its key from MinuteTaskKeys, which
    // OpenQuotation overwrites. The other way round, the old task's totals would be written to the
    // new task's header line.
    CloseTheTask(true);
    OpenQuotation(key, TaskDataIsWrong(key));
    // OpenQuotation resets the minute selection, so the one kept above is put back after it.
    Quietly([&] { Workbooks[2]->sheet(1).setSelection(kept); });
    EmulateMinuteForm_Activate();
    Timer1.start();
}

// Shows the open task's data around the sheet: quantities, owner, tree position and information.
// It reads Minute.TaskCurrentlyOpen, so it has to come after OpenQuotation.
void Poste::EmulateMinuteForm_Activate()
{
    if (G().Estimates.EstimateFileNames[std::size_t(QuotationID)].trimmed().isEmpty())
        return;
    if (Quitting) {
        startup::EnableEstimateWindows(false);
        return;
    }
    Quietly([&] {
        dao::Recordset tasks = WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("MasterIndex"));
        // The seek accepts the next higher key when the task is missing, hence the comparison
        // afterwards. The return leaves just the lambda: the windows are still enabled and the
        // focus given below.
        tasks.Seek(">=", {Minute.TaskCurrentlyOpen});
        if (tasks.NoMatch() || tasks("WPRIndex").Value().toString() != Minute.TaskCurrentlyOpen)
            return;
        minute::OpenTaskFacts& facts = Minute.OpenTask;
        facts.SharedRelativeBoxPosition = tasks("WPRPosOnScreen").Value().toInt();
        minuteInfo_->showTask(tasks("WPRQuantity").Value(), tasks("WPRInternalQuantity").Value(),
                              tasks("WPRByTotal").Value().toBool());
        minuteInfo_->showOwner(minute::TaskOwnerLabelOf(tasks("TheTaskOwner").Value(), TheGlobalSharingUSER));
        facts.ForcedMode = tasks("WPRForcedMode").Value().toBool();
        const int index = Tree.indexOf(facts.SharedRelativeBoxPosition);
        // The task may be absent from the tree, or its entry may have no item yet; the current
        // item then stays as it is.
        if (index >= 0 && items_[std::size_t(index)]) {
            catalog_->setCurrentItem(items_[std::size_t(index)]);
            catalog_->scrollToItem(items_[std::size_t(index)]);
        }
        ReadInformation(0);
        facts.PROldAmountOfMinute = tasks("WPRPRDataFromMinute").Value().toDouble();
        facts.PROldWPRWrongData = tasks("WPRDataIsWrong").Value().toBool();
    });
    if (!EstimateLoaded)
        return;
    startup::EnableEstimateWindows(true);
    // Lets waiting events run before the focus is given, so that they do not take it away
    // afterwards. Handlers may therefore run at this point, and the window's state has to be
    // complete by now.
    QCoreApplication::processEvents();
    GiveFocusTOActiveControl();
}

// Rebinds the sheet and returns to the kept position. The task handed over is that of the first
// row with a key: if rows 1 and 2 have none, row 3 decides. The open task serves when no row has
// one.
void Poste::QuicklyRebindTheODBC()
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    calc::MinutePosition position = KeptMinutePosition();
    QString task = Minute.TaskCurrentlyOpen;
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (const QString key = sheet.text(row, minute::TaskKeyColumn); !key.isEmpty()) {
            task = key;
            break;
        }
    calc::RebindMinuteRestoringPosition(*this, position, task);
}

void Poste::RebindMinuteKeepingPosition()
{
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    // The rebuilt sheet may have another task's line under the cursor, so the open task is checked
    // against the active row afterwards.
    QuicklyRebindTheODBC();
    OpenTaskOfCurrentLine();
}

void Poste::FullyRebindTheODBC()
{
    // The bound flag is dropped first, so the rebind cannot count on the sheet as it was bound
    // before.
    Minute.ODBCIsBinded = false;
    QuicklyRebindTheODBC();
}

// Makes the given task the open one: it records the key, resets the state of the previous task,
// makes sure the lines exist and marks the header as open. A task left open is recalculated;
// otherwise the totals are shown. openTheHat leaves out the reading of the last task position and
// the recalculation.
void Poste::OpenQuotation(const QString& key, bool itsWrong, bool openTheHat)
{
    // A call made while another opening is under way returns silently. The flag is set after the
    // length test, so a refused key does not block later openings, and it is lowered at the very
    // end.
    if (Minute.OpeningMinute)
        return;
    if (key.size() != TaskKeyLength) {
        ui::MsgBox(QStringLiteral("We said 16 bytes length indexes !!!!!"));
        return;
    }
    Minute.OpeningMinute = true;
    if (!openTheHat)
        Quietly([&] {
            const dao::Recordset last = WPRObject.OpenRecordset(
                QStringLiteral("SELECT MAX(WPRPosOnScreen) FROM WordProc"), {}, dao::dbOpenSnapshot);
            Minute.MasterLastTask = last(0).Value().toInt();
        });
    auto& e = G().Estimates;
    // The shared key is set before the recalculation and the totals below, because
    // MinuteRecalcTask and ShowMinuteTotals take the task from there and not from a parameter.
    e.MinuteTaskKeys[std::size_t(QuotationID)] = key;
    e.MinuteTaskKeysQuoted[std::size_t(QuotationID)] = QLatin1Char('"') + key + QLatin1Char('"');
    Minute.TaskCurrentlyOpen = key;
    TaskCurrentlyOpen = key;
    lineRecalcDepth_ = 0;
    Minute.FirstSelLine = Minute.LastSelLine = 0;
    ResetMinuteSelection();
    Minute.MinuteInErrorCalc = false;
    bool leftOpen = false;
    Quietly([&] {
        // The recordsets of the estimate serve every opening; a save or an undo may have closed them.
        if (!minute::IsOpen(Minute.MinuteRecordset) || !minute::IsOpen(Minute.MCloneRecordset) ||
            !minute::IsOpen(Minute.TableRecordset))
            minute::OpenMinuteRecordsets(WPRObject, Minute);
        // A minute always has its header line 0 and a first line to type into.
        for (int line : {0, 1})
            if (Minute.TableRecordset.Seek("=", {key, line}); Minute.TableRecordset.NoMatch())
                minute::AddEmptyMinuteLine(WPRObject, key, line);
        dao::Recordset& header = Minute.TableRecordset;
        header.Seek("=", {key, 0});
        if (header.NoMatch())
            return;
        // A minute is wrong if the caller says so or if its header carries "RECALC!" in either
        // case. With neither, a "-" in Familly means leftOpen and leads to a recalculation below;
        // a minute already known to be wrong is flagged but not recalculated here.
        Minute.MinuteInErrorCalc =
            itsWrong || header("Unit").Value().toString().compare(QLatin1String("RECALC!"), Qt::CaseInsensitive) == 0;
        // "-": the minute was left open by a run that ended without closing it.
        // The hat minute is recalculated once its sheet is built.
        leftOpen =
            !openTheHat && !Minute.MinuteInErrorCalc && header("Familly").Value().toString() == QLatin1String("-");
        Minute.MinuteInErrorCalc = Minute.MinuteInErrorCalc || leftOpen;
        // The mark is written after it has been read, otherwise each opening would look like a
        // minute left open. It stays "-" until CloseTheTask writes "+".
        header.Edit();
        header("Familly").setValue(QStringLiteral("-"));
        header.Update();
        Minute.MinuteRecordset.Seek("=", {key, 0});
    });
    if (leftOpen)
        MinuteRecalcTask();
    else
        ShowMinuteTotals();
    Minute.OpeningMinute = false;
}

// Recalculates the open task. Request and results travel through the shared dialog values: the key
// and mode go in, and DialogValue2 to DialogValue6 come back, so nothing else may use them in
// between.
void Poste::MinuteRecalcTask()
{
    if (TheWhereAmIString == QLatin1String("N"))
        return;
    startup::Globals& g = G();
    const auto s = std::size_t(QuotationID);
    g.DialogParam7 = g.Estimates.MinuteTaskKeys[s].text();
    g.DialogParam5.clear();
    g.DialogParam4 = calc::kModeRecalc;
    // Cleared beforehand so that a run that throws leaves DialogValue6 at 0, which counts as
    // failed below, and not at the -1 of an earlier success.
    g.DialogValue2 = g.DialogValue3 = g.DialogValue4 = g.DialogValue5 = g.DialogValue6 = 0;
    calc::CalcContext context = EstimateRunContext();
    SetWindowBusy(true);
    DefineIfRowsShouldBeShown(true);
    try {
        calc::RecalculateTasks(context, true);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    SetWindowBusy(false);
    // Only -1 means success. On another value the former totals stay and the minute remains
    // flagged as wrong.
    if (g.DialogValue6 != -1) {
        Minute.MinuteInErrorCalc = true;
    } else {
        Minute.PxTotalFo = g.DialogValue2;
        Minute.NbHrsTotal = g.DialogValue3;
        Minute.PxTotalMo = g.DialogValue4;
        Minute.PRtotal = g.DialogValue5;
        Minute.MinuteInErrorCalc = false;
    }
    g.DialogParam4.clear();
    // When the view is being entered the sheet is not bound yet; BindToODBC builds it after this
    // recalculation, so a rebind here would be work done twice.
    if (Minute.ODBCIsBinded)
        QuicklyRebindTheODBC();
    ShowMinuteTotals();
}

// Writes the open task's totals and state back to its header line. giveBackControl also forgets
// the open key; fromSaving keeps a wrong minute from flagging the estimate's global price.
void Poste::CloseTheTask(bool giveBackControl, bool fromSaving)
{
    mText2_->clear();
    mText2_->hide();
    Minute.ColumnAtClose = Workbooks[2]->sheet(1).activeCell().col;
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    // After a close with giveBackControl the open key is empty, so a second close ends here
    // without touching the header.
    if (Minute.TaskCurrentlyOpen.isEmpty() || key.trimmed().isEmpty())
        return;
    // The local key was read from the shared data above, so clearing the open key does not affect
    // the writing that follows.
    if (giveBackControl) {
        Minute.TaskCurrentlyOpen.clear();
        TaskCurrentlyOpen.clear();
    }
    // A linked task takes its master's total and error flag, which the header line then shows.
    double total = Minute.PxTotalFo + Minute.PxTotalMo;
    WriteValidDataInWPR(key, total, Minute.MinuteInErrorCalc);
    // An edit still in progress is dropped, not stored: its line belongs to the task being closed.
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    Quietly([&] {
        dao::Recordset& header = Minute.TableRecordset;
        header.Seek("=", {key, 0});
        if (header.NoMatch())
            return;
        header.Edit();
        if (Minute.MinuteInErrorCalc) {
            header("Unit").setValue(QStringLiteral("RECALC!"));
            if (!fromSaving)
                startup::SetGlobalPVIsWrong(*this, true);
        }
        // The counterpart of the "-" written by OpenQuotation; the next opening then sees a minute
        // that was properly closed.
        header("Familly").setValue(QStringLiteral("+"));
        header("TotalSupply").setValue(Minute.PxTotalFo);
        header("TotalTime").setValue(Minute.NbHrsTotal);
        header("TotalAmountForTime").setValue(Minute.PxTotalMo);
        header("TotalCost").setValue(Minute.PxTotalFo + Minute.PxTotalMo);
        header.Update();
    });
}

void Poste::SetMinuteWrong()
{
    Minute.MinuteInErrorCalc = true;
    Timer1.start();
    ShowMinuteTotals();
}

void Poste::RefreshTheNoms()
{
    NeedANomRefresh = true;
    MustRefreshOnceMoreNoms = true;
}

// Adds up the stored lines of the open task again and replaces the four totals held in Minute,
// then refreshes the info panel from the active row. If the sum cannot be made, the former totals
// are shown. The out-of-date marking depends on MinuteInErrorCalc, so that flag has to be set
// before the call.
void Poste::ShowMinuteTotals()
{
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    Quietly([&] {
        const minute::MinuteTotalsOfTask totals = minute::SumMinuteLines(WPRObject, key);
        Minute.PxTotalFo = totals.PxTotalFo;
        Minute.NbHrsTotal = totals.NbHrsTotal;
        Minute.PxTotalMo = totals.PxTotalMo;
        Minute.PRtotal = totals.PRtotal();
    });
    minuteInfo_->showTotals({Minute.PxTotalFo, Minute.NbHrsTotal, Minute.PxTotalMo}, Minute.MinuteInErrorCalc,
                            Options.MasterMoney);
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (Minute.MinuteInErrorCalc)
        minute::MarkTotalsRowOutOfDate(sheet, Minute.Map, sheet.activeCell().row, QuotationID);
    minuteInfo_->showLine(minute::ReadMinuteLineInfo(sheet, sheet.activeCell().row, Minute.Map),
                          Minute.KindColumnDebugMode);
    minuteInfo_->setOwnerShown(!(Options.EnvirWord & HideTaskOwnerBit));
}

// Decides whether typing is refused in the active cell. Another user's task is refused without a
// message here, a field closed to typing with one.
bool Poste::MinuteCellClosedToEntry()
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const sheet::CellRef at = sheet.activeCell();
    // A shared estimate: a task owned by another user is not typed into.
    if (TaskOfAnotherSharingUser(sheet.text(at.row, minute::TaskKeyColumn)))
        return true;
    // The column is checked against the map's size before it is used as an index below; a column
    // beyond the map has no field that could be closed.
    if (Minute.Map.ThereAreRowInColsShown || at.col >= minute::MapColumnCount)
        return false;
    const int field = Minute.Map.ColumnContentCodes[std::size_t(at.col)];
    if (field < 0 || field >= startup::MinuteFieldCount ||
        !startup::IsTypingRefused(field, G().Estimates.ViewColumnDefs[std::size_t(QuotationID)][std::size_t(field)]))
        return false;
    ui::MsgBox(Text(7250), ui::vbExclamation, QString());
    return true;
}

// The refusals come first and BeginMinuteCellEdit last, because that one commits the pending undo
// step and begins a new one. An edit refused earlier therefore leaves the previous undo available.
void Poste::F1Book2_StartEdit(QString& editString, int& cancel)
{
    if (MinuteCellClosedToEntry()) {
        cancel = 1;
        GiveFocusTOActiveControl();
        return;
    }
    if (PickerListInsteadOfEdit(editString)) {
        cancel = 1;
        return;
    }
    const int col = Workbooks[2]->sheet(1).activeCell().col;
    // A column outside the map gives -1, which the range test below turns away before the
    // definitions are indexed.
    const int field = col < minute::MapColumnCount ? Minute.Map.ColumnContentCodes[std::size_t(col)] : -1;
    if (field >= 0 && field < startup::MinuteFieldCount &&
        !G().Estimates.ViewColumnDefs[std::size_t(QuotationID)][std::size_t(field)].ColumnFormula.isEmpty()) {
        ui::MsgBox(Text(1411), ui::vbExclamation, Text(2945));
        cancel = 1;
        return;
    }
    if (!BeginMinuteCellEdit())
        cancel = 1;
}

// Records which cell is edited, then opens the undo step and takes the line's values. The later
// steps work from minuteEdit_ and not from the active cell, which may have moved by then.
// PreviousText keeps a formula with its "=", as in "=A1*2", so that a restore can tell it from
// plain text.
bool Poste::BeginMinuteCellEdit()
{
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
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
        Minute.TableRecordset.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber});
        found = !Minute.TableRecordset.NoMatch();
    });
    // A line missing from the table ends the edit before a transaction is begun, so the pending
    // undo step is not lost to it.
    if (!found) {
        ui::MsgBox(Text(2550), ui::vbCritical);
        return false;
    }
    CommitAndBeginTrans(0, Text(3948));
    RememberCurrentLineValues();
    return true;
}

void Poste::RememberCurrentLineValues()
{
    // Lowered before reading: if the line is missing or the read fails, RestoreCurrentLineValues
    // finds nothing taken and does not put back another line's values.
    lineSnapshot_.Taken = false;
    Quietly([&] {
        dao::Recordset& table = Minute.TableRecordset;
        if (table.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber}); table.NoMatch())
            return;
        minute::RememberCurrentLineValues(table, Minute, lineSnapshot_);
    });
}

// Puts the stored line back as the snapshot has it and redraws its row from the table. Without a
// snapshot it does nothing.
void Poste::RestoreCurrentLineValues()
{
    if (!lineSnapshot_.Taken)
        return;
    bool restored = false;
    Quietly([&] { restored = minute::RestoreCurrentLineValues(Minute.TableRecordset, Minute, lineSnapshot_); });
    if (restored) {
        Quietly([&] { minute::ShowMinuteLine(*this, minuteEdit_.Row, Minute.TableRecordset); });
        Timer1.start();
        return;
    }
    // The line is gone: only the edited cell gets its former content back.
    ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const QString& previous = minuteEdit_.PreviousText;
    // "=A1*2" is set again as the formula A1*2; other content is set as text.
    if (previous.startsWith(QLatin1Char('=')))
        Quietly([&] {
            sheet.setFormula(minuteEdit_.Row, minuteEdit_.Column, previous.mid(1).trimmed().left(MostFormulaLength));
        });
    else
        sheet.setText(minuteEdit_.Row, minuteEdit_.Column, previous);
}

void Poste::F1Book2_EndEdit(QString& editString, int&)
{
    StoreTypedMinuteValue(editString);
}

void Poste::StoreTypedMinuteValue(QString& text)
{
    // A bracket redraw still waiting from an earlier level is dropped; storing a new level can
    // start the wait again.
    TimerGroupStructure.stop();
    const minute::MinuteCellEdit& edit = minuteEdit_;
    if (edit.TaskKey.size() != TaskKeyLength || edit.LineNumber < 1 || edit.LineNumber >= minute::LineNumberBound)
        return;
    SetNeedToSave();
    const int field =
        Minute.Map.ColumnContentCodes[std::size_t(std::clamp(edit.Column, 0, minute::MapColumnCount - 1))];
    // The order of the tests matters: a column standing in for quantity, price, time or
    // FreeDouble2 is recognised before the range of user columns, so its value goes through the
    // handling of the slot it stands for. The "field > 0" tests keep a substitute of 0 from
    // matching field 0.
    const minute::SubstitutionFields substitutes = ShownSubstitutes();
    if (field > 0 && field == Minute.Map.SHAREDFieldGroupStructure) {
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

void Poste::StartGroupStructureTimer()
{
    // Each start begins the wait again, so several levels typed within 200 ms of each other cause
    // one redraw.
    TimerGroupStructure.start(GroupStructureDelay);
}

void Poste::RecalculateCurrentMinuteLine()
{
    RecalculateMinuteLineOnce(false);
}

// Recalculates the edited line from the table: formula inputs are taken from the sheet, the costs
// computed, and the row shown again. A value out of range or an exception puts the line back as it
// was. rerun marks the second attempt made by LineRecalculationFailed.
void Poste::RecalculateMinuteLineOnce(bool rerun)
{
    minuteEdit_.EditWasCancelled = false;
    minute::CostingOptions options;
    options.PrecisionAsDisplayed = Options.PrecisionAsDisplayed;
    options.PriceGroups = Options.EnvirWord & 0x2000;
    options.ThereAreRowInColsShown = Minute.Map.ThereAreRowInColsShown;
    options.PriceDigits = minute::GetNbDecRoundedPriceInMinutes(Options.SharedRoundedMinute);
    options.QuantityDigits = minute::GetNbDecRoundedQtyInMinutes(Options.RoundedQtyInMinute);
    options.TheDefaultCurrency = Options.TheDefaultCurrency;
    options.TheDefaultMaterialKind = Options.TheDefaultMaterialKind;
    options.TheDefaultWorkForceKind = Options.TheDefaultWorkForceKind;
    // Counts nested attempts, so that LineRecalculationFailed can tell a first failure from one of
    // the rerun it started itself.
    ++lineRecalcDepth_;
    auto result = minute::LineRecalcResult::LineMissing;
    try {
        dao::Recordset& table = Minute.TableRecordset;
        const minute::ColumnMap& map = Minute.Map;
        // A column of 0 or beyond the map yields field 0 instead of an index outside the array.
        const auto fieldOf = [&map](int column) {
            return column > 0 && column < minute::MapColumnCount ? int(map.ColumnContentCodes[std::size_t(column)]) : 0;
        };
        const minute::UnitCostFields units{fieldOf(map.SHAREDColCostFOUnitaire), fieldOf(map.SHAREDColCostMOUnitaire),
                                           fieldOf(map.SHAREDColTimeUnitaire)};
        // The formula inputs go into the record the table stands on, so the line has to be found
        // first. A missing line is left for RecalculateMinuteLine to report.
        if (table.Seek("=", {minuteEdit_.TaskKey, minuteEdit_.LineNumber}); !table.NoMatch())
            minute::TakeFormulaInputs(*Workbooks[2], minuteEdit_.Row, table, map, QuotationID);
        result = minute::RecalculateMinuteLine(table, minuteEdit_.TaskKey, minuteEdit_.LineNumber,
                                               minute::CostingTablesOf(QuotationID), options, units);
        if (result == minute::LineRecalcResult::Recalculated) {
            // Dating the line needs the values from before the edit, so it comes before the
            // snapshot is replaced. The new snapshot then makes this result the state that a later
            // failure returns to.
            minute::DateRecalculatedLine(table, lineSnapshot_, map);
            minute::ShowMinuteLine(*this, minuteEdit_.Row, table);
            minute::RememberCurrentLineValues(table, Minute, lineSnapshot_);
        }
    } catch (const std::exception& error) {
        // The depth is left as it is here, because the failure handling decides by it.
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
        minute::CheckFormulaResults(*Workbooks[2], minuteEdit_.Row, Minute.TableRecordset, Minute.Map, QuotationID,
                                    options.QuantityDigits, options.PriceDigits);
        return;
    default: lineRecalcDepth_ = 0; return;
    }
    // Reached for a discount or coefficient out of range, after its message: the typed value is
    // refused and the line put back.
    lineRecalcDepth_ = 0;
    PutLineBackForRecalculation();
}

void Poste::LineRecalculationFailed(const std::exception& error)
{
    // Only database errors carry a number, shown with six digits: 3021 appears as 003021. Other
    // exceptions show 000000.
    const auto* failure = dynamic_cast<const dao::Error*>(&error);
    const QString reason = Text(2537) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(failure ? failure->Number() : 0, 6, 10, QLatin1Char('0')) +
                           QLatin1Char('\n') + detail::DescribeFailure(error);
    // The first failure arrives with a depth of 1, restores the line and runs again, which raises
    // the depth to 2. If that run fails too, the call lands here with 2, resets the depth and
    // gives up, so the two methods cannot call each other without end.
    if (lineRecalcDepth_ <= 1) {
        // Once: the line is put back and recalculated again as it stood; the
        // typed value stays refused even when that rerun goes through.
        ui::MsgBox(Text(2039) + QLatin1Char('\n') + Text(4226) + QStringLiteral("\n\n") + reason, ui::vbExclamation);
        RestoreCurrentLineValues();
        RecalculateMinuteLineOnce(true);
        // Set after the rerun, because RecalculateMinuteLineOnce clears it at its start.
        minuteEdit_.EditWasCancelled = true;
        GiveFocusTOActiveControl();
        return;
    }
    lineRecalcDepth_ = 0;
    ui::MsgBox(Text(3721) + QStringLiteral("\n\n") + reason, ui::vbExclamation);
    PutLineBackForRecalculation();
}

// The line as it stood before the edit; the minute waits for a recalculation.
void Poste::PutLineBackForRecalculation()
{
    RestoreCurrentLineValues();
    minuteEdit_.EditWasCancelled = true;
    Minute.MinuteInErrorCalc = true;
    const QString key = G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text();
    Quietly([&] {
        dao::Recordset& header = Minute.TableRecordset;
        if (header.Seek("=", {key, 0}); header.NoMatch())
            return;
        header.Edit();
        // The flag in Minute lasts only while the task is open; this mark in the header makes the
        // next OpenQuotation treat the minute as wrong again.
        header("Unit").setValue(QStringLiteral("RECALC!"));
        header.Update();
    });
    Timer1.start();
    GiveFocusTOActiveControl();
}

void Poste::ChangeMinuteGroupLevel(bool increment)
{
    minute::ChangeMinuteGroupLevel(*this, increment);
    GiveFocusTOActiveControl();
}

void Poste::MarkTaskForRecalculation(const QString& key)
{
    // The total stored in the header line is handed back along with the wrong flag, so the task
    // keeps its last known amount until it is recalculated. It is 0 if the line cannot be read.
    // Both are variables because WriteValidDataInWPR can change them.
    double total = 0;
    Quietly(
        [&] { total = minute::ReadMinuteLineField(Minute.TableRecordset, key, 0, minute::SlotTotalCost).toDouble(); });
    bool wrong = true;
    WriteValidDataInWPR(key, total, wrong);
}

// The tool's state follows undo_.Pending, so callers have to change that flag before calling.
// Without a pending step the text is ignored.
void Poste::SetUndoTool(const QString& text)
{
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        if (toolbar::Tool* tool = tools->tool(QStringLiteral("ID_Annuler"))) {
            tool->setEnabled(undo_.Pending);
            const QString caption = undo_.Pending ? (Text(143) + QLatin1Char(' ') + text).trimmed() : Text(143);
            tool->setCaption(caption);
            tool->setToolTip(undo_.Pending ? caption : Text(988));
        }
}

// Holds one undo step at a time: a pending transaction is committed before another begins, so only
// the latest edit can be taken back. Mode 0 in view "M" begins a new one; the other callers pass
// -1 just to commit.
void Poste::CommitAndBeginTrans(qint16 mode, const QString& text)
{
    if (undo_.Pending) {
        Quietly([&] { MyWorkspace.CommitTrans(); });
        undo_.Pending = false;
    }
    if (mode == 0 && TheWhereAmIString == QLatin1String("M")) {
        const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
        // The position and task from before the edit are what RollBackTheTrans returns to.
        undo_.Position = {sheet.activeCell().row, sheet.activeCell().col, sheet.topRow(), sheet.leftCol()};
        undo_.TaskKey = Minute.TaskCurrentlyOpen;
        Quietly([&] {
            MyWorkspace.BeginTrans();
            // Set after BeginTrans, so a failed start leaves no step that a later rollback would
            // try to undo.
            undo_.Pending = true;
        });
    }
    SetUndoTool(text);
}

// Takes back the last edit. The steps depend on each other: the database goes back first, the
// recordsets are opened on that state, the sheet is rebound from them, and the totals are summed
// last.
void Poste::RollBackTheTrans()
{
    if (!undo_.Pending)
        return;
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    Quietly([&] { MyWorkspace.Rollback(); });
    undo_.Pending = false;
    SetUndoTool(QString());
    // The recordsets may stand on rows the rollback took away.
    Quietly([&] { minute::OpenMinuteRecordsets(WPRObject, Minute); });
    calc::RebindMinuteRestoringPosition(*this, undo_.Position, undo_.TaskKey);
    ShowMinuteTotals();
}

// Gives an empty key when nothing is selected or the node is unknown. Callers have to expect it;
// they check the key's length before opening a task.
QString Poste::MinuteKeyOfSelectedTask()
{
    const QTreeWidgetItem* item = catalog_->currentItem();
    if (!item)
        return {};
    const int position = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    const tasks::TaskNode* node = Tree.node(position);
    if (!node)
        return {};
    // A chapter's minute is that of its first task without sub-tasks.
    return Tree.hasChildren(position) ? GetNextLeafTaskKey(node->key) : node->key;
}

void Poste::FollowTreeInMinute()
{
    if (TheWhereAmIString == QLatin1String("N")) {
        GiveFocusTOActiveControl();
        return;
    }
    if (FlagNoReadInfo)
        return;
    // Selecting the task already open, or a chapter whose first task without sub-tasks is that
    // one, changes nothing and spares a close and reopening.
    if (const QString key = MinuteKeyOfSelectedTask();
        key.size() == TaskKeyLength && key != Minute.TaskCurrentlyOpen)
        SwitchMinuteTo(key, false);
    GiveFocusTOActiveControl();
}

// The minute's column definitions become the current ones before the sheet is built;
// LeaveMinuteView copies them back. Dropping the bound flag keeps a recalculation during the
// opening from rebinding a sheet that BindToODBC is about to build.
void Poste::EnterMinuteView(bool openTheHat)
{
    const QString key = openTheHat ? minute::OwnMinuteKey : MinuteKeyOfSelectedTask();
    calc::CopyColumnDefinitions(*this, calc::MinuteToCurrent);
    Minute.ODBCIsBinded = false;
    OpenMinuteInSheet(key, openTheHat);
}

void Poste::OpenMinuteInSheet(const QString& key, bool openTheHat)
{
    Minute.TaskCurrentlyOpen = key;
    TaskCurrentlyOpen = key;
    const bool opened = key.size() == TaskKeyLength;
    // Without a proper key the sheet is still built and shown, but no task is opened and the steps
    // that need one are left out.
    if (opened)
        OpenQuotation(key, !openTheHat && TaskDataIsWrong(key), openTheHat);
    BindToODBC(false);
    views_[2]->show();
    PlaceMinuteCursorAtOpen();
    if (opened && openTheHat) {
        minuteInfo_->clearTask();
        MinuteRecalcTask(true, true);
    }
    if (opened)
        EmulateMinuteForm_Activate();
    SetMinuteScrollRange();
    SetUndoTool(QString());
}

void Poste::SwitchMinuteTo(const QString& key, bool openTheHat)
{
    // The old task is closed before the commit, so what it writes to its header belongs to the
    // pending step and is made permanent with it.
    if (!Minute.TaskCurrentlyOpen.trimmed().isEmpty())
        CloseTheTask(!openTheHat);
    CommitAndBeginTrans(-1, QString());
    OpenMinuteInSheet(key, openTheHat);
}

void Poste::OpenHat()
{
    // The size test is needed because contains() would also accept an empty string or "AB". From
    // these three views the menu does the switch; in view "M" the minute is exchanged in place;
    // other views ignore the call.
    if (TheWhereAmIString.size() == 1 && QStringLiteral("ABE").contains(TheWhereAmIString))
        MenuStrip(QStringLiteral("H"));
    else if (TheWhereAmIString == QLatin1String("M"))
        SwitchMinuteTo(minute::OwnMinuteKey, true);
}

void Poste::LeaveMinuteView()
{
    // A tick arriving after the view is left would otherwise follow the sheet's selection and
    // could open a task again.
    mTimer2_.stop();
    CloseTheTask(true);
    CommitAndBeginTrans(-1, QString());
    // Keeps the column changes made in the view for the next EnterMinuteView; they are not copied
    // back while imageInNoms_ is set.
    if (!imageInNoms_)
        calc::CopyColumnDefinitions(*this, calc::CurrentToMinute);
}

void Poste::LayOutMinutePanel(int left, int width, int height)
{
    Place(panel2_, left, 0, width, height);
    panel2_->show();
    ReEvaluateMinuteSize();
}

} // namespace estimatewindow
