/*
 * Takes a number typed into a kind column and puts it in the line that carries that kind, either
 * the edited line or a companion below it. StoreTypedKindValue builds one KindValueStore per typed
 * value, and its Store checks and rounds the number, picks or creates the target line, writes the
 * record and settles the text the cell keeps. Reads and writes share the window's one table
 * recordset, so each access names its task and line again. Changes to companions are gathered in
 * two flags, and the open minute is recalculated once at the end.
 */
#include "estimate/minute/MinuteCompanionLines.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <functional>

namespace minute {

using startup::Text;

namespace {

constexpr int KindColumnRefusedInNomenclature = 3297;
// Values of EncodingFreeNumField: 1 on a line followed by companions, 2 on a companion, 0 on a
// line outside such a run.
constexpr int HeadRunCode = 1;
constexpr int CompanionRunCode = 2;
// Text of the grouped status column on a companion's sheet row.
const QString CompanionStatus = QStringLiteral("H");

// A sub-column of a kind column: the field it stands for (-1: never typed
// into), the digits kept, and whether it holds the price or the time.
struct KindSubColumn {
    int field;
    int digits;
    bool priceOrTime;
};
// In the order of the sub-columns from the left, since typedSubColumn uses the distance from the
// first one as index.
constexpr KindSubColumn SupplyKindSubColumns[] = {
    {SlotPricePerUnit, 2, true}, {SlotLocalDouble, 0, false}, {SlotPriceOff, 3, false}, {SlotCoeffOnPrice, 4, false}};
constexpr KindSubColumn LabourKindSubColumns[] = {
    {SlotTimePerUnit, 4, true}, {-1, 0, false}, {SlotCoeffOnTime, 4, false}};

// What a companion repeats of its head line.
constexpr int CompanionIdentificationSlots[] = {SlotDescription, SlotUnit,    SlotQuantity,        SlotSupplier,
                                                SlotReference,   SlotFamilly, SlotUserDefinedField};
// The supply and labour parts of a line (TimeUnit aside, a text).
constexpr int KindPartSlots[] = {SlotPricePerUnit, SlotSupplyKind,  SlotLocalDouble, SlotPriceOff,
                                 SlotCoeffOnPrice, SlotTimePerUnit, SlotTimeKind,    SlotCoeffOnTime};

// An unset coefficient reads as 0 and counts like 1, so neither makes a line look filled.
bool IsNeutralCoefficient(double value)
{
    return value == 0 || value == 1;
}

// Serves a single typed value: the change flags start false and are not reset.
class KindValueStore {
public:
    // Splits the code into side and kind: KindContentBase + 3 is supply kind 3, KindContentBase +
    // HourKindCodeBase + 3 is labour kind 3. Members are initialised in the order they are
    // declared, so labour_ must stay declared before kind_, which reads it.
    KindValueStore(MinuteStoreWindow& window, int code)
        : w_(window), sheet_(window.MinuteBook().sheet(1)), state_(window.MinuteState()), edit_(window.MinuteEdit()),
          code_(code), labour_(code - KindContentBase >= HourKindCodeBase),
          kind_(labour_ ? code - KindContentBase - HourKindCodeBase : code - KindContentBase)
    {
    }

    void Store(QString& text);

private:
    MinuteStoreWindow& w_;
    sheet::Sheet& sheet_;
    MinuteSheetState& state_;
    MinuteCellEdit& edit_;
    int code_;
    bool labour_;
    int kind_;
    bool linesChanged_ = false;
    bool linesDeleted_ = false;

    dao::Recordset& table() { return state_.TableRecordset; }
    int kindField() const { return labour_ ? SlotTimeKind : SlotSupplyKind; }
    double number(int line, int field) { return ReadMinuteLineField(table(), edit_.TaskKey, line, field).toDouble(); }
    // Judged on the sheet, not on the table: without a status column no row counts as a companion,
    // and a row without a positive line number ends the run.
    bool isCompanionRow(int row) const
    {
        const int status = state_.Map.TheIndexForGroupedStatus;
        return status > 0 && row <= sheet_.lastRow() && sheet_.text(row, status) == CompanionStatus &&
               sheet_.number(row, LineNumberSheetColumn) > 0;
    }
    // Looks only at the side of the edited column, so a line with a price and no time is still
    // free for a labour value.
    bool hasSideData(int line)
    {
        if (labour_)
            return number(line, SlotTimePerUnit) != 0 || !IsNeutralCoefficient(number(line, SlotCoeffOnTime));
        return number(line, SlotPricePerUnit) != 0 || number(line, SlotLocalDouble) != 0 ||
               number(line, SlotPriceOff) != 0 || !IsNeutralCoefficient(number(line, SlotCoeffOnPrice));
    }
    // A kind with no data beside it does not count: such a head can take the new kind itself and
    // needs no companion.
    bool holdsAnotherKind(int line)
    {
        const int kind = int(number(line, kindField()));
        return kind > 0 && kind < startup::KindCount && hasSideData(line) && kind != kind_;
    }
    const KindSubColumn* typedSubColumn() const;
    void editLine(int line, const std::function<void(dao::Recordset&)>& change);
    void writeKindValue(int line, int field, double value);
    int companionLine(bool orFirstEmpty);
    void repeatHeadIdentification(int row, int line);
    void createCompanion(int head, int field, double value);
    void removeEmptyCompanion(int head);
    QString referenceTo(int field) const;
};

const KindSubColumn* KindValueStore::typedSubColumn() const
{
    // Counts the neighbours to the left that carry the same code: none gives index 0, the price or
    // time, and two in a supply column give index 2, SlotPriceOff. The limit of 3 or 2 steps keeps
    // the index inside its table.
    const int steps = labour_ ? 2 : 3;
    int sub = 0;
    for (int c = edit_.Column - 1; sub < steps && c >= 0 && state_.Map.ColumnContentCodes[std::size_t(c)] == code_; --c)
        ++sub;
    const KindSubColumn* sub_columns = labour_ ? LabourKindSubColumns : SupplyKindSubColumns;
    return sub_columns[sub].field >= 0 ? &sub_columns[sub] : nullptr;
}

// Runs the change on the line's record between Edit and Update. A line that is not found, or a
// database error, ends the call without a report to the caller.
void KindValueStore::editLine(int line, const std::function<void(dao::Recordset&)>& change)
{
    try {
        dao::Recordset& t = table();
        if (t.Seek("=", {edit_.TaskKey, line}); t.NoMatch())
            return;
        t.Edit();
        change(t);
        t.Update();
    } catch (const std::exception&) {
    }
}

void KindValueStore::writeKindValue(int line, int field, double value)
{
    // The kind goes in with each value, so a line that had no kind, or an empty companion, takes
    // the column's kind here.
    editLine(line, [&](dao::Recordset& t) {
        t(field).setValue(value);
        t(kindField()).setValue(kind_);
    });
}

// The companion line of the column's kind among the companion rows under the
// edited row, else (orFirstEmpty) the first one with nothing on the column's
// side; 0 when none. Each one visited repeats the head's identification again.
int KindValueStore::companionLine(bool orFirstEmpty)
{
    // A companion that already has the kind wins over an empty one higher up, so the empty one is
    // only remembered until the run ends.
    int firstEmpty = 0;
    for (int row = edit_.Row + 1; isCompanionRow(row); ++row) {
        const int line = int(sheet_.number(row, LineNumberSheetColumn));
        repeatHeadIdentification(row, line);
        if (int(number(line, kindField())) == kind_)
            return line;
        if (firstEmpty == 0 && !hasSideData(line))
            firstEmpty = line;
    }
    return orFirstEmpty ? firstEmpty : 0;
}

// Where the companion row shows another text than the head row in a shown
// identification column, the companion line takes the head line's value.
void KindValueStore::repeatHeadIdentification(int row, int line)
{
    for (int slot : CompanionIdentificationSlots) {
        const int column = state_.Map.GetTheColFromField(slot);
        if (column <= 0 || sheet_.text(row, column) == sheet_.text(edit_.Row, column))
            continue;
        // Read before editLine opens the companion's record, because both go through the same
        // recordset.
        const QVariant head = ReadMinuteLineField(table(), edit_.TaskKey, edit_.LineNumber, slot);
        editLine(line, [&](dao::Recordset& t) { t(slot).setValue(head); });
        linesChanged_ = true;
    }
}

void KindValueStore::createCompanion(int head, int field, double value)
{
    const dao::Database estimate = w_.MinuteDatabase();
    // The new line takes the number right after the head. Unless exactly one line was inserted,
    // neither the head's code nor any field is touched.
    if (InsertLinesFromHere(estimate, edit_.TaskKey, head + 1, 1) != 1)
        return;
    linesChanged_ = true;
    std::vector<QVariant> identification;
    for (int slot : CompanionIdentificationSlots)
        identification.push_back(ReadMinuteLineField(table(), edit_.TaskKey, head, slot));
    editLine(head, [](dao::Recordset& t) { t(SlotEncodingFreeNumField).setValue(HeadRunCode); });
    editLine(head + 1, [&](dao::Recordset& t) {
        for (std::size_t i = 0; i < identification.size(); ++i)
            t(CompanionIdentificationSlots[i]).setValue(identification[i]);
        // Both sides are reset first, coefficients to 1 and the rest to 0, and the typed value and
        // kind must come after, or the reset would wipe them. A time of 1.5 typed for labour kind
        // 3 leaves TimePerUnit 1.5, TimeKind 3, CoeffOnTime 1 and an empty supply part.
        for (int slot : KindPartSlots)
            t(slot).setValue(slot == SlotCoeffOnPrice || slot == SlotCoeffOnTime ? 1 : 0);
        t(SlotTimeUnit).setValue(QString());
        t(field).setValue(value);
        t(kindField()).setValue(kind_);
        t(SlotEncodingFreeNumField).setValue(CompanionRunCode);
    });
}

// After a price or a time was cleared: the companion under the head line goes
// when it holds neither; when it still holds one and the head holds none, its
// parts move into the head line and it goes.
void KindValueStore::removeEmptyCompanion(int head)
{
    const int next = head + 1;
    if (!isCompanionRow(edit_.Row + 1) || int(number(next, SlotEncodingFreeNumField)) != CompanionRunCode)
        return;
    // Only price and time decide: a discount, a LocalDouble or a coefficient left behind does not
    // keep the companion.
    const bool companionEmpty = number(next, SlotPricePerUnit) == 0 && number(next, SlotTimePerUnit) == 0;
    if (!companionEmpty) {
        if (number(head, SlotPricePerUnit) != 0 || number(head, SlotTimePerUnit) != 0)
            return;
        std::vector<QVariant> parts;
        for (int slot : KindPartSlots)
            parts.push_back(ReadMinuteLineField(table(), edit_.TaskKey, next, slot));
        const QVariant timeUnit = ReadMinuteLineField(table(), edit_.TaskKey, next, SlotTimeUnit);
        editLine(head, [&](dao::Recordset& t) {
            // A null part becomes 0, which for a coefficient is as neutral as 1.
            for (std::size_t i = 0; i < parts.size(); ++i)
                t(KindPartSlots[i]).setValue(parts[i].isNull() ? QVariant(0) : parts[i]);
            t(SlotTimeUnit).setValue(timeUnit.toString());
        });
    }
    DeleteMinuteLines(w_.MinuteDatabase(), edit_.TaskKey, next, 1);
    linesDeleted_ = true;
    if (int(number(next, SlotEncodingFreeNumField)) != CompanionRunCode)
        editLine(head, [](dao::Recordset& t) { t(SlotEncodingFreeNumField).setValue(0); });
}

// The kind cell shows the field's cell of the same row.
QString KindValueStore::referenceTo(int field) const
{
    // Column 12 on row 7 gives "=L7". The result is empty when the field has no column on the
    // sheet, and Store then shows the value itself.
    const int column = state_.Map.GetTheColFromField(field);
    if (column <= 0)
        return {};
    return QLatin1Char('=') + startup::ColumnNumberToLetters(column) + QString::number(edit_.Row);
}

void KindValueStore::Store(QString& text)
{
    if (w_.MinuteSettings().ViewLetter == QLatin1String("N")) {
        ui::MsgBox(Text(KindColumnRefusedInNomenclature), ui::vbExclamation);
        text = edit_.PreviousText;
        return;
    }
    const KindSubColumn* sub = typedSubColumn();
    // A sub-column that takes no input follows the same path as an invalid number: the former text
    // comes back.
    const std::optional<double> typed = sub ? CheckTypedMinuteNumber(sheet_, text) : std::nullopt;
    if (!typed) {
        text = edit_.PreviousText;
        return;
    }
    const bool coefficient = sub->field == SlotCoeffOnPrice || sub->field == SlotCoeffOnTime;
    // A coefficient of 0 is stored as 1, and this happens before the range check so that the range
    // applies to what is stored.
    const double entered = coefficient && *typed == 0 ? 1 : *typed;
    // Each typed field of the two sub-column tables needs a rule here, as the result is used
    // without a null test.
    const NumberColumnRule* rule = FindNumberColumnRule(sub->field);
    if (entered < rule->low || entered > rule->high) {
        ui::MsgBox(Text(rule->message), ui::vbExclamation);
        text = edit_.PreviousText;
        return;
    }
    const double value = startup::RoundToDecimals(entered, sub->digits);
    // A neutral coefficient shows as "0" in the kind cell although 1 is stored.
    const QString shown = coefficient && value == 1 ? QStringLiteral("0") : InUserNotation(value);
    const int head = edit_.LineNumber;
    const bool cleared = sub->priceOrTime && value == 0;
    if (holdsAnotherKind(head)) {
        if (const int companion = companionLine(true); companion > 0) {
            writeKindValue(companion, sub->field, value);
            linesChanged_ = true;
        } else if (value == 0 || (!labour_ && coefficient && value == 1)) {
            text = edit_.PreviousText;
            return;
        } else {
            createCompanion(head, sub->field, value);
        }
        // The value lies in another line than the edited one, so the cell keeps the value: a
        // reference would point at the head's own field.
        text = shown;
        // A LocalDouble is an index into the currency codes of this window's slot: 3 shows as "03
        // - " followed by that code.
        if (sub->field == SlotLocalDouble && value >= 1 && value <= 99)
            text =
                QStringLiteral("%1 - %2")
                    .arg(int(value), 2, 10, QLatin1Char('0'))
                    .arg(startup::G().Estimates.CurrencyCodes[std::size_t(w_.MinuteSlot())][std::size_t(value)].text());
        if (cleared)
            removeEmptyCompanion(head);
    } else {
        // The head could take the value, but a companion that already carries the kind keeps
        // precedence for a price or a time, so that one kind is not spread over two lines.
        const int companion = sub->priceOrTime ? companionLine(false) : 0;
        linesChanged_ = linesChanged_ || companion > 0;
        writeKindValue(companion > 0 ? companion : head, sub->field, value);
        text = referenceTo(sub->field);
        if (text.isEmpty() || (coefficient && value == 1))
            text = shown;
        if (cleared)
            removeEmptyCompanion(head);
        else
            w_.RecalculateCurrentMinuteLine();
    }
    // Companion rows changed or went away, which recalculating the edited line alone does not
    // cover.
    if (linesDeleted_ || linesChanged_)
        w_.RecalculateOpenMinute();
}

} // namespace

void StoreTypedKindValue(MinuteStoreWindow& window, int code, QString& text)
{
    KindValueStore(window, code).Store(text);
}

} // namespace minute
