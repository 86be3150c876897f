// Formulas read down a column: one written as the formula kept above it with its relative
// rows moved by as many rows as its cell takes that formula's compiled code instead of being
// compiled again (a column of 100,000 formulas parses a handful of texts).
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

struct CompiledFormula;
struct FormulaCell;
class Workbook;

class ColumnFormulas {
public:
    explicit ColumnFormulas(Workbook& wb) : wb_(wb) {}

    // Gives the formula its code: that of its column's formula when its text is that one moved,
    // else compiled from its text (kept then as its column's formula).
    void compile(FormulaCell& f);

private:
    // The digits of a relative row in the UTF-8 text of a reference.
    struct RowDigits {
        size_t at = 0;
        size_t size = 0;
        int row = 0;
    };
    struct Kept {
        std::string text; // UTF-8, as the formulas keep theirs
        int row = 0;
        std::vector<RowDigits> rows;
        std::shared_ptr<const CompiledFormula> code;
    };

    std::shared_ptr<const CompiledFormula> find(int row, int col, std::string_view text) const;
    void keep(int row, int col, const QString& text, std::string_view utf8,
              const std::shared_ptr<const CompiledFormula>& code);

    Workbook& wb_;
    std::vector<Kept> columns_; // by column - 1
};

} // namespace sheet
