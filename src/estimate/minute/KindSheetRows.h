// The row views of the environment's kind sheets (labour kinds 3, supply kinds 4,
// currencies 8), chosen by the buttons CommandX(0) to CommandX(2) of the
// estimate window and kept as a letter in A120 of the sheet.
#pragma once

#include <QString>

#include <optional>

namespace sheet {
class Sheet;
}

namespace minute {

enum class KindRowView : int {
    Valued = 0, // rows with a number other than 0 in their value columns: "V"
    Listed = 1, // valued or named rows: "L"
    All = 2,    // every kind row: "A"
};

// Where the view's letter is kept.
inline constexpr int KindRowViewLetterRow = 120;

// Shows the kind rows 4 to 103 of `sheetNumber` (3, 4 or 8) by `view` and writes its
// letter; `extended`: the sheets carry their option value columns.
void ShowKindRows(sheet::Sheet& sheet, int sheetNumber, KindRowView view, bool extended);

// The column sets of the kind sheets, chosen by the buttons CommandX(3) and CommandX(4)
// and kept as a letter in A121 of the sheet.
enum class KindColumnView : int {
    Narrow = 3, // the names, units and rates to type: "E"; every kind row shown, A120 "A"
    Full = 4,   // every standard column of the price mode: "A"
};

inline constexpr int KindColumnViewLetterRow = 121;

// Shows the columns of `view` on `sheetNumber` (3, 4 or 8) for price mode `priceMode`
// and writes its letters; `extended`: the sheets carry their option value columns.
void ShowKindColumns(sheet::Sheet& sheet, int sheetNumber, KindColumnView view, int priceMode, bool extended);

// The view a letter of A120 names ("V" or empty, "L", "A", any case); none for another text.
std::optional<KindRowView> KindRowViewOf(const QString& letter);

} // namespace minute
