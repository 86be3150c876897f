/*
 * Switches which rows and columns of the kind sheets are visible and records the choice as letters
 * on the sheet itself. Rows are judged one by one from their values and names, while columns come
 * from fixed range sets picked by sheet, view and price mode. The two views are linked: the narrow
 * column view also shows all kind rows and resets the row letter. KindRowViewOf turns a recorded
 * row letter back into a view for ShowKindRows.
 */
#include "estimate/minute/KindSheetRows.h"

#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"

#include <utility>
#include <vector>

namespace minute {

namespace {

constexpr int kHeadingRow = 3;
constexpr int kFirstKindRowOfView = 4;
constexpr int kFirstNamedKindRow = 5;
constexpr int kLastKindRowOfView = 103;
constexpr int kHeadingRowHeight = 1200;
constexpr int kNeverNamedText = 663;

// The columns whose numbers make a kind row valued.
std::vector<int> ValueColumnsOf(int sheetNumber, bool extended)
{
    // An empty list marks a sheet without row views, and ShowKindRows then leaves it untouched.
    switch (sheetNumber) {
    case 3: return extended ? std::vector<int>{3, 4, 5, 31} : std::vector<int>{3, 4, 5};
    case 4: return extended ? std::vector<int>{3, 5, 18} : std::vector<int>{3, 5};
    case 8: return extended ? std::vector<int>{3, 4, 8, 9} : std::vector<int>{3, 4};
    default: return {};
    }
}

bool RowIsValued(const sheet::Sheet& s, int row, const std::vector<int>& columns)
{
    for (const int col : columns)
        if (s.number(row, col) != 0)
            return true;
    return false;
}

// A kind row counts as listed by its name in column 2 (on the labour page, a name it was given).
bool RowIsNamed(const sheet::Sheet& s, int row, int sheetNumber)
{
    const QString name = s.text(row, 2).trimmed();
    if (name.isEmpty())
        return false;
    // On sheet 3 a row still bearing text 663 counts as unnamed, so the Listed view hides it
    // unless it has a value.
    return sheetNumber != 3 || name != startup::Text(kNeverNamedText);
}

// Columns in neither list keep the visibility they had.
struct KindColumnSet {
    std::vector<std::pair<int, int>> shown, hidden; // column ranges
};

// The columns a column view shows and hides on a kind sheet, by price mode; none for
// a price mode without a set.
std::optional<KindColumnSet> KindColumnsOf(int sheetNumber, KindColumnView view, int priceMode, bool extended)
{
    const bool narrow = view == KindColumnView::Narrow;
    KindColumnSet set;
    if (sheetNumber == 8) {
        if (narrow)
            set = {{{1, 2}, {6, 7}}, {{3, 5}, {8, 9}}};
        else
            set = {{{1, 7}}, {}};
        if (!narrow && extended)
            set.shown.emplace_back(8, 9);
        return set;
    }
    // Sheet 8 has returned by now, so its columns do not depend on the price mode; sheets 3 and 4
    // have sets for modes 0 to 2.
    if (priceMode < 0 || priceMode > 2)
        return std::nullopt;
    const bool coefficients = priceMode != 0;
    if (sheetNumber == 3) {
        if (narrow)
            set = coefficients
                      ? KindColumnSet{{{1, 2}, {6, 6}, {9, 10}, {20, 22}},
                                      {{3, 5}, {7, 8}, {11, 11}, {18, 19}, {23, 23}, {31, 34}}}
                      : KindColumnSet{{{1, 2}, {6, 6}, {20, 22}}, {{3, 5}, {7, 8}, {18, 19}, {23, 23}, {31, 34}}};
        else
            set = coefficients ? KindColumnSet{{{1, 11}, {19, 23}}, {}} : KindColumnSet{{{1, 8}, {18, 23}}, {}};
        // Column 10 may also lie in a shown range such as 9 to 10. The hidden ranges are applied
        // after the shown ones, so in mode 2 column 9 stays visible and column 10 does not.
        if (priceMode == 2)
            set.hidden.emplace_back(10, 10);
    } else if (sheetNumber == 4) {
        if (narrow)
            set = coefficients ? KindColumnSet{{{1, 2}, {6, 8}}, {{3, 5}, {9, 9}, {18, 21}}}
                               : KindColumnSet{{{1, 2}}, {{3, 6}, {18, 21}}};
        else
            set = coefficients ? KindColumnSet{{{1, 9}}, {}} : KindColumnSet{{{1, 6}}, {}};
        if (priceMode == 2)
            set.hidden.emplace_back(8, 8);
    } else {
        return std::nullopt;
    }
    // The option columns are 31 to 34 on sheet 3 and 18 to 21 on sheet 4. Without `extended` the
    // full view neither shows nor hides them.
    if (!narrow && extended)
        set.shown.emplace_back(sheetNumber == 3 ? 31 : 18, sheetNumber == 3 ? 34 : 21);
    return set;
}

} // namespace

void ShowKindColumns(sheet::Sheet& s, int sheetNumber, KindColumnView view, int priceMode, bool extended)
{
    if (sheetNumber != 3 && sheetNumber != 4 && sheetNumber != 8)
        return;
    const bool narrow = view == KindColumnView::Narrow;
    if (const std::optional<KindColumnSet> set = KindColumnsOf(sheetNumber, view, priceMode, extended)) {
        // Shown ranges go first, because a column in both lists must end up hidden.
        for (auto [first, last] : set->shown)
            s.setColHidden(first, last, false);
        for (auto [first, last] : set->hidden)
            s.setColHidden(first, last, true);
        if (sheetNumber == 4)
            s.setColWidthChars256(2, 2, narrow ? 18000 : 10715);
    } else if (sheetNumber == 3) {
        // A price mode without a set: only the option columns follow the view.
        if (narrow)
            s.setColHidden(31, 34, true);
        else if (extended)
            s.setColHidden(31, 34, false);
    }
    // The column count of sheet 8 follows the view, which leaves columns 8 and 9 outside the sheet
    // unless the full view is extended.
    if (sheetNumber == 8)
        s.setColCount(narrow || !extended ? 7 : 9);
    // The row letter is rewritten together with the rows, or A120 would still name a view that no
    // longer matches what is visible.
    if (narrow) {
        s.setRowHidden(kFirstKindRowOfView, kLastKindRowOfView, false);
        s.setText(KindRowViewLetterRow, 1, QStringLiteral("A"));
    }
    s.setText(KindColumnViewLetterRow, 1, narrow ? QStringLiteral("E") : QStringLiteral("A"));
    s.setRowHeight(kHeadingRow, kHeadingRow, kHeadingRowHeight);
}

void ShowKindRows(sheet::Sheet& s, int sheetNumber, KindRowView view, bool extended)
{
    // Indexed by the value of KindRowView, so the letters must keep the order of the enumerators.
    static constexpr char letters[] = {'V', 'L', 'A'};
    const std::vector<int> columns = ValueColumnsOf(sheetNumber, extended);
    if (columns.empty())
        return;
    for (int row = kFirstNamedKindRow; row <= kLastKindRowOfView; ++row) {
        // A row with a name and no number is hidden by Valued and shown by Listed; a row with a
        // number but no name is shown by all three views.
        const bool shown = view == KindRowView::All || RowIsValued(s, row, columns) ||
                           (view == KindRowView::Listed && RowIsNamed(s, row, sheetNumber));
        s.setRowHidden(row, row, !shown);
    }
    // Row 4 is left out of the value test and stays visible in each view.
    s.setRowHidden(kFirstKindRowOfView, kFirstKindRowOfView, false);
    s.setText(KindRowViewLetterRow, 1, QString(QLatin1Char(letters[int(view)])));
    s.setRowHeight(kHeadingRow, kHeadingRow, kHeadingRowHeight);
}

std::optional<KindRowView> KindRowViewOf(const QString& letter)
{
    const QString l = letter.trimmed().toUpper();
    // A sheet with no letter yet is read as Valued. Case and surrounding blanks are ignored, so "
    // l " gives Listed.
    if (l.isEmpty() || l == QLatin1String("V"))
        return KindRowView::Valued;
    if (l == QLatin1String("L"))
        return KindRowView::Listed;
    if (l == QLatin1String("A"))
        return KindRowView::All;
    return std::nullopt;
}

} // namespace minute
