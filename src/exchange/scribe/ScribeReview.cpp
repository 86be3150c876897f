/*
 * Turns a scribe workbook into a locked review sheet and marks the runs of rows that form blocks,
 * which can then be excluded or included again. The layout comes first, since it inserts the
 * header row and the level columns that the other steps count on; then the level codes become
 * numbers, and the structure passes compare those numbers. All state lives in the sheet itself: a
 * level number and a fill in the level columns, "X" for a block row and "M" for an excluded one.
 * MarkBlock later finds a block again from the level numbers the passes left.
 */
#include "exchange/scribe/ScribeReview.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "startup/Globals.h"

#include <QFile>

#include <algorithm>

namespace scribe {

namespace {

using startup::Text;

// One text for each of the file's columns. The first is written twice: over the level codes, whose
// column ends up hidden, and again over the level columns.
constexpr int ReviewHeaderTexts[] = {4955, 4899, 4441, 6605, 5558};
constexpr int ReviewScribeCols = 5; // the file's columns before the level columns go in

// Column widths in 1/256 of a character.
constexpr int NarrowWidth = 2000;
constexpr int LabelWidth = 15000;
// 400/256 is about one and a half characters, enough for the single digit of a level.
constexpr int LevelWidth = 400;
constexpr int LastLevelWidth = 300;
constexpr int HeaderRowHeight = 500; // twips

sheet::Range ReviewRange(int row1, int col1, int row2, int col2)
{
    return {row1, col1, row2, col2};
}

// A medium outline with thin lines between the columns.
void FrameColumns(sheet::Sheet& sheet, const sheet::Range& range)
{
    sheet::BorderSpec spec;
    spec.outline = int(sheet::LineStyle::Medium);
    spec.insideVertical = int(sheet::LineStyle::Thin);
    sheet.setBorders(range, spec);
}

void Align(sheet::Sheet& sheet, const sheet::Range& range, sheet::HAlign horizontal, sheet::VAlign vertical)
{
    sheet.modifyFormat(range, [&](sheet::CellFormat& f) {
        f.alignment.horizontal = horizontal;
        f.alignment.vertical = vertical;
        f.alignment.wrap = true;
    });
}

bool HoldsNumber(const sheet::Sheet& sheet, int row, int col, int number)
{
    // The type is tested first, so that an empty or text cell is not taken for a matching number.
    const sheet::Value value = sheet.value(row, col);
    return value.isNumber() && sheet.number(row, col) == number;
}

bool IsHeadingRow(const sheet::Sheet& sheet, int row)
{
    // Any content counts, including a code that ConvertLevelCodes left as text.
    return !sheet.text(row, ReviewLevelCol).trimmed().isEmpty();
}

int HeadingLevel(const sheet::Sheet& sheet, int row)
{
    return int(sheet.number(row, ReviewLevelCol));
}

bool InBlock(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, ReviewBlockCol) == QLatin1String("X");
}

void ClearMarks(sheet::Sheet& sheet, int row)
{
    // Clears "M" and "X" together but leaves the level number and fill, which the caller repaints.
    sheet.clear(ReviewRange(row, ReviewExcludedCol, row, ReviewBlockCol), sheet::ClearKind::Contents);
}

// The level column of level `level`, clamped to B..J.
int LevelColumn(int level)
{
    // With B as the first column, level 0 goes to B and level 1 to C, while levels 8 and 9 share
    // J. The cell's number, not its column, therefore tells the level.
    return std::clamp(level + ReviewFirstLevelCol, ReviewFirstLevelCol, ReviewLastLevelCol);
}

void FillRange(sheet::Sheet& sheet, const sheet::Range& range, sheet::Color color)
{
    sheet.modifyFormat(range, [color](sheet::CellFormat& f) { f.fill = {1, color, sheet::AutoColor}; });
}

// Rows first..last of level `level`: their level cell painted and numbered, "X" in U, "M" in T when excluded.
void MarkRows(sheet::Sheet& sheet, int first, int last, int level, bool exclude)
{
    if (first > last)
        return;
    const int col = LevelColumn(level);
    FillRange(sheet, ReviewRange(first, col, last, col), exclude ? ExcludedFill : IncludableFill);
    for (int row = first; row <= last; ++row) {
        // Later passes and MarkBlock recognise a run by this number; they do not read the fill.
        sheet.setNumber(row, col, level);
        sheet.setText(row, ReviewBlockCol, QStringLiteral("X"));
        if (exclude)
            sheet.setText(row, ReviewExcludedCol, QStringLiteral("M"));
    }
}

// Marks the rows between a heading and the heading that closes its block, from the last row up.
void UpwardPass(sheet::Sheet& sheet, int last, bool exclude, PassFailure& at)
{
    // Example: headings of levels 1, 2, 3, 3, 2 in rows 2 to 6. Row 6 opens a run of level 2; row
    // 5 is deeper, so row 6 is marked and a run of level 3 begins; row 3 is shallower, so rows 4
    // and 5 are marked and the run closes. Row 2 then opens a run that nothing above closes, and
    // it stays unmarked.
    bool open = false;
    int level = 0;
    int heading = 0;
    for (int row = last; row >= 2; --row) {
        at.row = row;
        if (!IsHeadingRow(sheet, row))
            continue;
        const int v = HeadingLevel(sheet, row);
        if (!open) {
            open = true;
            level = v;
            heading = row;
            PaintReviewCell(sheet, row, LevelColumn(v), StructureFill);
        } else if (v > level) {
            MarkRows(sheet, row + 1, heading, level, exclude);
            level = v;
            heading = row;
        } else if (v < level) {
            // The closing heading is not part of the block: it gets the structure colour and its
            // number, but no "X".
            MarkRows(sheet, row + 1, heading, level, exclude);
            PaintReviewCell(sheet, row, LevelColumn(v), StructureFill);
            sheet.setNumber(row, LevelColumn(v), v);
            open = false;
        }
    }
}

// A row going back to a shallower level ends the blocks below it: its run is no block.
void ShallowerRunsPass(sheet::Sheet& sheet, int last, PassFailure& at)
{
    // Holds the level of the last numbered row, since it is lowered as well as raised. With levels
    // 1, 2, 3, 3, 2 in rows 2 to 6, row 6 falls from 3 to 2 and loses its marks.
    int deepest = 0;
    for (int row = 2; row <= last; ++row) {
        at.row = row;
        const int d = ReviewRowLevel(sheet, row);
        if (d <= 0)
            continue;
        if (d > deepest) {
            deepest = d;
        } else if (d < deepest) {
            const int col = LevelColumn(d);
            // If the level stands only in the hidden column, the loop below ends at once and just
            // this row's cell is painted.
            int end = row;
            for (int run = row; run <= last && HoldsNumber(sheet, run, col, d); ++run) {
                at.counter = run;
                ClearMarks(sheet, run);
                end = run;
            }
            FillRange(sheet, ReviewRange(row, col, end, col), StructureFill);
            deepest = d;
        }
    }
}

// Unmarks rows whose own level cells would be painted light grey.
void UnmarkToStructure(sheet::Sheet& sheet, int first, int last, PassFailure& at)
{
    for (int row = first; row <= last; ++row) {
        at.counter = row;
        // Rows without "X" keep their colours.
        if (!InBlock(sheet, row))
            continue;
        ClearMarks(sheet, row);
        for (int col = ReviewFirstLevelCol; col <= ReviewLastLevelCol; ++col)
            if (sheet.number(row, col) > 0)
                PaintReviewCell(sheet, row, col, StructureFill);
    }
}

// A heading more than one level below the heading before it: the rows between are no block.
void LevelJumpPass(sheet::Sheet& sheet, int last, PassFailure& at)
{
    // Only headings outside blocks are compared. After one of level 1, a heading of level 3
    // exceeds 1 + 1, so the block rows since that heading are unmarked. Starting from 0 makes a
    // first heading of level 2 or more a jump too.
    int previous = 0;
    int start = 1;
    for (int row = 2; row <= last; ++row) {
        at.row = row;
        if (InBlock(sheet, row) || !IsHeadingRow(sheet, row))
            continue;
        const int level = HeadingLevel(sheet, row);
        if (level > previous + 1)
            UnmarkToStructure(sheet, start, row, at);
        start = row;
        previous = level;
    }
}

// A block row followed, before any shallower row, by an unmarked row of its level: no block.
void UnclosedBlockPass(sheet::Sheet& sheet, int last, PassFailure& at)
{
    for (int row = 2; row <= last; ++row) {
        at.row = row;
        const int level = ReviewRowLevel(sheet, row);
        if (level <= 0 || !InBlock(sheet, row))
            continue;
        // Deeper rows and rows without a level are passed over. If row 4 is a block row of level
        // 2, row 5 has level 3 and row 6 is an unmarked level 2, rows 4 to 6 all lose their marks,
        // row 5's deeper ones included, and the search resumes at row 7.
        for (int below = row + 1; below <= last; ++below) {
            at.counter = below;
            const int d = ReviewRowLevel(sheet, below);
            if (d == level && sheet.text(below, ReviewBlockCol).isEmpty()) {
                const int col = LevelColumn(level);
                for (int r = row; r <= below; ++r)
                    ClearMarks(sheet, r);
                FillRange(sheet, ReviewRange(row, col, below, col), StructureFill);
                row = below;
                break;
            }
            if (d < level && d != 0)
                break;
        }
    }
}

} // namespace

void ReadScribeWorkbook(sheet::Workbook& workbook, const QString& path)
{
    // The format is told by the first bytes, not the extension: a zip signature means xlsx, a
    // compound file signature xls. A file that cannot be opened leaves this empty and falls
    // through to the last branch.
    QByteArray head;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        head = file.read(4);
    if (head.startsWith("PK\x03\x04"))
        sheet::ReadXlsx(workbook, path);
    else if (head == QByteArray("\xD0\xCF\x11\xE0", 4))
        sheet::ReadXls(workbook, path);
    else
        workbook.read(path); // our own workbooks; the engine reports any other content
    workbook.setCurrentSheet(1);
}

void PaintReviewCell(sheet::Sheet& sheet, int row, int col, sheet::Color color)
{
    FillRange(sheet, sheet::Range::cell(row, col), color);
}

void LayOutReviewSheet(sheet::Sheet& sheet)
{
    // Run this once per sheet read: each call inserts another header row and another set of level
    // columns.
    sheet.insertRows(1, 1);
    // At least 2, so the ranges from row 2 down stay valid for an empty sheet.
    const int last = std::max(sheet.lastRow(), 2);
    FrameColumns(sheet, ReviewRange(1, 1, 1, ReviewScribeCols));
    for (int col = 1; col <= ReviewScribeCols; ++col)
        sheet.setText(1, col, Text(ReviewHeaderTexts[col - 1]));
    Align(sheet, ReviewRange(1, 1, 1, ReviewScribeCols), sheet::HAlign::Center, sheet::VAlign::Center);
    FillRange(sheet, ReviewRange(1, 1, 1, ReviewScribeCols), HeaderFill);

    FrameColumns(sheet, ReviewRange(2, 1, last, ReviewScribeCols));
    Align(sheet, ReviewRange(2, 3, last, 3), sheet::HAlign::General, sheet::VAlign::Bottom);
    for (const int col : {1, 2, 4})
        Align(sheet, ReviewRange(2, col, last, col), sheet::HAlign::Center, sheet::VAlign::Bottom);
    Align(sheet, ReviewRange(2, 5, last, 5), sheet::HAlign::Right, sheet::VAlign::Bottom);

    sheet.setRowHeight(1, 1, HeaderRowHeight);
    sheet.setColWidthChars256(1, 2, NarrowWidth);
    sheet.setColWidthChars256(3, 3, LabelWidth);
    sheet.setColWidthChars256(4, 4, NarrowWidth);

    // Up to here columns 1 to 5 are the file's own. Inserting B to J moves its columns 2 to 5 nine
    // places right, so formatting by file column has to come before this.
    sheet.insertCols(ReviewFirstLevelCol, ReviewLastLevelCol - ReviewFirstLevelCol + 1);
    sheet.setColWidthChars256(ReviewFirstLevelCol, ReviewLastLevelCol - 1, LevelWidth);
    sheet.setColWidthChars256(ReviewLastLevelCol, ReviewLastLevelCol, LastLevelWidth);
    sheet::BorderSpec levels;
    levels.outline = int(sheet::LineStyle::Thin);
    levels.insideVertical = int(sheet::LineStyle::None);
    sheet.setBorders(ReviewRange(1, ReviewFirstLevelCol, last, ReviewLastLevelCol), levels);
    sheet::BorderSpec whole;
    whole.outline = int(sheet::LineStyle::Medium);
    sheet.setBorders(ReviewRange(1, 1, last, ReviewShownCols), whole);

    sheet.setColCount(ReviewShownCols);
    sheet.setRowCount(last);
    // The text over the level codes is about to be hidden with its column, so it is repeated here
    // and centred across the empty header cells of the level columns.
    sheet.setText(1, ReviewFirstLevelCol, Text(ReviewHeaderTexts[0]));
    sheet.modifyFormat(ReviewRange(1, ReviewFirstLevelCol, 1, ReviewLastLevelCol),
                       [](sheet::CellFormat& f) { f.alignment.horizontal = sheet::HAlign::CenterAcross; });

    // Locking takes effect through the protection set next. The passes and MarkBlock go on writing
    // to the sheet without lifting it.
    sheet.modifyFormat(ReviewRange(1, 1, last, ReviewShownCols), [](sheet::CellFormat& f) { f.locked = true; });
    sheet.setProtected(true);
    sheet.setSelection(sheet::Range::cell(2, 1));
    sheet.setColHidden(ReviewLevelCol, ReviewLevelCol, true);
}

void ConvertLevelCodes(sheet::Sheet& sheet)
{
    const int last = sheet.lastRow();
    for (int row = 2; row <= last; ++row) {
        const QString code = sheet.text(row, ReviewLevelCol).trimmed();
        // "O3" becomes 3; "O12" or "o3" stays as text. The limit of 128 is needed because isDigit
        // also accepts the digits of other scripts.
        if (code.size() == 2 && code.at(0) == QLatin1Char('O') && code.at(1).isDigit() && code.at(1).unicode() < 128)
            sheet.setNumber(row, ReviewLevelCol, code.at(1).digitValue());
    }
}

int ReviewRowLevel(const sheet::Sheet& sheet, int row)
{
    // The hidden level column is looked at first, so a heading answers with its own level before a
    // number painted beside it. Zero means the row has no level.
    for (int col = ReviewLevelCol; col <= ReviewLastLevelCol; ++col)
        if (sheet.value(row, col).isNumber() && sheet.number(row, col) > 0)
            return int(sheet.number(row, col));
    return 0;
}

std::optional<PassFailure> RunStructurePass(sheet::Sheet& sheet, bool exclude)
{
    // Declared outside the try so that the catch can return the row and counter reached. Changes
    // made up to that point stay in the sheet.
    PassFailure at;
    try {
        const int last = sheet.lastRow();
        sheet.clear(ReviewRange(1, ReviewExcludedCol, std::max(last, 1), ReviewBlockCol), sheet::ClearKind::All);
        // The order matters: the first pass sets the marks and the other three only take them
        // away. LevelJumpPass skips rows still marked, so it must see what ShallowerRunsPass has
        // cleared.
        UpwardPass(sheet, last, exclude, at);
        ShallowerRunsPass(sheet, last, at);
        LevelJumpPass(sheet, last, at);
        UnclosedBlockPass(sheet, last, at);
        sheet.setColCount(ReviewShownCols);
        sheet.setColHidden(ReviewLevelCol, ReviewLevelCol, true);
    } catch (const std::exception&) {
        return at;
    }
    return std::nullopt;
}

bool MarkBlock(sheet::Sheet& sheet, int row, bool exclude)
{
    int col = 0;
    int level = 0;
    // Starts after the hidden level column, so a heading with no number in the level columns gives
    // false and nothing changes.
    for (int c = ReviewFirstLevelCol; c <= ReviewLastLevelCol && !col; ++c)
        if (sheet.value(row, c).isNumber() && sheet.number(row, c) > 0) {
            col = c;
            level = int(sheet.number(row, c));
        }
    if (!col)
        return false;
    int first = row;
    // The run grows while the neighbour holds the same number in the same column: with 3 in rows 4
    // to 6, choosing row 5 gives 4 to 6. Stopping at 2 keeps the header row out.
    while (first > 2 && HoldsNumber(sheet, first - 1, col, level))
        --first;
    int last = row;
    const int lastUsed = sheet.lastRow();
    while (last < lastUsed && HoldsNumber(sheet, last + 1, col, level))
        ++last;
    // When a run is included again, the chosen row's "X" decides the colour of the whole run.
    const sheet::Color color = exclude ? ExcludedFill : InBlock(sheet, row) ? IncludableFill : StructureFill;
    FillRange(sheet, ReviewRange(first, col, last, col), color);
    // Only "M" is set or emptied; "X" stays, so an excluded block is still known as one when it is
    // included again.
    for (int r = first; r <= last; ++r)
        sheet.setText(r, ReviewExcludedCol, exclude ? QStringLiteral("M") : QString());
    return true;
}

} // namespace scribe
