/*
 * Keeps the fonts and highlighter mark of a minute line as single characters in its FreeField, and
 * turns them into cell formats on the sheet. ChangeLineAttributes rewrites the stored text through
 * a callback, and WithFonts and WithMark build such a text; DisplayAttribs reads it back and has
 * an AttributePainter format the rows. Both ends rely on AttributeText, whose fixed 10 characters
 * make indexing by position valid. A record is found through the task key and line number in the
 * row's own cells, so those must be filled in first.
 */
#include "estimate/minute/MinuteLineAttributes.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <optional>

namespace minute {

namespace {

constexpr int AttributeLength = 10;
constexpr int ItalicPosition = 4; // 0-based positions of the 10 characters
constexpr int MarkPosition = 7;
constexpr int GroupCodePosition = 2;
// A column must be wider than this to end the painted band; a width of exactly 99 does not count.
constexpr int NarrowestPaintedColumn = 99;
constexpr sheet::Color PlainHeadColour = 0xB2B2B2;
constexpr sheet::Color PlainGroupedColour = 0xE5E5E5;

struct MarkColours {
    QChar letter;
    sheet::Color row;
    int headPalette;    // the description of an "F" line
    int groupedPalette; // the description of a "G" line
};

// By colour number - 1: the table of the marks and the selling-price colours.
constexpr std::array<MarkColours, 6> MarkTable{{
    {QChar('R'), 0xC000C0, 39, 45},
    {QChar('B'), 0xFFFF00, 36, 42},
    {QChar('Y'), 0x00FFFF, 34, 40},
    {QChar('O'), 0x0080FF, 35, 41},
    {QChar('G'), 0x00FF00, 37, 43},
    {QChar('P'), 0xFF80FF, 38, 44},
}};

// The selling-price colour numbers 1..6 name the marks in this order.
constexpr std::array<int, 6> SellingPriceMarks{Yellow, Green, Blue, Pink, Orange, Purple};

// Null for a blank or unknown letter, which callers take as unmarked.
const MarkColours* MarkOfLetter(QChar letter)
{
    for (const MarkColours& m : MarkTable)
        if (m.letter == letter)
            return &m;
    return nullptr;
}

// An empty span, such as a last column left of the first one, paints nothing.
void PaintFill(sheet::Sheet& sheet, int row, int column1, int column2, sheet::Color colour)
{
    if (column2 >= column1)
        sheet.modifyFormat({row, column1, row, column2}, [&](sheet::CellFormat& f) { f.fill = {1, colour, colour}; });
}

// Every visible column of the row from 4 on gets its column's own fill back.
void RestoreColumnFills(sheet::Sheet& sheet, int row, int lastColumn)
{
    const sheet::Workbook& book = sheet.workbook();
    for (int c = FirstFieldColumn; c <= lastColumn; ++c) {
        if (sheet.colHidden(c))
            continue;
        const sheet::LineInfo* info = sheet.colInfo(c);
        // A column with no info, or with a negative format index, has no format of its own, so the
        // cell gets a default fill.
        const sheet::Fill fill =
            info && info->format >= 0 ? book.formats().at(std::uint32_t(info->format)).fill : sheet::Fill{};
        sheet.modifyFormat(sheet::Range::cell(row, c), [&](sheet::CellFormat& f) { f.fill = fill; });
    }
}

// Searches from the right, so narrow or hidden columns at the right edge stay outside the painted
// band. When no column passes, the band runs to the sheet's last column.
int LastPaintedColumn(const sheet::Sheet& sheet)
{
    for (int c = sheet.colCount(); c > LineNumberSheetColumn; --c)
        if (!sheet.colHidden(c) && sheet.colWidth(c) > NarrowestPaintedColumn)
            return c;
    return sheet.colCount();
}

// A row heads a group when the row below is exactly one level deeper: 2 followed by 3 is a
// heading, 2 followed by 2 or 4 is not. Without a level column no row is one.
bool IsGroupHeadingRow(const sheet::Sheet& sheet, const ColumnMap& map, int row)
{
    const int level = map.SHAREDColGroupStructure;
    if (level < 1)
        return false;
    const double here = sheet.number(row, level);
    return here > 0 && sheet.number(row + 1, level) == here + 1;
}

// Formats one row at a time. It keeps references to the sheet, map and view, which must outlive
// it, and works out the last painted column once at construction, so columns must not be hidden or
// resized while it is in use.
class AttributePainter {
public:
    AttributePainter(sheet::Sheet& sheet, const ColumnMap& map, const LineAttributeView& view, bool afterChange)
        : sheet_(sheet), map_(map), view_(view), afterChange_(afterChange), lastColumn_(LastPaintedColumn(sheet))
    {
    }

    // Layers the look of a row: fonts, then the mark across the band, then the description cell of
    // an F or G line. The order matters because each fill replaces the one under it. The
    // nomenclature view gets the fonts only. `attributes` must hold all 10 characters, since it is
    // indexed without a length test.
    void Paint(int row, const QString& attributes)
    {
        PaintFonts(row, attributes);
        if (view_.Nomenclature)
            return;
        const MarkColours* mark = RowMark(row, attributes);
        // An unmarked row is left as laid out while building. After a change it may still show the
        // colour of a removed mark, so the column fills are put back.
        if (mark)
            PaintFill(sheet_, row, FirstFieldColumn, lastColumn_, mark->row);
        else if (afterChange_)
            RestoreColumnFills(sheet_, row, lastColumn_);
        const QChar group = attributes[GroupCodePosition];
        const int description = map_.ThePositionOfDescro;
        if ((group != QLatin1Char('F') && group != QLatin1Char('G')) || description < 1)
            return;
        const bool head = group == QLatin1Char('F');
        // Without a mark the row takes its column fills even while building, and only the
        // description cell stands out. With one, that cell takes the palette entry paired with the
        // mark: for 'Y', entry 34 on an F line and 40 on a G line.
        if (!mark) {
            RestoreColumnFills(sheet_, row, lastColumn_);
            PaintFill(sheet_, row, description, description, head ? PlainHeadColour : PlainGroupedColour);
        } else {
            const int entry = head ? mark->headPalette : mark->groupedPalette;
            PaintFill(sheet_, row, description, description, sheet_.workbook().paletteColor(entry));
        }
    }

private:
    void PaintFonts(int row, const QString& attributes)
    {
        const int description = map_.ThePositionOfDescro;
        // After a change a group heading keeps the fonts it already has, whatever its flags say.
        if (description < 1 || (afterChange_ && IsGroupHeadingRow(sheet_, map_, row)))
            return;
        const auto on = [&](int i) { return attributes[ItalicPosition + i] != QLatin1Char(' '); };
        sheet_.modifyFormat(sheet::Range::cell(row, description), [&](sheet::CellFormat& f) {
            // After a change the flags alone decide, so a blank flag removes the font. While
            // building they are OR-ed with the laid-out look: a bold cell with a blank flag stays
            // bold.
            if (afterChange_) {
                f.font.italic = on(0);
                f.font.bold = on(1);
                f.font.underline = on(2);
                return;
            }
            f.font.italic = f.font.italic || on(0);
            f.font.bold = f.font.bold || on(1);
            f.font.underline = f.font.underline || on(2);
        });
    }

    // The selling-price colour wins over the stored letter on rows whose price is not zero; other
    // rows fall back to the letter. With SurlinedPVLines 4, SellingPriceMarks[3] is Pink (6),
    // which gives MarkTable[5], the 'P' entry.
    const MarkColours* RowMark(int row, const QString& attributes) const
    {
        const int price = map_.GetTheColFromField(SlotLineSellingPrice);
        const int surlined = view_.SurlinedPVLines;
        if (surlined >= 1 && surlined <= 6 && price > 0 && sheet_.number(row, price) != 0)
            return &MarkTable[std::size_t(SellingPriceMarks[std::size_t(surlined - 1)] - 1)];
        return MarkOfLetter(attributes[MarkPosition]);
    }

    sheet::Sheet& sheet_;
    const ColumnMap& map_;
    const LineAttributeView& view_;
    bool afterChange_;
    int lastColumn_;
};

// The record of the line shown in `row`, when there is one.
bool SeekLineOfRow(const sheet::Sheet& sheet, dao::Recordset& lines, int row)
{
    const QString key = sheet.text(row, TaskKeyColumn);
    const int line = int(sheet.number(row, LineNumberSheetColumn));
    // Rows without a task key or a positive line number, such as headers, have no record to look
    // for.
    if (key.isEmpty() || line < 1)
        return false;
    // Seek uses the recordset's current index, so the caller must have set one on task, then line.
    lines.Seek("=", {key, line});
    return !lines.NoMatch();
}

} // namespace

QChar HighlighterLetter(int colour)
{
    // Colour numbers start at 1 and table entries at 0. The range test keeps 0, the eraser's 7 and
    // other numbers from indexing the table.
    return colour >= Purple && colour <= Pink ? MarkTable[std::size_t(colour - 1)].letter : QLatin1Char(' ');
}

quint32 HighlighterFill(QChar letter)
{
    const MarkColours* mark = MarkOfLetter(letter);
    return mark ? mark->row : 0xFFFFFF;
}

QString AttributeText(const QString& freeField)
{
    return freeField.leftJustified(AttributeLength).left(AttributeLength);
}

QChar AttributeAt(const QString& freeField, int position)
{
    return position < freeField.size() ? freeField[position] : QLatin1Char(' ');
}

// Starting from an empty text, (1, 0, 2) gives an 'X' at index 4 and blanks elsewhere: the 2
// leaves the underline character as it was.
QString WithFonts(QString attributes, int italic, int bold, int underline)
{
    attributes = AttributeText(attributes);
    const int wanted[] = {italic, bold, underline};
    for (int i = 0; i < 3; ++i)
        if (wanted[i] == 0 || wanted[i] == 1)
            attributes[ItalicPosition + i] = wanted[i] == 1 ? QLatin1Char('X') : QLatin1Char(' ');
    return attributes;
}

// A blank letter removes the mark, since no table entry matches it.
QString WithMark(QString attributes, QChar letter)
{
    attributes = AttributeText(attributes);
    attributes[MarkPosition] = letter;
    return attributes;
}

void ChangeLineAttributes(const sheet::Sheet& sheet, dao::Recordset& lines, int firstRow, int lastRow,
                          const std::function<QString(const QString&)>& change)
{
    for (int row = std::min(firstRow, lastRow); row <= std::max(firstRow, lastRow); ++row) {
        if (!SeekLineOfRow(sheet, lines, row))
            continue;
        // The callback receives the padded text and the comparison uses it too, so a short stored
        // text is not written back merely to be padded.
        const QString before = AttributeText(lines(SlotFreeField).Value().toString());
        const QString after = change(before);
        if (after == before)
            continue;
        lines.Edit();
        lines(SlotFreeField).setValue(after);
        lines.Update();
    }
}

void DisplayAttribs(sheet::Sheet& sheet, const ColumnMap& map, const LineAttributeView& view, int fromRow, int toRow,
                    dao::Recordset* changedLines)
{
    if (fromRow > toRow)
        std::swap(fromRow, toRow);
    // Tested after the swap, so both ends are checked whichever way round they came. No sheet
    // state has been touched yet, so there is nothing to restore.
    if (fromRow < 1 || toRow > sheet::MaxRows)
        return;
    sheet::Workbook& book = sheet.workbook();
    // These states are put back at the end as they were found, so a caller that had already
    // switched repainting off finds it still off.
    const bool repaint = book.repaint();
    const sheet::Selection selection = sheet.selection();
    const bool wasProtected = sheet.isProtected();
    book.setRepaint(false);
    sheet.setProtected(false);
    AttributePainter painter(sheet, map, view, changedLines != nullptr);
    const int attributesColumn = map.GetTheColFromField(SlotFreeField);
    for (int row = fromRow; row <= toRow; ++row) {
        // The cell is refreshed before it is read below, so the painter works from the stored
        // text. A row without a record keeps the text it shows.
        if (changedLines && attributesColumn > 0) {
            try {
                if (SeekLineOfRow(sheet, *changedLines, row))
                    sheet.setText(row, attributesColumn, (*changedLines)(SlotFreeField).Value().toString());
            } catch (const std::exception&) {
                // An unreadable line is painted from what the sheet shows.
            }
        }
        // Without a FreeField column the text is all blanks: no font flags and no stored mark,
        // though the selling-price colour can still apply.
        painter.Paint(row, AttributeText(attributesColumn > 0 ? sheet.text(row, attributesColumn) : QString()));
    }
    if (changedLines) {
        // Rows are fitted first and those with status "H" hidden afterwards, so the fit cannot
        // leave them showing.
        sheet.autoFitRows(fromRow, toRow);
        if ((map.ThereAreRowInColsShown || map.TheRowsAreShownGrouped) && !view.Nomenclature)
            for (int row = fromRow; row <= toRow; ++row)
                if (sheet.text(row, map.TheIndexForGroupedStatus) == QLatin1String("H"))
                    sheet.setRowHidden(row, row, true);
    }
    sheet.setProtected(wasProtected);
    sheet.setSelection(selection);
    book.setRepaint(repaint);
}

} // namespace minute
