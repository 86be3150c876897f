// The special columns of another estimate's bordereau sheet (AA to IV) copied
// into an open estimate's task and bordereau workbook.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace sheet {
class Workbook;
}

namespace bordereau {

inline constexpr int KindColumnCodeCount = 12;

// A kind-column code as this program spells it, with its heading word.
struct KindColumnCode {
    const char* code;
    int word; // its heading word in this program's language
};
inline constexpr std::array<KindColumnCode, KindColumnCodeCount> KindColumnCodeWords{{
    {"FO-PR", 2915},
    {"FO-PV", 2916},
    {"MO-PR", 4722},
    {"MO-PV", 4723},
    {"MN-PR", 4711},
    {"MN-PV", 4712},
    {"MO-HR", 4720},
    {"FO-PF", 2913},
    {"FO-QT", 2917},
    {"MO-QT", 4724},
    {"MO-PF", 4721},
    {"FO-PP", 2914},
}};

// The heading words of the kind columns as the source writes them, in the
// order of `KindColumnCodeWords`, and whether they become this program's words.
struct SpecialColumnWords {
    std::array<QString, KindColumnCodeCount> source;
    bool rename = true;
};

// The words of the source's kind-column word list ("TheString_7004"; missing:
// the French list, renamed unless this program speaks French).
SpecialColumnWords SpecialColumnWordsOf(const std::optional<QString>& sourceList);

// Columns 27 to 256 of the bordereau sheet of `source` replace those of
// `target` with their widths and hidden state; kind columns get their
// standard format below their heading, headings in the source's words are
// renamed.
void LoadSpecialColumns(const sheet::Workbook& source, sheet::Workbook& target, const SpecialColumnWords& words);

// Row 4 of the special columns copied into rows 5 to the last row, the values
// of row 3 cleared.
void FillSpecialColumnsDown(sheet::Workbook& target);

// The special columns of the rows from the totals line to the line after the
// totals (the options heading), the last row's, and columns 1 to 9 of the free
// rows between, copied from `source` when both bordereaux have those lines the
// same distance apart; with `sums`, the totals of the special columns that sum
// cover rows 3 to the one above the totals line.
void LoadSpecialTotalsBlock(const sheet::Workbook& source, sheet::Workbook& target, bool sums);

} // namespace bordereau
