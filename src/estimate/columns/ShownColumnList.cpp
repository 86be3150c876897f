/*
 * Builds the ordered list of field and kind columns for the sheet, and turns a drop on that list
 * back into positions and locations. FillShownColumnList places the items, gives them letters,
 * then compares these with the previous list to move the letters in the formulas. DropOnShownList
 * changes the work copies but not the items, so the list has to be filled again before the next
 * drop. Fields are ordered by PositionOfField, and a kind column standing after a field has a
 * location two above that field's position.
 */
#include "estimate/columns/ShownColumnList.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace columns {

using startup::Text;

namespace {

// Sheet columns A to C hold the minute sheet's keys.
constexpr int KeyColumnCount = 3;
constexpr int SupplySubColumns = 4;
constexpr int LabourSubColumns = 3;
constexpr std::array<int, SupplySubColumns> SupplySubRowTexts{725, 724, 726, 721};
constexpr std::array<int, LabourSubColumns> LabourSubRowTexts{727, 728, 722};
// Slots never offered in the available list.
constexpr std::array<int, 6> NeverOfferedSlots{0, 25, 29, 32, 33, 35};
constexpr int LastOfferedSlot = 94;
// Positions of shown slots that make the letters followed.
constexpr int LastFollowedPosition = 499;

// Two digits, padded with a zero; a labour code is counted from minute::HourKindCodeBase, so base
// + 7 gives "07".
QString KindNumber(qint16 code)
{
    return QStringLiteral("%1").arg(IsLabourKind(code) ? code - minute::HourKindCodeBase : code, 2, 10,
                                    QLatin1Char('0'));
}

bool IsLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           c.isDigit();
}

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Columns marked DroppedPosition are passed over, which lets a caller take the moved column out of
// the count first. Gives 0 when no column has a position.
qint16 HighestPosition(const ColumnSet& columns)
{
    qint16 highest = 0;
    for (const ColumnDefinition& d : columns)
        if (d.PositionOfField != DroppedPosition)
            highest = std::max(highest, d.PositionOfField);
    return highest;
}

void AddKindItems(std::vector<ShownItem>& items, int estimateSlot, const KindColumnWork& kinds, int j)
{
    const qint16 code = kinds.code(j);
    items.push_back({ShownItemKind::KindHeader, -1, j, -1, code, KindHeaderText(estimateSlot, code), QString()});
    for (int k = 0; k < SubColumnsOfKind(code); ++k)
        items.push_back({ShownItemKind::KindSubRow, -1, j, k, code, KindSubRowText(code, k), QString()});
}

std::vector<ShownItem> PlaceShownItems(DefinerWork& work, int estimateSlot)
{
    const std::vector<int> slotAt = minute::CompactColumnPositions(work.ColumnWork);
    KindColumnWork& kinds = work.Kinds;
    std::array<bool, KindColumnCount> placed{};
    std::vector<ShownItem> items;
    const auto place = [&](int j, qint16 location) {
        placed[std::size_t(j)] = true;
        kinds.location(j) = location;
        AddKindItems(items, estimateSlot, kinds, j);
    };
    // Kind columns with code 0 hold no kind: they count as placed at once, so no later loop adds
    // items for them.
    for (int j = 0; j < KindColumnCount; ++j) {
        if (kinds.code(j) == 0) {
            placed[std::size_t(j)] = true;
            kinds.location(j) = 0;
        }
    }
    // At most one kind column opens the list; the break leaves a second one with the same location
    // to the loops below.
    for (int j = 0; j < KindColumnCount; ++j)
        if (!placed[std::size_t(j)] && kinds.location(j) == LocationFirst) {
            place(j, LocationFirst);
            break;
        }
    const auto& dictionary = startup::G().MinuteFieldDictionary;
    // Positions count from 1. A kind column with location p + 2 follows the field at position p:
    // location 6 puts it after field 4, just before field 5. Kind columns sharing a location keep
    // their index order.
    for (std::size_t p = 1; p < slotAt.size(); ++p) {
        const int slot = slotAt[p];
        items.push_back({ShownItemKind::Field, slot, -1, -1, 0, dictionary[std::size_t(slot)].FieldCaption, QString()});
        for (int j = 0; j < KindColumnCount; ++j)
            if (!placed[std::size_t(j)] && kinds.location(j) == qint16(p + 2))
                place(j, qint16(p + 2));
    }
    // A location that matched no field puts the kind column at the end, and a distinct value is
    // written back for each index.
    for (int j = 0; j < KindColumnCount; ++j)
        if (!placed[std::size_t(j)])
            place(j, qint16(LocationAfterLast + j));
    // Headers take no sheet column, so they are subtracted from the running index. With a header
    // at index 0, the sub-row at index 1 gets 1 + 1 - 1 + 3 = 4, column D.
    int headers = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Kind == ShownItemKind::KindHeader)
            ++headers;
        else
            items[i].Letter = startup::ColumnNumberToLetters(int(i) + 1 - headers + KeyColumnCount);
    }
    return items;
}

bool LettersAreFollowed(const ColumnSet& columns)
{
    return std::any_of(columns.begin(), columns.end(), [](const ColumnDefinition& d) {
        return d.PositionOfField >= 1 && d.PositionOfField <= LastFollowedPosition &&
               (!d.ColumnFormula.isEmpty() || !d.FormulaOnGroups.isEmpty());
    });
}

void FollowLetters(ColumnSet& columns, const std::vector<ShownItem>& previous, const std::vector<ShownItem>& items)
{
    // All moves are gathered before any formula is touched, so that a swap such as D to E and E to
    // D is applied in one go. An empty previous list gives no moves.
    std::map<QString, QString> moves;
    for (const ShownItem& old : previous) {
        if (old.Letter.isEmpty())
            continue;
        for (const ShownItem& now : items)
            if (now.identity() == old.identity() && !now.Letter.isEmpty() && now.Letter != old.Letter)
                moves[old.Letter.toUpper()] = now.Letter.toUpper();
    }
    if (moves.empty())
        return;
    for (ColumnDefinition& d : columns) {
        for (QString* formula : {&d.ColumnFormula, &d.FormulaOnGroups}) {
            if (formula->isEmpty())
                continue;
            // The formula is stored only when a letter moved; otherwise it keeps its whole-column
            // references as written.
            const LetterRewrite rewrite = RewriteFormulaLetters(*formula, moves);
            if (rewrite.Changed)
                *formula = rewrite.Formula;
        }
    }
}

int SlotOfItem(const std::vector<ShownItem>& items, int index)
{
    return index >= 0 && index < int(items.size()) && items[std::size_t(index)].Kind == ShownItemKind::Field
               ? items[std::size_t(index)].Slot
               : -1;
}

} // namespace

// Built from the slot or from the kind code and sub-column, never from the place in the list, so
// an item can be matched after a reorder: slot 12 gives "F12", sub-column 0 of kind 5 gives
// "K5.0".
QString ShownItem::identity() const
{
    if (Kind == ShownItemKind::Field)
        return QStringLiteral("F%1").arg(Slot);
    return QStringLiteral("K%1.%2").arg(KindCode).arg(SubColumn);
}

int SubColumnsOfKind(qint16 code)
{
    return IsLabourKind(code) ? LabourSubColumns : SupplySubColumns;
}

QString KindHeaderText(int estimateSlot, qint16 code)
{
    const auto& e = startup::G().Estimates;
    const std::size_t s = std::size_t(estimateSlot);
    if (!IsLabourKind(code))
        return Text(662) + QLatin1Char(' ') + KindNumber(code) + QStringLiteral("] ") +
               e.SupplyKindNames[s][std::size_t(code)];
    const QString name = e.HoursRateNames[s][std::size_t(code - minute::HourKindCodeBase)];
    // A labour name may carry its own bracketed prefix. It is cut off up to the first "]" and
    // replaced by the standard one, so "[x] Mason" keeps only "Mason"; a name without a bracket is
    // used whole.
    const qsizetype bracket = name.indexOf(QLatin1Char(']'));
    if (bracket < 0)
        return QStringLiteral("[MO type ") + KindNumber(code) + QStringLiteral("] ") + name;
    return Text(683) + QLatin1Char(' ') + KindNumber(code) + QStringLiteral("] ") + name.mid(bracket + 1).trimmed();
}

// k must lie below SubColumnsOfKind(code), as it indexes the text table directly.
QString KindSubRowText(qint16 code, int k)
{
    const bool labour = IsLabourKind(code);
    const int entry = labour ? LabourSubRowTexts[std::size_t(k)] : SupplySubRowTexts[std::size_t(k)];
    return QStringLiteral("  ") + Text(labour ? 682 : 661) + QLatin1Char(' ') + KindNumber(code) + Text(entry);
}

std::vector<int> AvailableFieldSlots(const ColumnSet& columns)
{
    std::vector<int> slots;
    for (int i = 0; i <= LastOfferedSlot; ++i)
        if (columns[std::size_t(i)].PositionOfField == 0 &&
            std::find(NeverOfferedSlots.begin(), NeverOfferedSlots.end(), i) == NeverOfferedSlots.end())
            slots.push_back(i);
    return slots;
}

std::vector<ShownItem> FillShownColumnList(DefinerWork& work, int estimateSlot, const std::vector<ShownItem>& previous)
{
    // Decided before PlaceShownItems, which compacts the positions this test reads.
    const bool follow = LettersAreFollowed(work.ColumnWork);
    std::vector<ShownItem> items = PlaceShownItems(work, estimateSlot);
    if (follow)
        FollowLetters(work.ColumnWork, previous, items);
    return items;
}

void PositionsFromShownList(ColumnSet& columns, const std::vector<ShownItem>& items)
{
    for (ColumnDefinition& d : columns)
        d.PositionOfField = 0;
    // Kind lines use up numbers too: a field, a header with four sub-rows and another field give
    // positions 1 and 7. The gaps disappear at the next compaction.
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].Kind == ShownItemKind::Field)
            columns[std::size_t(items[k].Slot)].PositionOfField = qint16(k + 1);
}

QString CollapseWholeColumnReferences(const QString& formula)
{
    // The backreference requires the same letters and "$" marks on both sides: "$D1:$D65536"
    // becomes "$D2", while "$D1:D65536" stays. The lookarounds stop a match from starting inside a
    // longer word or ending inside a longer row number.
    static const QRegularExpression wholeColumn(
        QStringLiteral("(?<![A-Za-z0-9$])(\\$?[A-Za-z]{1,3}\\$?)1:\\1(65536|1048576)(?![0-9])"));
    QString text;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : wholeColumn.globalMatch(formula)) {
        text += formula.mid(done, m.capturedStart() - done) + m.captured(1) + QLatin1Char('2');
        done = m.capturedEnd();
    }
    return text + formula.mid(done);
}

LetterRewrite RewriteFormulaLetters(const QString& formula, const std::map<QString, QString>& moves)
{
    // Keys of moves must be upper case, as the lookup below uppercases the letters it finds. With
    // D and E swapped, "D2*E2+D20" becomes "E2*D2+D20"; replaced text is not scanned again, so E2
    // does not turn back into D2.
    const QString text = CollapseWholeColumnReferences(formula);

    LetterRewrite result;
    const qsizetype n = text.size();
    bool inString = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // Quoted text is copied unchanged by the scan. A doubled quote inside a string flips the
        // flag twice and leaves it as it was.
        if (c == QLatin1Char('"'))
            inString = !inString;
        const bool starts = !inString && IsAsciiLetter(c) && (i == 0 || !IsLetterOrDigit(text.at(i - 1)));
        if (!starts) {
            result.Formula += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && IsAsciiLetter(text.at(end)))
            ++end;
        // The 2 must end the reference: D2 qualifies, D20 and D2x do not.
        const bool rowTwo =
            end < n && text.at(end) == QLatin1Char('2') && (end + 1 >= n || !IsLetterOrDigit(text.at(end + 1)));
        const auto move = rowTwo ? moves.find(text.mid(i, end - i).toUpper()) : moves.end();
        if (move != moves.end()) {
            result.Formula += move->second + QLatin1Char('2');
            result.Changed = true;
            i = end + 1;
        } else {
            result.Formula += text.mid(i, end - i);
            i = end;
        }
    }
    return result;
}

// items must be the list last filled from this work, since indexes, slots and positions are taken
// to agree.
bool DropOnShownList(DefinerWork& work, const std::vector<ShownItem>& items, int dragged, int target)
{
    const int count = int(items.size());
    if (dragged < 0 || dragged >= count)
        return false;
    if (target >= 0 && target < count && items[std::size_t(target)].Kind != ShownItemKind::Field)
        return false;
    // Dropping on the last item means the end, as does an index past it. The kind test above comes
    // first, so a kind line in last place still refuses the drop.
    if (target >= count - 1)
        target = -1;
    ColumnSet& columns = work.ColumnWork;
    const ShownItem& source = items[std::size_t(dragged)];
    if (source.Kind != ShownItemKind::Field) {
        // Any line of a kind moves the whole kind column. With the target field at position 5 the
        // location becomes 6, which places it after field 4; at the end, c is one past the highest
        // position.
        const int c =
            target < 0 ? HighestPosition(columns) + 1 : columns[std::size_t(SlotOfItem(items, target))].PositionOfField;
        const int j = FindKindColumn(work.Kinds, source.KindCode);
        if (j < 0)
            return false;
        work.Kinds.location(j) = qint16(std::max(c + 1, int(LocationFirst)));
        return true;
    }
    if (target == dragged)
        return false;
    ColumnDefinition& moved = columns[std::size_t(source.Slot)];
    if (target < 0) {
        // Marked as dropped first, so that its own old position does not count in HighestPosition.
        moved.PositionOfField = DroppedPosition;
        moved.PositionOfField = qint16(HighestPosition(columns) + 1);
        return true;
    }
    moved.PositionOfField = DroppedPosition;
    ColumnDefinition& onto = columns[std::size_t(SlotOfItem(items, target))];
    const qint16 a = onto.PositionOfField;
    // For neighbours the target steps down to a - 1 and escapes the shift below. With X, Y, Z at
    // 1, 2, 3, dropping X on Y gives Y 1, X 3, Z 4.
    const bool rightBelow = target == dragged + 1;
    if (rightBelow)
        onto.PositionOfField = qint16(a - 1);
    for (ColumnDefinition& d : columns)
        if (d.PositionOfField != DroppedPosition && d.PositionOfField >= a)
            ++d.PositionOfField;
    // Kind columns passed over by the move must keep their place among the other fields. Moving a
    // field down leaves one field fewer before them, so their location drops by 1; moving it up
    // adds 1.
    std::array<bool, KindColumnCount> shifted{};
    const int from = target > dragged ? dragged + 1 : target + 1;
    const int to = target > dragged ? target - 1 : dragged;
    for (int i = from; i <= to; ++i) {
        const ShownItem& item = items[std::size_t(i)];
        if (item.Kind != ShownItemKind::KindHeader || shifted[std::size_t(item.KindColumn)])
            continue;
        shifted[std::size_t(item.KindColumn)] = true;
        work.Kinds.location(item.KindColumn) += target > dragged ? -1 : 1;
    }
    // Without a swap the column takes the target's old position, freed by the shift: X dropped on
    // Z in X, Y, Z gives Y 2, X 3, Z 4.
    moved.PositionOfField = rightBelow ? qint16(a + 1) : a;
    return true;
}

} // namespace columns
