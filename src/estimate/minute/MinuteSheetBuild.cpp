/*
 * Builds the minute sheet from the estimate's records, and rewrites single rows of it. A full
 * build lays out and formats the columns; a later one empties the rows and keeps the layout, which
 * ODBCIsBinded records. Then a block is written for each task, starting with the open one: header
 * rows, one row per line, a total row and a free row. Finish protects, recalculates and repaints
 * the sheet, so it has to come after the blocks. The column map must be current before any row is
 * written, because each field finds its column through it.
 */
#include "estimate/minute/MinuteSheetBuild.h"

#include "estimate/minute/Globals.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnFormulas.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteGroupedDisplay.h"
#include "estimate/minute/MinuteKindColumns.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/SpreadsheetServices.h"

#include <QCoreApplication>

#include <cmath>

namespace minute {

using startup::Text;

namespace {

constexpr int MaxTaskPosition = 65536;
// A text of this length in a key column tells a task or line row from title, total and blank rows.
constexpr int TaskKeyLength = 16;
constexpr int TaskSheetKeyColumn = 10;
constexpr int TaskSheetBordereauRowColumn = 12;
constexpr int BordereauNumberColumn = 1;
constexpr int BordereauLabelColumn = 2;
constexpr int BordereauUnitColumn = 3;
constexpr int BordereauQuantityColumn = 4;
constexpr int BordereauKeyColumn = 10;
constexpr int LastBordereauRow = 65535;
// When this bit of EnvirWord is set, linked tasks get no master notice.
constexpr int BordereauCoefficientsBit = 0x0800;
constexpr int CodedListFirst = 0;
constexpr int CodedListLast = 499;
// Sheet columns of the environment workbook that may hold a user column's coded list.
constexpr int ListSheetFirst = 20;
constexpr int ListSheetLast = 37;
constexpr int DescriptionLength = 254;
// These columns are summed in the total row and carried up to the task's header row.
constexpr int TotalColumns[] = {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost,
                                SlotLineSellingPrice};

// Swallows standard exceptions, so one bad cell or record does not end the build. What the step
// did before the exception stays done.
template <typename Step> void Ignoring(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// With `lock` false the cells keep whatever lock they had.
void SolidFill(sheet::Sheet& sheet, const sheet::Range& range, sheet::Color colour, bool lock)
{
    sheet.modifyFormat(range, [&](sheet::CellFormat& f) {
        f.fill = {1, colour, colour};
        if (lock)
            f.locked = true;
    });
}

// The task record of a block, as the build reads it.
struct TaskFacts {
    bool found = false;
    // Node position in the task tree; the task's row on the task sheet is this plus 3.
    int position = 0;
    // The lines cost the whole task, so its header shows the total without multiplying it by the
    // quantity.
    bool byTotal = false;
    bool forcedPricesOpen = false;
    QString masterLabel; // a linked task's master label, empty when not linked
};

// One object serves one build or one shown line. It changes the window's state and map in place
// but works on its own copy of the display settings.
class SheetBuilder {
public:
    SheetBuilder(MinuteWindow& window, bool mapOnly)
        : window_(window), state_(window.MinuteState()), map_(state_.Map), slot_(window.MinuteSlot()),
          settings_(window.MinuteSettings()), book_(window.MinuteBook()), mapOnly_(mapOnly),
          nomenclature_(settings_.ViewLetter.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
    {
    }
    bool Run();
    void ShowLine(int row, const dao::Recordset& line);

private:
    bool LayOutColumns();
    void EmptyRows();
    void StackBlocks();
    void BuildOwnMinute();
    TaskFacts ReadTask(const QString& key);
    // Builds the block of task `key` from row `first`; answers the next block's row, 0 when none was built.
    int BuildBlock(const QString& key, int first, const TaskFacts& task);
    int WriteHeaderRows(const QString& key, int first, const TaskFacts& task, int& taskRow);
    void WriteLineRow(int row, const dao::Recordset& line);
    void WriteCodeText(int row, int slot, int number, const std::array<QString, 100>& names);
    void StartKindRows();
    // Code texts put the name first when the estimate says so, unless kind columns are shown.
    bool NameFirst() const { return NameComesFirst(settings_.ThirdEnvirWord, map_.ThereAreRowInColsShown); }
    void WriteUserColumns(int row, const dao::Recordset& line);
    void WriteTotalRow(int first, int total, int lineRows, const TaskFacts& task);
    void AccountHeights(const QString& key, int first, int next);
    void SpaceRows(int first, int next);
    void Finish(bool fullBuild);
    int Column(int slot) const { return map_.GetTheColFromField(slot); }
    sheet::Sheet& Sheet() { return book_.sheet(1); }

    // The order of declaration matters: the constructor initialises the map from the state and the
    // nomenclature flag from the settings.
    MinuteWindow& window_;
    MinuteSheetState& state_;
    ColumnMap& map_;
    int slot_;
    MinuteDisplaySettings settings_;
    sheet::Workbook& book_;
    bool mapOnly_;
    bool nomenclature_ = false;
    bool repaintAtStart_ = true;
    // Text shown for a forced price of -1. Run and ShowLine each set it before they write a row.
    QString forcedZero_;
    int lastColumn_ = 0;
    // Height of the blocks built so far, by which StackBlocks decides when to stop.
    int runningHeight_ = 0;
    // The first block starts at row 2, because its header band also colours the row above it.
    int nextRow_ = 2;
    std::vector<RowRange> openForcedPrices_;
    // Refers to the Protection part of settings_, so it must not outlive this object.
    std::unique_ptr<MinuteRowProtector> protector_;
    std::unique_ptr<MinuteGroupedDisplay> grouped_; // null while groups are shown unfolded
    std::unique_ptr<MinuteKindRows> kindRows_;      // null while no kind column is shown
    std::array<QString, 100> kindCurrencyTexts_;
    dao::Recordset tasks_;
};

// Answers true when the columns were laid out or mapped, false when only the rows were built
// again.
bool SheetBuilder::Run()
{
    forcedZero_ = ForcedZeroText(settings_.SharedRoundedMinute);
    repaintAtStart_ = book_.repaint();
    book_.setRepaint(false);
    // The sheet stays unprotected while it is written; Finish protects it again, which puts the
    // locks into effect.
    Sheet().setProtected(false);
    // A nomenclature view never reuses the previous layout, so it always takes the full path
    // below.
    if (nomenclature_)
        state_.ODBCIsBinded = false;
    const bool fullBuild = !state_.ODBCIsBinded;
    if (fullBuild) {
        if (!LayOutColumns())
            return true;
    } else {
        EmptyRows();
    }
    // Only the columns mapped stop before: the sheet is left as it was.
    state_.MinuteSheetRebuilt = true;
    if (nomenclature_) {
        Sheet().setRowCount(5);
    } else {
        const dao::Database db = window_.MinuteDatabase();
        // The blocks look records up by task and line, so a clone left on another index has to be
        // switched back before the first Seek.
        if (!IsOpen(state_.MCloneRecordset) || !IsOpen(state_.TableRecordset))
            OpenMinuteRecordsets(db, state_);
        else if (state_.MCloneRecordset.Index() != QLatin1String("IndexOnTaskAndLine"))
            state_.MCloneRecordset.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        tasks_ = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        // ReadTask seeks by task key and needs this index.
        tasks_.setIndex(QStringLiteral("MasterIndex"));
        // Created only now because lastColumn_ is set by LayOutColumns or EmptyRows.
        protector_ = std::make_unique<MinuteRowProtector>(Sheet(), map_, settings_.Protection, lastColumn_);
        // Folded groups and kind columns exclude each other, so at most one of the two helpers
        // exists.
        if (map_.TheRowsAreShownGrouped && !map_.ThereAreRowInColsShown)
            grouped_ = std::make_unique<MinuteGroupedDisplay>(
                Sheet(), map_,
                GroupedDisplaySettings{slot_, lastColumn_, GetNbDecRoundedPriceInMinutes(settings_.SharedRoundedMinute),
                                       forcedZero_, settings_.Protection.GroupChangeIsLocked,
                                       settings_.Protection.LockMask});
        if (map_.ThereAreRowInColsShown)
            StartKindRows();
        if (state_.TaskCurrentlyOpen == OwnMinuteKey) {
            window_.EnableMinuteTaskTools(false);
            BuildOwnMinute();
        } else {
            StackBlocks();
            window_.EnableMinuteTaskTools(true);
        }
        // A block returns its total row plus 2. With the last total in row 20 nextRow_ is 22 and
        // the sheet keeps 21 rows, the last being the closing band that Finish colours.
        Sheet().setRowCount(std::max(1, nextRow_ - 1));
        // Typing goes through the kind columns while they are shown: no column keeps its entry lock.
        if (!map_.ThereAreRowInColsShown)
            LockEntryColumns(Sheet(), slot_, Sheet().rowCount(), openForcedPrices_);
    }
    Finish(fullBuild);
    return fullBuild;
}

// Answers false when only the map was wanted; that exit comes before the workbook is cleared.
bool SheetBuilder::LayOutColumns()
{
    book_.setRepaint(false);
    map_.KindsShownInColumns = {};
    // -1 means that a kind has no column, so columns of an earlier layout cannot linger in the
    // map.
    map_.SupplyKindFirstColumn.fill(-1);
    map_.HourKindFirstColumn.fill(-1);
    map_.TheMinuteHandlesFormulas = false;
    map_.ThereAreFormulasBeforeExtended = false;
    map_.TheRowsAreShownGrouped = settings_.TheRowsAreShownGrouped;
    LayOutMinuteColumns(map_, slot_, mapOnly_, state_.FreezedCol);
    if (mapOnly_)
        return false;
    // Clearing drops the contents and formats, so the separators, default formats, frozen columns
    // and defined names below are all set afresh.
    book_.clear();
    startup::ApplyProgramSeparators(book_);
    G().MinuteDefaultTextColor = InitMinuteWorkbook(book_, slot_);
    if (!nomenclature_)
        Sheet().setFrozen(0, state_.FreezedCol);
    FormatMinuteColumns(book_, map_, slot_, nomenclature_, settings_.MasterMoney, settings_.ThisEstimateIsASituation);
    HideFlaggedColumns(Sheet(), slot_, settings_.ThisEstimateIsASituation, map_.TheRowsAreShownGrouped);
    lastColumn_ = map_.LastBuiltColumn;
    // One column past the last built one holds row status letters. It falls outside the column
    // count set later and so stays out of view.
    map_.TheIndexForGroupedStatus = lastColumn_ + 1;
    AssignDefinedNamesInTheBookMinutes(book_, slot_);
    return true;
}

// Brings the rows back to a blank state without touching the column layout. Recalculation is
// switched off here and comes back in Finish.
void SheetBuilder::EmptyRows()
{
    sheet::Sheet& sheet = Sheet();
    lastColumn_ = map_.LastBuiltColumn;
    book_.setAutoRecalc(false);
    // Cells may lie below the row count of the last build, so the larger of the two numbers is
    // cleared.
    const int rows = std::max(sheet.rowCount(), sheet.lastRow());
    // Widened before clearing so that the status column beyond the last built one is emptied too.
    sheet.setColCount(sheet::MaxCols);
    if (rows >= 1) {
        for (int row = 1; row <= rows; ++row)
            sheet.setRowHeading(row, QString());
        sheet.clear({1, 1, rows, sheet::MaxCols});
        sheet.setRowHidden(1, rows, false);
        sheet.setRowHeight(1, rows, -1);
        // Cleared cells lose their own formats: they take their column's again.
        for (const auto& [column, info] : sheet.colInfos())
            if (info.format >= 0)
                sheet.setFormat({1, column, rows, column}, book_.formats().at(std::uint32_t(info.format)));
    }
    // The blocks need room before their final length is known; Run cuts the count afterwards.
    sheet.setRowCount(sheet::MaxRows);
    RemoveGroupBracketObjects(sheet, 1, sheet::MaxRows);
}

// Gives the facts with `found` false when the task is missing. An exception on the way leaves the
// values read up to then.
TaskFacts SheetBuilder::ReadTask(const QString& key)
{
    TaskFacts task;
    Ignoring([&] {
        tasks_.Seek(">=", {key});
        // Seek ">=" may stop on the next greater key, so the key has to be compared.
        if (tasks_.NoMatch() || tasks_("WPRIndex").Value().toString() != key)
            return;
        task.found = true;
        task.position = tasks_("WPRPosOnScreen").Value().toInt();
        task.byTotal = tasks_("WPRByTotal").Value().toBool();
        const QVariant owner = tasks_("TheTaskOwner").Value();
        const auto& d = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)][SlotFreeDouble2];
        // The owner of a shared task may type its forced prices in a locked column.
        const QString ownerName = owner.toString().section(QStringLiteral("[\\"), 0, 0).trimmed().toUpper();
        task.forcedPricesOpen = d.PositionOfField > 0 && !owner.isNull() && !settings_.SharingUser.isEmpty() &&
                                ownerName == settings_.SharingUser;
        const QString master = tasks_("WPRBordText01").Value().toString();
        // A task counts as linked only if it is not costed by total and names another task by a
        // key of full length.
        if ((settings_.EnvirWord & BordereauCoefficientsBit) == 0 && !task.byTotal &&
            tasks_("WPRBordText02").Value().toString().compare(QLatin1String("LINKED"), Qt::CaseInsensitive) == 0 &&
            master.size() == TaskKeyLength && master != key) {
            // This moves the recordset off the task itself, so the task's own fields have to be
            // read before it.
            tasks_.Seek(">=", {master});
            if (!tasks_.NoMatch())
                task.masterLabel = tasks_("WPRLabel").Value().toString();
            // A blank keeps the label from being empty, because WriteTotalRow takes an empty label
            // to mean that the task is not linked.
            if (task.masterLabel.isEmpty())
                task.masterLabel = QStringLiteral(" ");
        }
    });
    return task;
}

// Walks the tree from the open task's node, or from the first node when that task is not found,
// and builds a block for each node without children.
void SheetBuilder::StackBlocks()
{
    int n = 0;
    const QString& open = state_.TaskCurrentlyOpen;
    if (!open.isEmpty()) {
        const TaskFacts task = ReadTask(open);
        n = task.found ? task.position : 0;
    }
    const sheet::Sheet& taskSheet = window_.TaskBook().sheet(1);
    const int limit = 3 * window_.MinuteWindowHeight();
    for (; n <= MaxTaskPosition && window_.TaskNodeExists(n); ++n) {
        if (window_.TaskNodeHasChildren(n))
            continue;
        const QString key = taskSheet.text(n + 3, TaskSheetKeyColumn);
        const int next = BuildBlock(key, nextRow_, ReadTask(key));
        // 0 means that no block was built, so the next one takes the same row.
        if (next > 0)
            nextRow_ = next;
        // Tested after a block is built, so one task taller than three windows is still written in
        // full.
        if (runningHeight_ > limit)
            break;
    }
}

// The own minute has a fixed title in rows 1 to 3, and its lines start at row 4.
void SheetBuilder::BuildOwnMinute()
{
    TaskFacts own;
    own.found = true;
    const int next = BuildBlock(OwnMinuteKey, 4, own);
    nextRow_ = next > 0 ? next : 4;
}

// Returns the row of the first line. `taskRow` receives the header row that carries the task's
// quantity, or stays 0 when there is none, and then BuildBlock writes no cost formulas into the
// header.
int SheetBuilder::WriteHeaderRows(const QString& key, int first, const TaskFacts& task, int& taskRow)
{
    sheet::Sheet& sheet = Sheet();
    const sheet::Color band = startup::G().Estimates.ViewExtendedColors[std::size_t(slot_)];
    const int description = Column(SlotDescription);
    if (key == OwnMinuteKey) {
        SolidFill(sheet, {1, 1, 3, lastColumn_}, band, true);
        if (description > 0) {
            sheet.setText(2, description, Text(8141));
            sheet.modifyFormat(sheet::Range::cell(2, description), [&](sheet::CellFormat& f) {
                f.font.bold = f.font.underline = true;
                f.font.size = startup::G().Estimates.ViewFontSizes[std::size_t(slot_)] * 20;
                f.alignment.horizontal = sheet::HAlign::Center;
                f.alignment.wrap = true;
            });
        }
        return 4;
    }
    // Without a task record the block has no header and its lines start at `first`. The message is
    // held back while views are being switched.
    if (!task.found) {
        if (!window_.SwitchingViews())
            ui::MsgBox(Text(2472) + QStringLiteral("\r\r") + Text(2567), ui::vbCritical);
        return first;
    }
    const sheet::Workbook& taskBook = window_.TaskBook();
    const sheet::Sheet& bordereau = taskBook.sheet(2);
    const int t = int(taskBook.sheet(1).number(task.position + 3, TaskSheetBordereauRowColumn));
    if (t < 1)
        return first;
    // The short header takes two rows of the task list, the task's own and the one below it.
    int top = t;
    int bottom = t + 1;
    if (state_.DisplayFullBord) {
        // Goes up to the previous task and keeps the highest titled or numbered row. With the task
        // at row 12, a blank row 11, "NODE" at row 10 and another task at row 9, the header starts
        // at row 10.
        for (int r = t - 1; r > 2; --r) {
            const QString rowKey = bordereau.text(r, BordereauKeyColumn);
            if (rowKey.size() == TaskKeyLength)
                break;
            if (rowKey == QLatin1String("NODE") || !bordereau.text(r, BordereauNumberColumn).isEmpty())
                top = r;
        }
        bottom = t;
        // Takes in the untitled rows that follow the task. If the next numbered or keyed row is
        // 15, the header ends at 14; if none follows, it ends at the task's own row.
        for (int r = t + 1; r <= LastBordereauRow; ++r)
            if (!bordereau.text(r, BordereauNumberColumn).isEmpty() ||
                !bordereau.text(r, BordereauKeyColumn).isEmpty()) {
                bottom = r == t + 1 ? t : r - 1;
                break;
            }
    }
    // Rows 10 to 14 of the task list written from row 2 fill rows 2 to 6, and the lines start at
    // row 7.
    const int last = first + bottom - top;
    if (description > 0) {
        sheet::PasteRange(sheet, sheet::CopyRange(bordereau, {top, BordereauLabelColumn, bottom, BordereauLabelColumn}),
                          first, description);
        // The copied cells bring their own text colour, so black is set after pasting.
        sheet.modifyFormat({first, description, last, description}, [](sheet::CellFormat& f) { f.font.color = 0; });
    }
    const int numbers = map_.TaskNumberColumn;
    if (numbers >= FirstFieldColumn)
        Ignoring([&] {
            sheet::PasteRange(sheet,
                              sheet::CopyRange(bordereau, {top, BordereauNumberColumn, bottom, BordereauNumberColumn}),
                              first, numbers);
        });
    for (int i = top; i <= bottom; ++i) {
        const int r = first + i - top;
        const QString number = bordereau.text(i, BordereauNumberColumn);
        // In the short header only the first row gets number, unit and quantity. In the full one a
        // row without a number is passed over unless a number column is shown.
        const bool completed =
            state_.DisplayFullBord ? (numbers >= FirstFieldColumn || !number.trimmed().isEmpty()) : i == top;
        if (!completed)
            continue;
        // Without a number column the number goes in front of the label in the description cell,
        // cut to the length limit.
        if (numbers >= FirstFieldColumn)
            sheet.setText(r, numbers, number);
        else if (description > 0)
            sheet.setText(
                r, description,
                (number + QStringLiteral(" - ") + bordereau.text(i, BordereauLabelColumn)).left(DescriptionLength));
        if (const int unit = Column(SlotUnit); unit > 0)
            sheet.setText(r, unit, bordereau.text(i, BordereauUnitColumn));
        if (const int quantity = Column(SlotQuantity); quantity > 0)
            sheet.setNumber(r, quantity, bordereau.number(i, BordereauQuantityColumn));
        // In the full header, title rows come first, so the task's own row is recognised by its
        // full-length key.
        if (taskRow == 0 && (!state_.DisplayFullBord || bordereau.text(i, BordereauKeyColumn).size() == TaskKeyLength))
            taskRow = r;
    }
    if (task.byTotal)
        if (const int quantity = Column(SlotQuantity); quantity > 0)
            sheet.setText(state_.DisplayFullBord ? last : first + 1, quantity, Text(6317));
    // Starts one row higher to colour the free row left after the previous block.
    SolidFill(sheet, {std::max(1, first - 1), 1, last, lastColumn_}, band, true);
    return last + 1;
}

// The caller has already written the plain number into the cell. Outside 0 to 99 there is no name
// to show, and that number stays.
void SheetBuilder::WriteCodeText(int row, int slot, int number, const std::array<QString, 100>& names)
{
    const int c = Column(slot);
    if (c < 1)
        return;
    // No kind or currency: the cell reads 0 and shows nothing, as after a typed 0.
    if (number == 0)
        Sheet().setText(row, c, QString());
    else if (number >= 1 && number <= 99)
        Sheet().setText(row, c, CodeText(number, names[std::size_t(number)], NameFirst()));
}

void SheetBuilder::StartKindRows()
{
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot_);
    // Codes are padded or cut to three characters so that the texts line up; index 0 means no
    // currency and stays empty.
    for (int n = 1; n < 100; ++n)
        kindCurrencyTexts_[std::size_t(n)] =
            CodeText(n, e.CurrencyCodes[s][std::size_t(n)].text().leftJustified(3).left(3), false);
    kindRows_ = std::make_unique<MinuteKindRows>(Sheet(), map_, kindCurrencyTexts_, e.HoursRateUnitNames[s],
                                                 state_.KindColumnDebugMode);
}

// Here the slot number serves as the field index of the record and as the index of the column
// definition.
void SheetBuilder::WriteUserColumns(int row, const dao::Recordset& line)
{
    sheet::Sheet& sheet = Sheet();
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)];
    const bool nameFirst = NameFirst();
    const int substitute = Column(settings_.Protection.Substitutes.FreeDouble2);
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i) {
        const int c = Column(i);
        if (c < 1)
            continue;
        const auto& d = defs[std::size_t(i)];
        if (d.ListBox)
            sheet.setText(row, c, QStringLiteral(" "));
        const QVariant value = line(i).Value();
        // Zero and null leave the cell without a number, so unused user columns do not fill up
        // with zeros.
        if (!value.isNull() && value.toDouble() != 0)
            sheet.setNumber(row, c, value.toDouble());
        if (settings_.Protection.Substitutes.FreeDouble2 > 0 && c == substitute && sheet.number(row, c) == -1)
            sheet.setText(row, c, forcedZero_);
        if (!d.ListBox || d.PositionOfField <= 0 || d.SummarySheet < ListSheetFirst || d.SummarySheet > ListSheetLast)
            continue;
        const int k = int(sheet.number(row, c));
        const int kept = std::clamp(k, CodedListFirst, CodedListLast);
        // A stored 620 becomes 499 and a negative number becomes 0.
        if (kept != k) {
            // Out of the list: the value is corrected in the line too.
            dao::Recordset& records = state_.TableRecordset;
            // The correction goes through TableRecordset rather than `line`, so that recordset
            // must stand on the line being shown. In BuildBlock both are the same object.
            records.Edit();
            records(i).setValue(double(kept));
            records.Update();
            sheet.setNumber(row, c, kept);
        }
        const sheet::Sheet& list = window_.EnvironWorkbook().sheet(2);
        // Entry 0 of a list stands in row 4, so code 12 reads its name from row 16.
        sheet.setText(row, c, CodeText(kept, list.text(kept + 4, d.SummarySheet), nameFirst, 3));
    }
}

// Writes one record into one row, first the plain values and then the texts that replace some of
// them. Fields without a column are skipped, so the same code serves any layout.
void SheetBuilder::WriteLineRow(int row, const dao::Recordset& line)
{
    sheet::Sheet& sheet = Sheet();
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot_);
    const auto& defs = e.ViewColumnDefs[s];
    const auto number = [&](int slot) { return line(slot).Value().toDouble(); };
    const auto put = [&](int slot, bool asText) {
        const int c = Column(slot);
        if (c < 1)
            return;
        // Guarded cell by cell, so a field that fails leaves the rest of the row intact.
        Ignoring([&] {
            if (asText)
                sheet.setText(row, c, line(slot).Value().toString());
            else
                sheet.setNumber(row, c, number(slot));
        });
    };
    // A column formula takes precedence over the stored value; the row number is worked into the
    // formula for each row.
    const auto putOrFormula = [&](int slot) {
        const int c = Column(slot);
        if (c >= 1 && !defs[std::size_t(slot)].ColumnFormula.isEmpty())
            Ignoring([&] { sheet.setFormula(row, c, ColumnFormulaForRow(slot_, row, slot)); });
        else
            put(slot, false);
    };
    // The key and line number in the leading columns are what later passes read to tell line rows
    // from header and total rows.
    sheet.setText(row, TaskKeyColumn, line(SlotTaskIndex).Value().toString());
    sheet.setNumber(row, LineNumberSheetColumn, number(SlotLineNumber));
    sheet.setNumber(row, WholeIndexColumn, number(SlotIndexForWholeMinute));
    if (map_.LineNumberColumn > 0)
        put(SlotLineNumber, false);
    for (int slot : {SlotDescription, SlotUnit, SlotSupplier, SlotReference, SlotFamilly, SlotUserDefinedField,
                     SlotDatabaseSource, SlotFreeField})
        put(slot, true);
    // A nomenclature row in totals mode keeps its quantity multiplied through the tasks.
    if (!nomenclature_ || settings_.NomRowMode)
        putOrFormula(SlotQuantity);
    for (int slot : {SlotPricePerUnit, SlotTimePerUnit})
        putOrFormula(slot);
    for (int slot :
         {SlotPriceOff, SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost, SlotLineSellingPrice,
          SlotArticleDate, SlotAlterDate, SlotKSPForSupply, SlotKSPForTime, SlotFreeDouble1})
        put(slot, false);
    for (int slot : {SlotCoeffOnPrice, SlotCoeffOnTime}) {
        put(slot, false);
        // A coefficient of 1 changes nothing, so the cell gets 0. The record keeps its 1.
        if (const int c = Column(slot); c > 0 && sheet.number(row, c) == 1)
            sheet.setNumber(row, c, 0);
    }
    put(SlotLocalDouble, false);
    std::array<QString, 100> currencies;
    for (int n = 1; n < 100; ++n)
        currencies[std::size_t(n)] = e.CurrencyCodes[s][std::size_t(n)].text().leftJustified(3).left(3);
    WriteCodeText(row, SlotLocalDouble, int(number(SlotLocalDouble)), currencies);
    put(SlotSupplyKind, false);
    WriteCodeText(row, SlotSupplyKind, int(number(SlotSupplyKind)), e.SupplyKindNames[s]);
    put(SlotTimeKind, false);
    WriteCodeText(row, SlotTimeKind, int(number(SlotTimeKind)), e.HoursRateNames[s]);
    // The kind number indexes a table of 100 unit names, hence the range test before the cell is
    // written.
    const QVariant timeKind = line(SlotTimeKind).Value();
    if (const int c = Column(SlotTimeUnit);
        c > 0 && !timeKind.isNull() && timeKind.toInt() >= 0 && timeKind.toInt() <= 99)
        sheet.setText(row, c, e.HoursRateUnitNames[s][std::size_t(timeKind.toInt())]);
    putOrFormula(SlotFreeDouble2);
    // A forced price of -1 is shown as the forced-zero text. A cell with a formula is left alone,
    // since the text would replace the formula.
    if (const int c = Column(SlotFreeDouble2); c > 0 && !sheet.hasFormula(row, c) && sheet.number(row, c) == -1)
        sheet.setText(row, c, forcedZero_);
    if (const int c = Column(SlotFreeUSERTextField); c > 0 && !line(SlotFreeUSERTextField).Value().isNull())
        put(SlotFreeUSERTextField, true);
    if (map_.ThereAreAddedColsInODBC)
        WriteUserColumns(row, line);
}

// Writes the sums under the lines and, for a linked task, the notice naming its master.
void SheetBuilder::WriteTotalRow(int first, int total, int lineRows, const TaskFacts& task)
{
    sheet::Sheet& sheet = Sheet();
    const sheet::Color band = startup::G().Estimates.ViewExtendedColors[std::size_t(slot_)];
    const int description = Column(SlotDescription);
    if (description > 0)
        sheet.setText(total, description, Text(6324));
    sheet.setRowHeading(total, QString());
    sheet.setRowHidden(total, total, false);
    // Lines from row 4 with the total in row 10 give SUM(H4:H9) in column H. Without lines the
    // range would run backwards into the header, so no sum is written.
    if (lineRows > 0)
        for (int slot : TotalColumns)
            if (const int c = Column(slot); c > 0) {
                const QString letters = startup::ColumnNumberToLetters(c);
                sheet.setFormula(total, c, QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(first).arg(total - 1));
            }
    sheet.modifyFormat({total, 1, total, lastColumn_}, [&](sheet::CellFormat& f) {
        f.fill = {1, band, band};
        f.locked = true;
        f.font.bold = true;
        f.font.color = 0;
        f.borders.left = f.borders.right = f.borders.top = {};
        f.borders.bottom = {sheet::LineStyle::Thin, 0};
    });
    if (description > 3)
        sheet.modifyFormat(sheet::Range::cell(total, description), [](sheet::CellFormat& f) {
            f.alignment.horizontal = sheet::HAlign::Right;
            f.alignment.wrap = false;
        });
    if (task.masterLabel.isEmpty() || (settings_.EnvirWord & BordereauCoefficientsBit))
        return;
    // The notice takes the row above the total as well as the total row. It replaces their
    // descriptions and colours but leaves the sums in place.
    SolidFill(sheet, {total - 1, 1, total, lastColumn_}, band, true);
    if (map_.LineNumberColumn > 0)
        sheet.setText(total - 1, map_.LineNumberColumn, QString());
    if (description < 1)
        return;
    sheet.setText(total - 1, description, Text(7192));
    sheet.setText(total, description, Text(7193) + QLatin1Char(' ') + task.masterLabel.trimmed());
    sheet.modifyFormat({total - 1, description, total, description}, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.fill = {1, 0xFFFFFF, 0xFFFFFF};
        f.font.color = 0x0000FF;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.wrap = true;
    });
}

// Adds the block's visible height to the running height, after fitting the rows to their contents.
void SheetBuilder::AccountHeights(const QString& key, int first, int next)
{
    sheet::Sheet& sheet = Sheet();
    sheet.autoFitRows(first, next);
    const int quantity = Column(SlotQuantity);
    int height = 0;
    for (int row = first; row < next; ++row) {
        if (sheet.rowHidden(row))
            continue;
        // Finish will hide these rows, but they are still visible at this point, so they are left
        // out by hand.
        if (state_.HideNonQtyRows && quantity > 0 && sheet.text(row, TaskKeyColumn).size() == TaskKeyLength &&
            sheet.number(row, quantity) == 0)
            continue;
        height += sheet.rowHeight(row);
    }
    runningHeight_ += height;
    // The height is kept in line 0 for the pop-up and page work; written only when it changed.
    Ignoring([&] {
        dao::Recordset& lines = state_.MCloneRecordset;
        lines.Seek("=", {key, 0});
        if (!lines.NoMatch() && lines(SlotPriceOff).Value().toDouble() != height) {
            lines.Edit();
            lines(SlotPriceOff).setValue(double(height));
            lines.Update();
        }
    });
}

// Sets the height of the blank rows around the block's header: setting 1 gives 128, 2 gives 64, 3
// gives 32 and 4 gives 0. Other settings leave the rows as they are.
void SheetBuilder::SpaceRows(int first, int next)
{
    static constexpr int Heights[] = {128, 64, 32, 0};
    const int spacing = settings_.GlobalInterligne;
    if (spacing < 1 || spacing > 4)
        return;
    sheet::Sheet& sheet = Sheet();
    // A column that is not shown counts as empty, and so does a quantity of 0.
    const auto empty = [&](int row, int slot) {
        const int c = slot == SlotLineNumber ? map_.LineNumberColumn : Column(slot);
        if (c < 1)
            return true;
        const QString text = sheet.text(row, c);
        return text.isEmpty() || (slot == SlotQuantity && text == QLatin1String("0"));
    };
    // The loop ends at the first row with a line number, so line rows are never resized.
    for (int row = std::max(1, first - 1); row <= next && sheet.number(row, LineNumberSheetColumn) == 0; ++row)
        if (empty(row, SlotDescription) && empty(row, SlotLineNumber) && empty(row, SlotQuantity))
            sheet.setRowHeight(row, row, Heights[spacing - 1]);
}

// The order of steps matters: the header fixes where the lines start, the lines are written before
// they are protected and framed, and heights are measured once the block is complete. Answers 0
// when the task has no record at all.
int SheetBuilder::BuildBlock(const QString& key, int first, const TaskFacts& task)
{
    int lines = 0;
    QString shownKey;
    bool found = false;
    Ignoring([&] {
        dao::Recordset& clone = state_.MCloneRecordset;
        // Finds the last record at or below the highest possible line number of the task. If it
        // belongs to another task, this one has no lines and no header record.
        clone.Seek("<=", {key, LineNumberBound});
        if (clone.NoMatch())
            return;
        shownKey = clone(SlotTaskIndex).Value().toString();
        found = shownKey == key;
        lines = found ? clone(SlotLineNumber).Value().toInt() : 0;
    });
    if (!found)
        return 0;
    sheet::Sheet& sheet = Sheet();
    int taskRow = 0;
    const int lineFirst = WriteHeaderRows(key, first, task, taskRow);
    const int total = lineFirst + lines;
    if (settings_.Protection.ShowMinGrid && lines > 0) {
        sheet::BorderSpec grid;
        grid.top = grid.bottom = int(sheet::LineStyle::Hair);
        grid.color = 0x888888;
        sheet.setBorders({lineFirst, 3, total - 1, lastColumn_}, grid);
    }
    if (taskRow > 0) {
        const QString quantity = startup::ColumnNumberToLetters(std::max(1, Column(SlotQuantity)));
        for (int slot : TotalColumns)
            if (const int c = Column(slot); c > 0) {
                const QString letters = startup::ColumnNumberToLetters(c);
                // With the total in row 12, the quantity in column F and the task in row 2, column
                // H of the header gets H12*F2, or H12 alone for a task costed by total.
                const QString formula = task.byTotal ? letters + QString::number(total)
                                                     : letters + QString::number(total) + QLatin1Char('*') + quantity +
                                                           QString::number(taskRow);
                Ignoring([&] { sheet.setFormula(taskRow, c, formula); });
            }
    }
    dao::Recordset& records = state_.TableRecordset;
    int row = lineFirst;
    if (grouped_)
        grouped_->StartBlock();
    if (kindRows_)
        kindRows_->StartBlock();
    Ignoring([&] {
        records.Seek("=", {key, 0});
        if (records.NoMatch())
            return;
        for (; row < total; ++row) {
            records.MoveNext();
            // The table continues with other tasks, so the key is checked on each record.
            if (records.EOF_() || records(SlotTaskIndex).Value().toString() != key)
                break;
            const QString attributes = AttributeText(records(SlotFreeField).Value().toString());
            if (grouped_)
                grouped_->GroupCodeStep(row, attributes);
            WriteLineRow(row, records);
            if (kindRows_)
                kindRows_->ShowLine(row, records);
            // Comes after the cells are written, because it changes the format of cells that
            // WriteLineRow fills.
            protector_->ProtectLine(row, attributes, records(startup::DataTextStringSlot).Value().toString());
        }
    });
    // Collected here and applied by LockEntryColumns after all blocks, since that call locks whole
    // columns at once.
    if (task.forcedPricesOpen && lines > 0)
        openForcedPrices_.emplace_back(lineFirst, total - 1);
    // `row` is one past the last line written, so a protected run reaching the end of the task
    // still gets its outline.
    protector_->CloseBlock(row);
    if (kindRows_)
        kindRows_->WriteKindFormulas();
    WriteColumnFormulas(sheet, map_, slot_, lineFirst, total - 1, total, forcedZero_,
                        grouped_ && grouped_->GroupClosedInBlock());
    sheet.setColCount(std::max(1, lastColumn_));
    DisplayAttribs(sheet, map_, {slot_, nomenclature_, settings_.SurlinedPVLines}, lineFirst, total - 1, nullptr);
    WriteTotalRow(lineFirst, total, lines, task);
    if (grouped_)
        grouped_->CloseGroup(total);
    int firstLine = lineFirst;
    int lastLine = total - 1;
    DrawMinuteGroupBrackets(sheet, BracketColumnsOf(map_, slot_, settings_.ViewLetter), true, firstLine, lastLine);
    // Leaves one free row after the total, which the next block's header or the closing band will
    // colour.
    const int next = total + 2;
    // Measured before SpaceRows, so the stored height is that of the fitted rows.
    AccountHeights(key, first, next);
    SpaceRows(first, next);
    return next;
}

// Brings the sheet back into use after either kind of build; the recalculation here gives the
// values that the hiding of rows further down tests.
void SheetBuilder::Finish(bool fullBuild)
{
    sheet::Sheet& sheet = Sheet();
    const int rows = sheet.rowCount();
    const int columns = std::max(1, int(map_.LastBuiltColumn));
    sheet.setColCount(columns);
    if (!nomenclature_) {
        sheet::BorderSpec sides;
        sides.left = sides.right = sides.insideVertical = int(sheet::LineStyle::Thin);
        sides.color = 0;
        sheet.setBorders({1, 1, rows, columns}, sides);
        // The last row is the free row after the final total and closes the sheet as a coloured
        // band.
        SolidFill(sheet, {rows, 1, rows, columns}, startup::G().Estimates.ViewExtendedColors[std::size_t(slot_)], true);
    }
    if (fullBuild) {
        sheet.setSelection(sheet::Range::cell(2, FirstFieldColumn));
        // The leading key columns serve the program, so they are hidden from the user.
        sheet.setColHidden(WholeIndexColumn, LineNumberSheetColumn, true);
        sheet.setShowRowHeaders(true);
        sheet.setShowColHeaders(true);
    }
    sheet.setProtected(true);
    book_.setAutoRecalc(true);
    book_.recalc();
    // From now on a build may keep the columns and just empty the rows.
    if (!nomenclature_ && fullBuild)
        state_.ODBCIsBinded = true;
    // Loops over a copy, because setting a heading changes the row information being read.
    for (const auto& [row, info] : sheet::LineInfos(sheet.rowInfos()))
        if (row <= rows && !info.heading.isEmpty())
            sheet.setRowHeading(row, QString());
    // In debug mode the kind columns' merged rows show their status letters as row headings.
    if (kindRows_ && state_.KindColumnDebugMode && !nomenclature_)
        for (int row = 1; row <= sheet.lastRow(); ++row)
            if (const QString status = sheet.text(row, map_.TheIndexForGroupedStatus); !status.isEmpty())
                sheet.setRowHeading(row, status);
    // Must follow the recalculation, as a quantity may come from a column formula. The key length
    // keeps header and total rows visible.
    if (state_.HideNonQtyRows)
        if (const int quantity = Column(SlotQuantity); quantity > 0)
            for (int row = 1; row <= sheet.lastRow(); ++row)
                if (sheet.text(row, TaskKeyColumn).size() == TaskKeyLength && sheet.number(row, quantity) == 0)
                    sheet.setRowHidden(row, row, true);
    if (nomenclature_)
        state_.ODBCIsBinded = false;
    // View N's rows come after its layout: its build paints the sheet at its own end.
    book_.setRepaint(!nomenclature_ || repaintAtStart_);
}

// Runs on a fresh builder without Run, so the forced-zero text and last column are set here.
// Locks, outlines and kind rows are not redone, and the sheet gets back the protection it had.
void SheetBuilder::ShowLine(int row, const dao::Recordset& line)
{
    forcedZero_ = ForcedZeroText(settings_.SharedRoundedMinute);
    lastColumn_ = map_.LastBuiltColumn;
    sheet::Sheet& sheet = Sheet();
    const bool wasProtected = sheet.isProtected();
    sheet.setProtected(false);
    WriteLineRow(row, line);
    book_.recalc();
    sheet.setProtected(wasProtected);
}

} // namespace

void ShowMinuteLine(MinuteWindow& window, int row, const dao::Recordset& line)
{
    SheetBuilder(window, false).ShowLine(row, line);
}

// With a point as separator, rounding 0 gives ". 0.00", 1 gives ". 0.0" and any other value ". 0".
// The leading ". 0" is the same in all three, so the text can be recognised whatever the rounding.
QString ForcedZeroText(qint16 rounding)
{
    const QString d = startup::G().DecimalSeparator;
    if (rounding == 0)
        return QStringLiteral(". 0") + d + QStringLiteral("00");
    if (rounding == 1)
        return QStringLiteral(". 0") + d + QStringLiteral("0");
    return QStringLiteral(". 0");
}

bool BuildMinuteSheet(MinuteWindow& window, bool mapOnly)
{
    return SheetBuilder(window, mapOnly).Run();
}

} // namespace minute
