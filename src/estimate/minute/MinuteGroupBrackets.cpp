/*
 * Draws the group structure of the minute from the numbers in the level column, and letters each
 * group's header row according to its level. DrawMinuteGroupBrackets is the entry: it saves the
 * sheet's state, clears old lines when the rows were not just written, lets BracketPass walk the
 * rows, then styles the headers and restores the state. The columns come from BracketColumnsOf,
 * where a value below 1 means not shown. Bracket lines are recognised by their object name alone,
 * which ties drawing and removal together.
 */
#include "estimate/minute/MinuteGroupBrackets.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <array>

namespace minute {

namespace {

constexpr int MaxGroupLevel = 9;
constexpr sheet::Color BracketColour = 0x006000;
// Widths in twips, 20 to the point: 0.75 point here and 2.25 points for the heavy line.
constexpr int ThinBracketTwips = 15;
constexpr int HeavyBracketTwips = 45;
// Fractions of the level column's width: level 1 stands at 0.08 and level 9 at 0.72, so a tick
// ending at 0.76 still has some length at the deepest level.
constexpr double LevelStep = 0.08;
constexpr double TickEnd = 0.76;
constexpr double LongestBracketPiece = 100;
// Bracket lines carry this name, so that a redraw removes them and no other object.
const QString BracketObjectName = QStringLiteral("GroupBracket");

// Lettering of a group's header row; sizeAdded is in points, on top of the view's font size.
struct HeaderStyle {
    int sizeAdded;
    bool bold;      // level, quantity and companion cells
    bool underline; // with bold, on the description cell
    bool italic;    // the description cell, when not bold
    sheet::Color colour;
};

// Header style of levels 1..9.
constexpr std::array<HeaderStyle, MaxGroupLevel> HeaderStyles{{
    {2, true, true, false, 0x006000},
    {2, true, false, false, 0x006000},
    {2, false, false, true, 0x006000},
    {1, true, true, false, 0x00C000},
    {1, true, false, false, 0x00C000},
    {1, false, false, true, 0x00C000},
    {0, true, true, false, 0x00F000},
    {0, true, false, false, 0x00F000},
    {0, false, false, true, 0x00F000},
}};

// One walk down the rows that remembers, per level, where the open group started and where the
// level was last seen. It holds references, so the sheet and the columns must outlive it.
class BracketPass {
public:
    BracketPass(sheet::Sheet& sheet, const GroupBracketColumns& columns) : sheet_(sheet), c_(columns) {}

    // The level shown in row r; an unreadable cell repeats the previous row's level.
    int Level(int row, int previous) const
    {
        const sheet::Value value = sheet_.value(row, c_.LevelColumn);
        if (value.isError() || value.isText())
            return previous;
        return int(sheet_.number(row, c_.LevelColumn));
    }

    // The middle of row r is at r - 0.5. With levels 1, 2, 2, 3, 3, 2, 0 in rows 1 to 7, row 6
    // closes level 3 with a line from 2.5 to 4.5, and row 7 closes level 2 with one from 0.5 to
    // 5.5. Level 1, the first of the block, gets ticks but no vertical line.
    void Draw(int firstRow, int lastRow)
    {
        int previous = 0;
        // Goes one row past the range, so that a group still open at lastRow can be closed by the
        // level that follows.
        for (int r = firstRow; r <= lastRow + 1; ++r) {
            int level = Level(r, previous);
            // A level outside 0 to 9 would index past the arrays; the row is skipped and the next
            // one is compared with level 0.
            if (level < 0 || level > MaxGroupLevel) {
                blockLevel_ = 0;
                previous = 0;
                continue;
            }
            if (level > 0) {
                last_[std::size_t(level)] = r;
                if (blockLevel_ == 0)
                    blockLevel_ = level;
            }
            // One step deeper opens a group at this row. A jump such as 1 to 3 opens none, and a
            // drop closes the levels left behind.
            if (level == previous + 1)
                start_[std::size_t(level)] = r;
            else if (level != previous)
                CloseDeeperThan(previous, level < previous ? level : 1);
            // Set again because closing may have reset the arrays.
            last_[std::size_t(level)] = r;
            if (level == 0)
                Reset();
            // The tick is heavy when the next row is one level deeper, which makes this row a
            // header. Companion rows and the extra row after the range get none.
            if (level > 0 && r <= lastRow && sheet_.text(r, c_.StatusColumn) != QLatin1String("H"))
                Line(X(level), r - 0.5, c_.LevelColumn - 1 + TickEnd, r - 0.5,
                     Level(r + 1, level) == level + 1 ? HeavyBracketTwips : ThinBracketTwips);
            previous = level;
        }
    }

private:
    double X(int level) const { return c_.LevelColumn - 1 + LevelStep * level; }

    void Reset()
    {
        start_.fill(0);
        last_.fill(0);
        blockLevel_ = 0;
    }

    void CloseDeeperThan(int from, int target)
    {
        for (int j = from; j > target; --j) {
            // Reaching the block's first level means that the whole block is finished.
            if (j <= blockLevel_) {
                Reset();
                return;
            }
            // 0 marks a level that was jumped over or already closed.
            if (start_[std::size_t(j)] < 1)
                continue;
            const double end = last_[std::size_t(j)] - 0.5;
            // Runs from the middle of the row above the group's first row to the middle of its
            // last row, in pieces of at most 100 rows: start 2 and last 250 give 0.5 to 100.5,
            // 100.5 to 200.5 and 200.5 to 249.5.
            for (double y = start_[std::size_t(j)] - 1.5; y < end; y += LongestBracketPiece)
                Line(X(j), y, X(j), std::min(y + LongestBracketPiece, end), ThinBracketTwips);
            start_[std::size_t(j)] = 0;
        }
    }

    void Line(double x1, double y1, double x2, double y2, int weight)
    {
        sheet::DrawingObject line;
        line.kind = sheet::DrawingObject::Kind::Line;
        line.name = BracketObjectName;
        line.x1 = x1;
        line.y1 = y1;
        line.x2 = x2;
        line.y2 = y2;
        line.lineColor = BracketColour;
        line.lineStyle = 1;
        line.lineWeight = weight;
        sheet_.addObject(line);
    }

    sheet::Sheet& sheet_;
    const GroupBracketColumns& c_;
    std::array<int, MaxGroupLevel + 1> start_{};
    std::array<int, MaxGroupLevel + 1> last_{};
    int blockLevel_ = 0;
};

// The lines 1 onward of the task shown around the active cell.
std::pair<int, int> TaskLinesAroundActiveCell(const sheet::Sheet& sheet)
{
    // Walks up and down from the active row until the key changes or the line number drops out.
    // From a line numbered 0 the range comes out empty, with last below first.
    const int active = sheet.activeCell().row;
    const QString key = sheet.text(active, TaskKeyColumn);
    int first = 1;
    for (int r = active; r >= 1; --r)
        if (sheet.text(r, TaskKeyColumn) != key || sheet.number(r, LineNumberSheetColumn) < 1) {
            first = r + 1;
            break;
        }
    const int lastUsed = sheet.lastRow();
    int last = lastUsed;
    for (int r = active; r <= lastUsed; ++r)
        if (sheet.text(r, TaskKeyColumn) != key || sheet.number(r, LineNumberSheetColumn) == 0) {
            last = r - 1;
            break;
        }
    return {first, last};
}

std::vector<int> ShownStyledColumns(const GroupBracketColumns& c)
{
    std::vector<int> columns{c.LevelColumn};
    for (int column : {c.DescriptionColumn, c.QuantityColumn, c.CompanionColumn})
        if (column > 0)
            columns.push_back(column);
    return columns;
}

// Fonts back to plain, then each line's own description fonts from its attributes.
void ResetGroupFonts(sheet::Sheet& sheet, const GroupBracketColumns& c, int firstRow, int lastRow)
{
    for (int column : ShownStyledColumns(c))
        sheet.modifyFormat({firstRow, column, lastRow, column}, [&](sheet::CellFormat& f) {
            // Sizes are stored in twentieths of a point, so 10 points become 200.
            f.font.bold = f.font.italic = f.font.underline = false;
            f.font.color = 0;
            f.font.size = c.FontSize * 20;
        });
    if (c.DescriptionColumn < 1)
        return;
    for (int r = firstRow; r <= lastRow; ++r) {
        // A companion row still showing is skipped, since DrawMinuteGroupBrackets hides it at the
        // end.
        if (sheet.text(r, c.StatusColumn) == QLatin1String("H") && !sheet.rowHidden(r))
            continue;
        // Padded to 10 characters so that positions 4 to 6 exist even in a short text; without the
        // column all three attributes come out plain.
        const QString attributes =
            c.AttributesColumn > 0 ? sheet.text(r, c.AttributesColumn).leftJustified(10).left(10) : QString(10, ' ');
        sheet.modifyFormat(sheet::Range::cell(r, c.DescriptionColumn), [&](sheet::CellFormat& f) {
            f.font.italic = attributes[4] == QLatin1Char('X');
            f.font.bold = attributes[5] == QLatin1Char('X');
            f.font.underline = attributes[6] == QLatin1Char('X');
        });
    }
}

void StyleHeaders(sheet::Sheet& sheet, const GroupBracketColumns& c, int firstRow, int lastRow)
{
    const QString fontName = sheet.workbook().formats().at(0).font.name;
    for (int r = lastRow; r >= firstRow; --r) {
        const int level = int(sheet.number(r, c.LevelColumn));
        // A header is a row followed by one exactly one level deeper, so the last row of the range
        // looks at the row after it.
        if (level < 1 || level > MaxGroupLevel || int(sheet.number(r + 1, c.LevelColumn)) != level + 1)
            continue;
        const HeaderStyle& style = HeaderStyles[std::size_t(level - 1)];
        for (int column : ShownStyledColumns(c)) {
            const bool description = column == c.DescriptionColumn;
            sheet.modifyFormat(sheet::Range::cell(r, column), [&](sheet::CellFormat& f) {
                f.font.name = fontName;
                // Level 1 in a 10 point view gives (10 + 2) * 20 = 240, that is 12 points.
                f.font.size = (c.FontSize + style.sizeAdded) * 20;
                f.font.bold = style.bold;
                f.font.italic = description && style.italic;
                f.font.underline = description && style.underline;
                f.font.strikeout = f.font.outline = f.font.shadow = false;
                f.font.color = style.colour;
            });
        }
    }
}

} // namespace

GroupBracketColumns BracketColumnsOf(const ColumnMap& map, int slot, const QString& viewLetter)
{
    GroupBracketColumns c;
    c.ViewLetter = viewLetter;
    c.LevelColumn = map.SHAREDColGroupStructure;
    c.CompanionColumn = map.CompanionColumn;
    c.DescriptionColumn = std::max(0, map.GetTheColFromField(SlotDescription));
    c.QuantityColumn = std::max(0, map.GetTheColFromField(SlotQuantity));
    c.StatusColumn = map.TheIndexForGroupedStatus;
    c.AttributesColumn = map.GetTheColFromField(SlotFreeField);
    c.FontSize = startup::G().Estimates.ViewFontSizes[std::size_t(slot)];
    return c;
}

void RemoveGroupBracketObjects(sheet::Sheet& sheet, int firstRow, int lastRow)
{
    // Protection stays off on return; DrawMinuteGroupBrackets saves and restores it around its own
    // call.
    sheet.setProtected(false);
    // Ids are gathered first, since deleting would change the list being walked.
    std::vector<int> ids;
    for (const sheet::DrawingObject& o : sheet.objects())
        if (o.name == BracketObjectName && std::min(o.y1, o.y2) >= firstRow - 1 && std::max(o.y1, o.y2) <= lastRow + 1)
            ids.push_back(o.id);
    for (int id : ids)
        sheet.deleteObject(id);
}

void DrawMinuteGroupBrackets(sheet::Sheet& sheet, const GroupBracketColumns& columns, bool laidOut, int& firstRow,
                             int& lastRow)
{
    const bool minuteView = columns.ViewLetter == QLatin1String("M") || columns.ViewLetter == QLatin1String("H");
    if (!minuteView || columns.LevelColumn < 1)
        return;
    sheet::Workbook& book = sheet.workbook();
    // What is saved here is put back by the last three statements, so nothing in between may
    // return early.
    const bool wasProtected = sheet.isProtected();
    const bool repaint = book.repaint();
    const sheet::Selection selection = sheet.selection();
    book.setRepaint(false);
    sheet.setProtected(false);
    if (!laidOut) {
        // Old lines go before new ones are drawn: they share one name, and a later removal would
        // take the new ones too.
        std::tie(firstRow, lastRow) = TaskLinesAroundActiveCell(sheet);
        RemoveGroupBracketObjects(sheet, firstRow, lastRow);
    }
    BracketPass(sheet, columns).Draw(firstRow, lastRow);
    // Reset comes before StyleHeaders, as the other order would flatten the headers again.
    if (!laidOut)
        ResetGroupFonts(sheet, columns, firstRow, lastRow);
    StyleHeaders(sheet, columns, firstRow, lastRow);
    if (!laidOut && lastRow >= firstRow) {
        // Heights depend on the fonts, so the refit follows both font steps.
        sheet.autoFitRows(firstRow, lastRow);
        for (int r = firstRow; r <= lastRow; ++r)
            if (sheet.text(r, columns.StatusColumn) == QLatin1String("H") && !sheet.rowHidden(r))
                sheet.setRowHidden(r, r, true);
    }
    sheet.setProtected(wasProtected);
    sheet.setSelection(selection);
    book.setRepaint(repaint);
}

} // namespace minute
