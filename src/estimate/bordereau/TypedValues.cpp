// Labels, descriptions, units, owners and quantities typed into the task
// sheet or the bordereau; prices go to the price branch (TypedPrices.cpp).
#include "estimate/bordereau/TypedValues.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/KBordereau.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/sheet/BlankRows.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"

#include <cmath>
#include <optional>

namespace bordereau {

namespace {

using namespace columns;
using startup::G;
using startup::Text;

// The length limits of typed texts (the second value with ChineseLanguage).
int TypedTextLimit()
{
    return G().ChineseLanguage ? 127 : 250;
}
int TypedLabelLimit()
{
    // ChineseLanguage is tested first, so LongFieldsVariant has no effect on the limit when both
    // are set.
    return G().ChineseLanguage ? 7 : G().LongFieldsVariant ? 25 : 15;
}
int TypedUnitLimit()
{
    return G().ChineseLanguage ? 5 : 10;
}
int TypedOwnerLimit()
{
    return G().ChineseLanguage ? 10 : 20;
}
int MinuteDescriptionLimit()
{
    // Applies to the third lines only; the label and its separator are added on top of it in
    // StoreTypedLabel.
    return G().ChineseLanguage ? 105 : 210;
}

// The trimmed text cut to `limit`, with its message when it was longer.
QString CutTypedText(const QString& text, int limit, int message, int icon, const QString& title = {})
{
    // Trimmed before it is measured, so surrounding spaces never cause the message: ten letters
    // and a trailing space pass a limit of 10.
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= limit)
        return trimmed;
    ui::MsgBox(Text(message), icon, title);
    return trimmed.left(limit);
}

// A typed number, with either decimal separator; false for a text that is not one.

// The value a formula typed into a cell gives there; the cell keeps its content.
QString EvaluateTypedFormula(PricingWindow& w, sheet::Sheet& s, int row, int col, const QString& typed)
{
    // While this flag is set StoreTypedTaskValue returns at once, so the trial formula and the
    // recalculation cannot be stored as typed values.
    bool& running = w.RunningRecallFlag();
    const bool wasRunning = running;
    running = true;
    // Both the formula and the number are kept, because the cell may hold either and must be put
    // back as it was.
    const QString formula = s.formula(row, col);
    const double number = s.number(row, col);
    QString shown = typed;
    try {
        // The equals sign is dropped and at most 255 characters are kept: "=2*3" is set as "2*3"
        // and gives 6.
        s.setFormula(row, col, typed.trimmed().mid(1).left(255).trimmed());
        s.workbook().recalc();
        // A result that is no number is returned as its shown text and goes on to the number check
        // of CheckTypedNumber. If the formula throws, the typed text itself is returned.
        shown = s.value(row, col).isNumber() ? TypedNumberText(s.number(row, col), -1) : s.text(row, col);
    } catch (const std::exception&) {
    }
    if (formula.isEmpty())
        s.setNumber(row, col, number);
    else
        s.setFormula(row, col, formula);
    // Recalculated a second time so that cells depending on this one lose the trial value.
    s.workbook().recalc();
    // The former state is restored rather than false, as a caller may already have set the flag.
    running = wasRunning;
    return shown;
}

// The number check of columns from D on: a formula in D is evaluated first; a
// text that is not a number gives its message and becomes empty.
void CheckTypedNumber(PricingWindow& w, sheet::Sheet& s, const TypedCell& cell, QString& text, double& number)
{
    // An empty text is no error; the caller's number stays at its initial 0 and the entry counts
    // as emptied.
    if (text.trimmed().isEmpty())
        return;
    if (cell.col == ColD && text.trimmed().startsWith(QLatin1Char('='))) {
        w.Pricing().InternalQTIsOk = false;
        text = EvaluateTypedFormula(w, s, cell.row, cell.col, text);
    }
    if (startup::ReadTypedNumber(text, number))
        return;
    ui::MsgBox(text + QLatin1Char(' ') + Text(4866), ui::vbCritical);
    // The callers work out `empty` after this check, so a refused text follows the same path as an
    // emptied cell.
    text.clear();
}

// A quantity as the bordereau shows it: rounded to the estimate's decimals,
// or to six with their trailing zeros dropped.
QString FormatTypedQuantity(double value, qint16 roundedQty)
{
    const int decimals = GetNbDecRoundedQtyInBordereau(roundedQty);
    QString text = QString::number(startup::RoundToDecimals(value, decimals), 'f', decimals);
    // With six decimals 2.5 goes from "2.500000" to "2.5", and 3 from "3.000000" over "3." to "3".
    // The test for a point protects whole numbers: "100" must keep its zeros.
    if (GetAutoAdjustQuantities(roundedQty) && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Replaced last, because the trimming above looks for a point.
    if (!G().DecimalSeparator.isEmpty())
        text.replace(QLatin1Char('.'), G().DecimalSeparator);
    return text;
}

// Writes to the current record, so SeekTaskOfRow must have succeeded just before.
void StoreTaskField(PricingWindow& w, const char* field, const QVariant& value)
{
    dao::Recordset& r = w.TaskRecords();
    r.Edit();
    r(QLatin1String(field)).setValue(value);
    r.Update();
}

// The label into the task's tree node, its record and its minute's first line.
QString StoreTypedLabel(PricingWindow& w, int taskRow, const QString& typed)
{
    const QString label = CutTypedText(typed, TypedLabelLimit(), 1360, ui::vbCritical);
    // The tree node takes the cut label even when no record is found for the row; only the record
    // and the minute depend on the search.
    w.SetTaskNodeText(taskRow - FirstTaskSheetRow, label);
    w.StartAsianTimer();
    if (!SeekTaskOfRow(w, taskRow))
        return label;
    StoreTaskField(w, "WPRLabel", label);
    dao::Recordset& r = w.TaskRecords();
    const QString lines = r(QStringLiteral("WPRThirdLines")).Value().toString().trimmed();
    w.EstimateDatabase().Execute(
        QStringLiteral("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 0"),
        {label + QStringLiteral(" - ") + lines.left(MinuteDescriptionLimit()),
         r(QStringLiteral("WPRIndex")).Value().toString()});
    return label;
}

// The cut unit is returned even when the task is not found, so the cell shows it either way.
QString StoreTypedUnit(PricingWindow& w, int taskRow, const QString& typed)
{
    const QString unit = CutTypedText(typed, TypedUnitLimit(), 1361, ui::vbCritical);
    if (SeekTaskOfRow(w, taskRow))
        StoreTaskField(w, "WPRUnit", unit);
    return unit;
}

// An owner typed on a parent row goes to every leaf of its branch; the parent keeps none.
void SpreadOwnerOverBranch(PricingWindow& w, int row, const QString& name)
{
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    const QString key = tasks.text(row, ColJ);
    const QString question = Text(2664) + QLatin1Char(' ') + name + QLatin1Char(' ') + Text(785);
    // Cancel counts as No: nothing in the branch changes.
    if (ui::MsgBox(question, ui::vbYesNoCancel | ui::vbQuestion, Text(1016)) != ui::vbYes)
        return;
    // Built as in ForEachBranchLeaf, from two characters of the key per level; the loop starts
    // below the parent and ends at the first row outside the branch.
    const QString prefix = key.left(2 * startup::GetTaskIndexDepth(key));
    for (int r = row + 1; r <= tasks.lastRow() && tasks.text(r, ColJ).startsWith(prefix); ++r) {
        const bool leaf = !w.HasSubTasks(r - FirstTaskSheetRow);
        if (leaf && SeekTaskOfRow(w, r)) {
            // A leaf whose record cannot be written does not stop the rest of the branch.
            try {
                StoreLeafOwner(w, name);
            } catch (const std::exception&) {
            }
        }
        // Parents inside the branch are blanked like the one typed on; only leaves carry an owner.
        tasks.setText(r, ColAO, leaf ? name : QString());
    }
}

void StoreTypedOwner(PricingWindow& w, int row, QString& text)
{
    const QString name = CutTypedText(text, TypedOwnerLimit(), 4301, ui::vbExclamation, Text(6302));
    text = name;
    if (!w.HasSubTasks(row - FirstTaskSheetRow)) {
        if (SeekTaskOfRow(w, row))
            StoreLeafOwner(w, name);
        return;
    }
    SpreadOwnerOverBranch(w, row, name);
    // The parent's cell ends up empty whatever the answer was.
    text.clear();
}

// A typed quantity ends the display of an alternate-quantity scenario.
void EndScenarioDisplay(PricingWindow& w)
{
    // Both quantity paths call this before they check the number, so even a refused quantity ends
    // the scenario. Rows 1 and 2 lie above the first task row and hold the column's heading.
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    tasks.setText(1, ColD, Text(5558));
    tasks.setText(2, ColD, QString());
    w.PricingOptions().TheActiveScenario.clear();
    w.Base().FindOrDefault<environment::EnvironmentContent>().UpdateScenarioDefinedName();
    w.Pricing().InternalQTIsOk = false;
}

// The quantity to store, or nothing (with its message) when the typed one is refused.
std::optional<double> AcceptedQuantity(PricingWindow& w, int taskRow, double number, bool empty, int negativeText)
{
    // No message here: either the cell was really emptied, or CheckTypedNumber has already
    // reported the text.
    if (empty)
        return std::nullopt;
    if (number < 0) {
        ui::MsgBox(Text(negativeText), ui::vbExclamation);
        return std::nullopt;
    }
    // Compared before rounding, and for parent rows only; leaves may take other quantities under
    // this option.
    if (w.PricingOptions().ProhibitsQtyDiffOne && number != 1 && w.HasSubTasks(taskRow - FirstTaskSheetRow)) {
        ui::MsgBox(Text(3314), ui::vbExclamation, Text(5576));
        return std::nullopt;
    }
    const qint16 rounded = w.PricingOptions().RoundedQtyInBordereau;
    double quantity = 0;
    // Rounded by writing the number as shown and reading it back, so the stored quantity equals
    // the displayed one: at two decimals 1.234 is stored as 1.23.
    startup::ReadTypedNumber(FormatTypedQuantity(std::abs(number), rounded), quantity);
    // The first task row must have a quantity of 1. Any other is corrected with a message instead
    // of refused; the test follows the rounding, so 1.001 at two decimals passes silently.
    if (taskRow == FirstTaskSheetRow && quantity != 1) {
        ui::MsgBox(Text(4244), ui::vbExclamation);
        quantity = 1;
    }
    return quantity;
}

void StoreTaskSheetQuantity(PricingWindow& w, const TypedCell& cell, QString& text, double number, bool empty)
{
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    EndScenarioDisplay(w);
    const qint16 rounded = w.PricingOptions().RoundedQtyInBordereau;
    const double previous = tasks.number(cell.row, cell.col);
    const std::optional<double> quantity = AcceptedQuantity(w, cell.taskRow, number, empty, 5375);
    // Searched before the refusal is handled, because a refused negative quantity needs the record
    // as well.
    const bool found = SeekTaskOfRow(w, cell.taskRow);
    if (!quantity) {
        // A refused negative quantity shows the stored one again; any other refusal the previous one.
        const QVariant stored = found ? w.TaskRecords()(QuantityField(cell.col)).Value() : QVariant();
        const bool negative = !empty && number < 0;
        text = negative && stored.isValid() ? FormatTypedQuantity(stored.toDouble(), rounded)
                                            : TypedNumberText(previous, -1);
        return;
    }
    if (found) {
        dao::Recordset& r = w.TaskRecords();
        r.Edit();
        r(QuantityField(cell.col)).setValue(*quantity);
        r.Update();
    }
    text = FormatTypedQuantity(*quantity, rounded);
    // The alternate quantities in AP to AT are stored without this call.
    if (cell.col == ColD)
        w.QuantityStored();
}

// Records the bordereau block holding `row` into the memo of the task that owns it.
void RecordBordereauText(PricingWindow& w, int row)
{
    QString bookmark = QStringLiteral("XXXCHECKXXX");
    w.Base().FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(row, bookmark);
}

// A description typed on the task sheet lives in B of the task's bordereau row.
void StoreTaskSheetDescription(PricingWindow& w, const TypedCell& cell, QString& text)
{
    sheet::Workbook& book = w.PricingBook();
    TypedEntryState& entry = w.TypedEntry();
    bool& running = w.RunningRecallFlag();
    // Set so that the writes to the sheets below do not come back through StoreTypedTaskValue.
    running = true;
    text = text.trimmed();
    // M of the task sheet holds the task's row on the bordereau; 0 or less means that it has none.
    const int b = int(book.sheet(TaskSheetNumber).number(cell.row, ColM));
    if (b > 0) {
        book.sheet(BordereauSheetNumber).setText(b, ColB, text);
        w.Base().SetNeedToSave();
        // The memo is recorded again only if the text differs from what StartTypedTaskEdit found
        // in the cell.
        if (text != entry.EditStartText)
            RecordBordereauText(w, b);
        // The task-sheet cell only mirrors the bordereau: for row 12 it receives "=Edition!B12".
        text = QStringLiteral("=Edition!B%1").arg(b);
    } else {
        ui::MsgBox(Text(6755), ui::vbCritical, Text(2440));
        text = QLatin1Char('=') + book.sheet(TaskSheetNumber).formula(cell.row, ColB);
    }
    // Plain false is enough, since StoreTypedTaskValue gets this far only when the flag was not
    // set.
    running = false;
    w.Base().GiveFocusTOActiveControl();
}

// Done ends the entry at once, without the save mark, the linked rows and FinishTypedEntry. Only
// the description uses it, as it sets the save mark and the focus itself.
enum class TypedEnd { FinalSteps, Done };

TypedEnd StoreOnTaskSheet(PricingWindow& w, const TypedCell& cell, QString& text, int& cancel,
                          std::optional<double>& handedOn)
{
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    double number = 0;
    // The owner in AO lies to the right of D but is text, so it is left out of the number check.
    if (cell.col >= ColD && cell.col != ColAO)
        CheckTypedNumber(w, tasks, cell, text, number);
    // Must follow the check, which clears a text that is no number.
    const bool empty = text.trimmed().isEmpty();
    if (cell.col >= ColE && cell.col <= ColI) {
        handedOn = StoreTypedPrice(w, cell, number, empty, text, cancel);
    } else if (cell.col == ColA) {
        text = StoreTypedLabel(w, cell.taskRow, text);
    } else if (cell.col == ColB) {
        StoreTaskSheetDescription(w, cell, text);
        return TypedEnd::Done;
    } else if (cell.col == ColC) {
        text = StoreTypedUnit(w, cell.taskRow, text);
    } else if (cell.col == ColAO) {
        StoreTypedOwner(w, cell.row, text);
    } else if (cell.col == ColD || (cell.col >= ColAP && cell.col <= ColAT)) {
        StoreTaskSheetQuantity(w, cell, text, number, empty);
    }
    w.TypedEntry().PendingParentTaskKey.clear();
    return TypedEnd::FinalSteps;
}

void StoreBordereauQuantity(PricingWindow& w, const TypedCell& cell, QString& text, double number, bool empty)
{
    EndScenarioDisplay(w);
    // Taken first and put back whatever happens: the quantity is stored in the record and on the
    // task sheet, and the bordereau cell keeps its formula.
    const QString formula = QLatin1Char('=') + w.PricingBook().sheet(BordereauSheetNumber).formula(cell.row, ColD);
    const std::optional<double> quantity = AcceptedQuantity(w, cell.taskRow, number, empty, 5374);
    text = formula;
    if (!quantity || !SeekTaskOfRow(w, cell.taskRow))
        return;
    StoreTaskField(w, "WPRQuantity", *quantity);
    w.PricingBook().sheet(TaskSheetNumber).setNumber(cell.taskRow, ColD, *quantity);
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
    startup::SetGlobalPVIsWrong(w.Base(), true);
}

void StoreOnBordereau(PricingWindow& w, const TypedCell& cell, QString& text, int& cancel,
                      std::optional<double>& handedOn)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& bordereau = book.sheet(BordereauSheetNumber);
    // The label and unit branches write elsewhere and return this formula to the typed cell, so it
    // is read before any branch changes the sheets.
    const QString formula = QLatin1Char('=') + bordereau.formula(cell.row, cell.col);
    double number = 0;
    if (cell.col >= ColD && cell.col <= ColI)
        CheckTypedNumber(w, bordereau, cell, text, number);
    const bool empty = text.trimmed().isEmpty();
    if (cell.col >= ColE && cell.col <= ColI) {
        handedOn = StoreTypedPrice(w, cell, number, empty, text, cancel);
    } else if (cell.col == ColA && bordereau.text(cell.row, ColJ).isEmpty()) {
        // A line without a key in J belongs to no label field, so what is typed in A is free text
        // and is kept with the block's memo.
        bordereau.setText(cell.row, ColA, text);
        RecordBordereauText(w, cell.row);
        w.StartAsianTimer();
        bordereau.modifyFormat(sheet::Range::cell(cell.row, ColA), [](sheet::CellFormat& f) { f.font.color = 0; });
    } else if (cell.col == ColA) {
        const QString label = StoreTypedLabel(w, cell.taskRow, text);
        book.sheet(TaskSheetNumber).setText(cell.taskRow, ColA, label);
        text = formula;
    } else if (cell.col == ColB) {
        bordereau.setText(cell.row, ColB, text);
        RecordBordereauText(w, cell.row);
        // Wrapping is switched on before the row is fitted, so that the height allows for all the
        // lines of the text.
        bordereau.modifyFormat(sheet::Range::cell(cell.row, ColB),
                               [](sheet::CellFormat& f) { f.alignment.wrap = true; });
        // Heights set by hand are left alone. Otherwise only the edited row is fitted and then
        // passed to HideBlankRows.
        if (!w.RowHeightsSetByHand()) {
            bordereau.autoFitRows(cell.row, cell.row);
            sheetcommands::HideBlankRows(book, w.PricingOptions().GlobalInterligne, cell.row, cell.row);
        }
    } else if (cell.col == ColC) {
        const QString unit = StoreTypedUnit(w, cell.taskRow, text);
        book.sheet(TaskSheetNumber).setText(cell.taskRow, ColC, unit);
        w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        text = formula;
    } else if (cell.col == ColD) {
        StoreBordereauQuantity(w, cell, text, number, empty);
    }
}

// The final steps of every stored value: the price details box, an empty
// formula put back as #N/A, and the edited row active again.
void FinishTypedEntry(PricingWindow& w, const TypedCell& cell, QString& text)
{
    w.StartPriceDetails();
    // A lone equals sign appears when a branch puts back "=" plus the formula of a cell that had
    // none. It is replaced by a formula giving #N/A.
    if (text.trimmed() == QLatin1String("=")) {
        text = QStringLiteral("=NA()");
        ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
        w.Base().FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    }
    bool& running = w.RunningRecallFlag();
    const bool wasRunning = running;
    running = true;
    sheet::Sheet& current = w.PricingBook().current();
    // Only the row is restored; the column stays where the active cell has moved to.
    if (current.activeCell().row >= 4)
        current.setActiveCell(cell.row, current.activeCell().col);
    running = wasRunning;
}

// The texts of the refusals of a typed value.
constexpr int NotTypeableText = 1409;
constexpr int ForcedSellingPriceText = 8237;
constexpr int OtherCostPricedText = 8238;
constexpr int EmptyOptionQuantityText = 1357;
constexpr int ParentLabelText = 3135;
constexpr int UnitOffTaskText = 3745;
constexpr int ParentDescriptionText = 1351;
constexpr int HeadingDescriptionText = 3120;
constexpr int CoefficientsInUseText = 2359;
// Values of WPRIsAnOption. OptionQuantityOpen moves a task from the first to the second, after
// which its quantity is no longer checked there.
constexpr int IsAnOption = 1, OptionTyped = 2;

// Returns false so that it can end a condition: in `allowed || Refuse(text)` the message appears
// only when the cell is closed.
bool Refuse(int text)
{
    ui::MsgBox(Text(text), ui::vbExclamation);
    return false;
}

// A selling price goes with its cost (H with E, I with F): typed only where that cost is.
bool SellingPriceOpen(PricingWindow& w, int taskRow, int col)
{
    const int paired = col == ColH ? ColE : ColF;
    if (IsPriceCell(w, TaskSheetNumber, taskRow, paired))
        return true;
    // The cell is refused in either case; the second test only picks the message, depending on
    // whether the other cost is the one that takes prices.
    const bool otherPriced = IsPriceCell(w, TaskSheetNumber, taskRow, paired == ColE ? ColF : ColE);
    return Refuse(otherPriced ? OtherCostPricedText : NotTypeableText);
}

// The cost prices take typing where the row writer painted them, never under a forced
// selling price. Of the unit and total cost the one the task is not entered by is computed.
bool CostPriceOpen(PricingWindow& w, int taskRow, int col)
{
    const bool byTotal = w.PricingBook().sheet(TaskSheetNumber).number(taskRow, ColN) != 0;
    if (col == ColG && !IsPriceCell(w, TaskSheetNumber, taskRow, ColE))
        return IsPriceCell(w, TaskSheetNumber, taskRow, ColF) || Refuse(NotTypeableText);
    // A nonzero N means entry by total: E then gives false against true and is refused, while F
    // gives true against true and passes. With N at 0 it is the reverse.
    if (col != ColG && (!IsPriceCell(w, TaskSheetNumber, taskRow, col) || (col == ColF) != byTotal))
        return Refuse(NotTypeableText);
    return !HasForcedSellingPrice(w, taskRow) || Refuse(ForcedSellingPriceText);
}

// A quantity of an optional task without a quantity takes no typing; typed, the option
// is marked typed.
bool OptionQuantityOpen(PricingWindow& w, int taskRow)
{
    // Without a record there is nothing to check, so the cell opens.
    if (!SeekTaskOfRow(w, taskRow))
        return true;
    dao::Recordset& r = w.TaskRecords();
    if (r(QStringLiteral("WPRIsAnOption")).Value().toInt() != IsAnOption)
        return true;
    if (r(QStringLiteral("WPRQuantity")).Value().toDouble() == 0)
        return Refuse(EmptyOptionQuantityText);
    // The mark is written when editing opens, not when a quantity is stored.
    r.Edit();
    r(QStringLiteral("WPRIsAnOption")).setValue(OptionTyped);
    r.Update();
    return true;
}

// With the bordereau coefficients in use the price cells take no typing: the
// coefficient cell opens the coefficients dialog, the others say why.
bool PriceCellRefusedForCoefficients(PricingWindow& w, int taskRow, int col)
{
    // True means refused here, the opposite of the functions ending in Open.
    if (!BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord) || col < ColE || col > ColI)
        return false;
    if (col == ColG) {
        if (SeekTaskOfRow(w, taskRow))
            ShowBordereauCoefficients(w.Base());
    } else
        ui::MsgBox(Text(CoefficientsInUseText), ui::vbCritical);
    return true;
}

bool TaskSheetCellOpen(PricingWindow& w, int row, int col)
{
    const estimatefile::EstimateOptions& o = w.PricingOptions();
    const sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    if (col >= ColE && col <= ColI && w.HasSubTasks(row - FirstTaskSheetRow)) {
        const QString key = tasks.text(row, ColJ);
        // For a parent row with a 16-character key the leaf checks are skipped: the cell opens,
        // the key is remembered, and StoreTypedPrice later spreads the price. Other parent rows go
        // on to the checks below.
        if (key.size() == 16) {
            w.TypedEntry().PendingParentTaskKey = key;
            return true;
        }
    }
    if (col >= ColE && col <= ColG)
        return CostPriceOpen(w, row, col);
    if (col == ColH || col == ColI)
        return SellingPriceOpen(w, row, col);
    if (col == ColD || (o.TheSimColsAreShown && col >= ColAP && col <= ColAT))
        return OptionQuantityOpen(w, row);
    // A to C are always open and AO only while its column is shown; whatever reaches this point
    // otherwise is refused.
    return col <= ColC || (o.TheShareColsAreShown && col == ColAO) || Refuse(NotTypeableText);
}

// The row of the bordereau's nearest task line at or above `row` (a leaf's or a heading's), 0 when none.
int NearestTaskLine(const sheet::Sheet& bordereau, int row)
{
    for (; row >= FirstTaskSheetRow; --row)
        if (!bordereau.text(row, ColK).isEmpty())
            return row;
    return 0;
}

bool BordereauCellOpen(PricingWindow& w, int row, int col, const TypedEditStart& start)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& bordereau = book.sheet(BordereauSheetNumber);
    // From AA on, and below the grand total, the cell's own lock decides and the task rules do not
    // apply.
    if (col >= ColAA || InFreeArea(book, row)) {
        if (!bordereau.format(row, col).locked)
            return true;
        ui::MsgBox(QStringLiteral("Les cellules verrouill\u00e9es ne peuvent \u00eatre modifi\u00e9es !"),
                   ui::vbExclamation);
        return false;
    }
    // A heading also has text in K, so it must be ruled out before a line counts as a task line.
    const bool heading = bordereau.text(row, ColJ) == QLatin1String("NODE");
    const bool taskLine = !bordereau.text(row, ColK).isEmpty() && !heading;
    const int taskRow = int(bordereau.number(row, ColL));
    switch (col) {
    case ColA:
    case ColC:
        // On a parent the label is refused, while the unit opens however the edit was started.
        if (taskLine && w.HasSubTasks(taskRow - FirstTaskSheetRow))
            return col == ColC || Refuse(ParentLabelText);
        // For a leaf or a heading, an edit not started from the keyboard is turned down without a
        // message.
        if (taskLine || heading)
            return start.fromKeyboard;
        if (col == ColA)
            return true;
        ui::MsgBox(Text(UnitOffTaskText), ui::vbExclamation);
        // The selection moves up to the line where the unit can be typed; with no such line it
        // stays.
        if (const int line = NearestTaskLine(bordereau, row))
            bordereau.setSelection(sheet::Range::cell(line, col));
        return false;
    case ColB:
        if (taskLine && w.HasSubTasks(taskRow - FirstTaskSheetRow))
            return Refuse(ParentDescriptionText);
        // A line with nothing in K is refused only if the row directly below has something in J.
        return !bordereau.text(row, ColK).isEmpty() || bordereau.text(row + 1, ColJ).isEmpty() ||
               Refuse(HeadingDescriptionText);
    // The order matters: OptionQuantityOpen can show a message and change the record, so it must
    // run only for an edit from the keyboard.
    case ColD: return start.fromKeyboard && (!taskLine || OptionQuantityOpen(w, taskRow));
    case ColE:
    case ColF:
    case ColG:
        return start.fromKeyboard &&
               (!taskLine || !HasForcedSellingPrice(w, taskRow) || Refuse(ForcedSellingPriceText));
    case ColH:
    // Off a task line the cell stays closed without a message.
    case ColI: return taskLine && SellingPriceOpen(w, taskRow, col);
    default: return start.fromKeyboard; // the technical columns J to Z
    }
}

} // namespace

// AP gives TheAlternateQty1 and AT gives TheAlternateQty5, so these columns must stay consecutive.
QString QuantityField(int col)
{
    return col == ColD ? QStringLiteral("WPRQuantity") : QStringLiteral("TheAlternateQty%1").arg(col - ColAP + 1);
}

// The task's record must be current. Up to ten characters from the marker on are carried over
// behind the new name: typing NEW over "OLD[\12345678" stores "NEW[\12345678".
void StoreLeafOwner(PricingWindow& w, const QString& name)
{
    const QVariant stored = w.TaskRecords()(QStringLiteral("TheTaskOwner")).Value();
    const qsizetype marker = stored.isNull() ? -1 : stored.toString().indexOf(QStringLiteral("[\\"));
    StoreTaskField(w, "TheTaskOwner", marker < 0 ? name : name + stored.toString().mid(marker, 10));
}

// The fill colour is the only record of whether the cell takes a price, so the result holds only
// while the cells are painted with the current option colours.
bool IsPriceCell(PricingWindow& w, int sheetNumber, int row, int col)
{
    const sheet::Color fill = w.PricingBook().sheet(sheetNumber).format(row, col).fill.foreground;
    const estimatefile::EstimateOptions& o = w.PricingOptions();
    return fill == sheet::Color(o.UnForcedCellsColor) || fill == sheet::Color(o.ForcedCellsColor);
}

// Relies on the forced fill that PaintPriceCell gives H or I; `taskRow` is a row of the task
// sheet, also for callers on the bordereau.
bool HasForcedSellingPrice(PricingWindow& w, int taskRow)
{
    const sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    const sheet::Color forced(w.PricingOptions().ForcedCellsColor);
    return tasks.format(taskRow, ColH).fill.foreground == forced ||
           tasks.format(taskRow, ColI).fill.foreground == forced;
}

bool InFreeArea(sheet::Workbook& book, int row)
{
    // M1 of the bordereau holds the row of the grand total. With 40 there, row 41 is the first
    // free one; a value below the first task row means no free area.
    const int grandTotal = int(book.sheet(BordereauSheetNumber).number(1, ColM));
    return grandTotal >= FirstTaskSheetRow && row > grandTotal;
}

bool StartTypedTaskEdit(startup::EstimateWindowBase& window, int row, int col, const TypedEditStart& start,
                        QString& text)
{
    PricingWindow& w = PricingOf(window);
    TypedEntryState& entry = w.TypedEntry();
    // Cleared at each start, so that only a parent price cell opened by this edit can leave a key
    // behind.
    entry.PendingParentTaskKey.clear();
    sheet::Workbook& book = w.PricingBook();
    entry.EditStartText = book.current().text(row, col);
    if (start.byF2)
        text = entry.EditStartText;
    const bool tasks = book.currentSheet() == TaskSheetNumber;
    if (!tasks && book.currentSheet() != BordereauSheetNumber)
        return true;
    if (row < FirstTaskSheetRow)
        return true;
    // Comes before the checks of the single cells, as coefficients in use close all price cells.
    // On the bordereau the task row is read from L.
    if (!InFreeArea(book, row) &&
        PriceCellRefusedForCoefficients(w, tasks ? row : int(book.current().number(row, ColL)), col))
        return false;
    const bool open = tasks ? TaskSheetCellOpen(w, row, col) : BordereauCellOpen(w, row, col, start);
    const bool quantityOrCost = (col >= ColD && col <= ColG) || (tasks && col >= ColAP && col <= ColAT);
    if (open && quantityOrCost && text == QLatin1String("0"))
        text.clear();
    return open;
}

// Position and key must both match: row 5 is looked up as position 2 with the key from its J cell.
// A sheet out of step with the records therefore finds nothing instead of another task.
bool SeekTaskOfRow(PricingWindow& w, int taskRow)
{
    dao::Recordset& r = w.TaskRecords();
    r.setIndex(QStringLiteral("ScreenIndex"));
    r.Seek(u"=", {taskRow - FirstTaskSheetRow, w.PricingBook().sheet(TaskSheetNumber).text(taskRow, ColJ)});
    return !r.NoMatch();
}

int ActiveTaskRow(sheet::Workbook& book)
{
    sheet::Sheet& current = book.current();
    int row = current.activeCell().row;
    if (book.currentSheet() == TaskSheetNumber)
        return row;
    // Climbs over the rows without a key and stops at the first task row at the latest.
    while (row > FirstTaskSheetRow && current.text(row, ColJ).trimmed().isEmpty())
        --row;
    // The active cell is really moved to the block's first row, in the same column.
    current.setActiveCell(row, current.activeCell().col);
    return int(current.number(row, ColL));
}

QString TypedNumberText(double value, int decimals)
{
    // Negative `decimals` gives up to 15 significant digits without padding: 12.5 stays "12.5",
    // whereas six decimals give "12.500000".
    QString text = decimals < 0 ? QString::number(value, 'g', 15) : QString::number(value, 'f', decimals);
    if (!G().DecimalSeparator.isEmpty())
        text.replace(QLatin1Char('.'), G().DecimalSeparator);
    return text;
}

void StoreTypedTaskValue(startup::EstimateWindowBase& window, QString& text, int& cancel, int row)
{
    PricingWindow& w = PricingOf(window);
    TypedEntryState& entry = w.TypedEntry();
    // The sheets are being written by the program itself, so nothing here counts as typed.
    if (w.RunningRecallFlag()) {
        entry.PendingParentTaskKey.clear();
        return;
    }
    sheet::Workbook& book = w.PricingBook();
    // A row below 1 stands for the active row; the column is taken from the active cell in every
    // case.
    TypedCell cell{book.currentSheet(), row < 1 ? book.current().activeCell().row : row,
                   book.current().activeCell().col, 0};
    if (cell.sheet != TaskSheetNumber && cell.sheet != BordereauSheetNumber)
        return;
    if (text.size() > TypedTextLimit()) {
        const QString tail = QStringLiteral("\r\r") + Text(6626);
        // Too long a text is refused and the cell made active again, except in B, where the
        // message is only a warning and the whole text is stored.
        if (cell.col != ColB) {
            ui::MsgBox(Text(4426) + tail, ui::vbExclamation);
            cancel = 1;
            entry.PendingParentTaskKey.clear();
            book.current().setActiveCell(cell.row, cell.col);
            return;
        }
        ui::MsgBox(Text(8093) + tail, ui::vbExclamation);
    }
    std::optional<double> handedOn;
    if (cell.sheet == TaskSheetNumber) {
        cell.taskRow = cell.row;
        if (StoreOnTaskSheet(w, cell, text, cancel, handedOn) == TypedEnd::Done)
            return;
    } else {
        // Below the grand total no task is involved: nothing is written to a record, and only the
        // displays are refreshed.
        if (InFreeArea(book, cell.row)) {
            w.ShowBordereauCellInfo();
            w.StartPriceDetails();
            return;
        }
        // L of the bordereau line leads to the task's row on the task sheet, which the store
        // functions need to find the record.
        cell.taskRow = int(book.sheet(BordereauSheetNumber).number(cell.row, ColL));
        StoreOnBordereau(w, cell, text, cancel, handedOn);
        w.ShowBordereauCellInfo();
    }
    w.Base().SetNeedToSave();
    // Only a unit price goes to the linked rows: a coefficient, a total or a selling price is the task's own.
    if (handedOn && cell.col == ColE && !text.trimmed().startsWith(QLatin1Char('=')))
        CopyUnitPriceToLinkedRows(window, *handedOn);
    FinishTypedEntry(w, cell, text);
}

} // namespace bordereau
