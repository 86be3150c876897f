// Formulas read down a column: one written as the formula kept above it with its relative
// rows moved by as many rows as its cell takes that formula's compiled code instead of being
// compiled again (a column of 100,000 formulas parses a handful of texts).
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace sheet {

struct CompiledFormula;
struct FormulaCell;
class Workbook;

class ColumnFormulas {
public:
    explicit ColumnFormulas(Workbook& wb) : wb_(wb) {}

    // Gives the formula its code: that of its column's formula when its text is that one moved,
    // else compiled from `text` (kept then as its column's formula).
    void compile(FormulaCell& f, const QString& text);

private:
    // The digits of a relative row in the text of a reference.
    struct RowDigits {
        qsizetype at = 0;
        qsizetype size = 0;
        int row = 0;
    };
    struct Kept {
        QString text;
        int row = 0;
        std::vector<RowDigits> rows;
        std::shared_ptr<const CompiledFormula> code;
    };

    std::shared_ptr<const CompiledFormula> find(int row, int col, QStringView text) const;
    void keep(int row, int col, const QString& text, const std::shared_ptr<const CompiledFormula>& code);

    Workbook& wb_;
    std::vector<Kept> columns_; // by column - 1
};

} // namespace sheet
