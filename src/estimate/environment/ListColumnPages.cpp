/*
 * Sums estimate lines into one sheet per user list column and lays those sheets out. Constructing
 * ListColumnPages picks the columns and empties their amounts; AddLine then takes the lines one by
 * one, and a later pass with sellingPass set adds what depends on selling prices. Cell A505 of a
 * sheet holds its breakdown choice and is the state shared by layout, collection and choice list.
 * They all number the other list columns through BreakdownListColumn, so a choice means the same
 * column everywhere. A layout wipes the amounts, so a collection has to follow it.
 */
#include "estimate/environment/ListColumnPages.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <algorithm>
#include <cmath>

namespace environment {

namespace {

constexpr int SellingPriceField = 28;
constexpr int LastUserColumn = FirstUserColumn + UserColumnCount - 1;
// Columns E to GV hold 200 breakdown values. By kinds, E to CZ (5 to 104) and DA to GV (105 to
// 204) take 100 each; otherwise all 200 serve the values of one list column.
constexpr int FirstBreakdownCol = 5;
constexpr int LabourBreakdownCol = 105;
constexpr int LastBreakdownCol = 204;
constexpr int CrossValueCount = 200;

// Layout of a list-column sheet: title rows, widths (1/256 of a character) and texts.
constexpr int ListHeadingRow = 3;
constexpr int ListValueCol = 2;
constexpr int ListTotalsLabelText = 6328;
constexpr int ListValueHeadingText = 4441;
constexpr std::array<int, 4> ListColumnWidths{2000, 16000, 4000, 4000};
constexpr int SupplyKindHeadingText = 2954;
constexpr int LabourKindHeadingText = 7357;
constexpr int BreakdownWidth = 3500;
constexpr int LabourBreakdownWidth = 3000;
// Rows of the labour and supply pages copied as the heading and totals rows.
constexpr int PageHeadingLastRow = 4;

// Asks for a position above 0, which BreakdownListColumn does not, so a list column without a
// position still counts in the numbering of the choices.
bool ListColumnQualifies(const startup::ColumnDefinition& def)
{
    return def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= FirstFreeSheet &&
           def.SummarySheet <= SheetCount;
}

bool IsUserColumnField(int field)
{
    return field >= FirstUserColumn && field <= LastUserColumn;
}

// A value field the breakdown may read: a cost field or a user number column.
bool IsSummableField(int field)
{
    // Field 0 is refused too, so a cross column whose first summary code is 0 gives no breakdown
    // amounts.
    return field == 10 || field == 15 || field == 17 || field == SellingPriceField || IsUserColumnField(field);
}

// The caption of the breakdown by another list column (its values head the columns).
QString BreakdownCaption(const ListColumnPages::ColumnDefs& columns, int page, int choice)
{
    const int other = BreakdownListColumn(columns, page, choice);
    return other > 0 ? columns[std::size_t(other)].ShownFieldName : QString();
}

// Columns E to GV of a broken-down sheet: headings, widths, lines, format and totals.
// `byKinds`: by supply kind (E to CZ) and labour kind (DA to GV); else by the values of
// the list column named `caption`.
void LayOutBreakdown(sheet::Sheet& page, bool byKinds, const QString& caption)
{
    // The heading and totals rows take the look of column D, so those rows must already be pasted
    // when this runs.
    for (int row : {ListHeadingRow, ListTotalsRow})
        page.setFormat({row, FirstBreakdownCol, row, LastBreakdownCol}, sheet::CellFormat(page.format(row, 4)));
    FillRange(page, {ListFirstRow, FirstBreakdownCol, ListLastRow, LastBreakdownCol}, White);
    sheet::BorderSpec lines;
    lines.outline = 1;
    lines.insideVertical = 1;
    lines.insideHorizontal = 0;
    page.setBorders({ListFirstRow, FirstBreakdownCol, ListLastRow, LastBreakdownCol}, lines);
    page.modifyFormat({ListHeadingRow, FirstBreakdownCol, ListTotalsRow, LastBreakdownCol}, [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 160;
        f.locked = true;
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.vertical = sheet::VAlign::Top;
        f.numberFormat = QStringLiteral("#,##0.00");
    });
    for (int col = FirstBreakdownCol; col <= LastBreakdownCol; ++col) {
        const bool labour = byKinds && col >= LabourBreakdownCol;
        // The index restarts at DA only for kinds: column 108 is headed 03 as a labour kind, but
        // 103 as a value of another list column. AddLine uses the same offsets, so headings and
        // amounts must change together.
        const int index = col - (labour ? LabourBreakdownCol : FirstBreakdownCol);
        const QString label = byKinds ? startup::Text(labour ? LabourKindHeadingText : SupplyKindHeadingText) : caption;
        page.setText(ListHeadingRow, col, label + QLatin1Char(' ') + QString::number(index).rightJustified(2, u'0'));
        page.setColWidthChars256(col, col, labour ? LabourBreakdownWidth : BreakdownWidth);
        const QString letters = startup::ColumnNumberToLetters(col);
        // Column E gets SUM(E4:E503).
        page.setFormula(ListTotalsRow, col,
                        QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(ListFirstRow).arg(ListLastRow));
    }
}

} // namespace

// Codes 5 to 64 reach the user columns by adding 31: 5 gives field 36 and 64 gives field 95. Codes
// 1 to 3 can be summed before the selling prices are known, which the selling pass relies on.
int SummaryCodeField(int code)
{
    switch (code) {
    case 1: return 10;
    case 2: return 15;
    case 3: return 17;
    case 4: return SellingPriceField;
    default: return code >= 5 && code <= 64 ? code + 31 : 0;
    }
}

// The amounts are emptied here, before the first AddLine, because AddTo accumulates on what the
// cells hold; each pass therefore needs its own object. The workbook is kept by reference and must
// outlive it.
ListColumnPages::ListColumnPages(sheet::Workbook& book, const ColumnDefs& columns, int listColumnCount,
                                 bool sellingPass)
    : book_(book)
{
    for (int c = FirstUserColumn; c <= LastUserColumn && entries_.size() < std::size_t(UserColumnCount); ++c) {
        const startup::ColumnDefinition& def = columns[std::size_t(c)];
        // A column whose sheet the workbook does not have is passed over, so no sheet past the end
        // is addressed.
        if (!ListColumnQualifies(def) || def.SummarySheet > book.sheetCount())
            continue;
        sheet::Sheet& page = book.sheet(def.SummarySheet);
        Entry entry{c, def.SummarySheet, SummaryCodeField(def.SummaryDataOne), SummaryCodeField(def.SummaryDataTwo)};
        const int detail = int(std::lround(page.number(ListDetailRow, 1)));
        // Choice 1, by kinds, needs no cross column. A choice above the number of list columns
        // leaves crossColumn at 0, which AddLine takes as no breakdown.
        if (detail > 1 && detail <= listColumnCount) {
            entry.crossColumn = BreakdownListColumn(columns, def.SummarySheet, detail);
            if (entry.crossColumn > 0)
                entry.crossValueField = SummaryCodeField(columns[std::size_t(entry.crossColumn)].SummaryDataOne);
        }
        if (!sellingPass) {
            // Without a breakdown choice only C and D are emptied; with one the clear reaches GV.
            // The totals in row 504 lie outside the range.
            const int lastCol = page.number(ListDetailRow, 1) > 0 ? LastBreakdownCol : 4;
            page.clear({ListFirstRow, 3, ListLastRow, lastCol});
            page.setFormula(ListTotalsRow, 3, QStringLiteral("SUM(C4:C503)"));
            page.setFormula(ListTotalsRow, 4, QStringLiteral("SUM(D4:D503)"));
        } else {
            // Codes 1 to 3 keep their sums from the first pass, since AddValue does not add them
            // again in this one. Code 4 and the user columns are summed afresh, and the clear also
            // removes the NA() formulas.
            if (def.SummaryDataOne > 3)
                page.clear({ListFirstRow, 3, ListLastRow, 3});
            if (def.SummaryDataTwo > 3)
                page.clear({ListFirstRow, 4, ListLastRow, 4});
        }
        entries_.push_back(entry);
    }
}

// Reads the cell and writes the sum back, so an amount left from an earlier pass would be counted
// in.
void ListColumnPages::AddTo(int sheet, int row, int col, double amount)
{
    sheet::Sheet& page = book_.sheet(sheet);
    page.setNumber(row, col, page.number(row, col) + amount);
}

void ListColumnPages::AddValue(const dao::Recordset& line, int sheet, int row, int col, int field, double iq,
                               bool sellingPass)
{
    if (field == 0)
        return;
    if (sellingPass) {
        // The other fields already have their first-pass sums; adding them here would double them.
        if (field != SellingPriceField && !IsUserColumnField(field))
            return;
    } else if (field == SellingPriceField) {
        // The selling prices are not known yet: the selling-price pass sums them.
        book_.sheet(sheet).setFormula(row, col, QStringLiteral("NA()"));
        return;
    }
    const QVariant value = line(field).Value();
    // A null value leaves the cell untouched. With a quantity of 3, a value of 12.5 adds 37.5.
    if (!value.isNull())
        AddTo(sheet, row, col, iq * value.toDouble());
}

// For each entry the breakdown cell comes first, in the first pass only, then columns C and D.
// Each sheet finds its row from its own key field, so one line may land in different rows.
void ListColumnPages::AddLine(const dao::Recordset& line, double iq, bool sellingPass)
{
    // Null reads as 0 with the flag set, which lets the callers tell a missing number from a real
    // zero.
    const auto number = [&](int field, bool& isNull) {
        const QVariant v = line(field).Value();
        isNull = v.isNull();
        return v.toDouble();
    };
    for (const Entry& e : entries_) {
        bool isNull = false;
        const double key = number(e.keyField, isNull);
        // A null key goes to row 4 with list value 0, and a key out of range goes to the nearest
        // end: 7 gives row 11, 612 gives row 503. No line is dropped because of its key.
        const int row = ListFirstRow + (isNull ? 0 : std::clamp(int(std::lround(key)), 0, ListLastRow - ListFirstRow));
        if (!sellingPass) {
            const double detail = book_.sheet(e.sheet).number(ListDetailRow, 1);
            if (std::lround(detail) == 1) {
                bool kindNull = false;
                // Field 7 is the supply kind with its amount in field 10, and field 13 the labour
                // kind with its amount in field 15. Supply kind 3 adds to column 8 and labour kind
                // 3 to column 108.
                const int k = int(std::lround(number(7, kindNull)));
                // A null or out-of-range kind stays out of the breakdown only. The flag is reused
                // for the amount, where a null just adds 0, and is set anew before the labour
                // test.
                if (!kindNull && k >= 0 && k < startup::KindCount)
                    AddTo(e.sheet, row, FirstBreakdownCol + k, iq * number(10, kindNull));
                const int t = int(std::lround(number(13, kindNull)));
                if (!kindNull && t >= 0 && t < startup::KindCount)
                    AddTo(e.sheet, row, LabourBreakdownCol + t, iq * number(15, kindNull));
            } else if (detail > 1 && IsUserColumnField(e.crossColumn) && IsSummableField(e.crossValueField)) {
                bool crossNull = false, valueNull = false;
                const int v = int(std::lround(number(e.crossColumn, crossNull)));
                const double amount = number(e.crossValueField, valueNull);
                // Unlike the key, the cross value is not clamped: 200 and above have no column and
                // are left out here, though the line still counts in C and D.
                if (!crossNull && !valueNull && v >= 0 && v < CrossValueCount)
                    AddTo(e.sheet, row, FirstBreakdownCol + v, iq * amount);
            }
        }
        AddValue(line, e.sheet, row, 3, e.firstField, iq, sellingPass);
        AddValue(line, e.sheet, row, 4, e.secondField, iq, sellingPass);
    }
}

// The count starts at 1 because choice 1 is the kinds breakdown, so the first list column found is
// choice 2. Choices 0 and 1 match nothing and give 0.
int BreakdownListColumn(const ListColumnPages::ColumnDefs& columns, int page, int choice)
{
    int count = 1;
    for (int other = FirstUserColumn; other <= LastUserColumn; ++other) {
        const startup::ColumnDefinition& o = columns[std::size_t(other)];
        if (o.ListBox && o.SummarySheet != page && ++count == choice)
            return other;
    }
    return 0;
}

// Saves what must survive, wipes the sheet and builds it again from pieces of the labour and
// supply sheets. B4:B503, the choice in A505 and the protection are therefore read before the
// wipe.
bool BuildListColumnSheet(sheet::Workbook& book, int number, const QString& caption, const QString& headingOne,
                          const QString& headingTwo, bool forced, const QString& lockString,
                          const ListColumnPages::ColumnDefs& columns, int listColumnCount)
{
    if (number < FirstFreeSheet || number > SheetCount || number > book.sheetCount())
        return false;
    sheet::Sheet& page = book.sheet(number);
    const double choice = page.number(ListDetailRow, 1);
    // A choice above the number of list columns lays out no breakdown, yet it is written back
    // unchanged.
    const int breakdown = int(std::lround(choice));
    const bool broken = breakdown >= 1 && breakdown <= listColumnCount;
    // A sheet whose breakdown columns do not follow its choice is not current either.
    const bool current = page.text(ListTotalsRow, ListValueCol) == startup::Text(ListTotalsLabelText) &&
                         page.text(ListHeadingRow, ListValueCol) == startup::Text(ListValueHeadingText) &&
                         page.text(1, 1) == caption && page.text(ListHeadingRow, 3) == headingOne &&
                         page.text(ListHeadingRow, 4) == headingTwo &&
                         page.text(ListHeadingRow, FirstBreakdownCol).isEmpty() != broken;
    // E3 filled without a breakdown, or empty with one, makes a sheet out of date even when its
    // captions match.
    if (current && !forced)
        return false;
    std::vector<std::pair<QString, sheet::Value>> values; // formula, value
    for (int row = ListFirstRow; row <= ListLastRow; ++row)
        values.emplace_back(page.formula(row, ListValueCol), page.value(row, ListValueCol));
    const bool wasProtected = page.isProtected();
    // Protection is lifted for the rebuild and restored at the end, so a return added in between
    // would leave the sheet unprotected.
    page.setProtected(false);
    page.clear(sheet::Range::wholeSheet());
    page.setFrozen(ListHeadingRow, 0);
    sheet::PasteRange(page, sheet::CopyRange(book.sheet(LabourSheet), {1, 1, PageHeadingLastRow, 4}), 1, 1);
    // This row brings the format of the totals; its texts and formulas are replaced further down.
    sheet::PasteRange(page, sheet::CopyRange(book.sheet(SupplySheet), {TotalsRow, 1, TotalsRow, 4}), ListTotalsRow, 1);
    for (int row = ListFirstRow; row <= ListLastRow; ++row) {
        const auto& [formula, value] = values[std::size_t(row - ListFirstRow)];
        // The formula goes first, so a list text that was computed stays computed instead of
        // turning into its last value.
        if (!formula.trimmed().isEmpty())
            page.setFormula(row, ListValueCol, formula);
        else if (!value.isEmpty())
            page.setValue(row, ListValueCol, value);
    }
    // All four columns are locked first and only B5:B503 may be opened again below, so the text of
    // list value 0 in B4 stays locked.
    page.modifyFormat({1, 1, ListTotalsRow, 4}, [](sheet::CellFormat& f) { f.locked = true; });
    page.modifyFormat({ListFirstRow, 3, ListTotalsRow, 4}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.vertical = sheet::VAlign::Top;
        f.numberFormat = QStringLiteral("#,##0.00");
    });
    // Sheet 20 reads the twentieth character. A string too short for the sheet counts as a blank,
    // which leaves the list values unlocked.
    const QChar lock = lockString.size() >= number ? lockString.at(number - 1) : QLatin1Char(' ');
    page.modifyFormat({ListFirstRow + 1, ListValueCol, ListLastRow, ListValueCol}, [&](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = LightOrange;
        f.locked = lock != QLatin1Char(' ');
        f.alignment.horizontal = sheet::HAlign::Left;
        f.alignment.vertical = sheet::VAlign::Top;
        f.alignment.wrap = true;
    });
    page.modifyFormat({ListFirstRow, 1, ListTotalsRow, 1}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Top;
        f.numberFormat = QStringLiteral("000");
    });
    for (int col = 1; col <= int(ListColumnWidths.size()); ++col)
        page.setColWidthChars256(col, col, ListColumnWidths[std::size_t(col - 1)]);
    page.setText(ListHeadingRow, ListValueCol, startup::Text(ListValueHeadingText));
    page.setText(1, 1, caption);
    page.setText(ListHeadingRow, 3, headingOne);
    page.setText(ListHeadingRow, 4, headingTwo);
    page.setText(2, 1, QString());
    page.setRowHidden(1, ListTotalsRow, false);
    // Row 5 gets 1 and row 503 gets 499; row 4, list value 0, is not numbered here.
    for (int row = ListFirstRow + 1; row <= ListLastRow; ++row)
        page.setNumber(row, 1, row - ListFirstRow);
    page.setText(ListTotalsRow, 1, QString());
    page.setText(ListTotalsRow, ListValueCol, startup::Text(ListTotalsLabelText));
    page.setFormula(ListTotalsRow, 3, QStringLiteral("SUM(C4:C503)"));
    page.setFormula(ListTotalsRow, 4, QStringLiteral("SUM(D4:D503)"));
    // Shown first, so that columns hidden by an earlier layout without a breakdown come back.
    page.setColHidden(1, LastBreakdownCol, false);
    if (broken)
        LayOutBreakdown(page, breakdown == 1,
                        breakdown == 1 ? QString() : BreakdownCaption(columns, number, breakdown));
    else
        page.setColHidden(FirstBreakdownCol, LastBreakdownCol, true);
    page.setColCount(broken ? LastBreakdownCol : 4);
    // The wipe took A505 as well, and the next collection reads it. It lies one row past the row
    // count set below.
    page.setNumber(ListDetailRow, 1, choice);
    page.setRowCount(ListTotalsRow);
    page.setSelection(sheet::Range::cell(ListFirstRow, 1));
    page.setTopLeft(1, 1);
    page.setProtected(wasProtected);
    return true;
}

// With kindsBreakdown, A505 becomes 1 on the sheet of every list column, shown or not, before any
// comparison. A shown column's sheet without breakdown columns then no longer counts as current,
// provided listColumnCount is at least 1.
bool BuildListColumnSheets(sheet::Workbook& book, const ListColumnPages::ColumnDefs& columns, int listColumnCount,
                           bool kindsBreakdown, const QString& lockString)
{
    const auto captionOf = [&](int code) {
        const int field = SummaryCodeField(code);
        return field > 0 ? columns[std::size_t(field)].ShownFieldName : QString();
    };
    bool built = false;
    for (int c = FirstUserColumn; c <= LastUserColumn; ++c) {
        const startup::ColumnDefinition& def = columns[std::size_t(c)];
        if (kindsBreakdown && def.ListBox && def.SummarySheet >= FirstFreeSheet && def.SummarySheet <= SheetCount &&
            def.SummarySheet <= book.sheetCount())
            book.sheet(def.SummarySheet).setNumber(ListDetailRow, 1, 1);
    }
    for (int c = FirstUserColumn; c <= LastUserColumn; ++c) {
        const startup::ColumnDefinition& def = columns[std::size_t(c)];
        // The |= still calls the layout for the remaining sheets once one has been built; a
        // short-circuiting || would stop there.
        if (ListColumnQualifies(def))
            built |= BuildListColumnSheet(book, def.SummarySheet, def.ShownFieldName, captionOf(def.SummaryDataOne),
                                          captionOf(def.SummaryDataTwo), false, lockString, columns, listColumnCount);
    }
    return built;
}

// When two list columns name the same sheet, the lower column number wins.
int ListColumnOfSheet(const ListColumnPages::ColumnDefs& columns, int page)
{
    for (int c = FirstUserColumn; c <= LastUserColumn; ++c)
        if (columns[std::size_t(c)].ListBox && columns[std::size_t(c)].SummarySheet == page && page >= FirstFreeSheet &&
            page <= SheetCount)
            return c;
    return 0;
}

bool IsUserColumnSummarySheet(const ListColumnPages::ColumnDefs& columns, int page)
{
    for (int c = FirstUserColumn; c <= LastUserColumn; ++c)
        if (columns[std::size_t(c)].SummarySheet == page)
            return true;
    return false;
}

// The place in the list is the number stored in A505: 0 for none, 1 for kinds, 2 for the first
// other list column.
QStringList BreakdownChoices(const sheet::Workbook& book, const ListColumnPages::ColumnDefs& columns, int page)
{
    using startup::Text;
    static constexpr std::array<int, 4> costKinds{7059, 6276, 1846, 5464};
    QStringList choices{Text(8296), Text(8297)};
    for (int choice = 2; const int other = BreakdownListColumn(columns, page, choice); ++choice) {
        const startup::ColumnDefinition& o = columns[std::size_t(other)];
        // A column whose sheet is not in the workbook keeps its entry with an empty name, because
        // leaving it out would shift every choice after it.
        const QString sheetName =
            o.SummarySheet >= 1 && o.SummarySheet <= book.sheetCount() ? book.sheet(o.SummarySheet).name() : QString();
        QString kind;
        // Codes 1 to 4 are named from the language table and codes 5 to 64 by the user column's
        // caption; code 0 leaves the brackets empty.
        if (o.SummaryDataOne >= 1 && o.SummaryDataOne <= 4)
            kind = Text(costKinds[std::size_t(o.SummaryDataOne - 1)]);
        else if (const int field = SummaryCodeField(o.SummaryDataOne); field > 0)
            kind = columns[std::size_t(field)].ShownFieldName;
        choices << Text(8298) + QLatin1Char(' ') + sheetName + QStringLiteral(" [") + kind + QLatin1Char(']');
    }
    return choices;
}

bool ChooseListBreakdown(EnvironmentWindow& window, int choice)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& page = book.sheet(number);
    const bool changed = std::lround(page.number(ListDetailRow, 1)) != choice;
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    if (changed) {
        options.FourthEnvirWord &= ~bits::KindsBreakdown;
        window.Base().SetNeedToSave();
    }
    // Stored before the layout, which takes the choice from A505 and not from an argument.
    page.setNumber(ListDetailRow, 1, choice);
    if (!changed)
        return false;
    const ListColumnPages::ColumnDefs& columns = window.SlotArrays().ViewColumnDefs[window.Slot()];
    const int column = ListColumnOfSheet(columns, number);
    const QString caption = column > 0 ? columns[std::size_t(column)].ShownFieldName : page.name();
    // Forced, because going from choice 2 to 3 changes neither the captions nor whether E3 is
    // filled, and the sheet would pass for current. The headings in C3 and D3 are read before the
    // wipe and put back.
    BuildListColumnSheet(book, number, caption, page.text(ListHeadingRow, 3), page.text(ListHeadingRow, 4), true,
                         options.SharedLockEnvironString, columns, calc::CountListBoxUserColumns(int(window.Slot())));
    // The layout emptied the amounts, so a refresh is needed to fill them again.
    window.Base().NeedEnvirRefresh = true;
    window.NeedAnEnvironRefresh(true);
    return true;
}

} // namespace environment
