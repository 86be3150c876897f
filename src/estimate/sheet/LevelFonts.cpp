/*
 * Carries the fonts and alignments of three kinds of row (subtotals, grand total, simple tasks)
 * between memory and the second sheet of the workbook. Row 1 of that sheet holds a sample cell for
 * each kind, marked by a fill pattern. Reading takes the style of a marked sample, or a default;
 * assigning styles the rows and marks samples for a later read to find. Rows are told apart by the
 * caption in column B, the row number in M1 and whether column J is empty.
 */
#include "estimate/sheet/LevelFonts.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sheetcommands {

namespace {

LevelStyle DefaultStyle(bool bold)
{
    LevelStyle style;
    style.font.name = QStringLiteral("Arial");
    // Font sizes are in twentieths of a point, so 160 is 8 points.
    style.font.size = 160;
    style.font.bold = bold;
    style.font.color = 0;
    style.alignment.horizontal = sheet::HAlign::Right;
    style.alignment.vertical = sheet::VAlign::Center;
    style.alignment.wrap = true;
    return style;
}

// A sample cell holds its style once marked with this fill pattern.
constexpr int SampleMarkPattern = 5;

// The style of a marked sample; the level's default for a sample never set up.
LevelStyle SampleStyle(const sheet::Sheet& bordereau, int col)
{
    const sheet::CellFormat& format = bordereau.format(1, col);
    if (format.fill.pattern != SampleMarkPattern)
        return DefaultStyle(col != SimpleTaskSampleColumn);
    return {format.font, format.alignment};
}

// A cell that is empty, zero or negative leaves the caller's width as it was, so the present value
// serves as the default. A fraction is cut off.
void TakeWidth(const sheet::Sheet& bordereau, int row, int col, int& width)
{
    const double stored = bordereau.number(row, col);
    if (stored > 0)
        width = int(stored);
}

constexpr int LevelColA = 1, LevelColB = 2, LevelColC = 3, LevelColE = 5, LevelColF = 6, LevelColI = 9;
constexpr int LevelColJ = 10, LevelColM = 13;
// Red sits in the low byte of a colour.
constexpr sheet::Color LevelRed = 0x0000FF;
constexpr sheet::Color LevelBlack = 0;

// A sample cell: the style's face (and alignment), its point size as its text,
// marked with pattern 5 (red on white).
void MarkSample(sheet::Sheet& bordereau, int col, const LevelStyle& style, bool withAlignment)
{
    // A size of 160 is written as 8 and 170 as 8.5. The text is for display; SampleStyle reads the
    // size from the cell's font.
    bordereau.setText(1, col, QString::number(style.font.size / 20.0));
    bordereau.modifyFormat(sheet::Range::cell(1, col), [&](sheet::CellFormat& f) {
        f.font = style.font;
        if (withAlignment)
            f.alignment = style.alignment;
        f.fill = {SampleMarkPattern, LevelRed, 0xFFFFFF};
    });
}

void CopyFormatToSample(sheet::Sheet& bordereau, int row, int col, int sampleCol)
{
    bordereau.setFormat(sheet::Range::cell(1, sampleCol), bordereau.format(row, col));
}

void GiveFont(sheet::Sheet& bordereau, const sheet::Range& range, const sheet::Font& font)
{
    bordereau.modifyFormat(range, [&font](sheet::CellFormat& f) { f.font = font; });
}

void GiveAlignment(sheet::Sheet& bordereau, const sheet::Range& range, const sheet::Alignment& alignment)
{
    bordereau.modifyFormat(range, [&alignment](sheet::CellFormat& f) { f.alignment = alignment; });
}

// The edits of the simple tasks' rows, kept from row to row: A and the label rows the whole
// font, C..I its face with their own colour, from E on red and bold where forced (the cells
// filled with the forced-cell colour).
struct SimpleTaskEdits {
    SimpleTaskEdits(const sheet::Font& font, sheet::Color forced)
        : wholeFont([font](sheet::CellFormat& f) { f.font = font; }), face(TaskFont(font, std::nullopt)),
          faceOrForced(TaskFont(font, forced))
    {
    }
    // Builds an edit that replaces the font but puts the cell's own colour back, which must be
    // read before the font is overwritten. With a forced colour given, a cell filled with it turns
    // red and bold instead; pattern 0 is excluded because such a cell shows no fill, whatever its
    // foreground says.
    static std::function<void(sheet::CellFormat&)> TaskFont(const sheet::Font& font, std::optional<sheet::Color> forced)
    {
        return [font, forced](sheet::CellFormat& f) {
            const sheet::Color colour = f.font.color;
            f.font = font;
            f.font.color = colour;
            if (forced && f.fill.foreground == *forced && f.fill.pattern != 0) {
                f.font.color = LevelRed;
                f.font.bold = true;
            }
        };
    }
    sheet::FormatEdit wholeFont;
    sheet::FormatEdit face;
    sheet::FormatEdit faceOrForced;
};

// A simple task's row. Three range edits: the cells, and so the formats each edit adds, come in
// row order.
void StyleSimpleTaskRow(sheet::Sheet& bordereau, int row, SimpleTaskEdits& edits)
{
    bordereau.modifyFormat(sheet::Range::cell(row, LevelColA), edits.wholeFont);
    bordereau.modifyFormat({row, LevelColC, row, LevelColE - 1}, edits.face);
    bordereau.modifyFormat({row, LevelColE, row, LevelColI}, edits.faceOrForced);
}

} // namespace

LevelStyles::LevelStyles()
    : SimpleTask(DefaultStyle(false)), SubTotal(DefaultStyle(true)), GrandTotal(DefaultStyle(true))
{
}

// Styles are always replaced, by a default if need be, whereas widths change only where the sheet
// holds a positive number. With fewer than two sheets nothing is touched.
void ReadLevelFontsFromSheet(const sheet::Workbook& book, LevelStyles& styles, const TreeWidths& widths)
{
    if (book.sheetCount() < 2)
        return;
    const sheet::Sheet& bordereau = book.sheet(2);
    styles.SubTotal = SampleStyle(bordereau, SubTotalSampleColumn);
    styles.GrandTotal = SampleStyle(bordereau, GrandTotalSampleColumn);
    styles.SimpleTask = SampleStyle(bordereau, SimpleTaskSampleColumn);
    TakeWidth(bordereau, 1, 21, widths.TaskView);
    TakeWidth(bordereau, 1, 22, widths.Bordereau);
    TakeWidth(bordereau, 2, 23, widths.Minute);
}

// Works in three passes: subtotal rows, then the grand total with its total rows, then the
// remaining rows. The second sheet is left as the workbook's current sheet.
void X_AssignFontsAndAlignment(sheet::Workbook& book, const LevelStyles& styles, const LevelBands& bands)
{
    if (book.sheetCount() < 2)
        return;
    book.setCurrentSheet(2);
    sheet::Sheet& bordereau = book.sheet(2);
    const int last = bordereau.lastRow();
    const QString subTotalCaption = startup::Text(6130);
    // Indexed directly by row number, hence the extra element; the minimum of 2 keeps the size
    // valid on an almost empty sheet. The captions are read once here because two later loops need
    // the answer.
    std::vector<bool> subTotal(size_t(std::max(last, 2)) + 1, false);
    // Every text starts with an empty string, so without this test a missing caption would make
    // all rows subtotals.
    if (!subTotalCaption.isEmpty())
        for (int row = 3; row <= last; ++row)
            subTotal[size_t(row)] = bordereau.text(row, LevelColB).trimmed().startsWith(subTotalCaption);

    bool subTotalMet = false;
    for (int row = last; row >= 3; --row) {
        if (!subTotal[size_t(row)])
            continue;
        GiveAlignment(bordereau, sheet::Range::cell(row, LevelColB), styles.SubTotal.alignment);
        GiveFont(bordereau, {row, LevelColA, row, LevelColI}, styles.SubTotal.font);
        // The loop runs upwards, so the sample takes its format from the lowest subtotal row.
        // MarkSample must come after the copy, which replaces the whole format and would wipe out
        // the mark.
        if (!subTotalMet)
            CopyFormatToSample(bordereau, row, LevelColB, SubTotalSampleColumn);
        subTotalMet = true;
    }
    MarkSample(bordereau, SubTotalSampleColumn, styles.SubTotal, true);

    const int grandTotal = int(bordereau.number(1, LevelColM));
    // Data rows start at 3, so a smaller number in M1 means that there is no grand total; nothing
    // is then styled here or excluded below.
    if (grandTotal >= 3) {
        // With M1 at 40 and MaxiTotalLine 2, rows 40 to 42 get the style; a negative count is
        // taken as 0.
        const int lastTotal = grandTotal + std::max(0, bands.MaxiTotalLine);
        GiveAlignment(bordereau, {grandTotal, LevelColB, lastTotal, LevelColB}, styles.GrandTotal.alignment);
        GiveFont(bordereau, {grandTotal, LevelColA, lastTotal, LevelColI}, styles.GrandTotal.font);
        CopyFormatToSample(bordereau, grandTotal, LevelColB, GrandTotalSampleColumn);
        MarkSample(bordereau, GrandTotalSampleColumn, styles.GrandTotal, true);
    }

    // The grand total, its free rows and the row after them keep their look.
    const auto excluded = [&](int row) {
        // With the grand total at 40 and FreeBottomLines 10, rows 40 to 51 are skipped.
        return grandTotal >= 3 && row >= grandTotal && row <= grandTotal + bands.FreeBottomLines + 1;
    };
    bool simpleTaskMet = false;
    SimpleTaskEdits edits(styles.SimpleTask.font, bands.ForcedCellsColor);
    for (int row = 3; row <= last; ++row) {
        if (excluded(row))
            continue;
        // An empty J marks a label row: its column A takes the simple-task font and the other
        // cells stay as they are.
        if (bordereau.text(row, LevelColJ).trimmed().isEmpty()) {
            bordereau.modifyFormat(sheet::Range::cell(row, LevelColA), edits.wholeFont);
            continue;
        }
        if (subTotal[size_t(row)])
            continue;
        StyleSimpleTaskRow(bordereau, row, edits);
        if (simpleTaskMet)
            continue;
        // Only the first simple task row feeds the sample. The alignment copied from its column A
        // is kept, as MarkSample is told not to set one, and the font colour is then forced to
        // black whatever the style says.
        simpleTaskMet = true;
        CopyFormatToSample(bordereau, row, LevelColA, SimpleTaskSampleColumn);
        MarkSample(bordereau, SimpleTaskSampleColumn, styles.SimpleTask, false);
        bordereau.modifyFormat(sheet::Range::cell(1, SimpleTaskSampleColumn),
                               [](sheet::CellFormat& f) { f.font.color = LevelBlack; });
    }
}

int SampleColumnOfLevel(qint16 level)
{
    switch (level) {
    case SubTotalLevel: return SubTotalSampleColumn;
    case GrandTotalLevel: return GrandTotalSampleColumn;
    // Any level other than the two total levels counts as a simple task.
    default: return SimpleTaskSampleColumn;
    }
}

// Fills in only samples without the mark, so styles already stored on the sheet survive. The
// workbook must have at least two sheets.
void MarkUnsetLevelSamples(sheet::Workbook& book, const LevelStyles& styles)
{
    sheet::Sheet& bordereau = book.sheet(2);
    // A copy is changed, so the black and bold of the sample do not reach the caller's style.
    LevelStyle simple = styles.SimpleTask;
    simple.font.color = LevelBlack;
    simple.font.bold = true;
    const std::pair<int, const LevelStyle*> samples[] = {{SubTotalSampleColumn, &styles.SubTotal},
                                                         {GrandTotalSampleColumn, &styles.GrandTotal},
                                                         {SimpleTaskSampleColumn, &simple}};
    for (const auto& [col, style] : samples)
        if (bordereau.format(1, col).fill.pattern != SampleMarkPattern)
            MarkSample(bordereau, col, *style, col != SimpleTaskSampleColumn);
}

} // namespace sheetcommands
