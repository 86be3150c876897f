// Minute lines shown in kind columns: a run of lines of different kinds shown on
// one sheet row, the merged row, whose kind column groups hold the values of the
// run's hidden lines. The lines keep their stored values: the merge is display only.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace dao {
class Recordset;
}
namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// After an edit of whole rows while kind columns are shown: the selection from its
// start row is stretched downward until it holds `visibleRows` shown line rows
// again (rows hidden or of no height do not count). Nothing changes when rows are
// not shown in columns, the selection is not whole rows, or too few rows follow.
void ReextendMinuteSelection(sheet::Sheet& sheet, bool rowsShownInColumns, int visibleRows);

class MinuteKindRows {
public:
    // currencyTexts and timeUnits: the code texts of currencies and the time units of rates, by number.
    // In debug mode the lines joining a merged row stay shown with their own totals and user values.
    MinuteKindRows(sheet::Sheet& sheet, const ColumnMap& map, const std::array<QString, 100>& currencyTexts,
                   const std::array<QString, 100>& timeUnits, bool debugMode);

    // A task block starts: no merged row is open.
    void StartBlock();
    // Line row `row`, just written from `line`: it opens a merged row ("C"), joins
    // the open one (hidden, "H", its values in the merged row's kind columns and
    // totals) or shows as an ordinary row, from its run code (EncodingFreeNumField).
    void ShowLine(int row, const dao::Recordset& line);
    // After the block's last line row: the kind columns of each shown row refer to its own cells.
    void WriteKindFormulas();

private:
    struct LineKinds {
        int row;
        int supplyKind; // 0: no supply part
        int hourKind;   // 0: no labour part
    };
    bool Shown(int kind, int group) const;
    int Column(int slot) const;
    void Add(int row, int column, double value);
    void Join(int row, const dao::Recordset& line, const LineKinds& kinds);

    sheet::Sheet& sheet_;
    const ColumnMap& map_;
    const std::array<QString, 100>& currencyTexts_;
    const std::array<QString, 100>& timeUnits_;
    bool debugMode_;
    int merged_ = 0; // the open merged row, 0 when none
    std::array<bool, 100> suppliesShown_{};
    std::array<bool, 100> hoursShown_{};
    std::vector<LineKinds> rows_; // the block's rows not hidden, with their kinds
};

} // namespace minute
