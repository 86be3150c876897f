#include "estimate/minute/KindSheetRows.h"

#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"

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
    return sheetNumber != 3 || name != startup::Text(kNeverNamedText);
}

} // namespace

void ShowKindRows(sheet::Sheet& s, int sheetNumber, KindRowView view, bool extended)
{
    static constexpr char letters[] = {'V', 'L', 'A'};
    const std::vector<int> columns = ValueColumnsOf(sheetNumber, extended);
    if (columns.empty())
        return;
    for (int row = kFirstNamedKindRow; row <= kLastKindRowOfView; ++row) {
        const bool shown = view == KindRowView::All || RowIsValued(s, row, columns) ||
                           (view == KindRowView::Listed && RowIsNamed(s, row, sheetNumber));
        s.setRowHidden(row, row, !shown);
    }
    s.setRowHidden(kFirstKindRowOfView, kFirstKindRowOfView, false);
    s.setText(KindRowViewLetterRow, 1, QString(QLatin1Char(letters[int(view)])));
    s.setRowHeight(kHeadingRow, kHeadingRow, kHeadingRowHeight);
}

std::optional<KindRowView> KindRowViewOf(const QString& letter)
{
    const QString l = letter.trimmed().toUpper();
    if (l.isEmpty() || l == QLatin1String("V"))
        return KindRowView::Valued;
    if (l == QLatin1String("L"))
        return KindRowView::Listed;
    if (l == QLatin1String("A"))
        return KindRowView::All;
    return std::nullopt;
}

} // namespace minute
