/*
 * Brings columns AA to IV of another workbook's bordereau sheet into the target, together with the
 * rows around its totals. SpecialColumnWordsOf comes first: it gives the heading words of the
 * source and tells whether they must be renamed. LoadSpecialColumns uses these words to recognise
 * the kind columns, FillSpecialColumnsDown repeats row 4 over the rows below, and
 * LoadSpecialTotalsBlock copies the totals part when both sheets have the same layout there. Each
 * of these three lifts the target's protection while it writes and restores the former state.
 */
#include "estimate/bordereau/LoadedSpecialColumns.h"

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <algorithm>

namespace bordereau {

namespace {

constexpr int SpecialBordereauSheet = 2;
constexpr int FirstSpecialCol = 27; // AA
constexpr int LastSpecialCol = 256; // IV
constexpr int KindColumnShadeColor = 0xE0E0E0;

// The index of `heading` among the source words, or -1.
int SpecialKindIndex(const SpecialColumnWords& words, const QString& heading)
{
    // Turned away first, as an empty heading would match a source word that is itself empty.
    if (heading.isEmpty())
        return -1;
    for (int i = 0; i < KindColumnCodeCount; ++i)
        if (words.source[std::size_t(i)] == heading)
            return i;
    return -1;
}

void FormatKindColumn(sheet::Sheet& sheet, int col)
{
    const int last = sheet.lastRow();
    // Task rows begin at row 3; a shorter sheet has nothing to format.
    if (last < 3)
        return;
    const sheet::Range rows{3, col, last, col};
    // Cleared before formatting, so the column does not keep the cells pasted from the source.
    sheet.clear(rows);
    sheet.modifyFormat(rows, [](sheet::CellFormat& f) {
        f.locked = false;
        f.hidden = false;
        f.numberFormat = QStringLiteral("0.00");
        f.alignment.horizontal = sheet::HAlign::General;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = false;
        f.font = sheet::Font{};
        f.font.size = 160;
        f.font.color = 0;
        f.fill = {1, sheet::Color(KindColumnShadeColor), sheet::Color(KindColumnShadeColor)};
    });
    sheet::BorderSpec thin;
    thin.outline = int(sheet::LineStyle::Thin);
    thin.left = thin.right = int(sheet::LineStyle::Thin);
    thin.color = 0;
    sheet.setBorders(rows, thin);
}

// All fields are 0 when the lines were not found, so callers need to test only `end`.
struct SpecialTotalsLines {
    int totals = 0;
    int end = 0; // 0 when either is missing
    int firstFree = 0;
    int lastFree = 0;
};

// The totals line (B begins with entry 4795, C and D empty) and the line
// after it (A begins with entry 5139), with the free rows between.
SpecialTotalsLines FindSpecialTotalsLines(const sheet::Sheet& bill)
{
    SpecialTotalsLines lines;
    const int last = bill.lastRow();
    for (int row = 3; row <= last && !lines.totals; ++row) {
        if (bill.text(row, 2).startsWith(startup::Text(4795)) && bill.text(row, 3).isEmpty() &&
            bill.text(row, 4).isEmpty())
            lines.totals = row;
    }
    // Searches only below the totals line, and not at all when there is none.
    for (int row = lines.totals + 1; lines.totals && row <= last && !lines.end; ++row) {
        if (bill.text(row, 1).startsWith(startup::Text(5139)))
            lines.end = row;
    }
    // A totals line without an end line is dropped too, so no half-filled result gets out.
    if (!lines.end)
        return {};
    // With totals in row 40 and the end in row 50, the free rows are 41 to 49, or 43 to 49 when
    // B42 begins with entry 4804.
    lines.firstFree = lines.totals + (bill.text(lines.totals + 2, 2).startsWith(startup::Text(4804)) ? 3 : 1);
    lines.lastFree = lines.end - 1;
    return lines;
}

// The block keeps its columns and changes only its rows.
void CopySpecialRows(const sheet::Sheet& from, sheet::Sheet& to, int fromRow, int toRow, int rows, int col1, int col2)
{
    sheet::PasteRange(to, sheet::CopyRange(from, {fromRow, col1, fromRow + rows - 1, col2}), toRow, col1);
}

} // namespace

SpecialColumnWords SpecialColumnWordsOf(const std::optional<QString>& sourceList)
{
    SpecialColumnWords words;
    // Without a list from the source, the program's own code list stands in, and the headings are
    // renamed unless entry 7002 is "French". With a list, they are renamed when it differs from
    // entry 7004.
    const QString list = sourceList.value_or(startup::KindColumnCodes);
    if (sourceList)
        words.rename = *sourceList != startup::Text(7004);
    else
        words.rename = startup::Text(7002) != QLatin1String("French");
    for (int i = 0; i < KindColumnCodeCount; ++i)
        words.source[std::size_t(i)] =
            startup::CVMULTILANG(QLatin1String(KindColumnCodeWords[std::size_t(i)].code), list);
    return words;
}

void LoadSpecialColumns(const sheet::Workbook& source, sheet::Workbook& target, const SpecialColumnWords& words)
{
    const sheet::Sheet& from = source.sheet(SpecialBordereauSheet);
    sheet::Sheet& to = target.sheet(SpecialBordereauSheet);
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    // Clears down to the last possible row, since the source may be shorter than what the target
    // held before.
    to.clear({1, FirstSpecialCol, to.rowCount(), LastSpecialCol});
    // At least 1, so that the range stays valid for an empty source sheet.
    const int lastRow = std::max(1, from.lastRow());
    sheet::PasteRange(to, sheet::CopyRange(from, {1, FirstSpecialCol, lastRow, LastSpecialCol}), 1, FirstSpecialCol);
    for (int col = FirstSpecialCol; col <= LastSpecialCol; ++col) {
        to.setColWidth(col, col, from.colWidthSetting(col));
        to.setColHidden(col, col, from.colHidden(col));
        // The heading is compared in the source sheet, whose language the words are in. A kind
        // column also needs "ID:" in row 2.
        if (from.text(2, col).startsWith(QLatin1String("ID:")) && SpecialKindIndex(words, from.text(1, col)) >= 0)
            FormatKindColumn(to, col);
    }
    if (words.rename) {
        for (int col = FirstSpecialCol; col < LastSpecialCol; ++col) {
            // Row 1 of the target still holds the pasted source words here, so they can be matched
            // and then replaced by the current language's word.
            const int kind = SpecialKindIndex(words, to.text(1, col));
            if (kind >= 0)
                to.setText(1, col, startup::Text(KindColumnCodeWords[std::size_t(kind)].word));
        }
    }
    to.setProtected(wasProtected);
}

void FillSpecialColumnsDown(sheet::Workbook& target)
{
    sheet::Sheet& to = target.sheet(SpecialBordereauSheet);
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    // Row 4 is the pattern and is copied once, before the loop writes the rows below it.
    const sheet::ClipData row4 = sheet::CopyRange(to, {4, FirstSpecialCol, 4, LastSpecialCol});
    for (int row = 5; row <= to.lastRow(); ++row)
        sheet::PasteRange(to, row4, row, FirstSpecialCol);
    // Only the contents of row 3 go; its formats stay.
    to.clear({3, FirstSpecialCol, 3, LastSpecialCol}, sheet::ClearKind::Contents);
    to.setProtected(wasProtected);
}

void LoadSpecialTotalsBlock(const sheet::Workbook& source, sheet::Workbook& target, bool sums)
{
    const sheet::Sheet& from = source.sheet(SpecialBordereauSheet);
    sheet::Sheet& to = target.sheet(SpecialBordereauSheet);
    const SpecialTotalsLines f = FindSpecialTotalsLines(from);
    const SpecialTotalsLines t = FindSpecialTotalsLines(to);
    // Totals and end must lie equally far apart in both sheets, or the pasted block would run over
    // the end line or stop short of it. Rows 40 to 50 fit rows 60 to 70.
    if (!f.end || !t.end || f.end - f.totals != t.end - t.totals)
        return;
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    CopySpecialRows(from, to, f.totals, t.totals, f.end - f.totals + 1, FirstSpecialCol, LastSpecialCol);
    // The last rows correspond to each other even when their numbers differ.
    CopySpecialRows(from, to, from.lastRow(), to.lastRow(), 1, FirstSpecialCol, LastSpecialCol);
    const int freeRows = f.lastFree - f.firstFree + 1;
    if (freeRows > 0 && freeRows == t.lastFree - t.firstFree + 1)
        CopySpecialRows(from, to, f.firstFree, t.firstFree, freeRows, 1, 9);
    for (int col = FirstSpecialCol; sums && col <= LastSpecialCol; ++col) {
        // Only totals that already are sums are rewritten, to cover the target's own rows: column
        // AB with totals in row 60 gets SUM(AB3:AB59).
        if (to.formula(t.totals, col).contains(QLatin1String("SUM"), Qt::CaseInsensitive)) {
            const QString letters = startup::ColumnNumberToLetters(col);
            to.setFormula(t.totals, col,
                          QStringLiteral("SUM(") + letters + QStringLiteral("3:") + letters +
                              QString::number(t.totals - 1) + QLatin1Char(')'));
        }
    }
    to.setProtected(wasProtected);
}

} // namespace bordereau
