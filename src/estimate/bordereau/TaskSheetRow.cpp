/*
 * Copies one task record into its row of the task sheet (sheet 1) and, when asked to position,
 * gives the matching bordereau row (sheet 2) its cell formats. Values come through TaskFields,
 * which finds each record field once. The writer first brings a leaf's forced state to a
 * consistent form, then picks which price is given and which is a formula, and ends with the
 * totals by depth, the flags and the selling prices. NormaliseForcedStates does the forced-state
 * step in one statement for a whole rebuild. Workbook calculation and repainting are held off
 * while the row is written, and the row's numbers may be queued, so the order of reads, formulas
 * and the final row write matters.
 */
#include "estimate/bordereau/TaskSheetRow.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/TypedPrices.h"

#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"

#include <QStringBuilder>

#include <algorithm>
#include <utility>

namespace bordereau {

namespace {

using namespace columns;

// TaskFields::operator() indexes this table by TaskFields::Name, so the names must stand in the
// order of that enumeration. A name put in the wrong place would read another field without any
// error.
constexpr std::array<const char*, TaskFields::Count> FieldNames = {"WPRIndex",
                                                                   "WPRPosOnScreen",
                                                                   "WPRLabel",
                                                                   "WPRUnit",
                                                                   "WPRQuantity",
                                                                   "WPRIsAnOption",
                                                                   "WPRByTotal",
                                                                   "WPRDataIsWrong",
                                                                   "WPRTotalPVFromMinute",
                                                                   "WPRForcedMode",
                                                                   "WPRForcedCoeff",
                                                                   "WPRForcedPricePerUnit",
                                                                   "WPRForcedTotalPrice",
                                                                   "WPRForcedSellingPricePerUnit",
                                                                   "WPRForcedSellingTotalPrice",
                                                                   "WPRSellingPricePerUnit",
                                                                   "WPRSellingTotalPrice",
                                                                   "WPRPricePerUnit",
                                                                   "WPRTotalPrice",
                                                                   "WPRCoeff",
                                                                   "WPRPRDataFromMinute",
                                                                   "WPRPVAfterCoeffs",
                                                                   "WPRBordText01",
                                                                   "WPRBordText02",
                                                                   "WPRBordValue01",
                                                                   "WPRBordValue02",
                                                                   "WPRBordValue03",
                                                                   "WPRBordValue04",
                                                                   "WPRBordValue05",
                                                                   "TheTaskOwner",
                                                                   "TheAlternateQty1",
                                                                   "TheAlternateQty2",
                                                                   "TheAlternateQty3",
                                                                   "TheAlternateQty4",
                                                                   "TheAlternateQty5"};

bool IsTrue(const QVariant& v)
{
    // Flags and modes are read as int: tested without a conversion.
    if (v.typeId() == QMetaType::Int)
        return v.value<int>() != 0;
    return v.isValid() && v.toDouble() != 0;
}
bool IsNull(const QVariant& v)
{
    // A default QVariant() counts as Null too; the row writer relies on this when it clears its
    // local copies of the forced values.
    return !v.isValid() || v.isNull();
}

// Forced is bold on the forced colour and Typeable is on the unforced colour, both unlocked.
// Linked is white and locked. Plain is white and leaves the lock as it was, so callers that need a
// given lock set it after the style. The enumerators are also the indexes into
// RowFormatEdits::styles.
enum class Style { Forced, Typeable, Plain, Linked };

void SetStyle(RowFormatEdits& edits, sheet::Sheet& tasks, int row, int col1, int col2, Style style,
              const RowWriterSettings& s)
{
    const std::array<sheet::Color, 2> colours = {s.ForcedCellsColor, s.UnForcedCellsColor};
    // The kept edits hold the colours they were built with, so a change of either colour drops
    // them all and they are built again on next use.
    if (colours != edits.colours) {
        edits.styles = {};
        edits.colours = colours;
    }
    std::optional<sheet::FormatEdit>& edit = edits.styles[size_t(style)];
    // The edit captures style and colours by value because it outlives this call and is applied
    // again for later rows.
    if (!edit)
        edit.emplace([style, colours](sheet::CellFormat& f) {
            f.font.name = QStringLiteral("Arial");
            f.font.size = 160;
            f.fill.pattern = 1;
            f.font.bold = style == Style::Forced;
            f.font.color = style == Style::Forced ? 0x0000FF : 0;
            f.fill.foreground = style == Style::Forced ? colours[0] : style == Style::Typeable ? colours[1] : 0xFFFFFF;
            if (style == Style::Linked)
                f.locked = true;
            else if (style != Style::Plain)
                f.locked = false;
        });
    tasks.modifyFormat({row, col1, row, col2}, *edit);
}

void SetCellsLocked(RowFormatEdits& edits, sheet::Sheet& tasks, int row, int col1, int col2, bool locked)
{
    // One edit for locking and one for unlocking, indexed by the flag. They touch nothing but the
    // lock, so they can follow SetStyle without undoing its font or fill.
    std::optional<sheet::FormatEdit>& edit = edits.locks[size_t(locked)];
    if (!edit)
        edit.emplace([locked](sheet::CellFormat& f) { f.locked = locked; });
    tasks.modifyFormat({row, col1, row, col2}, *edit);
}

// The format of a template cell of row 1 or 2 of the bordereau onto a bordereau cell.
void TemplateFormat(sheet::Sheet& bordereau, int row, int col, int templateRow, int templateCol)
{
    // Row 0 means that the task has no bordereau row. Several callers pass it without a test of
    // their own and rely on this one.
    if (row > 0)
        bordereau.setFormat(sheet::Range::cell(row, col), bordereau.format(templateRow, templateCol));
}

// A formula written only where the cell does not hold it already: its
// dependencies are then left as they are.
void SetRowFormula(sheet::Sheet& tasks, int row, int col, const QString& formula)
{
    if (tasks.formula(row, col) != formula)
        tasks.setFormula(row, col, formula);
}
// The same for `formula` with the row's number.
void SetRowFormula(sheet::Sheet& tasks, int row, int col, sheet::RowFormula& formula)
{
    if (tasks.formula(row, col) != formula.text(row))
        tasks.setFormula(row, col, formula, row);
}

void PrepareTemplateCells(sheet::Sheet& bordereau)
{
    // Must run before any TemplateFormat call of the row, since that copies the template's format
    // as it stands at that moment.
    bordereau.modifyFormat({1, 21, 1, 26}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.vertical = sheet::VAlign::Bottom;
        f.alignment.wrap = false;
        f.locked = false;
    });
    sheet::BorderSpec sides;
    sides.left = sides.right = int(sheet::LineStyle::Thin);
    sides.insideVertical = int(sheet::LineStyle::Thin);
    bordereau.setBorders({1, 21, 2, 27}, sides);
    bordereau.setNumberFormat(sheet::Range::cell(2, 26), bordereau.format(1, 26).numberFormat);
}

} // namespace

namespace {

// The coefficient column of a task, given its forced mode, coefficient and unit price.
float CoeffColumnValue(const TaskFields& fields, const QVariant& forcedMode, const QVariant& forcedCoeff,
                       const QVariant& forcedUnit)
{
    // Works from the forced selling price per unit in both margin cases; a Null or zero selling
    // price gives 0, which also avoids the division by zero.
    const QVariant sellingUnit = fields(TaskFields::ForcedSellingPricePerUnit);
    const double selling = sellingUnit.toDouble();
    auto margin = [&](double price) -> float {
        if (selling == 0)
            return 0;
        // The margin is a percentage of the selling price, not of the cost: selling 125 and cost
        // 100 give 25 / 1.25 = 20.
        return float((selling - price) / (selling / 100));
    };
    // A forced coefficient of exactly 0 beside a forced unit price marks a typed selling price,
    // not a margin of 0. The stored coefficient is then passed over and the margin is taken
    // against the task's own cost.
    if (IsTrue(forcedMode) && !IsNull(forcedCoeff) && forcedCoeff.toDouble() == 0 && !IsNull(forcedUnit)) {
        if (IsNull(sellingUnit) || selling == 0)
            return 0;
        return margin(fields(TaskFields::PricePerUnit).toDouble());
    }
    // A stored coefficient of 0 is treated like a missing one, and the margin is worked out from
    // the prices below.
    const QVariant coeff = fields(TaskFields::Coeff);
    if (!IsNull(coeff) && coeff.toDouble() != 0)
        return coeff.toFloat();
    if (IsNull(sellingUnit) || selling == 0)
        return 0;
    // In forced mode the forced unit price takes the place of the cost: with selling 100, cost 90
    // and a forced price of 80 the result is 20, not 10.
    double price = fields(TaskFields::PricePerUnit).toDouble();
    if (IsTrue(forcedMode) && !IsNull(forcedUnit))
        price = forcedUnit.toDouble();
    return margin(price);
}

// Holds a workbook's automatic calculation while a task row is written: what reads the row (the
// bordereau and its totals) is calculated once as the hold ends, not after each cell. Not under
// iterative calculation, whose values depend on the number of passes.
class CalculationHold {
public:
    // Holds nothing when automatic calculation is already off, so a hold inside another one does
    // not switch calculation back on before the outer one ends.
    explicit CalculationHold(sheet::Workbook& book)
        : book_(book.autoRecalc() && !book.iterationEnabled() ? &book : nullptr)
    {
        if (book_)
            book_->setAutoRecalc(false);
    }
    // Switches calculation back on when the row writer is left by an exception before its own
    // release().
    ~CalculationHold() { release(); }
    CalculationHold(const CalculationHold&) = delete;
    CalculationHold& operator=(const CalculationHold&) = delete;

    void release()
    {
        // The pointer is cleared as the hold ends, so the destructor after an explicit release()
        // does nothing.
        if (book_)
            std::exchange(book_, nullptr)->setAutoRecalc(true);
    }

private:
    // Null when there is nothing to switch back on.
    sheet::Workbook* book_;
};

} // namespace

QVariant TaskFields::operator()(Name name) const
{
    // The search by name is done once per field and the field object is kept. The value is asked
    // from it at each call, so callers that need a value several times keep their own copy.
    if (!found_[name]) {
        fields_[name] = records_(QLatin1String(FieldNames[name]));
        found_[name] = true;
    }
    return fields_[name].Value();
}

float GetCoeffColumnValue(const dao::Recordset& records)
{
    // Takes the forced state as the record stores it, without the normalisation that the row
    // writer does before its own call of CoeffColumnValue.
    const TaskFields fields(records);
    return CoeffColumnValue(fields, fields(TaskFields::ForcedMode), fields(TaskFields::ForcedCoeff),
                            fields(TaskFields::ForcedPricePerUnit));
}

int GetNbDecRoundedQtyInBordereau(qint16 setting)
{
    // The settings do not follow the number of decimals: 0 gives 2, 2 gives none, 4 gives 3.
    // Setting 3, the one for which GetAutoAdjustQuantities is true, gives 6 like any unknown
    // setting.
    switch (setting) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    case 3: return 6;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 6;
    }
}

bool GetAutoAdjustQuantities(qint16 setting)
{
    return setting == 3;
}

int GetLastRowInBordereau(const sheet::Workbook& book)
{
    // Answers for whichever sheet is current, so the bordereau has to be the current sheet when
    // this is called.
    return book.sheet(book.currentSheet()).lastRow();
}

qint64 NormaliseForcedStates(const dao::Database& db, const std::vector<int>& parentPositions)
{
    // The row writer's test below on the stored values (a flag is set when not
    // Null and not 0), for the records it leaves in a state it keeps: a task
    // forced without a coefficient or own price but with the other price is
    // left to it. The first end key ("FF...") is sought in the key index's
    // case-blind range of the keys starting so, not through every key.
    QString parents = QStringLiteral("[");
    // The positions go in as one JSON array in a single parameter, however many there are: 4 and 9
    // give [4,9]. No positions give [], which excludes no record.
    for (const int position : parentPositions) {
        if (parents.size() > 1)
            parents += QLatin1Char(',');
        parents += QString::number(position);
    }
    parents += QLatin1Char(']');
    // Three conditions: the record lies before the first end key (with no end key the largest
    // 64-bit integer lets all positions through), it is not a parent, and its forced state is
    // inconsistent. That means either mode 0 or Null with a forced value left over, or a forced
    // mode with all three values Null.
    const QString where = QStringLiteral("WHERE WPRPosOnScreen < coalesce((SELECT min(WPRPosOnScreen) FROM WordProc "
                                         "WHERE WPRIndex >= 'FF' AND WPRIndex < 'FG' "
                                         "AND upper(substr(WPRIndex, 1, 2)) = 'FF'), 9223372036854775807) "
                                         "AND WPRPosOnScreen NOT IN (SELECT value FROM json_each(?)) "
                                         "AND CASE WHEN coalesce(WPRForcedMode, 0) = 0 "
                                         "THEN WPRForcedCoeff IS NOT NULL OR WPRForcedPricePerUnit IS NOT NULL "
                                         "OR WPRForcedTotalPrice IS NOT NULL "
                                         "ELSE WPRForcedCoeff IS NULL AND WPRForcedPricePerUnit IS NULL "
                                         "AND WPRForcedTotalPrice IS NULL END");
    // Sought first: a search reads the table's pages where the file is mapped, while the update
    // copies each page it passes into the connection's cache (megabytes of a large estimate),
    // whether it changes a record there or not.
    {
        // The search and the update share the same condition text and the same parameter, so they
        // agree on the records. The block ends the reader before the update runs.
        dao::RowReader found =
            db.ReadRows(QStringLiteral("SELECT EXISTS (SELECT 1 FROM WordProc ") % where % QLatin1Char(')'), {parents});
        if (!found.Next() || found.Integer(0) == 0)
            return 0;
    }
    // One assignment serves both cases: leftover values are cleared where the mode was off, and
    // the mode is reset where the values were already Null.
    return db.Execute(QStringLiteral("UPDATE WordProc SET WPRForcedCoeff = NULL, WPRForcedPricePerUnit = NULL, "
                                     "WPRForcedTotalPrice = NULL, WPRForcedMode = 0 ") %
                          where,
                      {parents});
}

void X_PullBasicDataInSheet1(sheet::Workbook& book, dao::Recordset& records, const HasChildren& hasChildren, int row,
                             bool fill, int& bordereauRow, bool positioning, const RowWriterSettings& s)
{
    if (positioning) {
        records.setIndex(QStringLiteral("ScreenIndex"));
        // Task-sheet row 3 stands for screen position 0, so row 10 seeks position 7. Without
        // positioning the caller must already have the records on the task.
        records.Seek(u">=", {row - 3, QString()});
    }
    // A new state for this one row, so no queued numbers or kept formats come from an earlier one.
    // Callers that write many rows pass their own state to the other overload.
    RowWriterState state(records);
    X_PullBasicDataInSheet1(book, records, state, hasChildren, state.fields(TaskFields::Index).toString(),
                            state.fields(TaskFields::PosOnScreen).toInt(), row, fill, bordereauRow, positioning, s);
}

// The records must stand on the task that key and position name, as the fields are read from the
// current record and may be edited there. bordereauRow is an output when positioning, where it is
// read from ColL. Otherwise it is an input, used when fill is set. fill adds styles and locks to
// the values.
void X_PullBasicDataInSheet1(sheet::Workbook& book, dao::Recordset& records, RowWriterState& state,
                             const HasChildren& hasChildren, const QString& key, int position, int row, bool fill,
                             int& bordereauRow, bool positioning, const RowWriterSettings& s)
{
    const TaskFields& fields = state.fields;
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    // The earlier repaint state is kept and put back at the end, so a caller that had already
    // turned repainting off keeps it off.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    CalculationHold calculation(book);
    const int noted = book.currentSheet();
    // This bit decides what WPRBordValue01 means: with links on it is the group's number, with
    // links off it is the first of five coefficients multiplied further down.
    const bool links = (s.EnvirWord & 0x800) == 0;
    const bool costShown = (s.EHPrintWord & 0x200) != 0;
    const QString rowNumber = QString::number(row);
    // In a bulk write, which notes no change, the row's numbers go in together by one row write at
    // the end, or before a formula or a read of a cell one waits for: the cells end as written one
    // by one.
    const bool together = book.bulkWriting();
    // The list belongs to the state so that its storage is reused from row to row; it must start
    // empty, or numbers of the previous row would land in this one.
    std::vector<std::pair<int, sheet::Value>>& numbers = state.numbers;
    numbers.clear();
    const auto setNumber = [&](int col, double value) {
        if (together)
            numbers.emplace_back(col, sheet::Value::number(value));
        else
            tasks.setNumber(row, col, value);
    };
    // Writes the queue out when it holds a number for this column. Otherwise a formula written now
    // could be overwritten by the older number at the final row write, and a read would return the
    // cell's previous content.
    const auto writeNumbersFor = [&](int col) {
        if (std::any_of(numbers.begin(), numbers.end(), [col](const auto& number) { return number.first == col; }))
            tasks.setRowValues(row, numbers);
    };
    const auto setFormula = [&](int col, auto&& formula) {
        writeNumbersFor(col);
        SetRowFormula(tasks, row, col, formula);
    };
    const auto number = [&](int col) {
        writeNumbersFor(col);
        return tasks.number(row, col);
    };

    // 0 stands for no bordereau row, and the formatting of sheet 2 is then skipped.
    int b = 0;
    if (positioning) {
        PrepareTemplateCells(bordereau);
        bordereauRow = int(tasks.number(row, ColL));
        b = bordereauRow;
    } else {
        b = fill ? bordereauRow : int(tasks.number(row, ColM));
    }
    const int depth = startup::GetTaskIndexDepth(key);
    // Whether the task is a parent is asked by screen position, not by key. A parent gets no
    // price, cost or forced cells here; those belong to leaves.
    const bool parent = hasChildren(position);
    const int option = fields(TaskFields::IsAnOption).toInt();
    // Fields read more than once below, each read once (the normalisation keeps them up to date).
    const bool byTotal = IsTrue(fields(TaskFields::ByTotal));
    QVariant forcedMode = fields(TaskFields::ForcedMode);
    const bool wrong = IsTrue(fields(TaskFields::DataIsWrong));
    const bool totalFromMinute = IsTrue(fields(TaskFields::TotalPVFromMinute));

    if (parent) {
        if (fill) {
            // On a parent the price columns are locked in row 3 and unlocked in any other row.
            SetCellsLocked(state.edits, tasks, row, ColE, ColI, row == 3);
            setNumber(ColAU, 0);
            tasks.setText(row, ColAO, QString());
            // Covers the owner column and the five alternate quantities after it.
            SetCellsLocked(state.edits, tasks, row, ColAO, ColAO + 5, false);
        }
    } else {
        // Normalise the forced state (NormaliseForcedStates does it for a whole rebuild).
        QVariant forcedCoeff = fields(TaskFields::ForcedCoeff);
        QVariant forcedUnit = fields(TaskFields::ForcedPricePerUnit);
        QVariant forcedTotal = fields(TaskFields::ForcedTotalPrice);
        // A task is not forced when its mode is off, or when it has neither a forced coefficient
        // nor a forced price of its own basis: the total for a task priced by total, else the unit
        // price.
        if (!IsTrue(forcedMode) || (IsNull(forcedCoeff) && IsNull(byTotal ? forcedTotal : forcedUnit))) {
            const bool changes =
                IsTrue(forcedMode) || !IsNull(forcedCoeff) || !IsNull(forcedUnit) || !IsNull(forcedTotal);
            // A record that is already consistent is not edited, so writing a row normally leaves
            // the database alone.
            if (changes) {
                records.Edit();
                // The values are cleared when the mode was off. A task by total with mode -1 and
                // just a unit price of 50 gets mode 0 but keeps the 50.
                if (!IsTrue(forcedMode)) {
                    forcedCoeff = forcedUnit = forcedTotal = QVariant();
                    records("WPRForcedCoeff").setValue(forcedCoeff);
                    records("WPRForcedPricePerUnit").setValue(forcedUnit);
                    records("WPRForcedTotalPrice").setValue(forcedTotal);
                }
                records("WPRForcedMode").setValue(0);
                records.Update();
            }
            // The local copy follows the record, since the branches and the flag in ColO below go
            // by it.
            forcedMode = 0;
        }
        // Link number.
        bool linkedChild = false;
        const QVariant linkText = fields(TaskFields::BordText02);
        const QVariant linkNumber = fields(TaskFields::BordValue01);
        // A task counts as linked when links are on, the mark is there and a number is stored. If
        // the master's key is Null, ColAU keeps its content. A task whose own key is the master's
        // is the master and stays typeable; the others count as linked children.
        if (!links || IsNull(linkText) || linkText.toString() != QLatin1String("LINKED") || IsNull(linkNumber)) {
            setNumber(ColAU, 0);
        } else if (const QVariant master = fields(TaskFields::BordText01); !IsNull(master)) {
            setNumber(ColAU, startup::RoundToDecimals(linkNumber.toDouble(), 0));
            linkedChild = key != master.toString();
        }

        // One of E and F holds the given price and the other a formula on it and the quantity in
        // D. In row 12 a task by unit gets F12 = E12*D12, a task by total E12 = F12/D12.
        const int given = byTotal ? ColF : ColE;
        const int other = byTotal ? ColE : ColF;
        const int givenSelling = byTotal ? ColI : ColH;
        auto writeOther = [&] {
            const QLatin1String times = byTotal ? QLatin1String("/D") : QLatin1String("*D");
            setFormula(other, QChar(byTotal ? u'F' : u'E') % rowNumber % times % rowNumber);
        };
        auto writeCost = [&](int col) {
            // NA() makes the cells that depend on this price show an error too, instead of a
            // plausible figure from wrong data.
            if (wrong)
                setFormula(col, QStringLiteral("NA()"));
            else
                setNumber(col, fields(TaskFields::PRDataFromMinute).toDouble());
        };
        // A forced 0 is left out here because it marks a typed selling price, as in
        // CoeffColumnValue.
        const bool coeffForced = !IsNull(forcedCoeff) && forcedCoeff.toDouble() != 0;

        if (!IsTrue(forcedMode)) {
            // With links off and costs not shown, the given column carries the selling price of
            // the task's basis; otherwise it carries the cost from the minute.
            if (wrong)
                setFormula(given, QStringLiteral("NA()"));
            else if (!links && !costShown)
                setNumber(given,
                          fields(byTotal ? TaskFields::ForcedSellingTotalPrice : TaskFields::ForcedSellingPricePerUnit)
                              .toDouble());
            else
                setNumber(given, fields(TaskFields::PRDataFromMinute).toDouble());
            writeOther();
            if (fill) {
                SetStyle(state.edits, tasks, row, given, given, linkedChild ? Style::Linked : Style::Typeable, s);
                SetStyle(state.edits, tasks, row, ColG, ColG, Style::Plain, s);
                // Plain leaves the lock alone, so it is set here: the coefficient is locked for a
                // linked child priced by unit.
                SetCellsLocked(state.edits, tasks, row, ColG, ColG, linkedChild && !byTotal);
                if (positioning && b > 0) {
                    TemplateFormat(bordereau, b, given, 1, linkedChild ? 26 : 25);
                    TemplateFormat(bordereau, b, ColG, 2, 21);
                }
            }
            setNumber(ColG, CoeffColumnValue(fields, forcedMode, forcedCoeff, forcedUnit));
            // Comes after the styles because setFormat replaces the cell's format, so a total
            // coming from the minute keeps its own look on both sheets.
            if (b > 0 && totalFromMinute) {
                TemplateFormat(tasks.workbook().sheet(2), b, given, 1, 24);
                tasks.setFormat(sheet::Range::cell(row, given), bordereau.format(1, 22));
            } else if (number(ColQ) == -1) {
                // ColQ still holds the flag from the row's previous writing, as it is rewritten
                // near the end. A -1 there with the flag now off means the cell still has the
                // minute's format and must get the ordinary one back. Writing ColQ earlier would
                // lose this.
                tasks.setFormat(sheet::Range::cell(row, given), bordereau.format(1, 23));
                TemplateFormat(bordereau, b, given, 1, 25);
            }
            if (links)
                SetCellsLocked(state.edits, tasks, row, ColH, ColI, false);
            if (fill) {
                SetStyle(state.edits, tasks, row, ColH, ColI, Style::Plain, s);
                if (!links) // else unlocked just above
                    SetCellsLocked(state.edits, tasks, row, ColH, ColI, true);
                if (positioning && b > 0) {
                    TemplateFormat(bordereau, b, ColH, 2, 26);
                    TemplateFormat(bordereau, b, ColI, 2, 26);
                }
            }
        } else {
            const QVariant& forcedPrice = byTotal ? forcedTotal : forcedUnit;
            const bool sellingForced =
                links && !IsNull(forcedCoeff) && forcedCoeff.toDouble() == 0 && !IsNull(forcedPrice);
            const int coeffTemplate = (sellingForced || !coeffForced) ? 21 : 22;
            // Also taken when the coefficient alone is forced: the price itself is not typed, so
            // the minute's cost is shown and stays typeable.
            if (sellingForced || IsNull(forcedPrice)) {
                writeCost(given);
                if (fill) {
                    SetStyle(state.edits, tasks, row, given, given, Style::Typeable, s);
                    if (positioning) {
                        TemplateFormat(bordereau, b, given, 1, 25);
                        TemplateFormat(bordereau, b, ColG, 2, coeffTemplate);
                    }
                    if (sellingForced) {
                        SetStyle(state.edits, tasks, row, givenSelling, givenSelling, Style::Forced, s);
                        if (positioning)
                            TemplateFormat(bordereau, b, givenSelling, 1, 21);
                    }
                }
            } else {
                setNumber(given, forcedPrice.toDouble());
                if (fill) {
                    // A linked child's forced price is its master's and is not typed here, so the
                    // cell is locked and does not get the forced colour.
                    if (linkedChild && !byTotal) {
                        SetStyle(state.edits, tasks, row, given, given, Style::Linked, s);
                        SetStyle(state.edits, tasks, row, ColG, ColG, Style::Plain, s);
                        if (positioning) {
                            TemplateFormat(bordereau, b, given, 1, 26);
                            TemplateFormat(bordereau, b, ColG, 2, 21);
                        }
                    } else {
                        SetStyle(state.edits, tasks, row, given, given, Style::Forced, s);
                        if (!byTotal)
                            SetStyle(state.edits, tasks, row, ColG, ColG, coeffForced ? Style::Forced : Style::Plain,
                                     s);
                        if (positioning) {
                            TemplateFormat(bordereau, b, given, 1, 21);
                            TemplateFormat(bordereau, b, ColG, 2, coeffTemplate);
                        }
                    }
                }
            }
            writeOther();
            if (links)
                SetCellsLocked(state.edits, tasks, row, ColH, ColI, false);
            // Skipped for a typed selling price, whose forced style was set above and would be
            // painted over by Plain.
            if (!sellingForced && fill) {
                SetStyle(state.edits, tasks, row, ColH, ColI, Style::Plain, s);
                if (!links) // else unlocked just above
                    SetCellsLocked(state.edits, tasks, row, ColH, ColI, true);
                if (positioning && b > 0) {
                    TemplateFormat(bordereau, b, ColH, 2, 26);
                    TemplateFormat(bordereau, b, ColI, 2, 26);
                }
            }
            // A real forced coefficient is shown as typed; in the other cases the column shows a
            // margin worked out from the prices.
            if (!sellingForced && coeffForced) {
                setNumber(ColG, forcedCoeff.toDouble());
                if (fill)
                    SetStyle(state.edits, tasks, row, ColG, ColG, linkedChild ? Style::Linked : Style::Forced, s);
            } else {
                if (fill) {
                    SetStyle(state.edits, tasks, row, ColG, ColG, Style::Plain, s);
                    SetCellsLocked(state.edits, tasks, row, ColG, ColG, false);
                }
                setNumber(ColG, CoeffColumnValue(fields, forcedMode, forcedCoeff, forcedUnit));
            }
        }
        // Owner.
        const QVariant owner = fields(TaskFields::TaskOwner);
        QString ownerText = IsNull(owner) ? QString() : owner.toString();
        // The text from the first "[\" onwards is not shown: "Team A[\12" gives "Team A".
        const int cut = ownerText.indexOf(QLatin1String("[\\"));
        if (cut >= 0)
            ownerText = ownerText.left(cut);
        tasks.setText(row, ColAO, ownerText);
        SetCellsLocked(state.edits, tasks, row, ColAO, ColAO, false);
    }

    // Every row.
    const TaskFields::Name quantities[] = {TaskFields::AlternateQty1, TaskFields::AlternateQty2,
                                           TaskFields::AlternateQty3, TaskFields::AlternateQty4,
                                           TaskFields::AlternateQty5};
    for (int q = 0; q < 5; ++q) {
        const QVariant value = fields(quantities[q]);
        // An option value of exactly 1 zeroes the alternate quantities, while ColP below is set
        // for any value other than 0.
        setNumber(ColAP + q, (IsNull(value) || option == 1) ? 0 : value.toDouble());
    }
    // Two blocks of eight columns, one column per depth. A leaf of depth 3 has its total in column
    // 21 and its formula in column 30, and 0 in the other columns. On a parent the two columns of
    // its own depth are left untouched.
    for (int d = 1; d <= 8; ++d) {
        if (d == depth && !parent) {
            if (wrong)
                setFormula(18 + d, QStringLiteral("NA()"));
            else
                setNumber(18 + d, fields(TaskFields::TotalPrice).toDouble());
            setFormula(27 + d, state.depthTotal);
        } else if (d != depth) {
            setNumber(18 + d, 0);
            setNumber(27 + d, 0);
        }
    }
    // Flags are written as -1 or 0; the test of ColQ above compares with -1.
    setNumber(ColN, byTotal ? -1 : 0);
    setNumber(ColO, IsTrue(forcedMode) ? -1 : 0);
    setNumber(ColP, option != 0 ? -1 : 0);
    setNumber(ColQ, totalFromMinute ? -1 : 0);
    // A dao::Error while these fields are read ends this block alone: cells not reached keep their
    // content and the row is still finished below.
    try {
        if (!links) {
            const double quantity = fields(TaskFields::Quantity).toDouble();
            if (quantity != 0) {
                // A null value leaves the cells it feeds as they were.
                if (const QVariant after = fields(TaskFields::PVAfterCoeffs); !IsNull(after)) {
                    // The unit price is rounded first and the total is built from it, so that both
                    // agree on screen: 100 for a quantity of 3 gives 33.33 and 99.99. The plain
                    // and the forced columns receive the same figures.
                    const double u = startup::RoundToDecimals(after.toDouble() / quantity, 2);
                    setNumber(37, u);
                    setNumber(39, u);
                    setNumber(38, quantity * u);
                    setNumber(40, quantity * u);
                }
                if (parent) {
                    setNumber(ColG, 0);
                } else if (s.EnvirWord & 0x4000) {
                    setNumber(ColG, s.SharedBordereauCoeff);
                } else {
                    // The product of the five coefficients replaces the margin written earlier in
                    // ColG. A single Null among them stops the loop and leaves that earlier value.
                    double coefficient = 1;
                    bool known = true;
                    const TaskFields::Name factors[] = {TaskFields::BordValue01, TaskFields::BordValue02,
                                                        TaskFields::BordValue03, TaskFields::BordValue04,
                                                        TaskFields::BordValue05};
                    for (int v = 0; v < 5 && known; ++v) {
                        const QVariant value = fields(factors[v]);
                        known = !IsNull(value);
                        coefficient *= value.toDouble();
                    }
                    if (known)
                        setNumber(ColG, coefficient);
                }
            } else {
                // Without a quantity there is no unit price to derive, so the four cells are set
                // to 0 and the division above is avoided.
                for (int col = 37; col <= 40; ++col)
                    setNumber(col, 0);
            }
        } else {
            // A null price leaves its cell as it was.
            const TaskFields::Name prices[] = {TaskFields::SellingPricePerUnit, TaskFields::SellingTotalPrice,
                                               TaskFields::ForcedSellingPricePerUnit,
                                               TaskFields::ForcedSellingTotalPrice};
            for (int k = 0; k < 4; ++k)
                if (const QVariant value = fields(prices[k]); !IsNull(value))
                    setNumber(37 + k, value.toDouble());
        }
    } catch (const dao::Error&) {
    }
    // Repeated outside the block so that a parent has 0 here with links on, with no quantity, or
    // after a failed read as well.
    if (parent)
        setNumber(ColG, 0);
    // Writes what is still queued in a bulk write; otherwise the list is empty, as the numbers
    // went in one by one.
    tasks.setRowValues(row, numbers);
    // Calculation comes back before the callback, so FirstTaskRowWritten meets a workbook whose
    // hold has ended, while repainting is still off.
    calculation.release();
    if (row == FirstTaskSheetRow && s.FirstTaskRowWritten)
        s.FirstTaskRowWritten();
    if (positioning)
        book.setCurrentSheet(noted);
    book.setRepaint(repaint);
}

} // namespace bordereau
