/*
 * Stores a typed quantity, or follows a typed quantity per unit, and carries the result through
 * the group below. Two schemes exist side by side: with a level column shown, cascadeLevels
 * multiplies quantities per unit down the levels; without one, propagateToMembers uses the heading
 * and member marks of the flags, with stored ratios where there is no per unit column. Both move
 * the window's edited line from row to row to recalculate it, then put it back. When lines cannot
 * be recalculated one by one, finish recalculates the whole minute instead.
 */
#include "estimate/minute/MinuteGroupQuantities.h"

#include "estimate/minute/AdjustQty.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimatefile/CalculationMarks.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <array>

namespace minute {

using startup::Text;

namespace {

constexpr double HighestQuantity = 9999999999999.0;
// Negative quantities are accepted, though with one digit less than positive ones.
constexpr double LowestQuantity = -999999999999.0;
constexpr int MaxGroupMembers = 1000;
constexpr int MaxCompanionRows = 1001;
constexpr int TypedQuantityDigits = 4;
constexpr int DeepestLevel = 9;
constexpr int RatioTextLength = 10;
constexpr int ScopeFromSecondWordBit = 0x4000;
const QString HeadRowStatus = QStringLiteral("C");
const QString CompanionRowStatus = QStringLiteral("H");

// Cancel takes the typed quantity back, OneRow leaves the members alone, and AllGroups runs on
// through the headings that follow.
enum class GroupScope { Cancel, OneRow, OneGroup, AllGroups };

// One typed quantity or quantity per unit on the edited line, with the columns
// the propagation reads.
class GroupQuantityRun {
public:
    // Settles once which columns steer the run. levelColumn_ stays 0 when no level column is
    // shown, which makes level() answer 0 and selects the scheme of marks.
    GroupQuantityRun(MinuteStoreWindow& window, int field)
        : w_(window), sheet_(window.MinuteBook().sheet(1)), state_(window.MinuteState()), edit_(window.MinuteEdit()),
          settings_(window.MinuteSettings()), field_(field)
    {
        const int slot = window.MinuteSlot();
        perUnitField_ = ShownUserColumnField(slot, QuantityPerUnitCaption);
        if (const int levelField = ShownUserColumnField(slot, GroupLevelCaption); levelField >= 0)
            levelColumn_ = std::max(0, state_.Map.GetTheColFromField(levelField));
        digits_ = GetNbDecRoundedQtyInMinutes(settings_.RoundedQtyInMinute);
        const SubstitutionFields substitutes = window.ShownSubstitutes();
        substituteField_ = substitutes.Quantity > 0 ? substitutes.Quantity : -1;
        // Switches off the cascade after a typed quantity and the whole of FollowPerUnit.
        situationColumns_ =
            settings_.ThisEstimateIsASituation && (ShownUserColumnField(slot, SameQuantityCaption) >= 0 ||
                                                   ShownUserColumnField(slot, PeriodQuantityCaption) >= 0);
        // The edited column is recognised by its caption, compared without regard to case or outer
        // blanks. Members then receive the heading's quantity unchanged.
        sameQuantity_ = settings_.ThisEstimateIsASituation && field == substituteField_ &&
                        state_.Map.ColumnCaptions[std::size_t(edit_.Column)].trimmed().toUpper() ==
                            Text(SameQuantityCaption).trimmed().toUpper();
    }

    void StoreTyped(QString& text);
    void FollowPerUnit(double perUnit, QString& text);

private:
    MinuteStoreWindow& w_;
    sheet::Sheet& sheet_;
    MinuteSheetState& state_;
    // Shared with the window: Row and LineNumber decide which line RecalculateCurrentMinuteLine
    // works on, so a method that moves them over other rows must restore them.
    MinuteCellEdit& edit_;
    MinuteDisplaySettings settings_;
    int field_;
    int perUnitField_ = -1;
    int levelColumn_ = 0;
    int substituteField_ = -1;
    int digits_ = 0;
    bool situationColumns_ = false;
    bool sameQuantity_ = false;
    bool recalcReplaced_ = false; // member recalculations give way to one of the minute
    // Set when a line met on the way carries an attachment letter; finish then marks workbooks
    // before it recalculates.
    bool attachmentMet_ = false;

    dao::Recordset& table() { return state_.TableRecordset; }
    bool inMinuteView() const { return settings_.ViewLetter == QLatin1String("M"); }
    bool inNomenclature() const { return settings_.ViewLetter == QLatin1String("N"); }
    int quantityColumn() const { return state_.Map.GetTheColFromField(SlotQuantity); }
    int perUnitColumn() const { return perUnitField_ >= 0 ? state_.Map.GetTheColFromField(perUnitField_) : -1; }
    QString rowKey(int row) const { return sheet_.text(row, TaskKeyColumn); }
    int rowLine(int row) const { return int(sheet_.number(row, LineNumberSheetColumn)); }
    int level(int row) const { return levelColumn_ > 0 ? int(sheet_.number(row, levelColumn_)) : 0; }
    QString rowFlags(int row)
    {
        return FreeFieldFlags(ReadMinuteLineField(table(), rowKey(row), rowLine(row), SlotFreeField));
    }
    // In propagateToMembers a visible row gets a quantity of its own, while another one repeats
    // that of the row above. Grouped display counts all rows as visible, and debug mode goes by
    // the row heading instead of the hidden state.
    bool rowVisible(int row) const
    {
        if (state_.Map.TheRowsAreShownGrouped)
            return true;
        if (state_.KindColumnDebugMode)
            return sheet_.rowHeading(row) != CompanionRowStatus;
        return !sheet_.rowHidden(row);
    }
    QString status(int row) const
    {
        return state_.Map.TheIndexForGroupedStatus > 0 ? sheet_.text(row, state_.Map.TheIndexForGroupedStatus)
                                                       : QString();
    }
    void writeQuantity(const QString& key, int line, int field, double quantity, int row, int column)
    {
        QString written = InUserNotation(quantity);
        WriteFieldInMinuteLine(table(), key, line, field, written);
        if (column > 0)
            sheet_.setNumber(row, column, quantity);
    }
    // Makes (row, its line) the edited line and recalculates it unless the
    // minute is recalculated at the end.
    void recalculateRow(int row, bool readAttachment)
    {
        edit_.Row = row;
        edit_.LineNumber = rowLine(row);
        // From this row on, line by line recalculation gives way to one of the whole minute.
        if (readAttachment && IsAttachmentLetter(rowFlags(row).at(AttachmentFlag))) {
            attachmentMet_ = true;
            recalcReplaced_ = true;
        }
        // Follows the move of Row and LineNumber, so that the remembered values belong to this
        // line.
        w_.RememberCurrentLineValues();
        if (!recalcReplaced_)
            w_.RecalculateCurrentMinuteLine();
    }
    double parentQuantity(int column) const;
    bool confirmZeroHeading(const QString& flags);
    GroupScope chooseScope();
    void copyToCompanions();
    void propagateToMembers(double formerQuantity, double quantity, bool allGroups);
    void cascadeLevels(int fromRow);
    void finish();
};

// The number in `column` of the parent row (level L - 1) of the edited row; 0 when none.
double GroupQuantityRun::parentQuantity(int column) const
{
    const int own = level(edit_.Row);
    if (levelColumn_ <= 0 || own <= 1)
        return 0;
    // Climbs until a row one level up is met. For levels 1, 2, 3, 3 the fourth row passes the
    // third and finds its parent in the second. A row without level, or a climb of more than one
    // level at once, means that there is no parent.
    int previous = own;
    for (int row = edit_.Row - 1; row >= 1; --row) {
        const int l = level(row);
        if (l == 0 || l < previous - 1)
            return 0;
        if (l == own - 1)
            return column > 0 ? sheet_.number(row, column) : 0;
        previous = l;
    }
    return 0;
}

bool GroupQuantityRun::confirmZeroHeading(const QString& flags)
{
    const QString prompt = Text(7467) + QLatin1Char('\r') + Text(7469) + QLatin1Char(' ') +
                           Text(QuantityPerUnitCaption) + QLatin1Char(' ') + Text(7470) + QStringLiteral("\r\r") +
                           Text(1706);
    // A line that is no group heading passes without a question.
    return flags.at(GroupMarkFlag) != GroupHeadingMark ||
           ui::MsgBox(prompt, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(7468)) == ui::vbYes;
}

GroupScope GroupQuantityRun::chooseScope()
{
    if (state_.Map.TheRowsAreShownGrouped) {
        recalcReplaced_ = true;
        return GroupScope::OneGroup;
    }
    // The same global text carries the offer into the dialog and the answer out of it, so it is
    // cleared before use.
    QString& reply = startup::G().DialogReply;
    reply.clear();
    const int flagsColumn = state_.Map.GetTheColFromField(SlotFreeField);
    // Two groups are offered when a heading directly follows this group's members; without the
    // flags column the search is left out.
    if (flagsColumn > 0)
        for (int row = edit_.Row + 1; row <= sheet_.rowCount() && rowKey(row).size() == 16; ++row) {
            const QChar mark = FreeFieldFlags(sheet_.text(row, flagsColumn)).at(GroupMarkFlag);
            if (mark == GroupHeadingMark)
                reply = QLatin1String(kAdjustOfferTwoGroups);
            if (mark != GroupMemberMark)
                break;
        }
    if (perUnitField_ >= 0)
        return GroupScope::OneGroup;
    // On a locked line the dialog opens only when another group follows, with a narrower offer;
    // otherwise one group is taken without asking.
    const bool locked = flagsColumn > 0 && settings_.Protection.GroupChangeIsLocked &&
                        FreeFieldFlags(sheet_.text(edit_.Row, flagsColumn)).at(LockFlag) == QLatin1Char('V');
    if (locked && reply == QLatin1String(kAdjustOfferTwoGroups))
        reply = QLatin1String(kAdjustOnlyTwoGroups);
    if (locked && reply != QLatin1String(kAdjustOnlyTwoGroups))
        return GroupScope::OneGroup;
    if (!(settings_.SecondEnvirWord & ScopeFromSecondWordBit))
        reply.clear();
    AdjustQty dialog;
    w_.RunModal(dialog);
    if (reply == QLatin1String(kAdjustAllGroups))
        return GroupScope::AllGroups;
    if (reply == QLatin1String(kAdjustOneRow))
        return GroupScope::OneRow;
    if (reply == QLatin1String(kAdjustOneGroup))
        return GroupScope::OneGroup;
    // Any other reply, such as an empty one, cancels.
    return GroupScope::Cancel;
}

// The head row's quantity into its companion lines, each recalculated.
void GroupQuantityRun::copyToCompanions()
{
    const int column = edit_.Column;
    const int headRow = edit_.Row;
    const int headLine = edit_.LineNumber;
    // Taken from the cell as it stands after the head's own recalculation.
    const double quantity = sheet_.number(headRow, column);
    for (int i = 1; i <= MaxCompanionRows && status(headRow + i) == CompanionRowStatus; ++i) {
        writeQuantity(edit_.TaskKey, headLine + i, field_, quantity, headRow + i, column);
        edit_.Row = headRow + i;
        edit_.LineNumber = headLine + i;
        w_.RememberCurrentLineValues();
        w_.RecalculateCurrentMinuteLine();
    }
    // The later steps of StoreTyped work from the head row again.
    edit_.Row = headRow;
    edit_.LineNumber = headLine;
}

// Works in three passes: attachments, ratios, quantities. Ratios must be stored while the members
// still hold their old quantities. A former heading of 4 and a member of 6 give 1.5, so a new
// heading of 10 makes the member 15.
void GroupQuantityRun::propagateToMembers(double formerQuantity, double quantity, bool allGroups)
{
    const int headRow = edit_.Row;
    const int headLine = edit_.LineNumber;
    // For all groups a heading passes as a member too, which lets the walk continue into the next
    // group.
    const auto isMember = [&](const QString& flags) {
        const QChar mark = flags.at(GroupMarkFlag);
        return mark == GroupMemberMark || (allGroups && mark == GroupHeadingMark);
    };
    const auto rowInBlock = [&](int i) { return !rowKey(headRow + i).isEmpty(); };
    // Done before any line is recalculated, so that the choice between single lines and the whole
    // minute is the same for all members.
    for (int i = 1; i <= MaxGroupMembers && rowInBlock(i); ++i)
        if (rowVisible(headRow + i) && IsAttachmentLetter(rowFlags(headRow + i).at(AttachmentFlag))) {
            attachmentMet_ = true;
            recalcReplaced_ = true;
        }
    if (perUnitField_ < 0)
        for (int i = 1; i <= MaxGroupMembers && rowInBlock(i); ++i) {
            const int row = headRow + i;
            if (!isMember(rowFlags(row)))
                break;
            // Hidden rows get no ratio, since the last pass gives them the quantity of the row
            // above.
            if (!rowVisible(row))
                continue;
            const double own = ReadMinuteLineField(table(), rowKey(row), rowLine(row), field_).toDouble();
            QString ratio = GroupRatioText(own, formerQuantity);
            WriteFieldInMinuteLine(table(), rowKey(row), rowLine(row), SlotEncodingFreeTextField, ratio);
        }
    bool writesStopped = false;
    double lastGiven = quantity;
    const int column = edit_.Column;
    for (int i = 1; i <= MaxGroupMembers && rowInBlock(i); ++i) {
        const int row = headRow + i;
        const QString key = rowKey(row);
        const int line = rowLine(row);
        if (!isMember(rowFlags(row)))
            break;
        // The default for rows that are not visible: below a visible member given 15, they get 15
        // too.
        double member = lastGiven;
        if (sameQuantity_) {
            member = quantity;
        } else if (rowVisible(row) && perUnitField_ >= 0) {
            member = quantity * ReadMinuteLineField(table(), key, line, perUnitField_).toDouble();
        } else if (rowVisible(row)) {
            QString ratio = ReadMinuteLineField(table(), key, line, SlotEncodingFreeTextField).toString().trimmed();
            // One message for the first missing ratio; from there on no quantity is written, while
            // the lines still go through recalculation.
            if (ratio.isEmpty() && !writesStopped) {
                ui::MsgBox(Text(4409), ui::vbExclamation);
                writesStopped = true;
            }
            if (!ratio.isEmpty())
                member = startup::RoundToDecimals(quantity * (ReadUserNumber(ratio) - GroupRatioOffset), digits_);
        }
        if (!writesStopped)
            writeQuantity(key, line, field_, member, row, column);
        lastGiven = member;
        // Attachments were already looked for in the first pass, hence false.
        recalculateRow(row, false);
    }
    edit_.Row = headRow;
    edit_.LineNumber = headLine;
}

void GroupQuantityRun::cascadeLevels(int fromRow)
{
    if (!inMinuteView())
        return;
    const int headRow = edit_.Row;
    const int headLine = edit_.LineNumber;
    const int quantityCol = quantityColumn();
    const int perUnitCol = perUnitColumn();
    // Holds the latest quantity of each level, so a row finds its parent's at its own level minus
    // one. From 10 at level 1, a level 2 row with 2 per unit gets 20, a level 3 row below it with
    // 0.5 gets 10, and a next level 2 row with 3 gets 30.
    std::array<double, DeepestLevel + 1> levels{};
    const int top = level(fromRow);
    if (top >= 1 && top <= DeepestLevel && quantityCol > 0)
        levels[std::size_t(top)] = sheet_.number(fromRow, quantityCol);
    int previous = top;
    for (int row = fromRow + 1; row <= sheet_.lastRow(); ++row) {
        const int line = rowLine(row);
        const int l = level(row);
        // The subtree ends at a line number outside the normal lines, at a level not deeper than
        // the starting row, or at a jump of more than one level.
        if (line < 1 || line >= LineNumberBound || l <= top || l > previous + 1)
            break;
        previous = l;
        // Deeper than the array can hold: the row is passed over, but its level still counts for
        // the jump test.
        if (l > DeepestLevel)
            continue;
        const double perUnit = perUnitCol > 0 ? sheet_.number(row, perUnitCol) : 0;
        const double quantity = perUnit * levels[std::size_t(l - 1)];
        writeQuantity(rowKey(row), line, SlotQuantity, quantity, row, quantityCol);
        // A hidden row is written without being recalculated itself, so the whole minute has to
        // be.
        if (sheet_.rowHidden(row))
            recalcReplaced_ = true;
        else
            recalculateRow(row, true);
        levels[std::size_t(l)] = quantity;
    }
    edit_.Row = headRow;
    edit_.LineNumber = headLine;
}

void GroupQuantityRun::finish()
{
    if (recalcReplaced_) {
        // Marking precedes the recalculation.
        if (attachmentMet_)
            estimatefile::MarkWorkbooksToBeCalculated(w_.MinuteDatabase(), state_.TaskCurrentlyOpen);
        w_.RecalculateOpenMinute();
    }
}

void GroupQuantityRun::StoreTyped(QString& text)
{
    // The parent's number in the edited column, needed at the end to work the quantity per unit
    // back.
    const double parent = perUnitField_ >= 0 ? parentQuantity(edit_.Column) : 0;
    const std::optional<double> typed = CheckTypedMinuteNumber(sheet_, text);
    if (!typed) {
        text = edit_.PreviousText;
        return;
    }
    if (*typed > HighestQuantity || *typed < LowestQuantity) {
        ui::MsgBox(Text(5569), ui::vbExclamation);
        text = edit_.PreviousText;
        return;
    }
    const QString flagsBefore =
        FreeFieldFlags(ReadMinuteLineField(table(), edit_.TaskKey, edit_.LineNumber, SlotFreeField));
    // A heading set to zero asks first, in the grouped display without level or per unit columns.
    // The test rounds to 4 decimals, so 0.00004 counts as zero.
    if (state_.Map.TheRowsAreShownGrouped && levelColumn_ <= 0 && !inNomenclature() &&
        startup::RoundToDecimals(*typed, TypedQuantityDigits) == 0 && perUnitField_ < 0 &&
        !confirmZeroHeading(flagsBefore)) {
        text = edit_.PreviousText;
        return;
    }
    // Read before the new quantity overwrites it: the ratios are built on it, and a cancelled
    // dialog puts it back.
    const double former = ReadMinuteLineField(table(), edit_.TaskKey, edit_.LineNumber, field_).toDouble();
    const double quantity = startup::RoundToDecimals(*typed, digits_);
    text = InUserNotation(quantity);
    writeQuantity(edit_.TaskKey, edit_.LineNumber, field_, quantity, edit_.Row, edit_.Column);
    QString noRatio;
    // A line with a typed quantity drops its stored ratio.
    WriteFieldInMinuteLine(table(), edit_.TaskKey, edit_.LineNumber, SlotEncodingFreeTextField, noRatio);
    w_.RecalculateCurrentMinuteLine();
    if (edit_.EditWasCancelled)
        text = edit_.PreviousText;
    const QString flags = FreeFieldFlags(ReadMinuteLineField(table(), edit_.TaskKey, edit_.LineNumber, SlotFreeField));
    if (state_.Map.ThereAreRowInColsShown && !inNomenclature() && status(edit_.Row) == HeadRowStatus)
        copyToCompanions();
    if (flags.at(GroupMarkFlag) == GroupHeadingMark && !inNomenclature() && levelColumn_ <= 0) {
        const GroupScope scope = chooseScope();
        if (scope == GroupScope::Cancel) {
            // The heading line and the totals computed from it go back to the former quantity.
            text = edit_.PreviousText;
            writeQuantity(edit_.TaskKey, edit_.LineNumber, field_, former, edit_.Row, edit_.Column);
            w_.RecalculateCurrentMinuteLine();
            w_.ShowMinuteTotals();
            return;
        }
        if (scope != GroupScope::OneRow)
            propagateToMembers(former, quantity, scope == GroupScope::AllGroups);
    } else if (levelColumn_ > 0 && !situationColumns_ && perUnitField_ >= 0) {
        cascadeLevels(edit_.Row);
    }
    if (parent != 0) {
        // A typed 30 under a parent of 10 gives 3 per unit. The parent is nonzero only when a per
        // unit column exists, so the test guards both the division and the field.
        const double perUnit = startup::RoundToDecimals(*typed / parent, digits_);
        writeQuantity(edit_.TaskKey, edit_.LineNumber, perUnitField_, perUnit, edit_.Row, perUnitColumn());
    }
    finish();
}

// The opposite direction to StoreTyped: the quantity is derived from the parent and the typed
// quantity per unit.
void GroupQuantityRun::FollowPerUnit(double perUnit, QString& text)
{
    if (!inMinuteView() || situationColumns_)
        return;
    const int quantityField = substituteField_ > 0 ? substituteField_ : int(SlotQuantity);
    const int quantityCol = quantityColumn();
    if (levelColumn_ <= 0) {
        // Climbs through member rows to their heading: a heading of 10 and 2.5 per unit give 25. A
        // row that is neither stops the search and leaves the quantity as it was.
        for (int row = edit_.Row; row >= 1; --row) {
            const QChar mark = rowFlags(row).at(GroupMarkFlag);
            if (mark == GroupHeadingMark) {
                const double heading = ReadMinuteLineField(table(), rowKey(row), rowLine(row), SlotQuantity).toDouble();
                writeQuantity(edit_.TaskKey, edit_.LineNumber, quantityField, heading * perUnit, edit_.Row,
                              state_.Map.GetTheColFromField(quantityField));
                w_.RecalculateCurrentMinuteLine();
                break;
            }
            if (mark != GroupMemberMark)
                break;
        }
    } else if (level(edit_.Row) > 1) {
        const double parent = parentQuantity(quantityCol);
        writeQuantity(edit_.TaskKey, edit_.LineNumber, SlotQuantity, parent * perUnit, edit_.Row, quantityCol);
        w_.RecalculateCurrentMinuteLine();
        // Follows the write above, because the rows below multiply by the quantity now in this
        // row's cell.
        cascadeLevels(edit_.Row);
    }
    finish();
    if (edit_.EditWasCancelled)
        text = edit_.PreviousText;
}

} // namespace

QString GroupRatioText(double member, double heading)
{
    // With a zero heading the member's own quantity serves as the ratio, which avoids dividing by
    // zero.
    const double ratio = (heading == 0 ? member : member / heading) + GroupRatioOffset;
    // Cutting to 10 characters shortens the decimals first: 12345.678901 becomes 12345.6789. When
    // the cut falls right after the point, as in 123456789.5, the point left at the end is removed
    // below.
    QString text = QString::number(ratio, 'f', 6).replace(QLatin1Char(','), QLatin1Char('.')).left(RatioTextLength);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void StoreTypedQuantity(MinuteStoreWindow& window, int field, QString& text)
{
    // A new run for each typed value, so the recalculation and attachment marks start out false.
    GroupQuantityRun(window, field).StoreTyped(text);
}

void FollowTypedQuantityPerUnit(MinuteStoreWindow& window, double perUnit, QString& text)
{
    // The field given here plays no part in the choice of target: FollowPerUnit picks the
    // substitution field or SlotQuantity itself.
    GroupQuantityRun(window, SlotQuantity).FollowPerUnit(perUnit, text);
}

} // namespace minute
